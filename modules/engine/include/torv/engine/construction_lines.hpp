#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

// Infinite construction lines and half-infinite rays. Both keep a unit
// direction, or (0, 0) when they were given one shorter than 1e-10. Their
// box reaches 1e6 from the defining point; the grip is that point.
namespace torv::engine {

class XlineEntity : public Entity {
 public:
  math::Vector2 base;  // a point of the line
  math::Vector2 direction;

  XlineEntity(math::Vector2 base, math::Vector2 direction);

  [[nodiscard]] EntityType type() const override { return EntityType::Xline; }
  // The square of half-side 1e6 round the base, whatever the direction.
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  // The projection onto the line.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override { return {base}; }
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

class RayEntity : public Entity {
 public:
  math::Vector2 origin;  // where the ray starts
  math::Vector2 direction;

  RayEntity(math::Vector2 origin, math::Vector2 direction);

  [[nodiscard]] EntityType type() const override { return EntityType::Ray; }
  // From the origin to 1e6 along the direction.
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  // The projection onto the ray; its origin for a point behind it.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override { return {origin}; }
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

}  // namespace torv::engine
