/*
 * Geometry for a 3D face with four corners, where a triangle is stored with corner 3 equal to
 * corner 2. Bounds, distance, closest point and grips all work in plan view by dropping z, while
 * transform maps the full 3D corners. Distance and closest point share one scan over the three or
 * four edges, which keeps the nearest projected point.
 */
#include "torv/engine/face3d.hpp"

#include <cmath>
#include <limits>

#include "plane_math.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// Plan-view projection: z is dropped, not projected along any other direction.
Vector2 flat(math::Vector3 p) noexcept { return {p.x, p.y}; }

struct NearestEdgePoint {
  Vector2 point;
  // Starting at the largest double makes the first edge's distance always replace it.
  double distance = std::numeric_limits<double>::max();
};

// The first edge of least distance wins.
NearestEdgePoint nearestOnFaceEdges(const Face3DEntity& face, Vector2 p) {
  // A triangle has only three edges, so the edge from corner 2 to the repeated corner 3, which has
  // zero length, is never tested.
  const std::size_t edges = face.isTriangle() ? 3 : 4;
  NearestEdgePoint best;
  for (std::size_t i = 0; i < edges; ++i) {
    // The modulo closes the outline: the last edge runs back to corner 0.
    const std::size_t next = (i + 1) % edges;
    const Vector2 q = nearestOnSegment(flat(face.corners[i]), flat(face.corners[next]), p, 1e-10);
    const double d = math::distance(p, q);
    if (d < best.distance) best = {q, d};
  }
  return best;
}

}  // namespace

bool Face3DEntity::isTriangle() const noexcept {
  const math::Vector3 d = corners[3] - corners[2];
  // Each axis is compared separately within 1e-10, so the corners count as equal only when x, y
  // and z all match.
  return std::fabs(d.x) <= 1e-10 && std::fabs(d.y) <= 1e-10 && std::fabs(d.z) <= 1e-10;
}

math::Bounds2 Face3DEntity::bounds() const {
  math::Bounds2 box;
  // All four corners are added even for a triangle; the repeated corner adds no new extent.
  for (const math::Vector3& c : corners) box.add(flat(c));
  return box;
}

void Face3DEntity::transform(const math::Matrix4& m) {
  for (math::Vector3& c : corners) c = m.transformPoint(c);
}

std::unique_ptr<Entity> Face3DEntity::clone() const {
  auto copy = std::make_unique<Face3DEntity>(corners[0], corners[1], corners[2], corners[3]);
  copy->copyPropertiesFrom(*this, true);
  // edgeFlags is not a constructor argument, so it is copied by hand after the corners.
  copy->edgeFlags = edgeFlags;
  return copy;
}

double Face3DEntity::distanceTo(Vector2 p) const { return nearestOnFaceEdges(*this, p).distance; }

Vector2 Face3DEntity::closestPoint(Vector2 p) const { return nearestOnFaceEdges(*this, p).point; }

std::vector<Vector2> Face3DEntity::gripPoints() const {
  std::vector<Vector2> grips;
  const std::size_t count = isTriangle() ? 3 : 4;
  for (std::size_t i = 0; i < count; ++i) grips.push_back(flat(corners[i]));
  return grips;
}

void Face3DEntity::moveGrip(std::size_t index, Vector2 target) {
  // Only x and y move, so the corner keeps its height.
  if (index > 3) return;
  corners[index].x = target.x;
  corners[index].y = target.y;
}

}  // namespace torv::engine
