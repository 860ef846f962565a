#include "torv/model/face_plane.hpp"

#include <cmath>
#include <numbers>

namespace torv::kest::model {

math::Vector3 SketchFrame::pointAt(const math::Vector2& uv) const noexcept {
  // u along x before v along y, so every user of a frame rounds alike.
  return {(origin.x + uv.x * x.x) + uv.y * y.x, (origin.y + uv.x * x.y) + uv.y * y.y,
          (origin.z + uv.x * x.z) + uv.y * y.z};
}

SketchFrame frameOnPlane(const math::Vector3& origin, const math::Vector3& normal, const math::Vector3& x,
                         const SketchPlacement& placement) {
  // The origin is placed with the plane's own axes; turning and flipping
  // happen about it.
  const math::Vector3 planeY = math::cross(normal, x);
  const math::Vector3 n = placement.flipped ? -normal : normal;
  const math::Vector3 p = math::cross(n, x);
  const double c = std::cos(placement.angle);
  const double s = std::sin(placement.angle);
  SketchFrame frame;
  frame.origin = origin + placement.origin.x * x + placement.origin.y * planeY;
  frame.x = c * x + s * p;
  frame.y = c * p - s * x;
  frame.normal = n;
  return frame;
}

SketchFrame frameOnPlane(const FacePlane& plane, const SketchPlacement& placement) {
  return frameOnPlane(plane.origin, plane.normal, plane.x, placement);
}

SketchPlacement uprightPlacement(const FacePlane& plane) {
  SketchPlacement placement;
  if (math::cross(plane.normal, plane.x).z < -1e-6) placement.angle = std::numbers::pi;
  return placement;
}

}  // namespace torv::kest::model
