#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// A filled triangle or quadrilateral. The corners come in the files' order,
// in which the third and fourth are swapped against the outline.
class Solid2DEntity : public Entity {
 public:
  std::array<math::Vector2, 4> corners;
  bool trace = false;  // arrived as a trace

  Solid2DEntity(math::Vector2 first, math::Vector2 second, math::Vector2 third, math::Vector2 fourth)
      : corners{first, second, third, fourth} {}

  // First, second, fourth, third; a triangle (fourth within 1e-12 of the
  // third) gives first, second, third.
  [[nodiscard]] std::vector<math::Vector2> outline() const;

  [[nodiscard]] EntityType type() const override { return EntityType::Solid2D; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  // The nearest corner, until the solid's own rules come.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // The four corners in stored order.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

}  // namespace torv::engine
