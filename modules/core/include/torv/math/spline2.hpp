#pragma once

#include <cstdint>
#include <vector>

#include "torv/math/vector.hpp"

namespace torv::math {

// A plain 2D B-spline, as handed to the geometry kernel, sweeps and drawings.
// Empty: degree 0, no knots, no control points.
struct Spline2 {
  std::int32_t degree = 0;
  std::vector<double> knots;
  std::vector<Vector2> controlPoints;
};

}  // namespace torv::math
