#pragma once

#include <cstddef>
#include <vector>

#include "torv/math/vector.hpp"

// Small pieces the ACIS spline curves and surfaces evaluate with alike.
namespace torv::geom::acis::detail {

// The span of t within degree .. count - 1: the last knot index at or below t.
[[nodiscard]] inline std::size_t knotSpan(const std::vector<double>& knots, std::size_t degree, std::size_t count,
                                          double t) {
  std::size_t s = degree;
  while (s + 1 < count && t >= knots[s + 1]) ++s;
  return s;
}

[[nodiscard]] inline double squaredDistance(const math::Vector3& a, const math::Vector3& b) {
  const math::Vector3 d = a - b;
  return math::dot(d, d);
}

}  // namespace torv::geom::acis::detail
