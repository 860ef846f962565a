#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// One shape of an SHX shape file placed in the drawing. Until its font is
// resolved it has no strokes and shows as a square as tall as its size.
// Bounds and nearest points act on its strokes.
class ShapeEntity : public Entity {
 public:
  using Strokes = std::vector<std::vector<math::Vector2>>;

  math::Vector2 position;  // insertion point
  std::string name;
  double size = 0;  // shape height
  std::int32_t number = 0;  // 0: look up by name
  std::string file;  // shape file name
  double rotation = 0;
  double widthFactor = 1;
  double oblique = 0;  // obliquing angle
  // The strokes in shape units once resolved; shared with clones.
  std::shared_ptr<const Strokes> glyph;
  // The resolved font's height in shape units; strokes scale by size / unitHeight.
  double unitHeight = 1.0;

  ShapeEntity(math::Vector2 position, std::string name, double size)
      : position(position), name(std::move(name)), size(size) {}

  // A point in shape units placed in the drawing.
  [[nodiscard]] math::Vector2 place(math::Vector2 shapePoint) const noexcept;
  // The resolved strokes placed, or the placeholder square.
  [[nodiscard]] Strokes strokes() const;
  // Finds the shape by name (else by number) in its own file, then in the
  // drawing's other shape files, loading them through loadShapeFile; on
  // success takes number, name, file, strokes and unit height from the
  // font. False, and nothing changed, when no file has the shape.
  bool resolve(const std::vector<std::string>& shapeFiles, const std::vector<std::filesystem::path>& folders);

  [[nodiscard]] EntityType type() const override { return EntityType::Shape; }
  // The strokes and the position.
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override { return {position}; }
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

}  // namespace torv::engine
