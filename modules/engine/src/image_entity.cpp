/*
 * An image is kept as a rectangle: insertion corner, width along the rotation angle and height at
 * a right angle to it. corners() lists it counter-clockwise from insertion and feeds the bounds,
 * grips, point distance and closest point. transform maps the insertion and clip boundary and
 * rescales the sizes. Moving a grip moves the rectangle without resizing it.
 */
#include "torv/engine/image.hpp"

#include <cmath>

#include "nearest_search.hpp"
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

// The sizes follow the lengths of the images of the picture's own axes and
// the rotation the image of its x axis; a mirror therefore turns the picture
// round instead of showing it mirrored.
void ImageEntity::transform(const math::Matrix4& m) {
  // The mapped origin is subtracted so that the mapped axes are pure directions, free of
  // translation.
  const Vector2 origin = mapPoint(m, {0, 0});
  const Vector2 along = mapPoint(m, {std::cos(rotation), std::sin(rotation)}) - origin;
  const Vector2 up = mapPoint(m, {-std::sin(rotation), std::cos(rotation)}) - origin;
  insertion = mapPoint(m, insertion);
  mapPoints(m, clipBoundary);
  width *= along.length();
  height *= up.length();
  rotation = angleOf(along);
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

double ImageEntity::distanceTo(Vector2 p) const {
  const auto c = corners();
  bool inside = false;
  for (std::size_t j = 0; j < 4; ++j) {
    const Vector2 a = c[(j + 3) % 4], b = c[j];
    // This is an even-odd test with a ray towards +x. An edge with no height fails the first
    // comparison, so its division is never reached.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  // Inside points have distance 0, and outside ones are measured to the nearest edge.
  return inside ? 0.0 : math::distance(p, closestPoint(p));
}

Vector2 ImageEntity::closestPoint(Vector2 p) const {
  const auto c = corners();
  NearestSearch search(p, c[0]);
  for (std::size_t i = 0; i < 4; ++i) search.offerSegment(c[i], c[(i + 1) % 4], 1e-20);
  return search.best();
}

std::vector<Vector2> ImageEntity::gripPoints() const {
  const auto c = corners();
  return {c.begin(), c.end()};
}

void ImageEntity::moveGrip(std::size_t index, Vector2 target) {
  // Grip 0 sets the insertion. Grips 1 to 3 shift the whole rectangle so that corner lands on the
  // target. Other indices change nothing.
  if (index == 0) insertion = target;
  if (index >= 1 && index <= 3) insertion = insertion + (target - corners()[index]);
}

}  // namespace torv::engine
