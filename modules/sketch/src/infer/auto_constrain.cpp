/*
 * Infers constraints from near-misses in a sketch's current geometry. AutoPasses caches each
 * entity's usable points, then runs six passes that propose constraints through one
 * DrawingBuilder, and autoConstrain returns that builder's result. Every pass uses the same
 * tolerance, clamped to zero or more, and skips pairs whose entities are both reference. Proposals
 * go through constrainIfNew, so a pass may offer a constraint that already exists. The line pass
 * must run before the squaring pass, because it collects the line ids that pass reads.
 */
#include "torv/sketch/auto_constrain.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "infer/drawing_builder.hpp"
#include "torv/sketch/crossings.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

// The parallel and perpendicular pass compares every pair of lines; beyond
// this many it is skipped.
constexpr std::size_t kMostSquaredLines = 80;

struct UsablePoint {
  PointRef ref;
  Vector2 at;
};

// The entity's points, except an ellipse's axis points.
std::vector<UsablePoint> usablePoints(const Sketch& sketch, const EntityRecord& e) {
  // Node points are kept only for splines, and a point whose position cannot be read is dropped
  // rather than failing the run.
  std::vector<UsablePoint> out;
  const bool spline = std::holds_alternative<Spline>(e.geometry);
  for (const PointRef& ref : sketch.pointsOf(e.id)) {
    if (ref.role == PointRole::node && !spline) continue;
    if (auto at = sketch.pointPosition(ref); !core::isError(at)) out.push_back({ref, core::valueOf(at)});
  }
  return out;
}

// An arc yields its whole supporting circle, so centre and radius tests here ignore its angular
// range.
std::optional<Circle> roundGeometry(const Entity& g) {
  if (const auto* c = std::get_if<Circle>(&g)) return *c;
  if (const auto* a = std::get_if<Arc>(&g)) return Circle{a->center, a->radius};
  return std::nullopt;
}

bool bothReference(const EntityRecord& a, const EntityRecord& b) { return a.reference && b.reference; }

class AutoPasses {
 public:
  // Points are cached once, indexed like the entity list, so every pass reads positions as they
  // were at construction.
  AutoPasses(Sketch& sketch, double tolerance) : edit_(sketch), d_(std::max(0.0, tolerance)) {
    const Sketch& s = edit_.working();
    for (const EntityRecord& e : s.entities) points_.push_back(usablePoints(s, e));
  }

  void run() {
    meetingPoints();
    pointsOnCurves();
    levelLines();
    tangencies();
    squaredLines();
    equalRadii();
  }

  core::Result<Made> finish() { return edit_.finish(); }

 private:
  const std::vector<EntityRecord>& entities() const { return edit_.working().entities; }

  void offer(Constraint c) { edit_.constrainIfNew(std::move(c)); }

  void meetingPoints() {
    const auto& es = entities();
    for (std::size_t i = 0; i < es.size(); ++i)
      for (std::size_t j = i + 1; j < es.size(); ++j) {
        if (bothReference(es[i], es[j])) continue;
        const bool round = roundGeometry(es[i].geometry) && roundGeometry(es[j].geometry);
        for (const UsablePoint& a : points_[i])
          for (const UsablePoint& b : points_[j]) {
            if (math::distance(a.at, b.at) > d_) continue;
            // Two centres give a concentric constraint only when both entities are round; any
            // other pair within reach, such as a centre meeting an end, becomes coincident.
            if (round && a.ref.role == PointRole::center && b.ref.role == PointRole::center)
              offer(makeConstraint(ConstraintKind::concentric, {}, {es[i].id, es[j].id}));
            else
              offer(makeConstraint(ConstraintKind::coincident, {a.ref, b.ref}, {}));
          }
      }
  }

  // An end meeting r's own point was handled with the meeting points.
  bool nearPointOf(std::size_t r, Vector2 p) const {
    // Centres are left out, so a point near r's centre may still be put on r.
    return std::any_of(points_[r].begin(), points_[r].end(), [&](const UsablePoint& u) {
      return u.ref.role != PointRole::center && math::distance(u.at, p) <= d_;
    });
  }

  void pointsOnCurves() {
    const auto& es = entities();
    for (std::size_t q = 0; q < es.size(); ++q)
      for (const UsablePoint& a : points_[q]) {
        if (a.ref.role == PointRole::center) continue;
        for (std::size_t r = 0; r < es.size(); ++r) {
          if (r == q || std::holds_alternative<Point>(es[r].geometry) || bothReference(es[q], es[r])) continue;
          const auto near = closestPointOn(edit_.working(), es[r].id, a.at);
          // A point already within reach of one of r's own points is skipped, because the meeting
          // pass offered a coincidence for it.
          if (!near || math::distance(near->point, a.at) > d_ || nearPointOf(r, a.at)) continue;
          offer(makeConstraint(ConstraintKind::pointOnCurve, {a.ref}, {es[r].id}));
        }
      }
  }

  void levelLines() {
    for (const EntityRecord& e : entities()) {
      const auto* l = std::get_if<Line>(&e.geometry);
      if (!l) continue;
      // Reference lines are still recorded, since the squaring pass skips only pairs of two
      // reference lines.
      lines_.push_back(e.id);
      if (e.reference) continue;
      // Horizontal wins when both spans are small; start (0,0) and end (10, 0.0005) with tolerance
      // 0.001 is horizontal.
      if (std::fabs(l->end.y - l->start.y) <= d_)
        offer(makeConstraint(ConstraintKind::horizontal, {}, {e.id}));
      else if (std::fabs(l->end.x - l->start.x) <= d_)
        offer(makeConstraint(ConstraintKind::vertical, {}, {e.id}));
    }
  }

  // Whether the curve passes within reach of x (for arcs: x lies on the arc).
  bool curveNear(std::uint64_t id, Vector2 x) const {
    const auto near = closestPointOn(edit_.working(), id, x);
    // The reach is ten times the tolerance plus 1e-9, so a zero tolerance still accepts a point
    // exactly on the curve.
    return near && math::distance(near->point, x) <= 10 * d_ + 1e-9;
  }

  bool lineTouches(const EntityRecord& line, const EntityRecord& curve) const {
    const Line& l = std::get<Line>(line.geometry);
    const Circle c = *roundGeometry(curve.geometry);
    const double length = math::distance(l.start, l.end);
    if (length <= 0) return false;
    const Vector2 u = (l.end - l.start) / length;
    const double along = math::dot(c.center - l.start, u);
    // The centre's perpendicular distance must match the radius, and its foot must lie within the
    // line or within tolerance of it. Example: line (0,0)–(10,0) and circle (5,3) with radius 3
    // give distance 3, along 5 and foot (5,0).
    if (std::fabs(std::fabs(math::cross(u, c.center - l.start)) - c.radius) > d_) return false;
    if (along < -d_ || along > length + d_) return false;
    return curveNear(curve.id, l.start + u * along);
  }

  bool roundsTouch(const EntityRecord& a, const EntityRecord& b) const {
    const Circle ci = *roundGeometry(a.geometry), cj = *roundGeometry(b.geometry);
    const double m = math::distance(ci.center, cj.center);
    // Centres within reach give no single touch point, so no tangency is offered.
    if (m <= d_) return false;
    const bool outside = std::fabs(m - (ci.radius + cj.radius)) <= d_;
    const bool inside = std::fabs(m - std::fabs(ci.radius - cj.radius)) <= d_;
    if (!outside && !inside) return false;
    // The touch point lies on the centre line at signed distance e from ci's centre: ci radius 1
    // at (0,0) and cj radius 3 at (2,0) give m 2 = 3 − 1, e −1 and touch (−1,0).
    const double e = !outside && ci.radius <= cj.radius ? -ci.radius : ci.radius;
    const Vector2 x = ci.center + (cj.center - ci.center) * (e / m);
    return curveNear(a.id, x) && curveNear(b.id, x);
  }

  void tangencies() {
    const auto& es = entities();
    for (std::size_t i = 0; i < es.size(); ++i)
      for (std::size_t j = i + 1; j < es.size(); ++j) {
        if (bothReference(es[i], es[j])) continue;
        const bool lineI = std::holds_alternative<Line>(es[i].geometry);
        const bool lineJ = std::holds_alternative<Line>(es[j].geometry);
        const bool roundI = roundGeometry(es[i].geometry).has_value();
        const bool roundJ = roundGeometry(es[j].geometry).has_value();
        bool touches = false;
        if (lineI && roundJ) touches = lineTouches(es[i], es[j]);
        else if (roundI && lineJ) touches = lineTouches(es[j], es[i]);
        else if (roundI && roundJ) touches = roundsTouch(es[i], es[j]);
        if (touches) offer(makeConstraint(ConstraintKind::tangent, {}, {es[i].id, es[j].id}));
      }
  }

  void squaredLines() {
    // Beyond 80 lines there would be over 3,000 pairs.
    if (lines_.empty() || lines_.size() > kMostSquaredLines) return;
    const Sketch& s = edit_.working();
    for (std::size_t i = 0; i < lines_.size(); ++i)
      for (std::size_t j = i + 1; j < lines_.size(); ++j) {
        const EntityRecord* a = s.findEntity(lines_[i]);
        const EntityRecord* b = s.findEntity(lines_[j]);
        if (bothReference(*a, *b)) continue;
        const Line& la = std::get<Line>(a->geometry);
        const Line& lb = std::get<Line>(b->geometry);
        const double ga = math::distance(la.start, la.end), gb = math::distance(lb.start, lb.end);
        if (ga <= 0 || gb <= 0) continue;
        const Vector2 u = (la.end - la.start) / ga, v = (lb.end - lb.start) / gb;
        const double g = std::min(ga, gb);
        // Scaling by the shorter length makes the tolerance a drift at that line's end; length 10
        // with tolerance 0.01 needs |cos| ≤ 0.001 for perpendicular.
        if (std::fabs(math::dot(u, v)) * g <= d_)
          offer(makeConstraint(ConstraintKind::perpendicular, {}, {a->id, b->id}));
        else if (std::fabs(math::cross(u, v)) * g <= d_)
          offer(makeConstraint(ConstraintKind::parallel, {}, {a->id, b->id}));
      }
  }

  void equalRadii() {
    const auto& es = entities();
    for (std::size_t i = 0; i < es.size(); ++i)
      for (std::size_t j = i + 1; j < es.size(); ++j) {
        if (bothReference(es[i], es[j])) continue;
        const auto ri = roundGeometry(es[i].geometry), rj = roundGeometry(es[j].geometry);
        // An arc and a circle compare alike here.
        if (ri && rj && std::fabs(ri->radius - rj->radius) <= d_)
          offer(makeConstraint(ConstraintKind::equal, {}, {es[i].id, es[j].id}));
      }
  }

  DrawingBuilder edit_;
  double d_;
  std::vector<std::vector<UsablePoint>> points_;  // by entity position
  std::vector<std::uint64_t> lines_;  // every line, for the parallel and square pass
};

}  // namespace

core::Result<Made> autoConstrain(Sketch& sketch, double tolerance) {
  AutoPasses passes(sketch, tolerance);
  passes.run();
  return passes.finish();
}

}  // namespace torv::kest::sketch
