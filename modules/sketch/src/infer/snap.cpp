/*
 * Decides where a pick lands and which hints it carries. snapToPoint looks within reach for an
 * existing point, then a line midpoint, then the nearest point on a curve. snap handles a pick
 * made from a start snap and weighs that result against candidate directions from the start:
 * horizontal, vertical, tangent to arcs the start sits on, and perpendicular or parallel to lines.
 * A free cursor is projected onto the best direction. A curve snap moves to a tangent touch or to
 * where the best direction meets the curve, and a point snap keeps its place but gains the first
 * direction it lies along.
 */
#include "torv/sketch/snap.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <variant>

#include "torv/sketch/crossings.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

// Positions closer than this are one position.
constexpr double kSnapSame = 1e-9;

// A unit direction from the start, with the hint a snap along it carries.
struct Direction {
  Vector2 d;
  SnapHint hint;
};

// Hints about an entity carry an empty PointRef; horizontal and vertical use entity 0.
SnapHint entityHint(HintKind kind, std::uint64_t entity) { return {kind, PointRef{}, entity}; }

const Line* lineOf(const Sketch& sketch, std::uint64_t id) {
  const EntityRecord* e = sketch.findEntity(id);
  return e ? std::get_if<Line>(&e->geometry) : nullptr;
}

// The centre and radius of a circle or an arc.
std::optional<Circle> snapRoundOf(const Sketch& sketch, std::uint64_t id) {
  const EntityRecord* e = sketch.findEntity(id);
  if (!e) return std::nullopt;
  if (const auto* c = std::get_if<Circle>(&e->geometry)) return *c;
  if (const auto* a = std::get_if<Arc>(&e->geometry)) return Circle{a->center, a->radius};
  return std::nullopt;
}

// Coincident hints name their entity through the point, other kinds through entity.
std::uint64_t hintEntity(const SnapHint& h) { return h.kind == HintKind::coincident ? h.point.entity : h.entity; }

std::vector<Direction> candidateDirections(const Sketch& sketch, const Snap& start, const SnapOptions& options) {
  std::vector<Direction> out{{{1, 0}, entityHint(HintKind::horizontal, 0)},
                             {{0, 1}, entityHint(HintKind::vertical, 0)}};
  for (const SnapHint& h : start.hints) {
    if (h.kind != HintKind::coincident) continue;
    if (h.point.role != PointRole::start && h.point.role != PointRole::end) continue;
    const EntityRecord* e = sketch.findEntity(h.point.entity);
    const Arc* arc = e ? std::get_if<Arc>(&e->geometry) : nullptr;
    if (!arc) continue;
    const Vector2 r = start.position - arc->center;
    const double n = r.length();
    // An arc whose start or end the start pick sits on offers the direction along its circle
    // there, the radius turned a quarter counterclockwise.
    if (n > kSnapSame) out.push_back({Vector2{-r.y, r.x} / n, entityHint(HintKind::tangent, h.point.entity)});
  }
  std::vector<std::uint64_t> lines;
  auto consider = [&](std::uint64_t id) {
    // Only lines are kept, each once, those in options.toward first, then those of the start's
    // hints.
    if (!lineOf(sketch, id) || std::find(lines.begin(), lines.end(), id) != lines.end()) return;
    lines.push_back(id);
  };
  for (std::uint64_t id : options.toward) consider(id);
  for (const SnapHint& h : start.hints) consider(hintEntity(h));
  for (std::uint64_t id : lines) {
    const Line* l = lineOf(sketch, id);
    const Vector2 w = l->end - l->start;
    const double n = w.length();
    if (n <= 0) continue;
    const Vector2 d = w / n;
    // Each line adds its normal (perpendicular) before its own direction (parallel); a zero-length
    // line adds neither.
    out.push_back({{-d.y, d.x}, entityHint(HintKind::perpendicular, id)});
    out.push_back({d, entityHint(HintKind::parallel, id)});
  }
  return out;
}

double offAngle(Vector2 d, Vector2 a, Vector2 p) {
  const Vector2 ap = p - a;
  const double n = ap.length();
  if (n < kSnapSame) return std::numbers::pi;
  // The size of the sine of the angle between d and a→p, so d and −d score alike and the result
  // stays in [0, π/2]; p on a gives π.
  return std::fabs(std::asin(std::clamp(math::cross(ap / n, d), -1.0, 1.0)));
}

const Direction* bestDirection(const std::vector<Direction>& candidates, Vector2 a, Vector2 p, double tolerance) {
  const Direction* best = nullptr;
  for (const Direction& c : candidates) {
    const double off = offAngle(c.d, a, p);
    // A candidate must beat the best so far by more than 1e-12, so the earlier of near-equal ones
    // wins; tolerance shrinks to the best found.
    if (off < tolerance - 1e-12) {
      best = &c;
      tolerance = off;
    }
  }
  return best;
}

// Where the line through a along unit d meets the entity; q chooses between two hits.
std::optional<Vector2> rayHit(const Sketch& sketch, std::uint64_t entity, Vector2 a, Vector2 d, Vector2 q) {
  if (const Line* l = lineOf(sketch, entity)) {
    const Vector2 w = l->end - l->start;
    const double c = math::cross(d, w);
    // The line is taken as unbounded; a nearly parallel one gives no hit.
    if (std::fabs(c) < w.length() * 1e-12) return std::nullopt;
    // a + d·s = start + w·t crossed with w gives s = cross(start − a, w) / cross(d, w).
    return a + d * (math::cross(l->start - a, w) / c);
  }
  const auto round = snapRoundOf(sketch, entity);
  if (!round) return std::nullopt;
  const Vector2 e = a - round->center;
  const double f = math::dot(e, d);
  // With d of unit length the hit distances solve s² + 2f·s + |e|² − r² = 0; an arc counts as its
  // whole circle.
  const double disc = f * f - (math::dot(e, e) - round->radius * round->radius);
  if (disc < 0) return std::nullopt;
  const double s = std::sqrt(disc);
  const Vector2 x1 = a + d * (-f - s), x2 = a + d * (-f + s);
  return math::distance(x2, q) < math::distance(x1, q) ? x2 : x1;
}

// The point where a line from a touches the round curve, nearer the cursor;
// none unless the line to p nearly runs along the curve there.
std::optional<Vector2> touchingPoint(const Circle& c, Vector2 a, Vector2 p, Vector2 cursor, double tolerance) {
  if (math::distance(p, a) <= kSnapSame) return std::nullopt;
  const Vector2 tangent = Vector2{-(p.y - c.center.y), p.x - c.center.x}.normalized();
  if (!(offAngle(tangent, a, p) < tolerance)) return std::nullopt;
  const double m = math::distance(a, c.center);
  // A touch needs a→p within tolerance of the curve's tangent at p, and a outside the circle.
  if (!(m > c.radius + kSnapSame)) return std::nullopt;
  const double g = std::atan2(a.y - c.center.y, a.x - c.center.x);
  // The touch points sit at angles g ± acos(r/m) about the centre; e.g. r=1, m=2 gives g ± 60°.
  const double b = std::acos(c.radius / m);
  const Vector2 t1 = c.pointAt(g + b), t2 = c.pointAt(g - b);
  return math::distance(t2, cursor) < math::distance(t1, cursor) ? t2 : t1;
}

Snap onCurveEnd(const Sketch& sketch, const Snap& p, Vector2 a, Vector2 cursor, const SnapOptions& options,
                const std::vector<Direction>& candidates) {
  const std::uint64_t curve = p.hints.front().entity;
  if (const auto round = snapRoundOf(sketch, curve)) {
    if (const auto t = touchingPoint(*round, a, p.position, cursor, options.angleTolerance))
      return {*t, {p.hints.front(), entityHint(HintKind::tangent, curve)}};
  }
  if (const Direction* best = bestDirection(candidates, a, p.position, options.angleTolerance)) {
    // A direction tied to this same curve is skipped.
    if (best->hint.entity != curve) {
      const auto x = rayHit(sketch, curve, a, best->d, p.position);
      // A hit more than three reaches from the cursor, or on the start itself, is dropped.
      if (x && math::distance(*x, cursor) < 3 * options.reach && math::distance(*x, a) > kSnapSame)
        return {*x, {p.hints.front(), best->hint}};
    }
  }
  // Otherwise the plain curve snap is kept, unless it sits on the start, in which case the raw
  // cursor comes back.
  if (math::distance(p.position, a) > kSnapSame) return p;
  return {cursor, {}};
}

}  // namespace

std::string_view hintName(HintKind kind) noexcept {
  switch (kind) {
    case HintKind::coincident: return "coincident";
    case HintKind::midpoint: return "midpoint";
    case HintKind::onCurve: return "on_curve";
    case HintKind::horizontal: return "horizontal";
    case HintKind::vertical: return "vertical";
    case HintKind::parallel: return "parallel";
    case HintKind::perpendicular: return "perpendicular";
    // Every kind not listed, tangent included, is named "tangent".
    default: return "tangent";
  }
}

Snap snapToPoint(const Sketch& sketch, Vector2 position, const SnapOptions& options) {
  if (options.suppress) return {position, {}};
  // best starts at reach and only strictly nearer offers replace it, so ties go to the first; each
  // tier runs only when the tiers before it found nothing.
  double best = options.reach;
  std::optional<Snap> taken;
  auto offer = [&](Vector2 at, SnapHint hint) {
    const double d = math::distance(at, position);
    if (d < best) {
      best = d;
      taken = Snap{at, {hint}};
    }
  };
  for (const EntityRecord& e : sketch.entities)
    for (const PointRef& ref : sketch.pointsOf(e.id))
      if (auto at = sketch.pointPosition(ref); !core::isError(at))
        offer(core::valueOf(at), {HintKind::coincident, ref, 0});
  if (taken) return *taken;
  for (const EntityRecord& e : sketch.entities)
    if (const auto* l = std::get_if<Line>(&e.geometry))
      offer((l->start + l->end) / 2, entityHint(HintKind::midpoint, e.id));
  if (taken) return *taken;
  for (const EntityRecord& e : sketch.entities)
    if (const auto near = closestPointOn(sketch, e.id, position))
      offer(near->point, entityHint(HintKind::onCurve, e.id));
  if (taken) return *taken;
  return {position, {}};
}

Snap snap(const Sketch& sketch, const Snap& start, Vector2 cursor, const SnapOptions& options) {
  if (options.suppress) return {cursor, {}};
  const Vector2 a = start.position;
  const std::vector<Direction> candidates = candidateDirections(sketch, start, options);
  Snap p = snapToPoint(sketch, cursor, options);
  if (p.hints.empty()) {
    if (const Direction* best = bestDirection(candidates, a, cursor, options.angleTolerance)) {
      // The cursor is projected onto the direction's whole line, so the result may lie behind the
      // start.
      const Vector2 x = a + best->d * math::dot(cursor - a, best->d);
      if (math::distance(x, a) > kSnapSame) return {x, {best->hint}};
    }
    return {cursor, {}};
  }
  if (p.hints.front().kind == HintKind::onCurve) return onCurveEnd(sketch, p, a, cursor, options, candidates);
  const Vector2 ap = p.position - a;
  // A snap onto the start itself is dropped for the raw cursor.
  if (ap.length() <= kSnapSame) return {cursor, {}};
  for (const Direction& c : candidates) {
    // The tolerance grows with |ap|; only the first aligned candidate's hint is added, taken in
    // candidateDirections order.
    if (std::fabs(math::cross(ap, c.d)) < (ap.length() + 1) * 1e-7) {
      p.hints.push_back(c.hint);
      break;
    }
  }
  return p;
}

}  // namespace torv::kest::sketch
