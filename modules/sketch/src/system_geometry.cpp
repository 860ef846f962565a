// Points, directions and distances of sketch entities over the variables of a
// System, each carrying its derivatives. Variable numbers by kind: arc 2 radius,
// 3 start angle, 4 end angle; ellipse 2 and 3 radii, 4 rotation, 5 and 6 the
// parameters of an elliptical arc's ends; spline point j at 2j, 2j + 1.

#include <numbers>

#include "system.hpp"

namespace torv::kest::sketch {

using numeric::Dual;
using numeric::DualPoint;

DualPoint System::point(const PointRef& ref) const {
  const Slot& at = *slot(ref.entity);
  const EntityRecord* e = at.record;
  // Stored pairs are read directly. Only computed points reach the cases below.
  if (const auto offset = pointOffset(e->geometry, ref)) {
    return {variableOf(at, *offset), variableOf(at, *offset + 1)};
  }
  if (sketch::kindOf(e->geometry) == EntityKind::arc) {
    const Dual a = variable(ref.entity, ref.role == PointRole::start ? 3 : 4);
    const Dual r = radius(ref.entity);
    const DualPoint c = centre(ref.entity);
    // For example, centre (1, 2), radius 2 and angle 0 give (3, 2).
    return {c.x + r * cos(a), c.y + r * sin(a)};
  }
  if (ref.role == PointRole::node) {
    // Node i sits at parameter i·π/2, so node 1 is at the end of the second radius before
    // rotation.
    return ellipsePoint(ref.entity, Dual(ref.index * std::numbers::pi / 2));
  }
  // An elliptical arc's ends use parameter variables 5 and 6.
  return ellipsePoint(ref.entity, variable(ref.entity, ref.role == PointRole::start ? 5 : 6));
}

DualPoint System::ellipsePoint(std::uint64_t id, const Dual& t) const {
  const DualPoint c = centre(id);
  // (rx cos t, ry sin t) is turned by the rotation and then moved to the centre.
  const DualPoint v = rotate(id, variable(id, 2) * cos(t), variable(id, 3) * sin(t));
  return {c.x + v.x, c.y + v.y};
}

DualPoint System::rotate(std::uint64_t id, const Dual& u, const Dual& v) const {
  const Dual theta = variable(id, 4);
  const Dual c = cos(theta);
  const Dual s = sin(theta);
  return {u * c - v * s, u * s + v * c};
}

DualPoint System::splinePoint(std::uint64_t id, double t, int order) const {
  std::vector<double> weights;
  splineBases.at(id).weightsAt(t, order, weights);
  DualPoint p;
  for (std::size_t j = 0; j < weights.size(); ++j) {
    const double w = weights[j];
    // Zero weights are skipped, so control points that do not affect t add no partials.
    if (w == 0.0) continue;
    const auto k = static_cast<std::int32_t>(2 * j);
    const Dual x = variable(id, k);
    const Dual y = variable(id, k + 1);
    // Adds w times the control coordinate to the running sum, keeping both operands' derivatives.
    p.x = numeric::combine(p.x, 1.0, x, w, p.x.value + w * x.value);
    p.y = numeric::combine(p.y, 1.0, y, w, p.y.value + w * y.value);
  }
  return p;
}

namespace {

// The derivatives of c + r(cos φ, sin φ) with respect to φ.
EndDerivatives roundEnd(const Dual& r, const Dual& phi) {
  const Dual c = cos(phi);
  const Dual s = sin(phi);
  return {{dual::negated(r * s), r * c}, {dual::negated(r * c), dual::negated(r * s)}};
}

}  // namespace

EndDerivatives System::endDerivatives(const PointRef& ref) const {
  const bool atStart = ref.role == PointRole::start;
  const std::uint64_t id = ref.entity;
  // The defaults stand for kinds without a curve end. A line keeps the zero second derivative and
  // takes its direction vector as the first.
  EndDerivatives d{{Dual(1.0), Dual(0.0)}, {}};
  switch (kindOf(id)) {
    case EntityKind::line: d.d1 = lineVector(id); break;
    case EntityKind::arc: d = roundEnd(radius(id), variable(id, atStart ? 3 : 4)); break;
    case EntityKind::ellipticalArc: {
      const Dual t = variable(id, atStart ? 5 : 6);
      const Dual rx = variable(id, 2);
      const Dual ry = variable(id, 3);
      d.d1 = rotate(id, dual::negated(rx * sin(t)), ry * cos(t));
      d.d2 = rotate(id, dual::negated(rx * cos(t)), dual::negated(ry * sin(t)));
      break;
    }
    case EntityKind::spline:
      d.d1 = splinePoint(id, atStart ? 0.0 : 1.0, 1);
      d.d2 = splinePoint(id, atStart ? 0.0 : 1.0, 2);
      break;
    default: break;
  }
  // Reversing direction at the start makes d1 point out of the curve. d2 is unchanged, since
  // reversing the parameter does not change its sign.
  if (atStart) d.d1 = {dual::negated(d.d1.x), dual::negated(d.d1.y)};
  return d;
}

Dual System::signedDistance(const DualPoint& p, std::uint64_t line) const {
  const DualPoint s = point({line, PointRole::start, 0});
  const DualPoint e = point({line, PointRole::end, 0});
  // For example, s = (0, 0), e = (2, 0) and p = (0, 1) give cross 2 × 1 − 0 × 0 = 2, divided by
  // length 2: 1, positive on the left.
  return dual::cross(dual::minus(e, s), dual::minus(p, s)) / numeric::distance(s, e);
}

DualPoint System::lineVector(std::uint64_t line) const {
  return dual::minus(point({line, PointRole::end, 0}), point({line, PointRole::start, 0}));
}

Dual System::lineLength(std::uint64_t line) const {
  return numeric::distance(point({line, PointRole::start, 0}), point({line, PointRole::end, 0}));
}

}  // namespace torv::kest::sketch
