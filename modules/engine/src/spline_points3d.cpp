#include "torv/engine/spline.hpp"

namespace torv::engine {

std::vector<math::Vector3> SplineEntity::points3D(std::size_t count) const {
  std::vector<math::Vector3> points;
  if (controlZ.size() != controlPoints.size() || controlPoints.size() < 2) {
    for (const math::Vector2 p : samplePoints(count)) points.push_back({p.x, p.y, elevation});
    return points;
  }
  // The heights as a curve of their own over the same knots and weights:
  // its x is the height at each parameter.
  SplineEntity heights;
  heights.degree = degree;
  heights.closed = closed;
  heights.knots = knots;
  heights.weights = weights;
  heights.controlPoints.reserve(controlZ.size());
  for (const double z : controlZ) heights.controlPoints.push_back({z, 0});
  const double t0 = paramStart(), t1 = paramEnd();
  points.reserve(count + 1);
  for (std::size_t i = 0; i <= count; ++i) {
    const double t = count == 0 ? t0 : t0 + (t1 - t0) * static_cast<double>(i) / static_cast<double>(count);
    const math::Vector2 p = pointAt(t);
    points.push_back({p.x, p.y, heights.pointAt(t).x});
  }
  return points;
}

}  // namespace torv::engine
