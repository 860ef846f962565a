#pragma once

// The geometry slots of the annotation kinds whose own rules come later act
// on their defining points alone: the box of the points, the nearest point,
// grips that move them.

#include <limits>
#include <vector>

#include "torv/math/bounds.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

[[nodiscard]] inline math::Bounds2 boxOfPoints(const std::vector<math::Vector2>& points) noexcept {
  math::Bounds2 box;
  for (const math::Vector2 p : points) box.add(p);
  return box;
}

// The first of the nearest points; the query point itself when there are none.
[[nodiscard]] inline math::Vector2 nearestOfPoints(const std::vector<math::Vector2>& points,
                                                   math::Vector2 p) noexcept {
  math::Vector2 best = p;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const math::Vector2 q : points) {
    const double d = math::distance(p, q);
    if (d < bestDistance) {
      best = q;
      bestDistance = d;
    }
  }
  return best;
}

// The largest double when there are no points.
[[nodiscard]] inline double distanceToPoints(const std::vector<math::Vector2>& points, math::Vector2 p) noexcept {
  if (points.empty()) return std::numeric_limits<double>::max();
  return math::distance(p, nearestOfPoints(points, p));
}

}  // namespace torv::engine
