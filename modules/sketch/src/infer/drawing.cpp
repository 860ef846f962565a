/*
 * Turns picked positions and snaps into new sketch entities, with one entry point per drawn shape.
 * Each entry point opens a DrawingBuilder on the sketch and adds the geometry, either directly or
 * through a shape builder. If failed() then reports a problem, it returns finish() at once;
 * otherwise it lands the entity's points on their snaps, so that snap hints become constraints.
 * Arcs are first computed by arcThroughPicks or tangentArc, and their refusals return before any
 * builder is opened. Single entities take the construction flag in add(); composite shapes get it
 * afterwards on every entity the edit made.
 */
#include "torv/sketch/drawing.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <variant>

#include "edit/shape_builders.hpp"
#include "infer/drawing_builder.hpp"
#include "torv/sketch/geometry_check.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

// Picked positions closer than this are one position.
constexpr double kDrawSame = 1e-9;

// Names one point of a drawn entity; index stays 0 except for spline nodes, which use the node's
// place in the pick list.
PointRef drawnPoint(std::uint64_t entity, PointRole role, std::int32_t index = 0) { return {entity, role, index}; }

// The direction constraint a line's end snap asks for, if any.
std::optional<Constraint> directionTie(const SnapHint& h, std::uint64_t line) {
  // Only direction hints give a tie: horizontal and vertical constrain the line alone, the others
  // pair it with the hinted entity; coincident, midpoint and on-curve hints yield nothing here
  // because land() covers them.
  switch (h.kind) {
    case HintKind::horizontal: return makeConstraint(ConstraintKind::horizontal, {}, {line});
    case HintKind::vertical: return makeConstraint(ConstraintKind::vertical, {}, {line});
    case HintKind::parallel: return makeConstraint(ConstraintKind::parallel, {}, {h.entity, line});
    case HintKind::perpendicular: return makeConstraint(ConstraintKind::perpendicular, {}, {h.entity, line});
    case HintKind::tangent: return makeConstraint(ConstraintKind::tangent, {}, {line, h.entity});
    default: return std::nullopt;
  }
}

// Lands the arc's end nearer `a` by `a` and the other end by `b`.
void landArcEnds(DrawingBuilder& edit, std::uint64_t id, const Arc& arc, const Snap& a, const Snap& b) {
  // arcThroughPicks hands the ends to arcFromPoints in an order set by the side the through pick
  // lies on, so the stored end at angle start is compared with a; on a tie the start end takes a.
  const bool startFirst = math::distance(arc.center + Vector2::fromAngle(arc.start) * arc.radius, a.position) <=
                          math::distance(arc.center + Vector2::fromAngle(arc.end) * arc.radius, a.position);
  edit.land(drawnPoint(id, startFirst ? PointRole::start : PointRole::end), a);
  edit.land(drawnPoint(id, startFirst ? PointRole::end : PointRole::start), b);
}

// Composite shapes are built without a construction flag, so it is applied here to every entity
// the edit made; with false nothing changes.
void makeAllConstruction(DrawingBuilder& edit, bool construction) {
  if (!construction) return;
  for (std::uint64_t id : edit.made().entities) edit.setConstruction(id, true);
}

// The end's position and the direction leaving the line or arc there.
struct Leaving {
  Vector2 at;
  Vector2 direction;
};

// The kind is judged before the end, so that a circle, which has no ends,
// is named as what cannot be continued.
core::Result<Leaving> leavingAt(const Sketch& sketch, const PointRef& from) {
  // One message serves every refusal; only the wrong-kind case appends the entity's kind.
  static const std::string kEndsOnly = "a tangent arc continues from an end of a line or of an arc";
  const EntityRecord* e = sketch.findEntity(from.entity);
  if (!e) return core::refused(kEndsOnly);
  const auto* line = std::get_if<Line>(&e->geometry);
  const auto* arc = std::get_if<Arc>(&e->geometry);
  if (!line && !arc) return core::refused(kEndsOnly + ", not of " + std::string(kindPhrase(kindOf(e->geometry))));
  auto at = sketch.pointPosition(from);
  // Points other than the start or end, a centre say, are refused even when they have a position.
  if (core::isError(at) || (from.role != PointRole::start && from.role != PointRole::end))
    return core::refused(kEndsOnly);
  const Vector2 p = core::valueOf(at);
  const bool atEnd = from.role == PointRole::end;
  // For a line the direction points away from the other end: end − start when leaving the end,
  // start − end when leaving the start.
  if (line) return Leaving{p, atEnd ? line->end - line->start : line->start - line->end};
  const Vector2 r = p - arc->center;
  // For an arc it is the radius turned a quarter turn, counterclockwise at the end and clockwise
  // at the start; e.g. centre (0,0) and end (1,0) give (0,1).
  return Leaving{p, atEnd ? Vector2{-r.y, r.x} : Vector2{r.y, -r.x}};
}

}  // namespace

core::Result<Arc> arcThroughPicks(Vector2 a, Vector2 b, Vector2 m) {
  // Any two picks within kDrawSame of each other are refused before the centre is solved.
  if (math::distance(a, b) < kDrawSame || math::distance(a, m) < kDrawSame || math::distance(b, m) < kDrawSame)
    return core::refused("an arc through three points needs three different points");
  const Vector2 u = b - a, v = m - a;
  const double g = math::cross(u, v);
  // The cross product is |u|·|v|·sinθ, so this refuses picks whose angle at a has a sine below
  // 1e-9 in size.
  if (std::fabs(g) < u.length() * v.length() * 1e-9)
    return core::refused("the three points are in a line: that is a line, not an arc");
  const double uu = math::dot(u, u), vv = math::dot(v, v);
  // The circumcentre relative to a, with 2g as shared denominator; e.g. a=(0,0), b=(2,0), m=(1,1)
  // gives u=(2,0), v=(1,1), g=2, uu=4, vv=2 and centre (1,0).
  const Vector2 centre = a + Vector2{(v.y * uu - u.y * vv) / (2 * g), (u.x * vv - v.x * uu) / (2 * g)};
  // The sign of g tells which side of a→b the through pick lies on and so the order the ends go to
  // arcFromPoints; in the example g>0, so b goes first.
  return g < 0 ? arcFromPoints(centre, a, b) : arcFromPoints(centre, b, a);
}

core::Result<Arc> tangentArc(Vector2 p, Vector2 direction, Vector2 e) {
  // A zero direction, or an end on the start point, leaves nothing to bend toward.
  if (direction.length() < kDrawSame || math::distance(e, p) < kDrawSame)
    return core::refused("a tangent arc needs somewhere to go");
  const Vector2 t = direction / direction.length();
  const Vector2 d = e - p;
  const double f = math::cross(t, d);
  // As in arcThroughPicks, the sine of the angle between t and d must exceed 1e-9 in size.
  if (std::fabs(f) < d.length() * 1e-9) return core::refused("the end is straight ahead: that is a line, not an arc");
  // The centre lies on the normal to t at p at signed distance k, and being equally far from p and
  // e gives |d|² = 2k·f; e.g. p=(0,0), t=(1,0), e=(1,1) gives f=1, k=1, centre (0,1).
  const double k = math::dot(d, d) / (2 * f);
  const Vector2 centre = p + Vector2{-t.y, t.x} * k;
  // k has the sign of f, so an end left of the direction passes (p, e) and one to its right passes
  // (e, p).
  return k > 0 ? arcFromPoints(centre, p, e) : arcFromPoints(centre, e, p);
}

core::Result<Made> drawPoint(Sketch& sketch, const Snap& at, bool construction) {
  DrawingBuilder edit(sketch);
  const std::uint64_t id = edit.add(Point{at.position}, construction);
  // After a failed add the id is not used; finish() reports the failure.
  if (edit.failed()) return edit.finish();
  edit.land(drawnPoint(id, PointRole::point), at);
  return edit.finish();
}

core::Result<Made> drawLine(Sketch& sketch, const Snap& start, const Snap& end, bool construction) {
  DrawingBuilder edit(sketch);
  const std::uint64_t id = edit.add(Line{start.position, end.position}, construction);
  if (edit.failed()) return edit.finish();
  edit.land(drawnPoint(id, PointRole::start), start);
  edit.land(drawnPoint(id, PointRole::end), end);
  // Only the end snap's direction hints tie the line's direction; direction hints on the start
  // snap are not read.
  for (const SnapHint& h : end.hints)
    if (auto tie = directionTie(h, id)) edit.constrainIfNew(std::move(*tie));
  return edit.finish();
}

core::Result<Made> drawCircle(Sketch& sketch, const Snap& centre, const Snap& rim, bool construction) {
  DrawingBuilder edit(sketch);
  const std::uint64_t id =
      edit.add(Circle{centre.position, math::distance(centre.position, rim.position)}, construction);
  if (edit.failed()) return edit.finish();
  edit.land(drawnPoint(id, PointRole::center), centre);
  // A point the rim was put on stays on the circle.
  for (const SnapHint& h : rim.hints)
    if (h.kind == HintKind::coincident)
      edit.constrainIfNew(makeConstraint(ConstraintKind::pointOnCurve, {h.point}, {id}));
  return edit.finish();
}

core::Result<Made> drawArc(Sketch& sketch, const Snap& start, const Snap& end, Vector2 through, bool construction) {
  auto arc = arcThroughPicks(start.position, end.position, through);
  // A refused arc returns before any builder is opened on the sketch.
  if (core::isError(arc)) return core::errorOf(arc);
  DrawingBuilder edit(sketch);
  const std::uint64_t id = edit.add(core::valueOf(arc), construction);
  if (edit.failed()) return edit.finish();
  // The arc is read back from the working sketch so its ends are compared on the geometry as
  // stored.
  landArcEnds(edit, id, std::get<Arc>(edit.working().findEntity(id)->geometry), start, end);
  return edit.finish();
}

core::Result<Made> drawTangentArc(Sketch& sketch, const PointRef& from, const Snap& end, bool construction) {
  // The source end is checked, and its leaving direction found, on the sketch as it stands before
  // the edit.
  const auto leaving = leavingAt(sketch, from);
  if (core::isError(leaving)) return core::errorOf(leaving);
  const Vector2 p = core::valueOf(leaving).at;
  auto arc = tangentArc(p, core::valueOf(leaving).direction, end.position);
  if (core::isError(arc)) return core::errorOf(arc);
  DrawingBuilder edit(sketch);
  const std::uint64_t id = edit.add(core::valueOf(arc), construction);
  if (edit.failed()) return edit.finish();
  const Arc& made = std::get<Arc>(edit.working().findEntity(id)->geometry);
  // The stored end sitting at p is found as in landArcEnds, since tangentArc passes p first only
  // when k > 0.
  const bool startJoined = math::distance(made.center + Vector2::fromAngle(made.start) * made.radius, p) <=
                           math::distance(made.center + Vector2::fromAngle(made.end) * made.radius, p);
  const PointRef joined = drawnPoint(id, startJoined ? PointRole::start : PointRole::end);
  const PointRef free = drawnPoint(id, startJoined ? PointRole::end : PointRole::start);
  // The join and the tangency make the arc what it is: no need to ask whether they add anything.
  edit.addConstraint(makeConstraint(ConstraintKind::coincident, {joined, from}, {}));
  // Tangency pairs the source entity with the new arc, not the joined point.
  edit.addConstraint(makeConstraint(ConstraintKind::tangent, {}, {from.entity, id}));
  // Only the far end takes the end snap's hints; the joined end is already tied to from.
  edit.land(free, end);
  return edit.finish();
}

core::Result<Made> drawPolygon(Sketch& sketch, const Snap& centre, const Snap& corner, int sides, bool construction) {
  DrawingBuilder edit(sketch);
  buildPolygon(edit, centre.position, corner.position, sides, false);
  if (edit.failed()) return edit.finish();
  // The last made entity is landed as the centre, and every earlier one is read as a Line side.
  const std::vector<std::uint64_t> made = edit.made().entities;
  edit.land(drawnPoint(made.back(), PointRole::center), centre);
  for (std::size_t i = 0; i + 1 < made.size(); ++i) {
    const Line& side = std::get<Line>(edit.working().findEntity(made[i])->geometry);
    // Only a side starting within 1e-7 of the corner pick lands on the corner snap; the other
    // vertices get no snap ties.
    if (math::distance(side.start, corner.position) <= 1e-7) edit.land(drawnPoint(made[i], PointRole::start), corner);
  }
  makeAllConstruction(edit, construction);
  return edit.finish();
}

core::Result<Made> drawRectangle(Sketch& sketch, const Snap& corner, const Snap& opposite, bool construction) {
  DrawingBuilder edit(sketch);
  const auto lines = buildCornerRectangle(edit, corner.position, opposite.position);
  if (edit.failed()) return edit.finish();
  // Each picked corner lands on every side whose start lies within 1e-9 of it; the other two
  // corners get no ties.
  for (const Snap* s : {&corner, &opposite})
    for (std::uint64_t id : lines)
      if (math::distance(std::get<Line>(edit.working().findEntity(id)->geometry).start, s->position) <= 1e-9)
        edit.land(drawnPoint(id, PointRole::start), *s);
  makeAllConstruction(edit, construction);
  return edit.finish();
}

core::Result<Made> drawSlot(Sketch& sketch, const Snap& first, const Snap& second, double width, bool construction) {
  DrawingBuilder edit(sketch);
  buildCentreSlot(edit, first.position, second.position, width);
  if (edit.failed()) return edit.finish();
  // The last made entity is taken as the slot's axis line.
  const std::uint64_t axis = edit.made().entities.back();
  const Line& line = std::get<Line>(edit.working().findEntity(axis)->geometry);
  // The axis may run either way between the picks, so the pick nearer its start lands on the
  // start.
  const bool inOrder = math::distance(line.start, first.position) <= math::distance(line.start, second.position);
  edit.land(drawnPoint(axis, PointRole::start), inOrder ? first : second);
  edit.land(drawnPoint(axis, PointRole::end), inOrder ? second : first);
  makeAllConstruction(edit, construction);
  return edit.finish();
}

core::Result<Made> drawSpline(Sketch& sketch, const std::vector<Snap>& points, bool construction) {
  if (points.size() < 2) return core::refused("a spline needs at least two points");
  Spline spline;
  spline.fit = true;
  // Every pick's position becomes a fit point, in pick order.
  for (const Snap& s : points) spline.points.push_back(s.position);
  DrawingBuilder edit(sketch);
  const std::uint64_t id = edit.add(std::move(spline), construction);
  if (edit.failed()) return edit.finish();
  edit.land(drawnPoint(id, PointRole::start), points.front());
  // Inner picks land on nodes 1 to size−2; e.g. four picks land on start, nodes 1 and 2, and end,
  // while two picks land only on start and end.
  for (std::size_t i = 1; i + 1 < points.size(); ++i)
    edit.land(drawnPoint(id, PointRole::node, static_cast<std::int32_t>(i)), points[i]);
  edit.land(drawnPoint(id, PointRole::end), points.back());
  return edit.finish();
}

}  // namespace torv::kest::sketch
