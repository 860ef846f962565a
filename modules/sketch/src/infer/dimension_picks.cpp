/*
 * Turns picks and a placement point into one dimension constraint. sortPicks resolves the picks
 * into points and non-point entities. chooseDimension selects a kind from their counts and from
 * where the placement lies. dimensionFromPicks then measures the current geometry to fill in the
 * value, and it refuses unresolved picks and unsupported combinations.
 */
#include "torv/sketch/dimension_picks.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "torv/sketch/edit.hpp"
#include "torv/sketch/measure.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

struct PickedPoint {
  PointRef ref;
  Vector2 at;
};

struct SortedPicks {
  std::vector<PickedPoint> points;
  std::vector<const EntityRecord*> entities;
};

core::Result<SortedPicks> sortPicks(const Sketch& sketch, const std::vector<DimensionPick>& picks) {
  SortedPicks out;
  for (const DimensionPick& p : picks) {
    if (p.isPoint) {
      auto at = sketch.pointPosition(p.point);
      if (core::isError(at)) return core::errorOf(at);
      out.points.push_back({p.point, core::valueOf(at)});
      continue;
    }
    const EntityRecord* e = sketch.findEntity(p.entity);
    if (!e) return core::refused("the sketch has no such entity");
    // A picked Point entity becomes its own point, so it counts toward points and not entities.
    if (const auto* point = std::get_if<Point>(&e->geometry))
      out.points.push_back({{e->id, PointRole::point, 0}, point->at});
    else
      out.entities.push_back(e);
  }
  return out;
}

bool pickWithin(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

Constraint twoPointDimension(const PickedPoint& a, const PickedPoint& b, Vector2 at) {
  // The placement steers the kind only when the points differ in both x and y. For example, (0,0)
  // and (10,5) placed at (5,8) is inside the x span and above the y span, which gives a horizontal
  // distance.
  const bool wide = std::fabs(a.at.x - b.at.x) > 1e-9 && std::fabs(a.at.y - b.at.y) > 1e-9;
  const bool inX = pickWithin(at.x, a.at.x, b.at.x), inY = pickWithin(at.y, a.at.y, b.at.y);
  ConstraintKind kind = ConstraintKind::distance;
  if (wide && inX && !inY) kind = ConstraintKind::horizontalDistance;
  else if (wide && !inX && inY) kind = ConstraintKind::verticalDistance;
  return makeConstraint(kind, {a.ref, b.ref}, {});
}

Constraint twoLineDimension(std::uint64_t first, const Line& l1, std::uint64_t second, const Line& l2, Vector2 at) {
  const Vector2 u = l1.end - l1.start, v = l2.end - l2.start;
  const double c = math::cross(u, v);
  // Lines parallel within a relative 1e-9 of their lengths' product get a distance instead of an
  // angle.
  if (std::fabs(c) < u.length() * v.length() * 1e-9)
    return makeConstraint(ConstraintKind::lineDistance, {}, {first, second});
  const Vector2 x = l1.start + u * (math::cross(l2.start - l1.start, v) / c);
  // x is where the infinite lines cross, and a and b write the placement as x + a·u + b·v. Bit 0
  // marks a placement behind u and bit 1 one behind v, choosing one of four angles. For example, u
  // (1,0), v (0,1) and placement (−2,3) at origin x give option 1.
  const double a = math::cross(at - x, v) / c, b = math::cross(u, at - x) / c;
  Constraint out = makeConstraint(ConstraintKind::angle, {}, {first, second});
  out.option = (a < 0 ? 1 : 0) + (b < 0 ? 2 : 0);
  return out;
}

Constraint pointAndLine(const PickedPoint& p, const EntityRecord& e, const Line& l, Vector2 at) {
  const Vector2 w = l.end - l.start;
  // across holds when the placement and the point lie strictly on opposite sides of the line's
  // extension; only then does a construction line take a linear diameter.
  const bool across = math::cross(at - l.start, w) * math::cross(p.at - l.start, w) < 0;
  const ConstraintKind kind = e.construction && across ? ConstraintKind::linearDiameter : ConstraintKind::lineDistance;
  return makeConstraint(kind, {p.ref}, {e.id});
}

std::optional<Vector2> pickedCentreOf(const Entity& g) {
  if (const auto* c = std::get_if<Circle>(&g)) return c->center;
  if (const auto* a = std::get_if<Arc>(&g)) return a->center;
  return std::nullopt;
}

std::optional<Constraint> chooseDimension(const SortedPicks& s, Vector2 at) {
  const std::size_t p = s.points.size(), e = s.entities.size();
  if (p == 2 && e == 0) return twoPointDimension(s.points[0], s.points[1], at);
  if (p == 3 && e == 0)
    return makeConstraint(ConstraintKind::angle, {s.points[0].ref, s.points[1].ref, s.points[2].ref}, {});
  if (p == 0 && e == 1) {
    const EntityRecord& one = *s.entities[0];
    if (const auto* l = std::get_if<Line>(&one.geometry))
      return twoPointDimension({{one.id, PointRole::start, 0}, l->start}, {{one.id, PointRole::end, 0}, l->end}, at);
    if (std::holds_alternative<Circle>(one.geometry)) return makeConstraint(ConstraintKind::diameter, {}, {one.id});
    if (std::holds_alternative<Arc>(one.geometry)) return makeConstraint(ConstraintKind::radius, {}, {one.id});
  }
  if (p == 1 && e == 1) {
    const EntityRecord& one = *s.entities[0];
    if (const auto* l = std::get_if<Line>(&one.geometry)) return pointAndLine(s.points[0], one, *l, at);
    if (const auto c = pickedCentreOf(one.geometry)) {
      Constraint out = makeConstraint(ConstraintKind::circleDistance, {s.points[0].ref}, {one.id});
      // Option 1 means the placement lies beyond the centre, away from the point. For example,
      // centre (0,0), point (−5,0) and placement (3,0) give a dot product of 15.
      out.option = math::dot(at - *c, *c - s.points[0].at) > 0 ? 1 : 0;
      return out;
    }
  }
  if (p == 0 && e == 2) {
    const auto* l1 = std::get_if<Line>(&s.entities[0]->geometry);
    const auto* l2 = std::get_if<Line>(&s.entities[1]->geometry);
    if (l1 && l2) return twoLineDimension(s.entities[0]->id, *l1, s.entities[1]->id, *l2, at);
  }
  return std::nullopt;
}

}  // namespace

core::Result<Constraint> dimensionFromPicks(const Sketch& sketch, const std::vector<DimensionPick>& picks, Vector2 at) {
  auto sorted = sortPicks(sketch, picks);
  if (core::isError(sorted)) return core::errorOf(sorted);
  auto chosen = chooseDimension(core::valueOf(sorted), at);
  if (!chosen)
    return core::refused(
        "a dimension is of a line, a circle or an arc; of two points, a point and a line, two lines, or a point and "
        "a circle; or of three points (an angle)");
  // The value is measured before returning, so the new dimension agrees with the geometry as
  // drawn.
  auto value = measureDimension(sketch, *chosen);
  if (core::isError(value)) return core::errorOf(value);
  chosen->value = core::valueOf(value);
  return *chosen;
}

}  // namespace torv::kest::sketch
