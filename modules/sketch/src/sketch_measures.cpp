// Lengths, display polylines and the bounding box of sketch curves.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "torv/sketch/sketch.hpp"
#include "torv/sketch/spline.hpp"
#include "gauss_legendre.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

constexpr double kMeasurePi = std::numbers::pi;
constexpr double kMeasureTwoPi = 2 * kMeasurePi;

// Held to [lo, hi]; NaN gives lo.
double held(double v, double lo, double hi) { return v > lo ? std::min(v, hi) : lo; }

// This is the length of the derivative of (rx·cos t, ry·sin t). Rotation and centre do not change
// the speed, so they are left out.
double ellipseSpeed(double rx, double ry, double t) {
  return std::hypot(rx * std::sin(t), ry * std::cos(t));
}

// The spline's point, first or second derivative at t, through its basis.
struct SplineCurve {
  // The curve holds a reference to the spline, so the spline must outlive it. The mutable buffer w
  // is reused by every call to at, so one SplineCurve must not be shared between threads.
  explicit SplineCurve(const Spline& s) : spline(s), basis(splineBasis(s)) {}

  const Spline& spline;
  SplineBasis basis;
  mutable std::vector<double> w;

  Vector2 at(double t, int order) const {
    basis.weightsAt(t, order, w);
    return combinePoints(w, spline.points);
  }
};

// The speed is integrated span by span between distinct knots, so no integration piece crosses a
// knot where the basis may lose smoothness.
double splineLength(const Spline& s) {
  SplineCurve curve{s};
  auto knots = curve.basis.distinctKnots();
  double total = 0;
  for (std::size_t i = 0; i + 1 < knots.size(); ++i) {
    total += integrateGauss5([&](double t) { return curve.at(t, 1).length(); }, knots[i], knots[i + 1], 4);
  }
  return total;
}

struct LengthOf {
  double operator()(const Point&) const { return 0; }
  double operator()(const Line& l) const { return math::distance(l.start, l.end); }
  double operator()(const Circle& c) const { return kMeasureTwoPi * c.radius; }
  // This relies on end not being below start, which checkArc's sweep normalisation gives. For
  // example, radius 2 with a quarter-turn sweep gives π.
  double operator()(const Arc& a) const { return a.radius * (a.end - a.start); }
  double operator()(const Ellipse& e) const {
    return integrateGauss5([&](double t) { return ellipseSpeed(e.radius_x, e.radius_y, t); }, 0, kMeasureTwoPi, 32);
  }
  double operator()(const EllipticalArc& a) const {
    // One piece is taken per π/16 of sweep, held to 4–64. For example, a sweep of π gives 16, a
    // full turn gives 32, and a sweep of 0.1 rounds up to 1 and is raised to 4.
    int n = static_cast<int>(held(std::ceil((a.end - a.start) / (kMeasurePi / 16)), 4, 64));
    return integrateGauss5([&](double t) { return ellipseSpeed(a.radius_x, a.radius_y, t); }, a.start, a.end, n);
  }
  double operator()(const Spline& s) const { return splineLength(s); }
};

// Chords of a circle or ellipse of the given largest radius over [start,
// start + sweep]; each chord's sagitta is at most the tolerance.
template <class F>
std::vector<Vector2> roundPolyline(F pointAt, double radius, double start, double sweep, double tolerance) {
  // A chord over angle 2θ has sagitta r(1 − cos θ), so setting that to the tolerance gives θ =
  // acos(1 − tol/r). For example, r 10 and tol 0.1 give θ ≈ 0.1415, which is 23 chords for a full
  // circle.
  double ratio = held(tolerance / radius, 1e-9, 1);
  double halfAngle = std::acos(1 - ratio);
  double n = std::ceil(sweep / (2 * halfAngle));
  // The count is held between a floor and 2000, and a NaN count takes the floor. The floor is 8
  // segments when the sweep is over half a turn and 2 otherwise.
  n = held(n, sweep > kMeasurePi ? 8 : 2, 2000);
  int count = static_cast<int>(n);
  std::vector<Vector2> points;
  points.reserve(static_cast<std::size_t>(count) + 1);
  // This gives count + 1 points, from start to start + sweep inclusive.
  for (int i = 0; i <= count; ++i) points.push_back(pointAt(start + sweep * i / count));
  return points;
}

std::vector<Vector2> splinePolyline(const Spline& s, double tolerance) {
  SplineCurve curve{s};
  auto knots = curve.basis.distinctKnots();
  std::vector<Vector2> points{s.points.front()};
  // A zero, negative or NaN tolerance becomes 1e-9, which keeps the square root below finite.
  double tol = held(tolerance, 1e-9, HUGE_VAL);
  for (std::size_t i = 0; i + 1 < knots.size(); ++i) {
    double t0 = knots[i], t1 = knots[i + 1];
    // The second-derivative bound is estimated from three samples, at each end of the span and its
    // middle, not a true maximum.
    double m = std::max({curve.at(t0, 2).length(), curve.at((t0 + t1) / 2, 2).length(), curve.at(t1, 2).length()});
    // A chord over a parameter step h strays from the curve by at most m·h²/8.
    int n = static_cast<int>(held(std::ceil(std::sqrt(m / (8 * tol)) * (t1 - t0)), 2, 500));
    // The span's start is not repeated because j begins at 1; the first point comes from the
    // previous span or the initial front point.
    for (int j = 1; j <= n; ++j) points.push_back(curve.at(t0 + j * (t1 - t0) / n, 0));
  }
  // The last sample is replaced by the spline's last stored point, so the polyline ends exactly
  // there.
  points.back() = s.points.back();
  return points;
}

struct PolylineOf {
  double tolerance;

  std::vector<Vector2> operator()(const Point& p) const { return {p.at}; }
  std::vector<Vector2> operator()(const Line& l) const { return {l.start, l.end}; }
  std::vector<Vector2> operator()(const Circle& c) const {
    return roundPolyline([&](double t) { return c.pointAt(t); }, c.radius, 0, kMeasureTwoPi, tolerance);
  }
  std::vector<Vector2> operator()(const Arc& a) const {
    Circle c{a.center, a.radius};
    return roundPolyline([&](double t) { return c.pointAt(t); }, a.radius, a.start, a.end - a.start, tolerance);
  }
  std::vector<Vector2> operator()(const Ellipse& e) const {
    // The larger radius is used, so the chord count meets the tolerance on the flatter side too.
    return roundPolyline([&](double t) { return e.pointAt(t); }, std::max(e.radius_x, e.radius_y), 0, kMeasureTwoPi,
                         tolerance);
  }
  std::vector<Vector2> operator()(const EllipticalArc& a) const {
    Ellipse e{a.center, a.radius_x, a.radius_y, a.rotation};
    return roundPolyline([&](double t) { return e.pointAt(t); }, std::max(a.radius_x, a.radius_y), a.start,
                         a.end - a.start, tolerance);
  }
  std::vector<Vector2> operator()(const Spline& s) const {
    if (s.points.empty()) return {};
    return splinePolyline(s, tolerance);
  }
};

struct BoxAdder {
  math::Bounds2& box;

  void operator()(const Point& p) const { box.add(p.at); }
  void operator()(const Line& l) const {
    box.add(l.start);
    box.add(l.end);
  }
  void operator()(const Circle& c) const {
    box.add(c.center - Vector2{c.radius, c.radius});
    box.add(c.center + Vector2{c.radius, c.radius});
  }
  // Its ends, and the quarter points strictly inside; start below 2π and end
  // below 4π make eight candidates enough.
  void operator()(const Arc& a) const {
    Circle c{a.center, a.radius};
    box.add(c.pointAt(a.start));
    box.add(c.pointAt(a.end));
    // The candidates k·π/2 for k 0–7 cover 0 to 7π/2. Only those strictly between start and end
    // are added, because the ends are already in the box.
    for (int k = 0; k < 8; ++k) {
      double t = k * kMeasurePi / 2;
      if (t > a.start && t < a.end) box.add(c.pointAt(t));
    }
  }
  void operator()(const Ellipse& e) const {
    double c = std::cos(e.rotation), s = std::sin(e.rotation);
    // These are the half extents of the rotated ellipse, sqrt((rx·cos)² + (ry·sin)²) across and
    // the matching term up. With no rotation they are simply (rx, ry).
    Vector2 half{std::hypot(e.radius_x * c, e.radius_y * s), std::hypot(e.radius_x * s, e.radius_y * c)};
    box.add(e.center - half);
    box.add(e.center + half);
  }
  void operator()(const EllipticalArc& a) const {
    Ellipse e{a.center, a.radius_x, a.radius_y, a.rotation};
    box.add(e.pointAt(a.start));
    box.add(e.pointAt(a.end));
    double c = std::cos(a.rotation), s = std::sin(a.rotation);
    // tx and ty solve dx/dt = 0 and dy/dt = 0 for the rotated ellipse. Adding π to each gives the
    // opposite extreme, so the four values are the leftmost, rightmost, lowest and highest
    // parameters.
    double tx = std::atan2(-a.radius_y * s, a.radius_x * c);
    double ty = std::atan2(a.radius_y * c, a.radius_x * s);
    for (double t : {tx, tx + kMeasurePi, ty, ty + kMeasurePi}) {
      // f is the counter-clockwise offset from start, in [0, 2π). For example, start 3 and t 0.5
      // give f ≈ 3.78, which lies outside a sweep of 1 and is skipped.
      double f = std::fmod(t - a.start, kMeasureTwoPi);
      if (f < 0) f += kMeasureTwoPi;
      if (f < a.end - a.start) box.add(e.pointAt(a.start + f));
    }
  }
  void operator()(const Spline& s) const {
    // The box comes from the display polyline with a tolerance of 0.1% of the spline's length (at
    // least 0.001), so it can be off by about that tolerance.
    double tolerance = std::max(splineLength(s), 1.0) * 0.001;
    for (auto p : PolylineOf{tolerance}(s)) box.add(p);
  }
};

}  // namespace

double Sketch::length(std::uint64_t id) const {
  const EntityRecord* record = findEntity(id);
  // An unknown id gives 0, the same as a point.
  return record ? std::visit(LengthOf{}, record->geometry) : 0.0;
}

std::vector<Vector2> Sketch::polyline(std::uint64_t id, double tolerance) const {
  const EntityRecord* record = findEntity(id);
  if (!record) return {};
  return std::visit(PolylineOf{tolerance}, record->geometry);
}

std::optional<math::Bounds2> Sketch::bounds() const {
  if (entities.empty()) return std::nullopt;
  math::Bounds2 box;
  // Every entity's extremes are added to the same box, which grows to enclose them all.
  for (const auto& e : entities) std::visit(BoxAdder{box}, e.geometry);
  return box;
}

}  // namespace torv::kest::sketch
