#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// How the lines of a multiline turn at one vertex: a line at offset o from
// the path passes through vertex + o * mitreScale * mitreDirection.
struct MLineVertexFrame {
  math::Vector2 direction;  // of the segment leaving the vertex (entering, at an open end)
  math::Vector2 mitreDirection;  // unit
  double mitreScale = 1;
};

// Parallel lines along a path, mitred at the vertices. Bounds and nearest
// points act on its lines.
class MLineEntity : public Entity {
 public:
  std::vector<math::Vector2> vertices;
  double scale = 0;  // from the first line to the last
  std::int32_t elements = 0;  // number of lines
  std::uint8_t justification = 1;  // 0 top, 1 zero (on the path), 2 bottom
  bool closed = false;

  MLineEntity(std::vector<math::Vector2> vertices, double scale, std::int32_t elements)
      : vertices(std::move(vertices)), scale(scale), elements(elements) {}

  // One per vertex; none below two vertices.
  [[nodiscard]] std::vector<MLineVertexFrame> vertexFrames() const;
  // The signed offset of line `index` from the path; 0 below two lines.
  [[nodiscard]] double lineOffset(std::int32_t index) const noexcept;
  // One polyline per line; a closed multiline repeats its first point.
  [[nodiscard]] std::vector<std::vector<math::Vector2>> lines() const;

  [[nodiscard]] EntityType type() const override { return EntityType::MLine; }
  // The box of the lines; of the vertices when there are no lines.
  [[nodiscard]] math::Bounds2 bounds() const override;
  // A mirror swaps the top and bottom justifications.
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override { return vertices; }
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

}  // namespace torv::engine
