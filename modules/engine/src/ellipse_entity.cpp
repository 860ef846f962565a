#include <algorithm>
#include <cmath>

#include "plane_math.hpp"
#include "torv/engine/curve_entities.hpp"

// Notation: a and b are the major and minor semi-axes, theta the major axis'
// angle; (u, t) is a point in the ellipse's own frame, u along the major
// axis; tau is a parameter angle.
namespace torv::engine {
namespace {

using math::Vector2;

// A sweep of a partial ellipse: end minus start, plus one turn when not
// above 0.
double ellipseSweep(double startParam, double endParam) noexcept {
  const double d = endParam - startParam;
  return d > 0 ? d : d + kTwoPi;
}

// The ellipse in its own frame, for the nearest-point search.
struct EllipseFrame {
  double a;
  double b;
  double u;
  double t;

  // The squared distance to the point at tau.
  [[nodiscard]] double distance2(double tau) const noexcept {
    return math::square(a * std::cos(tau) - u) + math::square(b * std::sin(tau) - t);
  }
  // Half the derivative of distance2.
  [[nodiscard]] double slope(double tau) const noexcept {
    const double c = std::cos(tau), s = std::sin(tau);
    return b * c * (b * s - t) - a * s * (a * c - u);
  }
  [[nodiscard]] double curvature(double tau) const noexcept {
    const double c = std::cos(tau), s = std::sin(tau);
    return -b * s * (b * s - t) - a * c * (a * c - u) + a * a * s * s + b * b * c * c;
  }
};

// Up to 12 rounds of Newton kept inside [lo, hi], bisecting when a step
// leaves the bracket or stalls without a change of sign.
double refineByNewton(const EllipseFrame& f, double tau, double lo, double hi) {
  for (int round = 0; round < 12; ++round) {
    const double value = f.slope(tau);
    if (std::fabs(value) < 1e-14) break;
    const double derivative = f.curvature(tau);
    const double half = (hi - lo) / 2;
    double delta = std::fabs(derivative) > 1e-14 ? -value / derivative : 0;
    delta = clampTo(delta, -half, half);
    double candidate = tau + delta;
    // A Newton step this short has converged. Bisecting it for want of a
    // change of sign, as a stalled step would be, throws the root away and
    // leaves the last rounds short of it.
    if (std::fabs(derivative) > 1e-14 && std::fabs(delta) < 1e-12) {
      if (candidate > lo && candidate < hi) tau = candidate;
      break;
    }
    if (!(candidate > lo && candidate < hi) || (f.slope(candidate) * value > 0 && std::fabs(delta) < 1e-12)) {
      const double mid = (lo + hi) / 2;
      if (f.slope(mid) * f.slope(lo) <= 0) hi = mid;
      else lo = mid;
      candidate = (lo + hi) / 2;
    }
    if (std::fabs(candidate - tau) < 1e-12) break;
    tau = candidate;
  }
  return tau;
}

}  // namespace

bool EllipseEntity::isFull() const noexcept {
  return std::fabs(ellipseSweep(startParam, endParam) - kTwoPi) < 1e-9;
}

Vector2 EllipseEntity::pointAt(double parameter) const noexcept {
  const double a = majorAxis.length();
  const double b = a * minorRatio;
  const double theta = angleOf(majorAxis);
  const Vector2 local{a * std::cos(parameter), b * std::sin(parameter)};
  const double c = std::cos(theta), s = std::sin(theta);
  return center + Vector2{local.x * c - local.y * s, local.x * s + local.y * c};
}

double EllipseEntity::parameterOf(Vector2 p) const noexcept {
  const double a = majorAxis.length();
  if (a < 1e-12 || a * minorRatio < 1e-12) return std::nan("");
  const double theta = angleOf(majorAxis);
  const double c = std::cos(theta), s = std::sin(theta);
  const Vector2 d = p - center;
  const double x = d.x * c + d.y * s;
  const double y = d.y * c - d.x * s;
  return std::atan2(y / (a * minorRatio), x / a);
}

Vector2 EllipseEntity::minorAxis() const noexcept {
  const double a = majorAxis.length();
  const Vector2 unit = a < 1e-10 ? Vector2{} : majorAxis / a;
  return Vector2{-unit.y, unit.x} * (a * minorRatio);
}

math::Bounds2 EllipseEntity::bounds() const {
  const double a = majorAxis.length();
  const double b = a * minorRatio;
  const double theta = angleOf(majorAxis);
  const double c = std::cos(theta), s = std::sin(theta);
  if (isFull()) {
    const Vector2 half{std::sqrt(a * a * c * c + b * b * s * s), std::sqrt(a * a * s * s + b * b * c * c)};
    return {center - half, center + half};
  }
  math::Bounds2 box;
  box.add(pointAt(endParam));
  box.add(pointAt(startParam));
  const double sweep = ellipseSweep(startParam, endParam);
  const double tx = std::atan2(-b * s, a * c);
  const double ty = std::atan2(b * c, a * s);
  for (const double t : {tx, ty, tx + kPi, ty + kPi}) {
    double offset = std::fmod(t - startParam, kTwoPi);
    if (offset < 0) offset += kTwoPi;
    if (offset <= sweep + 1e-12) box.add(pointAt(t));
  }
  return box;
}

// The axes are mapped as two conjugate semi-diameters, from which the new
// principal axes follow; a partial ellipse reads its parameters back from
// its mapped end points.
void EllipseEntity::transform(const math::Matrix4& m) {
  const bool full = isFull();
  const Vector2 first = pointAt(startParam);
  const Vector2 last = pointAt(endParam);
  const Vector2 origin = mapPoint(m, {});
  const Vector2 u = mapPoint(m, majorAxis) - origin;
  const Vector2 v = mapPoint(m, minorAxis()) - origin;
  center = mapPoint(m, center);
  const double t0 = std::atan2(2 * math::dot(u, v), math::dot(u, u) - math::dot(v, v)) / 2;
  Vector2 major = u * std::cos(t0) + v * std::sin(t0);
  Vector2 minor = v * std::cos(t0) - u * std::sin(t0);
  if (minor.length() > major.length()) std::swap(major, minor);
  majorAxis = major;
  if (major.length() > 1e-12) minorRatio = std::clamp(minor.length() / major.length(), 1e-6, 1.0);
  if (full) return;
  startParam = parameterOf(mapPoint(m, first));
  endParam = parameterOf(mapPoint(m, last));
  if (math::cross(u, v) < 0) std::swap(startParam, endParam);
}

std::unique_ptr<Entity> EllipseEntity::clone() const {
  auto copy = std::make_unique<EllipseEntity>(center, majorAxis, minorRatio);
  copy->startParam = startParam;
  copy->endParam = endParam;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 EllipseEntity::closestPoint(Vector2 p) const {
  const double a = majorAxis.length();
  if (a < 1e-12) return center;
  const double theta = angleOf(majorAxis);
  const double c = std::cos(theta), s = std::sin(theta);
  const Vector2 d = p - center;
  const EllipseFrame f{a, a * minorRatio, d.x * c + d.y * s, d.y * c - d.x * s};
  const bool full = isFull();
  const double start = full ? 0.0 : startParam;
  const double sweep = full ? kTwoPi : ellipseSweep(startParam, endParam);

  double best = start;
  double bestDistance = f.distance2(start);
  for (int i = 1; i <= 24; ++i) {
    const double tau = start + (i / 24.0) * sweep;
    const double dist = f.distance2(tau);
    if (dist < bestDistance) {
      best = tau;
      bestDistance = dist;
    }
  }
  const double step = sweep / 24;
  double lo = best - step, hi = best + step;
  if (!full) {
    lo = std::max(lo, start);
    hi = std::min(hi, start + sweep);
  }
  double tau = refineByNewton(f, clampTo(best, lo, hi), lo, hi);
  if (!full) {
    const double atTau = f.distance2(tau), atStart = f.distance2(startParam), atEnd = f.distance2(endParam);
    if (atTau > atStart && atEnd >= atStart) tau = startParam;
    else if (atTau > atEnd && atStart > atEnd) tau = endParam;
  }
  return pointAt(tau);
}

std::vector<Vector2> EllipseEntity::gripPoints() const {
  const Vector2 minor = minorAxis();
  std::vector<Vector2> grips{center, center + majorAxis, center + minor, center - majorAxis, center - minor};
  if (!isFull()) {
    grips.push_back(pointAt(startParam));
    grips.push_back(pointAt(endParam));
  }
  return grips;
}

void EllipseEntity::moveGrip(std::size_t index, Vector2 target) {
  const double a = majorAxis.length();
  switch (index) {
    case 0:
      center = target;
      break;
    case 1:
      majorAxis = target - center;
      break;
    case 3:
      majorAxis = center - target;
      break;
    case 2:
    case 4:
      if (a > 1e-12) minorRatio = std::clamp(math::distance(target, center) / a, 1e-6, 1.0);
      break;
    case 5:
    case 6: {
      const double t = parameterOf(target);
      if (std::isnan(t)) break;
      (index == 5 ? startParam : endParam) = t;
      break;
    }
    default:
      break;
  }
}

}  // namespace torv::engine
