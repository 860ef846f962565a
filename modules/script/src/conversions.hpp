#pragma once

#include <array>
#include <string>

#include <pybind11/pybind11.h>

#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/design.hpp"
#include "torv/params/units.hpp"

// Python values to the model's points, vectors and transforms and back.
// Scripts work in the design's length unit, the model in millimetres; every
// reader refuses NaN and infinities with its own shape message.
namespace torv::kest::script {

// Millimetres in one length unit of the design, read anew at every call.
[[nodiscard]] double lengthFactor(const model::Design& design);

// Two numbers in design units, as millimetres; `what` names the value in
// the refusal ("A line's start is (x, y), not ...").
[[nodiscard]] math::Vector2 pointArg(const model::Design& design, const pybind11::handle& value,
                                     const std::string& what);
// Millimetres back to a tuple in design units, snapped for display.
[[nodiscard]] pybind11::tuple pointTuple(const model::Design& design, const math::Vector3& point);
[[nodiscard]] pybind11::tuple sketchPointTuple(const model::Design& design, const math::Vector2& point);
// A list or tuple of exactly three numbers, as given (no unit conversion).
[[nodiscard]] std::array<double, 3> vectorArg(const pybind11::handle& value, const std::string& what);
// None or three numbers, as given.
[[nodiscard]] std::array<double, 3> positionArg(const pybind11::handle& value);
// None, (x, y, z) in design units, or sixteen numbers row by row.
[[nodiscard]] math::Matrix4 placementArg(const model::Design& design, const pybind11::handle& value);
// Two numbers in sheet millimetres, as given.
[[nodiscard]] math::Vector2 sheetPointArg(const pybind11::handle& value, const std::string& what);
// A unit symbol, exact and case-sensitive.
[[nodiscard]] const params::Unit& unitArg(const std::string& symbol);

}  // namespace torv::kest::script
