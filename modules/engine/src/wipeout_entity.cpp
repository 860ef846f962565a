/*
 * A wipeout keeps only its outline vertices: bounds, transforms and grip moves hand that list to
 * shared point-list helpers. Distance is zero anywhere inside the outline by the even-odd rule,
 * and otherwise it is the distance to the nearest point on its edges.
 */
#include "torv/engine/wipeout.hpp"

#include "nearest_search.hpp"
#include "plain_slots.hpp"
#include "point_lists.hpp"

namespace torv::engine {

math::Bounds2 WipeoutEntity::bounds() const { return boxOfPoints(vertices); }

void WipeoutEntity::transform(const math::Matrix4& m) { mapPoints(m, vertices); }

std::unique_ptr<Entity> WipeoutEntity::clone() const {
  auto copy = std::make_unique<WipeoutEntity>(vertices);
  copy->showFrame = showFrame;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double WipeoutEntity::distanceTo(math::Vector2 p) const {
  return insideEvenOdd(vertices, p) ? 0.0 : math::distance(p, closestPoint(p));
}

math::Vector2 WipeoutEntity::closestPoint(math::Vector2 p) const {
  const std::size_t n = vertices.size();
  if (n == 0) return {};
  NearestSearch search(p, vertices.front());
  // The index wraps with % n, so the last vertex joins the first and the outline is searched as a
  // closed loop.
  for (std::size_t i = 0; i < n; ++i) search.offerSegment(vertices[i], vertices[(i + 1) % n], 1e-20);
  return search.best();
}

void WipeoutEntity::moveGrip(std::size_t index, math::Vector2 target) { movePointAt(vertices, index, target); }

}  // namespace torv::engine
