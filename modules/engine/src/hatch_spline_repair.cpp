/*
 * isValid requires degree 1 or more, at least degree + 1 control points, exactly control points +
 * degree + 1 knots, and one weight per control point when the spline is rational. repair lowers
 * the degree to fit the control points, drops the rational flag when the weights do not match, and
 * rebuilds a wrong-length knot vector as a clamped uniform one.
 */
#include <algorithm>

#include "torv/engine/hatch.hpp"

namespace torv::engine {

bool HatchSpline::isValid() const noexcept {
  const auto n = static_cast<std::int64_t>(controlPoints.size());
  if (degree < 1 || n < std::int64_t{degree} + 1) return false;
  if (static_cast<std::int64_t>(knots.size()) != n + degree + 1) return false;
  return !rational || weights.size() == controlPoints.size();
}

void HatchSpline::repair() {
  const auto n = static_cast<std::int64_t>(controlPoints.size());
  // The degree is lowered to control points - 1, and then raised to at least 1.
  if (n - 1 < degree) degree = static_cast<std::int32_t>(n - 1);
  degree = std::max(degree, 1);
  // The weights stay, unused.
  if (rational && weights.size() != controlPoints.size()) rational = false;
  const std::int64_t d = degree;
  if (static_cast<std::int64_t>(knots.size()) == n + d + 1) return;
  // This builds degree + 1 zeros, the interior knots 1, 2 and so on, then degree + 1 copies of the
  // end value. Five control points at degree 2 give 0,0,0,1,2,3,3,3, which is 8 knots as isValid
  // requires.
  knots.assign(static_cast<std::size_t>(d + 1), 0.0);
  for (std::int64_t k = 1; k <= n - d - 1; ++k) knots.push_back(static_cast<double>(k));
  knots.insert(knots.end(), static_cast<std::size_t>(d + 1), static_cast<double>(std::max<std::int64_t>(n - d, 1)));
}

}  // namespace torv::engine
