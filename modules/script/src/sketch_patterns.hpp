#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// Patterns that stay patterns: made through the design, which keeps their
// counts and spacings as parameters and their instances as reference
// entities. A SketchPattern wrapper names its pattern by place alone.
namespace torv::kest::script {

[[nodiscard]] PyPattern addPatternMember(const PySketch& s, const pybind11::object& entities,
                                         const pybind11::object& count, const pybind11::object& spacing,
                                         const pybind11::object& direction, const pybind11::object& count2,
                                         const pybind11::object& spacing2, const pybind11::object& direction2);
[[nodiscard]] PyPattern addCircularPatternMember(const PySketch& s, const pybind11::object& entities,
                                                 const pybind11::object& about, const pybind11::object& count,
                                                 const pybind11::object& angle);
[[nodiscard]] pybind11::list sketchPatternsMember(const PySketch& s);

[[nodiscard]] pybind11::list patternSources(const PyPattern& p);
[[nodiscard]] pybind11::list patternInstances(const PyPattern& p);
// The parameter of a slot, or None where the pattern has none.
[[nodiscard]] pybind11::object patternSpacing(const PyPattern& p);
[[nodiscard]] pybind11::object patternCount2(const PyPattern& p);
[[nodiscard]] pybind11::object patternSpacing2(const PyPattern& p);
[[nodiscard]] pybind11::object patternAngle(const PyPattern& p);
void removePattern(const PyPattern& p);
[[nodiscard]] std::string patternRepr(const PyPattern& p);

}  // namespace torv::kest::script
