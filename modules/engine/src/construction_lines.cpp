#include "torv/engine/construction_lines.hpp"

#include "plain_slots.hpp"
#include "plane_math.hpp"
#include "point_lists.hpp"

namespace torv::engine {

using math::Vector2;

XlineEntity::XlineEntity(Vector2 base, Vector2 direction) : base(base), direction(direction.normalized()) {}

math::Bounds2 XlineEntity::bounds() const { return boxOfPoints({base}); }

void XlineEntity::transform(const math::Matrix4& m) {
  base = mapPoint(m, base);
  direction = mapDirection(m, direction);
}

std::unique_ptr<Entity> XlineEntity::clone() const {
  auto copy = std::make_unique<XlineEntity>(base, direction);
  copy->direction = direction;  // already unit, kept bit for bit
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

void XlineEntity::moveGrip(std::size_t index, Vector2 target) {
  if (index == 0) base = target;
}

RayEntity::RayEntity(Vector2 origin, Vector2 direction) : origin(origin), direction(direction.normalized()) {}

math::Bounds2 RayEntity::bounds() const { return boxOfPoints({origin}); }

void RayEntity::transform(const math::Matrix4& m) {
  origin = mapPoint(m, origin);
  direction = mapDirection(m, direction);
}

std::unique_ptr<Entity> RayEntity::clone() const {
  auto copy = std::make_unique<RayEntity>(origin, direction);
  copy->direction = direction;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

void RayEntity::moveGrip(std::size_t index, Vector2 target) {
  if (index == 0) origin = target;
}

}  // namespace torv::engine
