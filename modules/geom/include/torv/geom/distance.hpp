#pragma once

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// The nearest point of a sub-shape to a given point, in world millimetres.
struct ClosestPoint {
  math::Vector3 point;
  // Faces only: the unit normal out of the body there; otherwise zero.
  math::Vector3 normal;
  double distance = 0;
};

struct Separation {
  double distance = 0;
  math::Vector3 onFirst;
  // On the second sub-shape, the line or the plane.
  math::Vector3 onSecond;
};

[[nodiscard]] core::Result<ClosestPoint> closestPoint(const Body& body, SubshapeId id, const math::Vector3& point);
[[nodiscard]] core::Result<Separation> distanceBetween(const Body& first, SubshapeId firstId, const Body& second,
                                                       SubshapeId secondId);
// The line and plane are infinite; their direction and normal may have any length.
[[nodiscard]] core::Result<Separation> distanceToLine(const Body& body, SubshapeId id, const math::Vector3& point,
                                                      const math::Vector3& direction);
[[nodiscard]] core::Result<Separation> distanceToPlane(const Body& body, SubshapeId id, const math::Vector3& point,
                                                       const math::Vector3& normal);

}  // namespace torv::geom
