#pragma once

// Evaluation shared by the spline entity and the spline edges of hatches.

#include <cstddef>
#include <vector>

#include "torv/math/vector.hpp"

namespace torv::engine {

// The point of the polyline through `points`, the parameter running evenly
// over its segments from t0 to t1 and clamped to them. Used where a knot
// vector is too short for its degree: it reads no knot at all.
[[nodiscard]] inline math::Vector2 controlPolygonPoint(const std::vector<math::Vector2>& points, double t,
                                                       double t0, double t1) noexcept {
  if (points.empty()) return {};
  const double u = (t - t0) / (t1 - t0);
  if (points.size() == 1 || !(u > 0)) return points.front();
  if (u >= 1) return points.back();
  const std::size_t last = points.size() - 1;
  const double s = u * static_cast<double>(last);
  std::size_t i = static_cast<std::size_t>(s);
  if (i >= last) i = last - 1;
  return math::lerp(points[i], points[i + 1], s - static_cast<double>(i));
}

// The degree used with c control points: at most c - 1, at least 0.
[[nodiscard]] inline std::size_t usableDegree(long long degree, std::size_t count) noexcept {
  if (degree <= 0 || count == 0) return 0;
  const auto d = static_cast<std::size_t>(degree);
  return d < count ? d : count - 1;
}

}  // namespace torv::engine
