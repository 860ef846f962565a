// Residuals of the geometric relations: values that are all zero exactly when
// the relation holds. Notation: P, Q points of the constraint's references;
// S, E a line's start and end; |L| its length; r a radius (variable 2); C a
// centre (variables 0 and 1). The shapes were validated when the constraint
// was added, so every reference and entity named is there and of a fitting kind.

#include <cmath>

#include "system.hpp"

namespace torv::kest::sketch {

using numeric::Dual;
using numeric::DualPoint;

namespace {

PointRef startOf(std::uint64_t line) { return {line, PointRole::start, 0}; }
PointRef endOf(std::uint64_t line) { return {line, PointRole::end, 0}; }

void appendDifference(const DualPoint& p, const DualPoint& q, std::vector<Dual>& out) {
  out.push_back(p.x - q.x);
  out.push_back(p.y - q.y);
}

// How many values relationResiduals appends for the constraint.
std::int32_t relationCount(const Constraint& c) {
  switch (c.kind) {
    case ConstraintKind::horizontal:
    case ConstraintKind::vertical:
    case ConstraintKind::parallel:
    case ConstraintKind::perpendicular:
    case ConstraintKind::equal: return 1;
    case ConstraintKind::coincident:
    case ConstraintKind::collinear:
    case ConstraintKind::concentric:
    case ConstraintKind::symmetric:
    case ConstraintKind::midpoint: return 2;
    default: return 0;
  }
}

}  // namespace

// Nothing is appended for a driven constraint or while fault is set. Dimension kinds after
// offsetDistance in the enum append nothing here. residualCount keeps the same branches, so any
// change to the dispatch must be made in both.
void System::residuals(const Constraint& c, std::vector<Dual>& out) const {
  if (c.driven || !fault.empty()) return;
  switch (c.kind) {
    case ConstraintKind::pointOnCurve: pointOnCurve(c, out); return;
    case ConstraintKind::fix: fixResiduals(c, out); return;
    case ConstraintKind::tangent: tangentResidual(c, out); return;
    case ConstraintKind::smooth: smoothResiduals(c, out); return;
    default: break;
  }
  if (isDimension(c.kind)) {
    if (static_cast<std::int32_t>(c.kind) <= static_cast<std::int32_t>(ConstraintKind::offsetDistance)) {
      dimensionResiduals(c, out);
    }
    return;
  }
  relationResiduals(c, out);
}

// owners is resized to out.size() after each constraint, so it holds one position per value. For
// example, positions {4, 7} appending 2 and 1 values give owners {4, 4, 7}. A constraint that
// appends nothing adds no owner entries.
void System::residualsOf(const std::vector<std::uint64_t>& positions, std::vector<Dual>& out,
                         std::vector<std::uint64_t>* owners) const {
  out.clear();
  if (owners) owners->clear();
  for (const std::uint64_t position : positions) {
    residuals(sketch->constraints[static_cast<std::size_t>(position)], out);
    if (owners) owners->resize(out.size(), position);
  }
}

// This does the same over every constraint in sketch order, so owners holds plain indices into
// sketch->constraints.
void System::residualsOf(std::vector<Dual>& out, std::vector<std::uint64_t>* owners) const {
  out.clear();
  if (owners) owners->clear();
  const auto& all = sketch->constraints;
  for (std::size_t position = 0; position < all.size(); ++position) {
    residuals(all[position], out);
    if (owners) owners->resize(out.size(), position);
  }
}

// Mirrors `residuals`: each branch there appends a fixed number of values.
std::int32_t System::residualCount(const Constraint& c) const {
  if (c.driven || !fault.empty()) return 0;
  switch (c.kind) {
    // These counts must equal what the called functions append. pointOnCurve pushes exactly one
    // value on each of its branches.
    case ConstraintKind::pointOnCurve:
    case ConstraintKind::tangent: return 1;
    case ConstraintKind::smooth: return 2;
    // This counts the same entries fixResiduals walks: two per matching fix point and one per
    // matching fix variable.
    case ConstraintKind::fix: {
      std::int32_t count = 0;
      for (const auto& f : fixPoints) count += f.constraint == c.id ? 2 : 0;
      for (const auto& f : fixVariables) count += f.constraint == c.id ? 1 : 0;
      return count;
    }
    default: break;
  }
  if (isDimension(c.kind)) {
    // This returns 0 for the dimension kinds that residuals skips.
    if (static_cast<std::int32_t>(c.kind) > static_cast<std::int32_t>(ConstraintKind::offsetDistance)) return 0;
    return dimensionCount(c);
  }
  return relationCount(c);
}

std::int32_t System::residualCount(const std::vector<std::uint64_t>& positions) const {
  std::int32_t count = 0;
  for (const std::uint64_t position : positions) {
    count += residualCount(sketch->constraints[static_cast<std::size_t>(position)]);
  }
  return count;
}

std::int32_t System::residualCount() const {
  std::int32_t count = 0;
  for (const auto& c : sketch->constraints) count += residualCount(c);
  return count;
}

// This builds the same owner layout as residualsOf from the counts alone, without evaluating any
// residual. It only agrees with residualsOf while residualCount matches what residuals appends.
void System::ownersOf(const std::vector<std::uint64_t>& positions, std::vector<std::uint64_t>& owners) const {
  owners.clear();
  for (const std::uint64_t position : positions) {
    const std::int32_t count = residualCount(sketch->constraints[static_cast<std::size_t>(position)]);
    owners.insert(owners.end(), static_cast<std::size_t>(count), position);
  }
}

void System::relationResiduals(const Constraint& c, std::vector<Dual>& out) const {
  switch (c.kind) {
    case ConstraintKind::coincident: appendDifference(point(c.points[0]), point(c.points[1]), out); return;
    case ConstraintKind::horizontal:
    case ConstraintKind::vertical: {
      // When the constraint names an entity, the line's own start and end are compared. Otherwise
      // its two points are. Horizontal compares y and vertical compares x.
      const bool onLine = !c.entities.empty();
      const DualPoint p = point(onLine ? startOf(c.entities[0]) : c.points[0]);
      const DualPoint q = point(onLine ? endOf(c.entities[0]) : c.points[1]);
      out.push_back(c.kind == ConstraintKind::horizontal ? p.y - q.y : p.x - q.x);
      return;
    }
    case ConstraintKind::parallel:
    case ConstraintKind::perpendicular: {
      const DualPoint a = lineVector(c.entities[0]);
      const DualPoint b = lineVector(c.entities[1]);
      // Dividing by the first line's length leaves |b| sin θ or |b| cos θ. For example, a = (2, 0)
      // and b = (0, 3) give a parallel residual of 6 / 2 = 3, in length units of the second line.
      const Dual along = c.kind == ConstraintKind::parallel ? dual::cross(a, b) : dual::dot(a, b);
      out.push_back(along / lineLength(c.entities[0]));
      return;
    }
    case ConstraintKind::collinear:
      // Both ends of the second line lie at signed distance zero from the first, which puts the
      // whole second line on it.
      out.push_back(signedDistance(point(startOf(c.entities[1])), c.entities[0]));
      out.push_back(signedDistance(point(endOf(c.entities[1])), c.entities[0]));
      return;
    case ConstraintKind::concentric: appendDifference(centre(c.entities[0]), centre(c.entities[1]), out); return;
    case ConstraintKind::equal:
      // Lines compare lengths, and any other entity kind compares radii.
      if (kindOf(c.entities[0]) == EntityKind::line) {
        out.push_back(lineLength(c.entities[0]) - lineLength(c.entities[1]));
      } else {
        out.push_back(radius(c.entities[0]) - radius(c.entities[1]));
      }
      return;
    case ConstraintKind::symmetric: {
      const std::uint64_t line = c.entities[0];
      const DualPoint p = point(c.points[0]);
      const DualPoint q = point(c.points[1]);
      // The first value puts the midpoint of P and Q on the line. The second is the projection of
      // Q − P on the line's direction, and it is zero when PQ is perpendicular to it. Together
      // these make P and Q mirror images.
      out.push_back(signedDistance(dual::midpoint(p, q), line));
      out.push_back(dual::dot(dual::minus(q, p), lineVector(line)) / lineLength(line));
      return;
    }
    case ConstraintKind::midpoint: {
      const std::uint64_t curve = c.entities[0];
      const DualPoint p = point(c.points[0]);
      if (kindOf(curve) == EntityKind::line) {
        appendDifference(p, dual::midpoint(point(startOf(curve)), point(endOf(curve))), out);
        return;
      }
      // For a curve that is not a line, the target point is at the mean of variables 3 and 4,
      // taken as an angle about the centre. For example, 0 and π/2 give the point at angle π/4.
      const Dual m = (variable(curve, 3) + variable(curve, 4)) * 0.5;
      const Dual r = radius(curve);
      const DualPoint centreOf = centre(curve);
      appendDifference(p, {centreOf.x + r * cos(m), centreOf.y + r * sin(m)}, out);
      return;
    }
    default: return;
  }
}

void System::pointOnCurve(const Constraint& c, std::vector<Dual>& out) const {
  const std::uint64_t curve = c.entities[0];
  const DualPoint p = point(c.points[0]);
  switch (kindOf(curve)) {
    case EntityKind::line: out.push_back(signedDistance(p, curve)); return;
    case EntityKind::ellipse:
    case EntityKind::ellipticalArc: {
      const DualPoint d = dual::minus(p, centre(curve));
      const Dual theta = variable(curve, 4);
      const Dual cs = cos(theta);
      const Dual sn = sin(theta);
      const Dual rx = variable(curve, 2);
      const Dual ry = variable(curve, 3);
      // d is rotated by −theta into the ellipse's own axes and scaled by rx and ry, so |own| is 1
      // exactly on the curve. Multiplying by the smaller radius turns the residual into roughly a
      // length. For example, rx = 2, ry = 1, theta = 0 and d = (3, 0) give own = (1.5, 0) and a
      // residual of 0.5.
      const DualPoint own{(d.x * cs + d.y * sn) / rx, (d.y * cs - d.x * sn) / ry};
      const Dual smaller = ry.value >= rx.value ? rx : ry;
      out.push_back((dual::length(own) - 1.0) * smaller);
      return;
    }
    case EntityKind::spline: break;
    // Circles and arcs use the distance from the centre minus the radius.
    default: out.push_back(numeric::distance(p, centre(curve)) - radius(curve)); return;
  }
  // A point on a spline: the foot of the point on the curve is found from the
  // current values and then taken as a plain parameter.
  const std::int32_t first = firstVariable.at(curve);
  // The control points are read from the current values as interleaved x, y pairs starting at the
  // spline's first variable.
  const SplineBasis& basis = splineBases.at(curve);
  std::vector<math::Vector2> points(static_cast<std::size_t>(basis.count));
  for (std::size_t j = 0; j < points.size(); ++j) {
    points[j] = {values[first + 2 * j], values[first + 2 * j + 1]};
  }
  // t is found from plain values, so no derivative flows through the choice of foot.
  const double t = basis.closestParameter(points, {p.x.value, p.y.value});
  const DualPoint s = splinePoint(curve, t, 0);
  const DualPoint tangent = splinePoint(curve, t, 1);
  const double ell = std::hypot(tangent.x.value, tangent.y.value);
  const double gap = std::hypot(p.x.value - s.x.value, p.y.value - s.y.value);
  // When the foot is clamped to an end while the point lies off it, or the tangent has zero
  // length, the normal offset could be zero away from the curve. The full distance is used
  // instead.
  if (((t <= 0 || t >= 1) && gap > 1e-12) || !(ell > 0)) {
    out.push_back(numeric::distance(p, s));
    return;
  }
  const DualPoint d = dual::minus(p, s);
  // This is the offset along the unit normal (−ty, tx) / ell. The normal is fixed from the current
  // values, and derivatives come only through p and s.
  out.push_back(d.x * (-tangent.y.value / ell) + d.y * (tangent.x.value / ell));
}

void System::fixResiduals(const Constraint& c, std::vector<Dual>& out) const {
  // All fix points are appended before any fix variable, two values each and then one each, in
  // list order.
  for (const auto& f : fixPoints) {
    if (f.constraint == c.id) appendDifference(point(f.ref), {Dual(f.x), Dual(f.y)}, out);
  }
  for (const auto& f : fixVariables) {
    if (f.constraint == c.id) out.push_back(variable(f.entity, f.variable) - f.target);
  }
}

}  // namespace torv::kest::sketch
