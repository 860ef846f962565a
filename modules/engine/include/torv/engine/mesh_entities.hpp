#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/engine/face3d.hpp"
#include "torv/math/vector.hpp"

// Polygon meshes and polyface meshes: vertices in drawing space, whose 2D
// slots act on their x and y.
namespace torv::engine {

// A grid of rows x cols vertices stored row by row: row i, column j is
// vertex i * cols + j. The counts come from files and are not trusted: the
// list may hold fewer vertices, and nothing reads past it.
class MeshEntity : public Entity {
 public:
  std::vector<math::Vector3> vertices;
  std::uint64_t rows = 0;
  std::uint64_t cols = 0;
  bool closedM = false;  // each column wraps from the last row to the first
  bool closedN = false;  // each row wraps from the last column to the first

  MeshEntity(std::uint64_t rows, std::uint64_t cols, std::vector<math::Vector3> vertices, bool closedM, bool closedN)
      : vertices(std::move(vertices)), rows(rows), cols(cols), closedM(closedM), closedN(closedN) {}

  // The position of vertex (row, column) in the list; none when the product
  // overflows or the list is too short.
  [[nodiscard]] std::optional<std::size_t> vertexIndex(std::uint64_t row, std::uint64_t column) const noexcept;

  [[nodiscard]] EntityType type() const override { return EntityType::Mesh; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  // To the nearest mesh line; the largest double when rows or cols is 0.
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  // On the row lines, then the column lines; a line that needs a missing
  // vertex is skipped. (0, 0) when rows or cols is 0.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // The four corner vertices that exist, first row then last row.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  // Moves the x and y of the corner vertex of that grip; z is kept.
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

// Four vertex numbers counting from 1; a negative number hides the edge
// that starts at that corner; 0 in the fourth place makes a triangle.
using PolyfaceFace = std::array<std::int32_t, 4>;

class PolyfaceEntity : public Entity {
 public:
  std::vector<math::Vector3> vertices;
  std::vector<PolyfaceFace> faces;

  PolyfaceEntity(std::vector<math::Vector3> vertices, std::vector<PolyfaceFace> faces)
      : vertices(std::move(vertices)), faces(std::move(faces)) {}

  // Face `index` as a 3D face with its hidden edges as edge flags; none for
  // an index out of range, a 0 among the first three numbers or a number
  // beyond the vertices.
  [[nodiscard]] std::unique_ptr<Face3DEntity> faceAsFace3D(std::size_t index) const;
  // The edges not hidden, face by face.
  [[nodiscard]] std::vector<std::array<math::Vector3, 2>> visibleEdges() const;

  [[nodiscard]] EntityType type() const override { return EntityType::Polyface; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  // The first visible edge wins; the query point without vertices, the
  // first vertex without a visible edge.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

}  // namespace torv::engine
