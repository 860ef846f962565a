#pragma once

#include "torv/core/result.hpp"
#include "torv/sketch/edit.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch {

// Adds the constraints the geometry already meets within `tolerance` (mm; a
// negative one counts as 0): meeting ends, ends on curves, level and upright
// lines, tangencies, parallel and square lines (up to 80 lines), equal radii;
// each only where it is not implied already. Lists the constraints added.
// Compares every pair of entities and asks the solver about every candidate.
[[nodiscard]] core::Result<Made> autoConstrain(Sketch& sketch, double tolerance);

}  // namespace torv::kest::sketch
