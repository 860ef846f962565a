/*
 * Implements the line entity, which keeps its ends in the plane and its heights either as one
 * elevation or, when the ends differ, as a pair with elevation 0. transform lifts the ends to 3D
 * with those heights, maps them, and lets setHeights pick the form again. Grips are start,
 * midpoint and end, and the midpoint grip moves the whole line.
 */
#include <cmath>

#include "plane_math.hpp"
#include "torv/engine/curve_entities.hpp"

namespace torv::engine {

using math::Vector2;
using math::Vector3;

void LineEntity::setHeights(double startHeight, double endHeight) {
  // Heights within 1e-12 collapse to a flat line: (5, 5) clears heights and sets elevation 5,
  // while (0, 3) stores the pair and sets elevation to 0.
  if (std::fabs(startHeight - endHeight) <= 1e-12) {
    heights.reset();
    elevation = startHeight;
    return;
  }
  heights = std::pair{startHeight, endHeight};
  elevation = 0;
}

// Only the plane ends enter the box; heights do not.
math::Bounds2 LineEntity::bounds() const {
  math::Bounds2 box;
  box.add(start);
  box.add(end);
  return box;
}

// A matrix that lifts one end makes a 3D line; one that lays it flat again
// gives back a plain line at the common height.
void LineEntity::transform(const math::Matrix4& m) {
  const double z1 = heights ? heights->first : elevation;
  const double z2 = heights ? heights->second : elevation;
  const Vector3 a = m.transformPoint(Vector3{start.x, start.y, z1});
  const Vector3 b = m.transformPoint(Vector3{end.x, end.y, z2});
  start = {a.x, a.y};
  end = {b.x, b.y};
  setHeights(a.z, b.z);
}

std::unique_ptr<Entity> LineEntity::clone() const {
  auto copy = std::make_unique<LineEntity>(start, end);
  copy->heights = heights;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 LineEntity::closestPoint(Vector2 p) const { return nearestOnSegment(start, end, p, 1e-10); }

std::vector<Vector2> LineEntity::gripPoints() const { return {start, (start + end) * 0.5, end}; }

// Moving the midpoint shifts both ends by target minus midpoint; for example, ends (0,0) and (4,0)
// with the middle moved to (2,3) become (0,3) and (4,3). Indices above 2 do nothing.
void LineEntity::moveGrip(std::size_t index, Vector2 target) {
  if (index == 0) {
    start = target;
  } else if (index == 1) {
    const Vector2 shift = target - (start + end) * 0.5;
    start = start + shift;
    end = end + shift;
  } else if (index == 2) {
    end = target;
  }
}

}  // namespace torv::engine
