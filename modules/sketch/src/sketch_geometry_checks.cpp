// The check that every sketch geometry passes, and arcs made from points.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "torv/core/error.hpp"
#include "torv/sketch/geometry_check.hpp"
#include "torv/sketch/spline.hpp"

namespace torv::kest::sketch {
namespace {

using core::refused;
using math::Vector2;

constexpr double kCheckTwoPi = 2 * std::numbers::pi;
// A sketch size below this is nothing.
constexpr double kLeastSize = 1e-9;
// Two angles closer than this are one.
constexpr double kAngleTolerance = 1e-12;

// The two overloads let allFinite take scalars and vectors in one call; a vector counts as finite
// only when both of its coordinates are finite.
bool finite(double v) noexcept { return std::isfinite(v); }
bool finite(Vector2 v) noexcept { return finite(v.x) && finite(v.y); }

template <class... T>
bool allFinite(T... values) noexcept {
  // The fold ands the finite test over every argument from left to right and stops at the first
  // NaN or infinity.
  return (finite(values) && ...);
}

core::Result<Entity> checkPoint(Point p) {
  if (!finite(p.at)) return refused("a point's position must be finite numbers");
  return Entity(p);
}

core::Result<Entity> checkLine(Line l) {
  if (!allFinite(l.start, l.end)) return refused("a line's ends must be finite numbers");
  // Ends closer than kLeastSize are refused; for example, (0,0) and (1e-10,0) are refused.
  if (math::distance(l.start, l.end) < kLeastSize) return refused("a line needs two different ends");
  return Entity(l);
}

core::Result<Entity> checkCircle(Circle c) {
  if (!allFinite(c.center, c.radius)) {
    return refused("a circle's centre and radius must be finite numbers");
  }
  // A NaN radius has already been refused, so this test catches zero, negative and tiny radii.
  if (c.radius < kLeastSize) return refused("a circle's radius must be more than nothing");
  return Entity(c);
}

core::Result<Entity> checkArc(Arc a) {
  if (!allFinite(a.center, a.radius, a.start, a.end)) {
    return refused("an arc's centre, radius and angles must be finite numbers");
  }
  if (a.radius < kLeastSize) return refused("an arc's radius must be more than nothing");
  // normaliseSweep also rewrites the copy's angles, so the accepted arc has start in [0, 2π) and
  // end greater than start by at most 2π.
  if (!normaliseSweep(a.start, a.end)) {
    return refused("an arc needs a start and an end that differ (a whole turn is a circle)");
  }
  return Entity(a);
}

core::Result<Entity> checkEllipse(Ellipse e) {
  if (!allFinite(e.center, e.radius_x, e.radius_y, e.rotation)) {
    return refused("an ellipse's centre, radii and rotation must be finite numbers");
  }
  if (e.radius_x < kLeastSize || e.radius_y < kLeastSize) {
    return refused("an ellipse's radii must be more than nothing");
  }
  // The rotation is wrapped into [0, 2π) rather than refused, so any finite rotation is accepted.
  e.rotation = normaliseAngle(e.rotation);
  return Entity(e);
}

core::Result<Entity> checkEllipticalArc(EllipticalArc a) {
  if (!allFinite(a.center, a.radius_x, a.radius_y, a.rotation, a.start, a.end)) {
    return refused("an elliptical arc's centre, radii, rotation and angles must be finite numbers");
  }
  if (a.radius_x < kLeastSize || a.radius_y < kLeastSize) {
    return refused("an elliptical arc's radii must be more than nothing");
  }
  a.rotation = normaliseAngle(a.rotation);
  if (!normaliseSweep(a.start, a.end)) {
    return refused(
        "an elliptical arc needs a start and an end that differ (a whole turn is an ellipse)");
  }
  return Entity(a);
}

core::Result<Entity> checkSpline(Spline s) {
  if (s.points.size() < 2) return refused("a spline needs at least two points");
  if (!std::all_of(s.points.begin(), s.points.end(), [](Vector2 p) { return finite(p); })) {
    return refused("a spline's points must be finite numbers");
  }
  double total = 0;
  // The test is on the summed length between neighbouring points, so (0,0), (3,4), (3,4) passes
  // with a total of 5. Only points that all lie in one place fail here.
  for (std::size_t i = 1; i < s.points.size(); ++i) total += math::distance(s.points[i], s.points[i - 1]);
  if (total < kLeastSize) return refused("a spline's points must not all be in one place");
  // An unfit spline keeps no parameters. A fit spline keeps its own parameters only when
  // hasValidParameters accepts them for this point count; otherwise the chord-length ones replace
  // them.
  if (!s.fit) {
    s.parameters.clear();
    return Entity(std::move(s));
  }
  auto chords = chordLengthParameters(s);
  if (chords.empty()) {
    return refused("a spline through points needs each point away from the one before");
  }
  if (!Spline::hasValidParameters(s.parameters, s.points.size())) s.parameters = std::move(chords);
  return Entity(std::move(s));
}

// Each check takes its geometry by value, so every overload but the spline one copies. The spline
// is moved because checkGeometry owns its Entity argument.
struct GeometryChecker {
  core::Result<Entity> operator()(Point& g) const { return checkPoint(g); }
  core::Result<Entity> operator()(Line& g) const { return checkLine(g); }
  core::Result<Entity> operator()(Circle& g) const { return checkCircle(g); }
  core::Result<Entity> operator()(Arc& g) const { return checkArc(g); }
  core::Result<Entity> operator()(Ellipse& g) const { return checkEllipse(g); }
  core::Result<Entity> operator()(EllipticalArc& g) const { return checkEllipticalArc(g); }
  core::Result<Entity> operator()(Spline& g) const { return checkSpline(std::move(g)); }
};

}  // namespace

double normaliseAngle(double angle) noexcept {
  // std::fmod keeps the sign of the angle, so a negative input is lifted by one turn. For example,
  // -π/2 becomes 3π/2 and the result lies in [0, 2π).
  double r = std::fmod(angle, kCheckTwoPi);
  if (r < 0) r += kCheckTwoPi;
  // Adding 2π to a tiny negative can round up to 2π itself.
  if (r >= kCheckTwoPi) r = 0;
  return r;
}

// This returns false only when the two angles are within kAngleTolerance of each other. Otherwise
// it sets start into [0, 2π) and end to start plus a counter-clockwise sweep in (0, 2π]. For
// example, start 5 and end 1 give a sweep of -4, which becomes 2.283, so end becomes 7.283.
bool normaliseSweep(double& start, double& end) noexcept {
  double sweep = end - start;
  // Angles far apart overflow the difference; only the turn between them counts.
  if (!std::isfinite(sweep)) sweep = std::fmod(end, kCheckTwoPi) - std::fmod(start, kCheckTwoPi);
  if (std::fabs(sweep) < kAngleTolerance) return false;
  // A sweep already in (0, 2π] is kept as it is, so a sweep of exactly one turn passes unchanged.
  if (sweep < 0 || sweep > kCheckTwoPi) {
    sweep = std::fmod(sweep, kCheckTwoPi);
    if (sweep <= 0) sweep += kCheckTwoPi;
    // A nonzero whole number of turns is one whole turn.
    if (sweep < kAngleTolerance) sweep = kCheckTwoPi;
  }
  start = normaliseAngle(start);
  end = start + sweep;
  return true;
}

// The result is the checked geometry, with its angles and rotation in normalised form, or the
// first refusal its check gives.
core::Result<Entity> checkGeometry(Entity geometry) {
  return std::visit(GeometryChecker{}, geometry);
}

// The radius is taken from the start point alone; the end point sets only the end angle. The
// angles come from atan2 in (-π, π] and are not normalised here. For example, centre (0,0), start
// (1,0) and end (0,1) give r 1, a0 0 and a1 π/2.
core::Result<Arc> arcFromPoints(Vector2 center, Vector2 start, Vector2 end) {
  if (!allFinite(center, start, end)) return refused("an arc's centre and ends must be finite numbers");
  double r = math::distance(start, center);
  if (r < kLeastSize || math::distance(end, center) < kLeastSize) {
    return refused("an arc's ends must not be at its centre");
  }
  double a0 = std::atan2(start.y - center.y, start.x - center.x);
  double a1 = std::atan2(end.y - center.y, end.x - center.x);
  if (std::fabs(a1 - a0) < kAngleTolerance) {
    return refused("an arc needs a start and an end that differ (a whole turn is a circle)");
  }
  return Arc{center, r, a0, a1};
}

core::Result<Arc> arcThroughPoints(Vector2 p1, Vector2 p2, Vector2 p3) {
  if (!allFinite(p1, p2, p3)) return refused("an arc's points must be finite numbers");
  // g is the longest side of the triangle. It scales the straightness test so that the test does
  // not depend on the sketch's size.
  double g = std::max({math::distance(p1, p2), math::distance(p2, p3), math::distance(p1, p3)});
  if (std::min({math::distance(p1, p2), math::distance(p2, p3), math::distance(p1, p3)}) < kLeastSize) {
    return refused("an arc through three points needs three different points");
  }
  // h is four times the signed area of the triangle, which is positive when p1, p2, p3 turn
  // counter-clockwise. Both h and g² grow with the square of length, so their ratio is free of
  // scale.
  double h = 2 * ((p2.y - p3.y) * p1.x + (p3.y - p1.y) * p2.x + (p1.y - p2.y) * p3.x);
  if (g * 1e-12 * g > std::fabs(h)) {
    return refused("an arc through three points needs points that are not in a line");
  }
  double s1 = math::dot(p1, p1), s2 = math::dot(p2, p2), s3 = math::dot(p3, p3);
  // This is the circumcentre formula. For (1,0), (0,1), (-1,0), h is 4 and the centre is (0,0).
  // Because h is positive, the arc runs from p1 at angle 0 to p3 at angle π.
  Vector2 center{((p2.y - p3.y) * s1 + (p3.y - p1.y) * s2 + (p1.y - p2.y) * s3) / h,
                 ((p3.x - p2.x) * s1 + (p1.x - p3.x) * s2 + (p2.x - p1.x) * s3) / h};
  // Counter-clockwise from start to end passes through the middle point.
  return h > 0 ? arcFromPoints(center, p1, p3) : arcFromPoints(center, p3, p1);
}

}  // namespace torv::kest::sketch
