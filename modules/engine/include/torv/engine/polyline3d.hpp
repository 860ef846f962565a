#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// A polyline through points in drawing space; the 2D slots act on their x and y.
class Polyline3DEntity : public Entity {
 public:
  std::vector<math::Vector3> vertices;
  bool closed = false;

  Polyline3DEntity(std::vector<math::Vector3> vertices, bool closed) : vertices(std::move(vertices)), closed(closed) {}

  // None below two vertices; a closed polyline has one more, back to the first.
  [[nodiscard]] std::size_t segmentCount() const noexcept;

  [[nodiscard]] EntityType type() const override { return EntityType::Polyline3D; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  // The largest double without a segment.
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  // (0, 0) without a segment.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  // Moves x and y; z is kept.
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

}  // namespace torv::engine
