#include "torv/engine/wipeout.hpp"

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

math::Vector2 WipeoutEntity::closestPoint(math::Vector2 p) const { return nearestOfPoints(vertices, p); }

void WipeoutEntity::moveGrip(std::size_t index, math::Vector2 target) { movePointAt(vertices, index, target); }

}  // namespace torv::engine
