/*
 * Keeps a section's cutting line (vertices), back line and vertical axis consistent under
 * transforms, cloning and grip edits. The view direction is not stored: it is worked out on each
 * call from the first segment and the vertical axis, and the flip bit in flags reverses it. The
 * grips, the flip arrow above all, depend on that derived direction. moveGrip reads grip indices
 * in the same order that gripPoints produces them, so the two must change together.
 */
#include "torv/engine/section.hpp"

#include <cmath>

#include "nearest_search.hpp"
#include "point_lists.hpp"

namespace torv::engine {
namespace {

using math::Vector2;
using math::Vector3;

// The bit of `flags` that turns the section round.
constexpr std::int32_t kFlipped = 4;

void moveFlat(Vector3& p, Vector2 by) noexcept {
  p.x += by.x;
  p.y += by.y;
}

}  // namespace

// The normal is the cross product of the first segment and the vertical axis, and the flip bit
// swaps the operands, which reverses it. It falls back to +Y when there are fewer than two
// vertices or when the segment is parallel to the vertical. A NaN length fails the negated test
// and also falls back.
Vector3 SectionEntity::viewDirection() const noexcept {
  if (vertices.size() < 2) return {0, 1, 0};
  const Vector3 d = vertices[1] - vertices[0];
  const Vector3 c = (flags & kFlipped) != 0 ? math::cross(vertical, d) : math::cross(d, vertical);
  if (!(c.length() > 1e-12)) return {0, 1, 0};
  return c.normalized();
}

math::Bounds2 SectionEntity::bounds() const { return boxOfFlatPoints(vertices); }

// Points are mapped directly. Both heights take the cube root of the absolute determinant as a
// single scale: a uniform scale by 2 gives a determinant of 8, so both heights double. A singular
// matrix leaves the heights unchanged, and a vertical axis that maps to zero length keeps its old
// value.
void SectionEntity::transform(const math::Matrix4& m) {
  mapPoints(m, vertices);
  mapPoints(m, backLine);
  const Vector3 up = m.transformDirection(vertical);
  if (up.length() > 1e-12) vertical = up.normalized();
  const double volume = std::fabs(m.determinant());
  if (volume > 1e-30) {
    const double scale = std::cbrt(volume);
    topHeight *= scale;
    bottomHeight *= scale;
  }
}

std::unique_ptr<Entity> SectionEntity::clone() const {
  auto copy = std::make_unique<SectionEntity>();
  copy->state = state;
  copy->flags = flags;
  copy->name = name;
  copy->vertical = vertical;
  copy->topHeight = topHeight;
  copy->bottomHeight = bottomHeight;
  copy->sectionTransparency = sectionTransparency;
  copy->indicatorColor = indicatorColor;
  copy->vertices = vertices;
  copy->backLine = backLine;
  copy->settingsType = settingsType;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

// A lone vertex is its own answer. Otherwise each segment of the cutting line, taken in plan, is
// offered to the search.
Vector2 SectionEntity::closestPoint(Vector2 p) const {
  if (vertices.size() == 1) return flatPoint(vertices.front());
  NearestSearch search(p);
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i)
    search.offerSegment(flatPoint(vertices[i]), flatPoint(vertices[i + 1]), kOnlyZeroLength);
  return search.best();
}

// Grip order is every vertex, every back-line point, the midpoint of the first segment, and then
// the flip arrow. The arrow sits a quarter of that segment's 3D length along the plan view
// direction.
std::vector<Vector2> SectionEntity::gripPoints() const {
  std::vector<Vector2> grips = flatPoints(vertices);
  for (const Vector3& b : backLine) grips.push_back(flatPoint(b));
  if (vertices.size() < 2) return grips;
  const Vector2 middle = (flatPoint(vertices[0]) + flatPoint(vertices[1])) * 0.5;
  const Vector3 n = viewDirection();
  grips.push_back(middle);
  grips.push_back(middle + Vector2{n.x, n.y} * (math::distance(vertices[0], vertices[1]) / 4));
  return grips;
}

void SectionEntity::moveGrip(std::size_t index, Vector2 target) {
  if (index < vertices.size()) return moveFlatPointAt(vertices, index, target);
  // The index is rebased past the vertex grips and then past the back-line grips, so 0 and 1 then
  // name the midpoint grip and the arrow grip.
  index -= vertices.size();
  if (index < backLine.size()) return moveFlatPointAt(backLine, index, target);
  index -= backLine.size();
  if (vertices.size() < 2 || index > 1) return;
  const Vector2 middle = (flatPoint(vertices[0]) + flatPoint(vertices[1])) * 0.5;
  if (index == 0) {
    const Vector2 by = target - middle;
    // Dragging the midpoint grip shifts every point in plan only, and z values stay as they are.
    for (Vector3& v : vertices) moveFlat(v, by);
    for (Vector3& b : backLine) moveFlat(b, by);
    return;
  }
  const Vector3 n = viewDirection();
  // Only a drag onto the side opposite the current view direction flips the section. A drag along
  // that direction or square to it does nothing.
  if (!(math::dot(target - middle, Vector2{n.x, n.y}) < 0)) return;
  flags ^= kFlipped;
  const Vector3 origin = vertices[0];
  // Each back-line point is mirrored through the cutting plane, which passes through the first
  // vertex and has the old normal n, by the rule b - 2((b - o)·n)n.
  for (Vector3& b : backLine) b = b - n * (2 * math::dot(b - origin, n));
}

}  // namespace torv::engine
