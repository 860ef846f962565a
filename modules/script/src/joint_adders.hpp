#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// Adding joints and the other assembly objects to a component. Each reads
// its arguments first, so that a wrong one changes nothing, then makes one
// undo step; the design refuses what has gone in the meantime.
namespace torv::kest::script {

[[nodiscard]] PyJoint addJoint(const PyComponent& c, const PyJointOrigin& one, const PyJointOrigin& two,
                               const std::string& type, const pybind11::object& offset,
                               const pybind11::object& angle, bool flip, const std::string& name);
[[nodiscard]] PyJoint addAsBuiltJoint(const PyComponent& c, const PyJointOrigin& one, const PyOccurrence& two,
                                      const std::string& type, const std::string& name);
[[nodiscard]] std::int64_t addRigidGroup(const PyComponent& c, const pybind11::list& occurrences,
                                         const std::string& name);
[[nodiscard]] std::int64_t addComponentPattern(const PyComponent& c, const pybind11::object& occurrences,
                                               const pybind11::object& axis, const pybind11::object& count,
                                               const pybind11::object& distance, const pybind11::object& angle,
                                               const std::string& name);
[[nodiscard]] std::int64_t addExplodedView(const PyComponent& c, const std::string& name);
[[nodiscard]] std::int64_t capturePosition(const PyComponent& c, const std::string& name);
[[nodiscard]] std::int64_t addPosition(const PyComponent& c, const std::string& name, const pybind11::list& values);
[[nodiscard]] std::int64_t addMotionLink(const PyComponent& c, const PyJoint& first, const PyJoint& second,
                                         const std::string& firstKey, const std::string& secondKey,
                                         const pybind11::object& ratio, const pybind11::object& offset,
                                         const std::string& name);

}  // namespace torv::kest::script
