#include "torv/engine/construction_lines.hpp"

#include "plain_slots.hpp"
#include "plane_math.hpp"
#include "point_lists.hpp"

namespace torv::engine {

using math::Vector2;

namespace {

// How far the box of an unbounded line reaches from its defining point.
constexpr double kReach = 1e6;

// The point and direction carried through the matrix as two points; a
// direction that collapses keeps its old value.
void mapLine(const math::Matrix4& m, Vector2& point, Vector2& direction) noexcept {
  const Vector2 start = mapPoint(m, point);
  const Vector2 along = mapPoint(m, point + direction) - start;
  point = start;
  if (along.length() > 1e-10) direction = along.normalized();
}

}  // namespace

XlineEntity::XlineEntity(Vector2 base, Vector2 direction) : base(base), direction(direction.normalized()) {}

math::Bounds2 XlineEntity::bounds() const {
  return boxOfPoints({base - Vector2{kReach, kReach}, base + Vector2{kReach, kReach}});
}

void XlineEntity::transform(const math::Matrix4& m) { mapLine(m, base, direction); }

std::unique_ptr<Entity> XlineEntity::clone() const {
  auto copy = std::make_unique<XlineEntity>(base, direction);
  copy->direction = direction;  // already unit, kept bit for bit
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 XlineEntity::closestPoint(Vector2 p) const { return base + direction * math::dot(p - base, direction); }

void XlineEntity::moveGrip(std::size_t index, Vector2 target) {
  if (index == 0) base = target;
}

RayEntity::RayEntity(Vector2 origin, Vector2 direction) : origin(origin), direction(direction.normalized()) {}

math::Bounds2 RayEntity::bounds() const { return boxOfPoints({origin, origin + direction * kReach}); }

void RayEntity::transform(const math::Matrix4& m) { mapLine(m, origin, direction); }

std::unique_ptr<Entity> RayEntity::clone() const {
  auto copy = std::make_unique<RayEntity>(origin, direction);
  copy->direction = direction;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 RayEntity::closestPoint(Vector2 p) const {
  const double t = math::dot(p - origin, direction);
  return origin + direction * (t < 0 ? 0.0 : t);
}

void RayEntity::moveGrip(std::size_t index, Vector2 target) {
  if (index == 0) origin = target;
}

}  // namespace torv::engine
