#pragma once

#include <cstdint>
#include <vector>

#include "torv/math/vector.hpp"
#include "torv/sketch/entity.hpp"
#include "torv/math/spline2.hpp"

// A sketch spline as a linear combination of its own points:
// C(t) = Σ_j w_j(t)·P_j. The weights depend only on the number of points, the
// mode and the parameters, so one basis serves every position of the points.
namespace torv::kest::sketch {

struct SplineBasis {
  // 3 for a spline through points, min(count − 1, 3) for control points, 0 when empty.
  std::int32_t degree = 0;
  // Clamped from 0 to 1; n + degree + 1 values.
  std::vector<double> knots;
  // n rows × count columns, row by row: control point i = Σ_j weights[i·count + j]·P_j.
  std::vector<double> weights;
  std::int32_t n = 0;      // control points
  std::int32_t count = 0;  // the spline's own points

  // The count weights of the k-th derivative (k ≤ 2 in use) at x, clamped to 0…1.
  void weightsAt(double x, int order, std::vector<double>& out) const;
  // The knot values without repeats, ascending: the span boundaries.
  [[nodiscard]] std::vector<double> distinctKnots() const;
  // The parameter in 0…1 of the curve point nearest `target`.
  [[nodiscard]] double closestParameter(const std::vector<math::Vector2>& points,
                                        math::Vector2 target) const;
};

// Empty for fewer than two points.
[[nodiscard]] SplineBasis splineBasis(const Spline& spline);
// The k-th derivative of the B-spline basis function N(i, p) at x.
[[nodiscard]] double basisFunction(const std::vector<double>& knots, int i, int p, double x,
                                   int order);
// Σ w_j·P_j over the shorter of the two lists.
[[nodiscard]] math::Vector2 combinePoints(const std::vector<double>& weights,
                                          const std::vector<math::Vector2>& points);
// Chord-length parameters, 0 first and exactly 1 last, finite and strictly
// rising; empty when two consecutive points are within 1e-9, when a point is
// not finite, or when a step is too small beside the whole length to rise.
[[nodiscard]] std::vector<double> chordLengthParameters(const Spline& spline);
// Empty for fewer than two points.
[[nodiscard]] math::Spline2 toBSpline(const Spline& spline);
// The k-th derivative of the curve at x; one point gives that point (zero
// derivatives), none gives (0, 0).
[[nodiscard]] math::Vector2 evaluateSpline(const Spline& spline, double x, int order);

}  // namespace torv::kest::sketch
