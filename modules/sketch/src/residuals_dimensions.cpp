// Dimensions: what each measures (signed), the value shown for it, and its
// residuals. The sign s was taken from the geometry when the System was built,
// so a dimension keeps the side it had: a horizontal distance measured right
// to left stays so, an angle measured clockwise stays clockwise.

#include <cmath>

#include "system.hpp"

namespace torv::kest::sketch {

using numeric::Dual;
using numeric::DualPoint;
using K = ConstraintKind;

namespace {

struct Directions {
  DualPoint a;
  DualPoint b;
};

DualPoint flipped(const DualPoint& v, bool flip) {
  if (!flip) return v;
  return {dual::negated(v.x), dual::negated(v.y)};
}

}  // namespace

// The two directions of an angle: from the corner to the other two points, or
// along two lines, either reversed by the bits of `option`.
static Directions angleDirections(const System& s, const Constraint& c) {
  if (c.points.size() == 3) {
    const DualPoint corner = s.point(c.points[0]);
    return {dual::minus(s.point(c.points[1]), corner), dual::minus(s.point(c.points[2]), corner)};
  }
  auto along = [&s](std::uint64_t line) {
    return dual::minus(s.point({line, PointRole::end, 0}), s.point({line, PointRole::start, 0}));
  };
  return {flipped(along(c.entities[0]), (c.option & 1) != 0),
          flipped(along(c.entities[1]), (c.option & 2) != 0)};
}

// Signed distance from the line e0 of the constraint's point, or of the
// second line's midpoint when there is no point.
static Dual fromLine(const System& s, const Constraint& c) {
  if (!c.points.empty()) return s.signedDistance(s.point(c.points[0]), c.entities[0]);
  const std::uint64_t second = c.entities[1];
  const DualPoint m = dual::midpoint(s.point({second, PointRole::start, 0}), s.point({second, PointRole::end, 0}));
  return s.signedDistance(m, c.entities[0]);
}

Dual System::measure(const Constraint& c) const {
  switch (c.kind) {
    case K::horizontalDistance: return point(c.points[1]).x - point(c.points[0]).x;
    case K::verticalDistance: return point(c.points[1]).y - point(c.points[0]).y;
    case K::lineDistance:
    case K::linearDiameter: return fromLine(*this, c);
    case K::angle: {
      const Directions d = angleDirections(*this, c);
      return dual::cross(d.a, d.b);
    }
    case K::circleDistance: return numeric::distance(point(c.points[0]), centre(c.entities[0])) - radius(c.entities[0]);
    case K::offsetDistance:
      if (kindOf(c.entities[0]) != EntityKind::line) return radius(c.entities[1]) - radius(c.entities[0]);
      return fromLine(*this, c);
    default: return Dual(1.0);
  }
}

double System::dimensionValue(const Constraint& c) const {
  const auto it = valueOverrides.find(c.id);
  return it == valueOverrides.end() ? c.value : it->second;
}

double System::measuredValue(const Constraint& c) const {
  switch (c.kind) {
    case K::distance: return numeric::distance(point(c.points[0]), point(c.points[1])).value;
    case K::radius: return radius(c.entities[0]).value;
    case K::diameter: return 2 * radius(c.entities[0]).value;
    case K::angle: {
      const Directions d = angleDirections(*this, c);
      return std::atan2(std::abs(dual::cross(d.a, d.b).value), dual::dot(d.a, d.b).value);
    }
    case K::arcLength: {
      const std::uint64_t arc = c.entities[0];
      return (variable(arc, 4).value - variable(arc, 3).value) * radius(arc).value;
    }
    case K::circleDistance:
      if (c.option == 1) {
        return numeric::distance(point(c.points[0]), centre(c.entities[0])).value + radius(c.entities[0]).value;
      }
      return std::abs(measure(c).value);
    case K::linearDiameter: return 2 * std::abs(measure(c).value);
    case K::horizontalDistance:
    case K::verticalDistance:
    case K::lineDistance:
    case K::offsetDistance: return std::abs(measure(c).value);
    default: return 0.0;
  }
}

void System::dimensionResiduals(const Constraint& c, std::vector<Dual>& out) const {
  const double v = dimensionValue(c);
  const double s = branch(c.id);
  switch (c.kind) {
    case K::distance: out.push_back(numeric::distance(point(c.points[0]), point(c.points[1])) - v); return;
    case K::radius: out.push_back(radius(c.entities[0]) - v); return;
    case K::diameter: out.push_back(dual::scaled(radius(c.entities[0]), 2.0) - v); return;
    case K::angle: {
      const Directions d = angleDirections(*this, c);
      const Dual turn = dual::cross(d.a, d.b) * std::cos(s * v) - dual::dot(d.a, d.b) * std::sin(s * v);
      out.push_back(turn / (dual::length(d.a) * dual::length(d.b)));
      return;
    }
    case K::arcLength: {
      const std::uint64_t arc = c.entities[0];
      out.push_back(radius(arc) * (variable(arc, 4) - variable(arc, 3)) - v);
      return;
    }
    case K::circleDistance:
      if (c.option == 1) {
        out.push_back(numeric::distance(point(c.points[0]), centre(c.entities[0])) + radius(c.entities[0]) - v);
        return;
      }
      break;
    case K::linearDiameter: out.push_back(dual::scaled(measure(c), 2.0 * s) - v); return;
    case K::offsetDistance:
      if (kindOf(c.entities[0]) == EntityKind::line) {
        const std::uint64_t first = c.entities[0];
        out.push_back(dual::cross(lineVector(first), lineVector(c.entities[1])) / lineLength(first));
      } else {
        const DualPoint ca = centre(c.entities[0]);
        const DualPoint cb = centre(c.entities[1]);
        out.push_back(ca.x - cb.x);
        out.push_back(ca.y - cb.y);
      }
      break;
    default: break;
  }
  out.push_back(dual::scaled(measure(c), s) - v);
}

// Mirrors `dimensionResiduals`: one value, but an offset between two lines
// adds their crossing and one between round curves the centres' difference.
std::int32_t System::dimensionCount(const Constraint& c) const {
  if (c.kind != K::offsetDistance) return 1;
  return kindOf(c.entities[0]) == EntityKind::line ? 2 : 3;
}

}  // namespace torv::kest::sketch
