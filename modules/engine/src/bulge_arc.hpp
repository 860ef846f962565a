#pragma once

// The circular arc a bulge stands for between two points.

#include <cmath>
#include <optional>

#include "plane_math.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

struct BulgeArc {
  math::Vector2 center;
  double radius = 0;
  double start = 0;  // the angle of the first point about the centre
  double sweep = 0;  // 4 atan(bulge): counter-clockwise when positive
};

// None for a straight segment: a bulge within 1e-12 of 0 or not finite (as
// from a damaged file), or a chord shorter than 1e-12.
[[nodiscard]] inline std::optional<BulgeArc> bulgeArcOf(math::Vector2 a, math::Vector2 b, double bulge) noexcept {
  const double chord = math::distance(a, b);
  if (!std::isfinite(bulge) || !(std::fabs(bulge) >= 1e-12) || !(chord >= 1e-12)) return std::nullopt;
  const double sweep = 4 * std::atan(bulge);
  const double half = std::fabs(sweep) / 2;
  const double radius = chord / (2 * std::sin(half));
  const math::Vector2 d = (b - a) / chord;
  const math::Vector2 left{-d.y, d.x};
  const math::Vector2 center = (a + b) * 0.5 + left * (radius * std::cos(half) * (bulge > 0 ? 1 : -1));
  return BulgeArc{center, radius, angleOf(a - center), sweep};
}

}  // namespace torv::engine
