#pragma once

#include "torv/core/result.hpp"
#include "torv/sketch/constraint.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch {

// The value a dimension shows on the sketch as it stands, without solving:
// a new dimension takes it as its value. 0 for a constraint that is not a
// dimension. Refused when the dimension does not fit the sketch (an entity or
// point it names is not there, or it names the wrong kinds).
[[nodiscard]] core::Result<double> measureDimension(const Sketch& sketch, const Constraint& dimension);

}  // namespace torv::kest::sketch
