#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// A polygon that masks what lies under it; closed without repeating its
// first vertex.
class WipeoutEntity : public Entity {
 public:
  std::vector<math::Vector2> vertices;
  bool showFrame = true;

  explicit WipeoutEntity(std::vector<math::Vector2> vertices) : vertices(std::move(vertices)) {}

  [[nodiscard]] EntityType type() const override { return EntityType::Wipeout; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  // 0 inside the polygon, else the distance to its outline.
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override { return vertices; }
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

}  // namespace torv::engine
