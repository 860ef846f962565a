#pragma once

// Rules shared by the entity classes for in-plane matrices and angle sweeps.

#include <cmath>

#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kPi = 3.141592653589793;

// The mean length of the images of the unit x and unit y vectors in the plane.
[[nodiscard]] inline double inPlaneScale(const math::Matrix4& m) noexcept {
  return 0.5 * (std::hypot(m.m[0], m.m[1]) + std::hypot(m.m[4], m.m[5]));
}

// The in-plane part turns the plane over.
[[nodiscard]] inline bool mirrorsPlane(const math::Matrix4& m) noexcept { return m.m[0] * m.m[5] - m.m[1] * m.m[4] < 0; }

// A 2D point mapped as (x, y, 0, 1), w division included.
[[nodiscard]] inline math::Vector2 mapPoint(const math::Matrix4& m, math::Vector2 p) noexcept {
  return m.transformPoint(p);
}

// A sweep raised by whole turns until it is above 0, as one remainder so that
// a huge angle costs what a small one does; a sweep already above 0 stays,
// and one that is not finite is a full turn.
[[nodiscard]] inline double raisedSweep(double sweep) noexcept {
  if (!std::isfinite(sweep)) return kTwoPi;
  if (sweep > 0) return sweep;
  return std::fmod(sweep, kTwoPi) + kTwoPi;
}

// An angle difference raised by whole turns while it is below 0; one
// remainder, as above. NaN stays NaN.
[[nodiscard]] inline double raisedToNonNegative(double angle) noexcept {
  if (!(angle < 0)) return angle;
  if (!std::isfinite(angle)) return kTwoPi;
  const double r = std::fmod(angle, kTwoPi);
  return r < 0 ? r + kTwoPi : r;
}

// v held inside [lo, hi]; unlike std::clamp it asks nothing of the bounds,
// which may come crossed or NaN from damaged input.
[[nodiscard]] constexpr double clampTo(double v, double lo, double hi) noexcept {
  return v < lo ? lo : (v > hi ? hi : v);
}

// The angle of a 2D vector, in (-pi, pi].
[[nodiscard]] inline double angleOf(math::Vector2 v) noexcept { return std::atan2(v.y, v.x); }

// The point of the segment a-b nearest p; a segment whose squared length is
// below `degenerate` answers a.
[[nodiscard]] inline math::Vector2 nearestOnSegment(math::Vector2 a, math::Vector2 b, math::Vector2 p,
                                                    double degenerate) noexcept {
  const math::Vector2 d = b - a;
  const double len2 = math::dot(d, d);
  if (!(len2 >= degenerate)) return a;
  double t = math::dot(p - a, d) / len2;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return a + d * t;
}

// The point of the segment a-b nearest p; a segment shorter than 1e-12
// answers a.
[[nodiscard]] inline math::Vector2 closestOnSegment(math::Vector2 a, math::Vector2 b, math::Vector2 p) noexcept {
  return nearestOnSegment(a, b, p, 1e-24);
}

}  // namespace torv::engine
