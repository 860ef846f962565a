#include "torv/engine/image.hpp"

#include <cmath>

#include "plain_slots.hpp"
#include "plane_math.hpp"
#include "point_lists.hpp"

namespace torv::engine {

using math::Vector2;

std::array<Vector2, 4> ImageEntity::corners() const noexcept {
  const Vector2 along{std::cos(rotation), std::sin(rotation)};
  const Vector2 up{-std::sin(rotation), std::cos(rotation)};
  const Vector2 right = insertion + along * width;
  return {insertion, right, right + up * height, insertion + up * height};
}

math::Bounds2 ImageEntity::bounds() const { return boxOfPoints(gripPoints()); }

void ImageEntity::transform(const math::Matrix4& m) {
  const Vector2 along = mapDirection(m, Vector2::fromAngle(rotation));
  const double scale = inPlaneScale(m);
  insertion = mapPoint(m, insertion);
  mapPoints(m, clipBoundary);
  width *= scale;
  height *= scale;
  if (along != Vector2{}) rotation = angleOf(along);
}

std::unique_ptr<Entity> ImageEntity::clone() const {
  auto copy = std::make_unique<ImageEntity>(filePath, insertion, width, height);
  copy->rotation = rotation;
  copy->brightness = brightness;
  copy->contrast = contrast;
  copy->fade = fade;
  copy->showFrame = showFrame;
  copy->imageTransparency = imageTransparency;
  copy->clipBoundary = clipBoundary;
  copy->pixelWidth = pixelWidth;
  copy->pixelHeight = pixelHeight;
  copy->clipEnabled = clipEnabled;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 ImageEntity::closestPoint(Vector2 p) const { return nearestOfPoints(gripPoints(), p); }

std::vector<Vector2> ImageEntity::gripPoints() const {
  const auto c = corners();
  return {c.begin(), c.end()};
}

void ImageEntity::moveGrip(std::size_t index, Vector2 target) {
  if (index == 0) insertion = target;
}

}  // namespace torv::engine
