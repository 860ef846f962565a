#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// A raster picture placed in the drawing by its lower-left corner. The
// geometry slots act on its four corners.
class ImageEntity : public Entity {
 public:
  std::string filePath;  // as stored
  math::Vector2 insertion;  // lower-left corner
  double width = 0;  // along the rotated x direction
  double height = 0;  // along the rotated y direction
  double rotation = 0;  // of the image's x direction
  std::int32_t brightness = 50;  // 0 to 100
  std::int32_t contrast = 50;
  std::int32_t fade = 0;
  bool showFrame = true;
  bool imageTransparency = false;
  std::vector<math::Vector2> clipBoundary;  // same coordinates as `insertion`
  double pixelWidth = 0;  // 0: size not given
  double pixelHeight = 0;
  bool clipEnabled = true;

  ImageEntity(std::string filePath, math::Vector2 insertion, double width, double height)
      : filePath(std::move(filePath)), insertion(insertion), width(width), height(height) {}

  // The insertion, then counter-clockwise round the picture.
  [[nodiscard]] std::array<math::Vector2, 4> corners() const noexcept;

  [[nodiscard]] EntityType type() const override { return EntityType::Image; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  // 0 inside the picture, else the distance to its frame.
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // The four corners.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  // Grip 0 moves the insertion point, the other corners move the whole image.
  void moveGrip(std::size_t index, math::Vector2 target) override;

  // Clamped to 0..100.
  void setBrightness(std::int32_t value);
  void setContrast(std::int32_t value);
  void setFade(std::int32_t value);
  // Takes the points over; `points` is left empty.
  void setClipBoundary(std::vector<math::Vector2>&& points) { clipBoundary = std::move(points); }
};

}  // namespace torv::engine
