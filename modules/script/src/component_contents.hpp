#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// What a script adds to a component: bodies, components, occurrences and
// sketches, each one undo step.
namespace torv::kest::script {

[[nodiscard]] PyBody addComponentBody(const PyComponent& c, const PyShape& shape, const std::string& name);
[[nodiscard]] PyOccurrence addChildComponent(const PyComponent& c, const std::string& name,
                                             const pybind11::object& at);
[[nodiscard]] PyOccurrence addComponentFrom(const PyComponent& c, const pybind11::object& bodies,
                                            const std::string& name);
void takeBodies(const PyComponent& c, const pybind11::object& bodies);
[[nodiscard]] PyOccurrence addOccurrence(const PyComponent& c, const PyComponent& placed, const pybind11::object& at);
// `plane`: a face Name, "xy" / "xz" / "yz", or the id of a plane.
[[nodiscard]] PySketch addComponentSketch(const PyComponent& c, const pybind11::object& plane, const std::string& name);
[[nodiscard]] PyOccurrence mirrorComponentOf(const PyComponent& c, const PyOccurrence& occurrence, std::int64_t plane,
                                             const std::string& name);

}  // namespace torv::kest::script
