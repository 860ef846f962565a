#include "torv/engine/solid2d.hpp"

#include "plain_slots.hpp"
#include "plane_math.hpp"

namespace torv::engine {

std::vector<math::Vector2> Solid2DEntity::outline() const {
  if (math::distance(corners[3], corners[2]) <= 1e-12) return {corners[0], corners[1], corners[2]};
  return {corners[0], corners[1], corners[3], corners[2]};
}

math::Bounds2 Solid2DEntity::bounds() const { return boxOfPoints(gripPoints()); }

void Solid2DEntity::transform(const math::Matrix4& m) {
  for (math::Vector2& c : corners) c = mapPoint(m, c);
}

std::unique_ptr<Entity> Solid2DEntity::clone() const {
  auto copy = std::make_unique<Solid2DEntity>(corners[0], corners[1], corners[2], corners[3]);
  copy->trace = trace;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

math::Vector2 Solid2DEntity::closestPoint(math::Vector2 p) const { return nearestOfPoints(gripPoints(), p); }

std::vector<math::Vector2> Solid2DEntity::gripPoints() const {
  return {corners[0], corners[1], corners[2], corners[3]};
}

void Solid2DEntity::moveGrip(std::size_t index, math::Vector2 target) {
  if (index < corners.size()) corners[index] = target;
}

}  // namespace torv::engine
