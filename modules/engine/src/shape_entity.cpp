/*
 * Places a shape's glyph strokes, given in font units, into the drawing using scale, width factor,
 * slant, rotation and position, and keeps those parameters in step under transforms. strokes maps
 * every glyph point through place. bounds and closestPoint work on those placed strokes, so they
 * follow any parameter change. Until a glyph is resolved, a square with sides of unitHeight stands
 * in for it.
 */
#include "torv/engine/shape.hpp"

#include <cmath>

#include "nearest_search.hpp"
#include "plain_slots.hpp"
#include "plane_math.hpp"
#include "point_lists.hpp"

namespace torv::engine {

using math::Vector2;

// Scales font units so that unitHeight becomes size, slants x by tan(oblique) times y, stretches x
// by widthFactor, then rotates and offsets. For example, with size 2.5, unitHeight 10, widthFactor
// 1, oblique 0 and rotation 0, q (4, 8) lands at position + (1, 2).
Vector2 ShapeEntity::place(Vector2 q) const noexcept {
  const double s = size / unitHeight;
  const double u = (std::tan(oblique) * q.y + widthFactor * q.x) * s;
  const double v = q.y * s;
  const double c = std::cos(rotation), n = std::sin(rotation);
  return position + Vector2{u * c - v * n, u * n + v * c};
}

ShapeEntity::Strokes ShapeEntity::strokes() const {
  Strokes placed;
  if (!glyph) {
    const double h = unitHeight;
    std::vector<Vector2> square;
    // Five corners, the last repeating the first, close the placeholder square.
    for (const Vector2 q : {Vector2{0, 0}, Vector2{h, 0}, Vector2{h, h}, Vector2{0, h}, Vector2{0, 0}})
      square.push_back(place(q));
    placed.push_back(std::move(square));
    return placed;
  }
  placed.reserve(glyph->size());
  for (const auto& stroke : *glyph) {
    std::vector<Vector2> points;
    points.reserve(stroke.size());
    for (const Vector2 q : stroke) points.push_back(place(q));
    placed.push_back(std::move(points));
  }
  return placed;
}

math::Bounds2 ShapeEntity::bounds() const {
  math::Bounds2 box;
  for (const auto& stroke : strokes()) box.add(boxOfPoints(stroke));
  // The insertion point counts toward the box even when the strokes lie elsewhere.
  box.add(position);
  return box;
}

// A mirror turns the shape half round: shapes are never drawn mirrored.
void ShapeEntity::transform(const math::Matrix4& m) {
  // The new angle is taken from where the old unit direction lands, so a non-uniform scale still
  // gives a usable rotation.
  const math::Vector3 along = m.transformDirection({std::cos(rotation), std::sin(rotation), 0});
  rotation = std::atan2(along.y, along.x) + (mirrorsPlane(m) ? kPi : 0.0);
  position = mapPoint(m, position);
  size *= inPlaneScale(m);
}

std::unique_ptr<Entity> ShapeEntity::clone() const {
  auto copy = std::make_unique<ShapeEntity>(position, name, size);
  copy->number = number;
  copy->file = file;
  copy->rotation = rotation;
  copy->widthFactor = widthFactor;
  copy->oblique = oblique;
  copy->glyph = glyph;
  copy->unitHeight = unitHeight;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 ShapeEntity::closestPoint(Vector2 p) const {
  // position is handed to the search along with every stroke segment.
  NearestSearch search(p, position);
  for (const auto& stroke : strokes())
    for (std::size_t i = 0; i + 1 < stroke.size(); ++i) search.offerSegment(stroke[i], stroke[i + 1], 1e-10);
  return search.best();
}

void ShapeEntity::moveGrip(std::size_t index, Vector2 target) {
  // Only grip 0, the insertion point, moves. Other indices are ignored.
  if (index == 0) position = target;
}

}  // namespace torv::engine
