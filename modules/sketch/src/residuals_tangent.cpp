// Tangency and smoothness. A tangent between a line and a circle has two
// solutions and two circles touch outside or inside; the System picks the case
// once from the starting geometry, and prefers the end form when the curves
// already share an end. Notation: S, E a line's start and end, |L| its length,
// r a radius, C a centre, D1 and D2 the end derivatives (D1 out of the curve).

#include <cmath>

#include "system.hpp"

namespace torv::kest::sketch {

using numeric::Dual;
using numeric::DualPoint;

namespace {

bool isRoundKind(EntityKind k) { return k == EntityKind::circle || k == EntityKind::arc; }
bool isEllipticKind(EntityKind k) { return k == EntityKind::ellipse || k == EntityKind::ellipticalArc; }

bool isEnd(const PointRef& ref) { return ref.role != PointRole::point && ref.role != PointRole::center; }

// The stored centre and radius of a curve; (0, 0) and 0 where it has none.
struct Round {
  math::Vector2 centre;
  double radius = 0;
};

Round roundOf(const Entity& g) {
  if (const auto* c = std::get_if<Circle>(&g)) return {c->center, c->radius};
  if (const auto* a = std::get_if<Arc>(&g)) return {a->center, a->radius};
  if (const auto* e = std::get_if<Ellipse>(&g)) return {e->center, 0.0};
  if (const auto* e = std::get_if<EllipticalArc>(&g)) return {e->center, 0.0};
  return {};
}

}  // namespace

// Settles each case choice once for constraint c and stores it in maps keyed by c.id, which
// tangentResidual reads on every evaluation. A coincidence between ends of the two curves where
// one is an arc goes into tangentArcEnds. Failing that, a line start or end placed on a circle or
// arc goes into tangentLineEnds. A side or inside/outside branch is then always written. Only the
// first two entities are read.
void System::decideTangent(const Constraint& c) {
  const std::uint64_t m = c.entities[0];
  const std::uint64_t o = c.entities[1];
  const EntityKind km = kindOf(m);
  const EntityKind ko = kindOf(o);
  bool storedEnd = false;
  // Looks for a two-point coincident constraint that joins an end of m to an end of o, in either
  // order.
  for (const auto& k : sketch->constraints) {
    if (k.kind != ConstraintKind::coincident || k.points.size() != 2) continue;
    const PointRef& a = k.points[0];
    const PointRef& b = k.points[1];
    // Every role other than point and centre passes as an end here.
    if (!isEnd(a) || !isEnd(b)) continue;
    if (!((a.entity == m && b.entity == o) || (a.entity == o && b.entity == m))) continue;
    const PointRef& onM = a.entity == m ? a : b;
    const PointRef& onO = a.entity == m ? b : a;
    // Only the first shared end counts, even when neither curve is an arc.
    if (km == EntityKind::arc || ko == EntityKind::arc) {
      // The arc's own end is stored, so the residual reads that arc's end angle; when both curves
      // are arcs, m's end is kept.
      tangentArcEnds[c.id] = km == EntityKind::arc ? onM : onO;
      storedEnd = true;
    }
    break;
  }
  const bool lineM = km == EntityKind::line;
  const bool lineO = ko == EntityKind::line;
  // Only when no arc end was stored, exactly one of the two is a line, and the other is a circle
  // or an arc.
  if (!storedEnd && (lineM != lineO) && isRoundKind(lineM ? ko : km)) {
    const std::uint64_t line = lineM ? m : o;
    const std::uint64_t round = lineM ? o : m;
    for (const auto& k : sketch->constraints) {
      if (k.kind != ConstraintKind::pointOnCurve || k.entities.empty() || k.points.empty()) continue;
      const PointRef& p = k.points[0];
      // Only a point-on-curve constraint that places this line's start or end on this round curve
      // qualifies; the first found wins.
      if (k.entities[0] != round || p.entity != line) continue;
      if (p.role != PointRole::start && p.role != PointRole::end) continue;
      tangentLineEnds[c.id] = p;
      break;
    }
  }
  // For any pair with a line, the branch is the side of the line the other curve's centre lies on:
  // the cross product of S→E with S→C. For example, S (0,0), E (1,0) and C (0,2) give side = 1·2 −
  // 0·0 = 2, so the branch is 1; C at (0,−2) gives −1. A centre exactly on the line gets 1.
  if (lineM || lineO) {
    const auto& l = std::get<Line>(entity(lineM ? m : o)->geometry);
    const math::Vector2 g = roundOf(entity(lineM ? o : m)->geometry).centre;
    const double side = (l.end.x - l.start.x) * (g.y - l.start.y) - (l.end.y - l.start.y) * (g.x - l.start.x);
    branches[c.id] = side < 0 ? -1 : 1;
    return;
  }
  const Round a = roundOf(entity(m)->geometry);
  const Round b = roundOf(entity(o)->geometry);
  const double d = math::distance(a.centre, b.centre);
  // Outside wins when d is at least as near to the sum of the radii as to their difference, so
  // ties go outside. With radii 3 and 1 and d = 4, |4−2| = 2 ≥ |4−4| = 0, so the circles touch
  // outside. With d = 2.1, 0.1 < 1.9, so the case is inside.
  const bool outside = std::abs(d - std::abs(a.radius - b.radius)) >= std::abs(d - (a.radius + b.radius));
  // Branch 1 means m is the larger curve and holds o inside; branch 2 means the other way round.
  // This matches the residual's d − (ra − rb) and d − (rb − ra).
  branches[c.id] = outside ? 0 : (a.radius >= b.radius ? 1 : 2);
}

// Appends exactly one residual, which is zero when the tangency holds. The form is chosen in this
// order: two ends only, a line with an ellipse, a stored arc end, a stored line end, a line with a
// circle or arc, and two circles or arcs.
void System::tangentResidual(const Constraint& c, std::vector<Dual>& out) const {
  // A constraint with no entities names two curve ends. cross(D1a, D1b)/|D1b| equals |D1a|·sin of
  // the angle between them, so it is zero when the two directions are parallel or opposite.
  if (c.entities.empty()) {
    const DualPoint a = endDerivatives(c.points[0]).d1;
    const DualPoint b = endDerivatives(c.points[1]).d1;
    out.push_back(dual::cross(a, b) / dual::length(b));
    return;
  }
  const std::uint64_t m = c.entities[0];
  const std::uint64_t o = c.entities[1];
  const bool lineM = kindOf(m) == EntityKind::line;
  const std::uint64_t line = lineM ? m : o;
  const std::uint64_t other = lineM ? o : m;
  const bool withLine = lineM || kindOf(o) == EntityKind::line;
  if (withLine && isEllipticKind(kindOf(other))) {
    // The ellipse's reach along the line's left normal, in its own axes.
    const Dual len = lineLength(line);
    const DualPoint v = lineVector(line);
    const DualPoint n{dual::negated(v.y) / len, v.x / len};
    const Dual theta = variable(other, 4);
    const Dual cs = cos(theta);
    const Dual sn = sin(theta);
    // own is the unit normal n rotated by −theta, which expresses it in the ellipse's axes.
    const DualPoint own{n.x * cs + n.y * sn, n.y * cs - n.x * sn};
    // reach is the length of (variable 2 · own.x, variable 3 · own.y). For example, own = (1, 0)
    // gives reach = |variable 2|.
    const Dual reach = dual::length({variable(other, 2) * own.x, variable(other, 3) * own.y});
    // Multiplying by the side branch set in decideTangent makes the residual zero only when the
    // centre sits exactly reach away from the line, on its starting side.
    out.push_back(signedDistance(centre(other), line) * Dual(branch(c.id)) - reach);
    return;
  }
  if (const auto it = tangentArcEnds.find(c.id); it != tangentArcEnds.end()) {
    const PointRef& end = it->second;
    const std::uint64_t arc = end.entity;
    const std::uint64_t rest = arc == m ? o : m;
    // The arc end's angle: variable 3 for the start and variable 4 for the end.
    const Dual phi = variable(arc, end.role == PointRole::start ? 3 : 4);
    if (kindOf(rest) == EntityKind::line) {
      const DualPoint v = lineVector(rest);
      // r·(L·u)/|L|, where u is the radial direction at the end. It is zero when the line runs
      // across the radius, that is, along the arc's tangent there.
      out.push_back(radius(arc) * dual::dot(v, {cos(phi), sin(phi)}) / lineLength(rest));
    } else {
      const DualPoint d = dual::minus(point(end), centre(rest));
      // cross(u, end − C of the other curve): zero when the other centre lies on the arc's radial
      // line through that end, so that both centres and the shared end are collinear.
      out.push_back(cos(phi) * d.y - sin(phi) * d.x);
    }
    return;
  }
  if (const auto it = tangentLineEnds.find(c.id); it != tangentLineEnds.end()) {
    const DualPoint d = dual::minus(point(it->second), centre(other));
    // (end − C)·L/|L|: zero when the radius to the line's end meets the line at a right angle.
    out.push_back(dual::dot(d, lineVector(line)) / lineLength(line));
    return;
  }
  const std::int32_t b = branch(c.id);
  if (withLine) {
    // With branch −1 and a centre at signed distance −5, a radius of 5 gives (−5)(−1) − 5 = 0.
    out.push_back(signedDistance(centre(other), line) * Dual(b) - radius(other));
    return;
  }
  const Dual d = numeric::distance(centre(m), centre(o));
  const Dual ra = radius(m);
  const Dual rb = radius(o);
  // Branch 0 asks for d = ra + rb. Otherwise, with ra = 3 and rb = 1, branch 1 asks for d = 2 and
  // branch 2 would ask for d = −2.
  if (b == 0) {
    out.push_back(d - (ra + rb));
  } else {
    out.push_back(b == 1 ? d - (ra - rb) : d - (rb - ra));
  }
}

// Appends two residuals: end tangency, as in the ends-only tangent form, and matching curvature.
// Curvature is cross(D1, D2)/|D1|³ at each end.
void System::smoothResiduals(const Constraint& c, std::vector<Dual>& out) const {
  const EndDerivatives first = endDerivatives(c.points[0]);
  const EndDerivatives second = endDerivatives(c.points[1]);
  const Dual l1 = dual::length(first.d1);
  const Dual l2 = dual::length(second.d1);
  out.push_back(dual::cross(first.d1, second.d1) / l2);
  const Dual k1 = dual::cross(first.d1, first.d2) / (l1 * l1 * l1);
  const Dual k2 = dual::cross(second.d1, second.d2) / (l2 * l2 * l2);
  const auto scale = smoothScales.find(c.id);
  const double s = scale == smoothScales.end() ? 0.001 : scale->second;
  // The curvatures are summed rather than subtracted; D1 points out of each curve, so the two ends
  // run in opposite senses. The term is weighted by s²: with no stored scale, s = 0.001 gives a
  // factor of 1e-6.
  out.push_back((k1 + k2) * (s * s));
}

}  // namespace torv::kest::sketch
