#include "torv/engine/ocs.hpp"

#include <cmath>
#include <limits>

#include "planar_kind.hpp"
#include "torv/engine/entity.hpp"

namespace torv::engine {
namespace {

using math::Vector2;
using math::Vector3;

// No image of x or y leaves the plane, z does not tilt or turn over; the
// translation does not matter.
bool keepsXyPlane(const math::Matrix4& m) noexcept {
  return std::fabs(m.m[2]) < 1e-12 && std::fabs(m.m[6]) < 1e-12 && std::fabs(m.m[8]) < 1e-12 &&
         std::fabs(m.m[9]) < 1e-12 && m.m[10] > 0;
}

// An OCS point of the old plane, through the matrix, into the new OCS.
struct OcsMapping {
  const Ocs& from;
  const Ocs& to;
  const math::Matrix4& matrix;
  double elevation;

  [[nodiscard]] Vector3 operator()(double a, double b) const noexcept {
    const Vector3 q = matrix.transformPoint(from.toWorld({a, b, elevation}));
    return {math::dot(q, to.xAxis), math::dot(q, to.yAxis), math::dot(q, to.zAxis)};
  }
};

// The new normal, snapped onto the z axis when it lies within 1e-12 of it.
Vector3 snappedNormal(Vector3 image) noexcept {
  Vector3 n = image.divided(image.length());
  if (std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12) n = {0, 0, n.z > 0 ? 1.0 : -1.0};
  return n;
}

void transformThroughOcs(Entity& entity, const math::Matrix4& m) {
  const Ocs old = ocsFromNormal(entity.normal);
  const Vector3 image = m.transformDirection(old.zAxis);
  // A matrix that flattens the normal leaves no plane to map into.
  if (!(image.length() >= 1e-12)) {
    entity.transform(m);
    return;
  }
  const Vector3 normal = snappedNormal(image);
  const Ocs now = ocsFromNormal(normal);
  const OcsMapping map{old, now, m, entity.elevation};
  const Vector3 o = map(0, 0);
  const Vector3 ex = map(1, 0) - o;
  const Vector3 ey = map(0, 1) - o;
  math::Matrix4 inPlane;
  inPlane.m = {ex.x, ex.y, 0, 0, ey.x, ey.y, 0, 0, 0, 0, 1, 0, o.x, o.y, 0, 1};
  entity.transform(inPlane);
  // The thickness follows the area scale of the plane.
  if (entity.thickness != 0) entity.thickness *= std::sqrt(std::fabs(ex.x * ey.y - ey.x * ex.y));
  entity.normal = normal;
  entity.elevation = o.z;
}

}  // namespace

Vector3 Ocs::toWorld(Vector3 p) const noexcept { return xAxis * p.x + yAxis * p.y + zAxis * p.z; }

Vector3 arbitraryXAxis(Vector3 normal) noexcept {
  const Vector3 u = normal.normalized();
  constexpr double limit = 1.0 / 64;
  const Vector3 a = std::fabs(u.x) < limit && std::fabs(u.y) < limit ? math::cross({0, 1, 0}, u)
                                                                      : math::cross({0, 0, 1}, u);
  return a.normalized();
}

Ocs ocsFromNormal(Vector3 normal) noexcept {
  Ocs ocs;
  ocs.zAxis = normal.length() > 1e-12 ? normal.normalized() : Vector3{0, 0, 1};
  ocs.xAxis = arbitraryXAxis(ocs.zAxis);
  ocs.yAxis = math::cross(ocs.zAxis, ocs.xAxis).normalized();
  return ocs;
}

void transformEntity(Entity& entity, const math::Matrix4& m) {
  const bool planar = isPlanarKind(entity.type());
  if (planar && (entity.hasObjectCoordinateSystem() || !keepsXyPlane(m))) {
    transformThroughOcs(entity, m);
    return;
  }
  entity.transform(m);
  if (planar) entity.elevation = entity.elevation * m.m[10] + m.m[14];
  if (entity.thickness != 0) entity.thickness *= std::sqrt(std::fabs(m.m[0] * m.m[5] - m.m[4] * m.m[1]));
}

math::Bounds2 Entity::worldBounds() const {
  const math::Bounds2 own = bounds();
  if (own.isEmpty() || !hasObjectCoordinateSystem()) return own;
  const Ocs ocs = ocsFromNormal(normal);
  math::Bounds2 world;
  for (const double x : {own.min.x, own.max.x})
    for (const double y : {own.min.y, own.max.y}) {
      const Vector3 p = ocs.toWorld({x, y, elevation});
      world.add(Vector2{p.x, p.y});
    }
  return world;
}

double Entity::distanceToInDrawing(Vector2 p) const {
  if (!hasObjectCoordinateSystem()) return distanceTo(p);
  const Ocs ocs = ocsFromNormal(normal);
  const Vector3 z = ocs.zAxis;
  if (std::fabs(z.z) > 1e-6) {
    const Vector3 onPlane{p.x, p.y, (elevation - (p.x * z.x + p.y * z.y)) / z.z};
    return distanceTo({math::dot(onPlane, ocs.xAxis), math::dot(onPlane, ocs.yAxis)});
  }
  // Seen edge-on from above the plane is a line; its box is what remains.
  const math::Bounds2 box = worldBounds();
  if (box.isEmpty()) return std::numeric_limits<double>::max();
  const double dx = std::fmax(std::fmax(box.min.x - p.x, 0.0), p.x - box.max.x);
  const double dy = std::fmax(std::fmax(box.min.y - p.y, 0.0), p.y - box.max.y);
  return std::hypot(dx, dy);
}

}  // namespace torv::engine
