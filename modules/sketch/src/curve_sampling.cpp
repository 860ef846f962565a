// Sampled curves: evaluation, sampling, nearest points and swept areas.
//
// Notation: t a curve parameter, t0…t1 its range, b the number of sample
// segments, h = (t1 − t0)/b the sample spacing, c(t) the curve, c′(t) its
// derivative.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "torv/sketch/curve_sampling.hpp"
#include "gauss_legendre.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * kPi;

// R(rotation)·v.
Vector2 turned(Vector2 v, double rotation) {
  double c = std::cos(rotation);
  double s = std::sin(rotation);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Turns (−rx sin t, ry cos t), the derivative of (rx cos t, ry sin t), by the rotation; the centre
// drops out.
Vector2 ellipseDerivative(double rx, double ry, double rotation, double t) {
  return turned({-rx * std::sin(t), ry * std::cos(t)}, rotation);
}

// Order 0 gives the point and order 1 the derivative. The weights are recomputed on every call.
Vector2 splineAt(const SampledCurve& c, double t, int order) {
  std::vector<double> w;
  c.basis.weightsAt(t, order, w);
  return combinePoints(w, std::get<Spline>(c.geometry).points);
}

// Segments for an arc-like sweep: one per `step` radians, at least 4.
std::size_t sweepSegments(double sweep, double step) {
  // For example, a sweep of π with a step of π/24 gives 24 segments, while a sweep of 0.1 gives
  // ceil(2.4) = 3, raised to 4. A negative sweep also gives 4.
  return static_cast<std::size_t>(std::max(4.0, std::ceil(sweep / step)));
}

// Sets t0, t1 and closed; returns b.
std::size_t setRange(SampledCurve& c) {
  // Full curves leave t0 as it is. Circles and ellipses have fixed counts of 48 and 64, and a
  // point gets a single segment.
  switch (kindOf(c.geometry)) {
    case EntityKind::line:
      c.t1 = 1;
      return 1;
    case EntityKind::circle:
      c.t1 = kTwoPi;
      c.closed = true;
      return 48;
    case EntityKind::arc: {
      const auto& a = std::get<Arc>(c.geometry);
      c.t0 = a.start;
      c.t1 = a.end;
      return sweepSegments(a.end - a.start, kPi / 24);
    }
    case EntityKind::ellipse:
      c.t1 = kTwoPi;
      c.closed = true;
      return 64;
    case EntityKind::ellipticalArc: {
      const auto& a = std::get<EllipticalArc>(c.geometry);
      c.t0 = a.start;
      c.t1 = a.end;
      return sweepSegments(a.end - a.start, kPi / 32);
    }
    // There are 16 segments per span between distinct knots; for example, 3 distinct knots give 2
    // spans and 32 segments. With fewer than two distinct knots the count is 16.
    case EntityKind::spline: {
      c.t1 = 1;
      c.basis = splineBasis(std::get<Spline>(c.geometry));
      auto k = c.basis.distinctKnots().size();
      return std::max<std::size_t>(1, 16 * (k > 1 ? k - 1 : 1));
    }
    case EntityKind::point:
      break;
  }
  return 1;
}

void setSamples(SampledCurve& c, std::size_t b) {
  c.params.resize(b + 1);
  for (std::size_t i = 0; i < b; ++i) c.params[i] = c.t0 + (c.t1 - c.t0) * double(i) / double(b);
  // The last parameter is set to t1 exactly, so rounding in the division cannot leave the range
  // short.
  c.params[b] = c.t1;
  c.points.resize(b + 1);
  for (std::size_t i = 0; i <= b; ++i) c.points[i] = c.pointAt(c.params[i]);
}

// The sag is 1.5 times the largest gap between the curve at a segment's middle parameter and that
// segment's chord midpoint; lines have none. The box is grown by the sag to allow for the curve
// bulging past its chords.
void setSagAndBox(SampledCurve& c) {
  double worst = 0;
  if (kindOf(c.geometry) != EntityKind::line) {
    for (std::size_t i = 0; i + 1 < c.points.size(); ++i) {
      Vector2 chordMiddle = (c.points[i] + c.points[i + 1]) * 0.5;
      worst = std::max(worst, math::distance(c.pointAt((c.params[i] + c.params[i + 1]) / 2), chordMiddle));
    }
  }
  c.sag = 1.5 * worst;
  for (Vector2 p : c.points) c.box.add(p);
  c.box = c.box.grown(c.sag);
}

double arcParameter(const SampledCurve& c, Vector2 centre, Vector2 p) {
  // beta is the angle of p measured forward from t0, in [0, 2π). Outside the sweep, the nearer end
  // by angle wins. For example, with t0 = 0, t1 = π/2 and p at 3π/2, beta − sweep = π exceeds 2π −
  // beta = π/2, so the result is t0.
  double beta = std::fmod(std::atan2(p.y - centre.y, p.x - centre.x) - c.t0, kTwoPi);
  if (beta < 0) beta += kTwoPi;
  double sweep = c.t1 - c.t0;
  if (sweep >= beta) return c.t0 + beta;
  return kTwoPi - beta > beta - sweep ? c.t1 : c.t0;
}

double lineParameter(const Line& l, Vector2 p) {
  Vector2 d = l.end - l.start;
  double len2 = math::dot(d, d);
  // A zero or non-finite length gives 0.
  if (!(len2 > 0)) return 0;
  return std::clamp(math::dot(p - l.start, d) / len2, 0.0, 1.0);
}

}  // namespace

// For arcs the parameter is the angle on the arc's circle, and a point entity returns its location
// for every t.
Vector2 SampledCurve::pointAt(double t) const {
  switch (kindOf(geometry)) {
    case EntityKind::point:
      return std::get<Point>(geometry).at;
    case EntityKind::line: {
      const auto& l = std::get<Line>(geometry);
      return l.start + t * (l.end - l.start);
    }
    case EntityKind::circle:
      return std::get<Circle>(geometry).pointAt(t);
    case EntityKind::arc: {
      const auto& a = std::get<Arc>(geometry);
      return Circle{a.center, a.radius}.pointAt(t);
    }
    case EntityKind::ellipse:
      return std::get<Ellipse>(geometry).pointAt(t);
    case EntityKind::ellipticalArc: {
      const auto& a = std::get<EllipticalArc>(geometry);
      return Ellipse{a.center, a.radius_x, a.radius_y, a.rotation}.pointAt(t);
    }
    case EntityKind::spline:
      return splineAt(*this, t, 0);
  }
  return {};
}

Vector2 SampledCurve::derivativeAt(double t) const {
  switch (kindOf(geometry)) {
    case EntityKind::point:
      return {};
    case EntityKind::line: {
      const auto& l = std::get<Line>(geometry);
      return l.end - l.start;
    }
    case EntityKind::circle:
      return std::get<Circle>(geometry).radius * Vector2{-std::sin(t), std::cos(t)};
    case EntityKind::arc:
      return std::get<Arc>(geometry).radius * Vector2{-std::sin(t), std::cos(t)};
    case EntityKind::ellipse: {
      const auto& e = std::get<Ellipse>(geometry);
      return ellipseDerivative(e.radius_x, e.radius_y, e.rotation, t);
    }
    case EntityKind::ellipticalArc: {
      const auto& e = std::get<EllipticalArc>(geometry);
      return ellipseDerivative(e.radius_x, e.radius_y, e.rotation, t);
    }
    case EntityKind::spline:
      return splineAt(*this, t, 1);
  }
  return {};
}

// Closed curves wrap into [t0, t0 + 2π); for example, t0 = 0 and t = −0.5 give 2π − 0.5. Open
// curves clamp instead.
double SampledCurve::normalized(double t) const {
  if (!closed) return std::clamp(t, t0, t1);
  double r = std::fmod(t - t0, kTwoPi);
  if (r < 0) r += kTwoPi;
  return t0 + r;
}

bool SampledCurve::boxContains(Vector2 p, double margin) const noexcept {
  return box.min.x - margin <= p.x && p.x <= box.max.x + margin && box.min.y - margin <= p.y &&
         p.y <= box.max.y + margin;
}

SampledCurve sampleCurve(const EntityRecord& record, std::uint64_t index) {
  SampledCurve c;
  c.entity = record.id;
  c.index = index;
  c.geometry = record.geometry;
  // The range must be set before sampling, since setRange fills t0, t1 and the spline basis. The
  // sag and box need the finished points.
  setSamples(c, setRange(c));
  setSagAndBox(c);
  return c;
}

bool boxesOverlap(const SampledCurve& a, const SampledCurve& b, double margin) noexcept {
  return a.box.max.x >= b.box.min.x - margin && b.box.max.x >= a.box.min.x - margin &&
         a.box.max.y >= b.box.min.y - margin && b.box.max.y >= a.box.min.y - margin;
}

namespace {

// Golden-section search of |c(t) − p| over [lo, hi], then Newton on
// (c(t) − p)·c′(t) with a central-difference slope.
double searchNearest(const SampledCurve& c, Vector2 p, double lo, double hi) {
  // Each step shrinks the bracket by 0.618, so 60 steps leave about 3e-13 of it. The search finds
  // the nearest point only when the distance has a single minimum inside [lo, hi].
  constexpr double ratio = 0.6180339887498949;
  auto gap = [&](double t) { return math::distance(c.pointAt(t), p); };
  double x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
  double f1 = gap(x1), f2 = gap(x2);
  for (int step = 0; step < 60; ++step) {
    if (f1 < f2) {
      hi = x2, x2 = x1, f2 = f1;
      x1 = hi - ratio * (hi - lo), f1 = gap(x1);
    } else {
      lo = x1, x1 = x2, f1 = f2;
      x2 = lo + ratio * (hi - lo), f2 = gap(x2);
    }
  }
  // (c − p)·c′ is zero at a nearest point, and its slope is taken by central differences with a
  // step of 1e-6 of the range. Newton stops after 4 steps, when the slope is not positive, or when
  // a step would increase the distance.
  double u = (lo + hi) / 2;
  double delta = (c.t1 - c.t0) * 1e-6;
  auto slope = [&](double t) { return math::dot(c.pointAt(t) - p, c.derivativeAt(t)); };
  for (int step = 0; step < 4; ++step) {
    double df = (slope(u + delta) - slope(u - delta)) / (2 * delta);
    if (!(df > 0)) break;
    double next = u - slope(u) / df;
    if (!c.closed) next = std::clamp(next, c.t0, c.t1);
    if (gap(next) > gap(u)) break;
    u = next;
  }
  return u;
}

}  // namespace

double SampledCurve::project(Vector2 p) const {
  switch (kindOf(geometry)) {
    case EntityKind::line:
      return lineParameter(std::get<Line>(geometry), p);
    case EntityKind::circle:
      return arcParameter(*this, std::get<Circle>(geometry).center, p);
    case EntityKind::arc:
      return arcParameter(*this, std::get<Arc>(geometry).center, p);
    default:
      break;
  }
  // Lines, circles and arcs are projected exactly. Other curves start from the nearest sample and
  // search one sample spacing either side of it.
  if (points.empty()) return t0;
  std::size_t nearest = 0;
  double best = math::distance(points[0], p);
  for (std::size_t i = 1; i < points.size(); ++i) {
    double d = math::distance(points[i], p);
    if (d < best) best = d, nearest = i;
  }
  double h = (t1 - t0) / double(segmentCount());
  double lo = params[nearest] - h, hi = params[nearest] + h;
  if (!closed) lo = std::max(lo, t0), hi = std::min(hi, t1);
  return normalized(searchNearest(*this, p, lo, hi));
}

// Computes ½∫(x·y′ − y·x′) dt. Summed over a closed loop, this gives the enclosed area, positive
// when the loop runs counterclockwise.
double signedArea(const SampledCurve& c, double from, double to, int n) {
  // Integrated over the rising range so a piece and its reverse cancel exactly.
  if (from > to) return -signedArea(c, to, from, n);
  auto f = [&](double t) {
    Vector2 p = c.pointAt(t);
    Vector2 d = c.derivativeAt(t);
    return (p.x * d.y - p.y * d.x) / 2;
  };
  return integrateGauss5(f, from, to, n);
}

int integrationParts(const SampledCurve& c, double from, double to) {
  // For a line, x·y′ − y·x′ is constant, so one part is exact. Other curves get one part per
  // sample spacing covered, at least 2; for example, a circle from 0 to π gives 24.
  if (kindOf(c.geometry) == EntityKind::line || c.segmentCount() == 0) return 1;
  double h = (c.t1 - c.t0) / double(c.segmentCount());
  return static_cast<int>(std::max(2.0, std::ceil(std::fabs(to - from) / h)));
}

}  // namespace torv::kest::sketch
