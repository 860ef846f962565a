// Fillet and chamfer: both find the corner of two lines the same way, pull
// the lines' corner ends back along them and join the new curve in.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "edit/edit_builder.hpp"
#include "torv/sketch/corner_edits.hpp"
#include "torv/sketch/geometry_check.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

// A radius or distance below this is nothing (mm); a tangent point or chamfer
// end must stay at least this far inside its line.
constexpr double kCornerLeast = 1e-9;
// Lines whose directions' cross product is below this share of their
// lengths' product run the same way.
constexpr double kCornerParallel = 1e-12;

// Where two lines' infinite lines cross, and for each line its end nearer
// that point and the way and distance to its far end.
struct Corner {
  Vector2 point;
  PointRef firstEnd, secondEnd;
  Vector2 firstDirection, secondDirection;  // unit, from the corner
  double firstLength = 0, secondLength = 0;
};

struct CornerSide {
  PointRef end;
  Vector2 direction;
  double length = 0;
};

// The start wins a tie.
CornerSide sideOf(std::uint64_t id, const Line& line, Vector2 corner) {
  const bool startNearer = math::distance(line.start, corner) <= math::distance(line.end, corner);
  const Vector2 far = startNearer ? line.end : line.start;
  const double length = math::distance(far, corner);
  return {{id, startNearer ? PointRole::start : PointRole::end, 0}, (far - corner) / length, length};
}

std::optional<Corner> findCorner(EditBuilder& edit, std::uint64_t first, std::uint64_t second,
                                 std::string_view operation) {
  const EntityRecord* a = edit.working().findEntity(first);
  const EntityRecord* b = edit.working().findEntity(second);
  if (!a || !b) {
    edit.fail("the sketch has no such entity");
    return std::nullopt;
  }
  if (!edit.changeable(first, operation) || !edit.changeable(second, operation)) return std::nullopt;
  const Line* l1 = std::get_if<Line>(&a->geometry);
  const Line* l2 = std::get_if<Line>(&b->geometry);
  if (!l1 || !l2 || first == second) {
    edit.fail(std::string(operation) + " takes two lines that meet at a corner");
    return std::nullopt;
  }
  const Vector2 da = l1->end - l1->start, db = l2->end - l2->start;
  const double turn = math::cross(da, db);
  if (std::fabs(turn) < da.length() * db.length() * kCornerParallel) {
    edit.fail(std::string(operation) + ": the two lines run the same way and have no corner");
    return std::nullopt;
  }
  const Vector2 x = l1->start + da * (math::cross(l2->start - l1->start, db) / turn);
  const CornerSide s1 = sideOf(first, *l1, x), s2 = sideOf(second, *l2, x);
  return Corner{x, s1.end, s2.end, s1.direction, s2.direction, s1.length, s2.length};
}

bool reachesPast(const Corner& c, double along) {
  return along > c.firstLength - kCornerLeast || along > c.secondLength - kCornerLeast;
}

Constraint joint(PointRef a, PointRef b) { return makeConstraint(ConstraintKind::coincident, {a, b}, {}); }

}  // namespace

core::Result<Made> fillet(Sketch& sketch, std::uint64_t first, std::uint64_t second, double radius) {
  EditBuilder edit(sketch);
  if (!std::isfinite(radius) || radius < kCornerLeast) {
    edit.fail("Fillet: the radius must be more than nothing");
    return edit.finish();
  }
  const auto corner = findCorner(edit, first, second, "Fillet");
  if (!corner) return edit.finish();
  const double phi = std::acos(std::clamp(math::dot(corner->firstDirection, corner->secondDirection), -1.0, 1.0));
  const double t = radius / std::tan(phi / 2);
  if (reachesPast(*corner, t)) {
    edit.fail("Fillet: the radius is too large for these lines");
    return edit.finish();
  }
  const Vector2 a = corner->point + corner->firstDirection * t;
  const Vector2 b = corner->point + corner->secondDirection * t;
  const Vector2 u = (corner->firstDirection + corner->secondDirection).normalized();
  const Vector2 centre = corner->point + u * (radius / std::sin(phi / 2));
  // Arcs run counter-clockwise: from whichever tangent point comes first.
  const bool fromFirst = math::cross(a - centre, b - centre) > 0;
  const auto arc = fromFirst ? arcFromPoints(centre, a, b) : arcFromPoints(centre, b, a);
  if (core::isError(arc)) {
    edit.fail(core::errorOf(arc).message);
    return edit.finish();
  }
  edit.unjoin(corner->firstEnd, corner->secondEnd);
  edit.moveLineEnd(corner->firstEnd, a);
  edit.moveLineEnd(corner->secondEnd, b);
  const std::uint64_t id = edit.add(core::valueOf(arc), false);
  const PointRef atFirst{id, fromFirst ? PointRole::start : PointRole::end, 0};
  const PointRef atSecond{id, fromFirst ? PointRole::end : PointRole::start, 0};
  edit.constrain(joint(atFirst, corner->firstEnd));
  edit.constrain(joint(atSecond, corner->secondEnd));
  edit.constrain(makeConstraint(ConstraintKind::tangent, {}, {first, id}));
  edit.constrain(makeConstraint(ConstraintKind::tangent, {}, {second, id}));
  return edit.finish();
}

core::Result<Made> chamfer(Sketch& sketch, std::uint64_t first, std::uint64_t second, double distance) {
  EditBuilder edit(sketch);
  if (!std::isfinite(distance) || distance < kCornerLeast) {
    edit.fail("Chamfer: the distance must be more than nothing");
    return edit.finish();
  }
  const auto corner = findCorner(edit, first, second, "Chamfer");
  if (!corner) return edit.finish();
  if (reachesPast(*corner, distance)) {
    edit.fail("Chamfer: the distance is too large for these lines");
    return edit.finish();
  }
  edit.unjoin(corner->firstEnd, corner->secondEnd);
  const Vector2 p1 = corner->point + corner->firstDirection * distance;
  const Vector2 p2 = corner->point + corner->secondDirection * distance;
  edit.moveLineEnd(corner->firstEnd, p1);
  edit.moveLineEnd(corner->secondEnd, p2);
  const std::uint64_t cut = edit.add(Line{p1, p2}, false);
  edit.constrain(joint({cut, PointRole::start, 0}, corner->firstEnd));
  edit.constrain(joint({cut, PointRole::end, 0}, corner->secondEnd));
  // Keeps the old corner where the lines would still meet.
  const std::uint64_t mark = edit.add(Point{corner->point}, true);
  edit.tryConstrain(makeConstraint(ConstraintKind::pointOnCurve, {{mark, PointRole::point, 0}}, {first}));
  edit.tryConstrain(makeConstraint(ConstraintKind::pointOnCurve, {{mark, PointRole::point, 0}}, {second}));
  return edit.finish();
}

}  // namespace torv::kest::sketch
