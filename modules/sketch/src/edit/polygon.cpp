// Regular polygons, inscribed in a construction circle or drawn round one.
#include <cmath>
#include <numbers>
#include <vector>

#include "edit/shape_builders.hpp"
#include "torv/sketch/shape_edits.hpp"

namespace torv::kest::sketch {
namespace {

constexpr int kFewestSides = 3;
constexpr int kMostSides = 64;

PointRef sideEnd(std::uint64_t side, PointRole role) { return {side, role, 0}; }

}  // namespace

// Adds the sides first, then a construction circle of radius d. Circumscribed, it also adds a
// second concentric construction circle through the corners. Each side's start is held on the
// circle through the corners. Inscribed sides are all held equal to side 0; circumscribed sides
// are each held tangent to the inner circle.
void buildPolygon(EditBuilder& edit, math::Vector2 centre, math::Vector2 corner, int sides, bool circumscribed) {
  const double d = math::distance(corner, centre);
  if (!math::isFinite(centre) || !math::isFinite(corner))
    edit.fail("a polygon's centre and corner must be finite numbers");
  else if (sides < kFewestSides || sides > kMostSides)
    edit.fail("a polygon has from 3 to 64 sides");
  else if (d < 1e-9)
    edit.fail("a polygon's corner must be away from its centre");
  if (edit.failed()) return;
  const double step = 2 * std::numbers::pi / sides;
  const double a0 = std::atan2(corner.y - centre.y, corner.x - centre.x);
  // Circumscribed, the given point is the middle of the last side.
  const double radius = circumscribed ? d / std::cos(step / 2) : d;
  const double first = circumscribed ? a0 + step / 2 : a0;
  auto cornerAt = [&](int i) { return Circle{centre, radius}.pointAt(first + i * step); };
  std::vector<std::uint64_t> side(sides);
  // Side i runs from corner i to corner i+1, and the last side wraps back to corner 0. So side i's
  // end meets side i+1's start.
  for (int i = 0; i < sides; ++i) side[i] = edit.add(Line{cornerAt(i), cornerAt((i + 1) % sides)}, false);
  const std::uint64_t touching = edit.add(Circle{centre, d}, true);
  // Inscribed, the circle of radius d already passes through the corners, so one circle serves
  // both roles.
  std::uint64_t through = touching;
  if (circumscribed) {
    through = edit.add(Circle{centre, radius}, true);
    edit.constrain(makeConstraint(ConstraintKind::concentric, {}, {touching, through}));
  }
  for (int i = 0; i < sides && !edit.failed(); ++i) {
    joinPoints(edit, sideEnd(side[i], PointRole::end), sideEnd(side[(i + 1) % sides], PointRole::start));
    edit.constrain(makeConstraint(ConstraintKind::pointOnCurve, {sideEnd(side[i], PointRole::start)}, {through}));
    if (circumscribed)
      edit.constrain(makeConstraint(ConstraintKind::tangent, {}, {side[i], touching}));
    else if (i > 0)
      edit.constrain(makeConstraint(ConstraintKind::equal, {}, {side[0], side[i]}));
  }
}

core::Result<Made> polygon(Sketch& sketch, math::Vector2 centre, math::Vector2 corner, int sides, bool circumscribed) {
  EditBuilder edit(sketch);
  buildPolygon(edit, centre, corner, sides, circumscribed);
  return edit.finish();
}

}  // namespace torv::kest::sketch
