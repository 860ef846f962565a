/*
 * Gives a 3D polyline its geometry as seen from above. Bounds, grips and nearest-point queries
 * drop z. Moving a grip sets only a vertex's x and y, while transform maps full 3D points.
 * searchSegments feeds each flattened segment to one NearestSearch, which both distanceTo and
 * closestPoint use.
 */
#include "torv/engine/polyline3d.hpp"

#include "nearest_search.hpp"
#include "point_lists.hpp"

namespace torv::engine {
namespace {

// Offers every segment seen from above; the first one sets the mark.
NearestSearch searchSegments(const Polyline3DEntity& polyline, math::Vector2 p) noexcept {
  NearestSearch search(p);
  const auto& v = polyline.vertices;
  const std::size_t n = v.size(), count = polyline.segmentCount();
  for (std::size_t i = 0; i < count; ++i) {
    const math::Vector3 a = v[i], b = v[(i + 1) % n];
    // A flattened segment whose squared length is below 1e-10, such as a vertical one, answers its
    // first end.
    search.offerSegment({a.x, a.y}, {b.x, b.y}, 1e-10);
  }
  return search;
}

}  // namespace

std::size_t Polyline3DEntity::segmentCount() const noexcept {
  if (vertices.size() < 2) return 0;
  return closed ? vertices.size() : vertices.size() - 1;
}

math::Bounds2 Polyline3DEntity::bounds() const { return boxOfFlatPoints(vertices); }

void Polyline3DEntity::transform(const math::Matrix4& m) { mapPoints(m, vertices); }

std::unique_ptr<Entity> Polyline3DEntity::clone() const {
  auto copy = std::make_unique<Polyline3DEntity>(vertices, closed);
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

// With no segment this is the largest double.
double Polyline3DEntity::distanceTo(math::Vector2 p) const { return searchSegments(*this, p).distance(); }

math::Vector2 Polyline3DEntity::closestPoint(math::Vector2 p) const {
  const NearestSearch search = searchSegments(*this, p);
  // With no segment the answer is the origin.
  return search.found() ? search.best() : math::Vector2{};
}

std::vector<math::Vector2> Polyline3DEntity::gripPoints() const { return flatPoints(vertices); }

void Polyline3DEntity::moveGrip(std::size_t index, math::Vector2 target) { moveFlatPointAt(vertices, index, target); }

}  // namespace torv::engine
