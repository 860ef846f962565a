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
  // A triangle: the fourth corner is the third.
  Solid2DEntity(math::Vector2 first, math::Vector2 second, math::Vector2 third)
      : corners{first, second, third, third} {}

  // First, second, fourth, third; a triangle (fourth within 1e-12 of the
  // third) gives first, second, third.
  [[nodiscard]] std::vector<math::Vector2> outline() const;

  [[nodiscard]] EntityType type() const override { return EntityType::Solid2D; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  // 0 inside the outline.
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  // The nearest point of the closed outline.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // The corners in stored order; a triangle's fourth is left out.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  // An index above 3 does nothing.
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

}  // namespace torv::engine
