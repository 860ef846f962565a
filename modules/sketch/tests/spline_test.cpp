/*
 * Checks sketch spline evaluation. splineBasis gives each spline a degree, a knot vector and a
 * weight table. Fit splines pass through their points at chord-length or valid stored parameters,
 * and control-point splines are clamped B-splines of degree count − 1 capped at 3. weightsAt
 * returns the weights for a parameter and derivative order, combinePoints applies them to the
 * spline's points, and evaluateSpline does both at once. toBSpline's plain form is checked against
 * the de Boor evaluator here, and basisFunction against the recursive definition here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "fixtures.hpp"
#include "torv/sketch/spline.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;
using namespace fixture;

// Exact for the polynomial pieces of these curves, to rounding.
constexpr double kClose = 1e-12;

TEST(SplineBasis, FitThroughTwoPointsIsTheSegmentAtConstantSpeed) {
  Spline s{{{1, 1}, {4, 5}}, true, {}};
  for (double t : {0.0, 0.25, 0.5, 0.9, 1.0}) {
    expectNear(evaluateSpline(s, t, 0), Vector2{1 + 3 * t, 1 + 4 * t}, kClose);
    // With parameters running from 0 to 1, the derivative of the two-point fit is the whole chord
    // (3, 4) at every t.
    expectNear(evaluateSpline(s, t, 1), Vector2{3, 4}, 1e-11);
  }
}

TEST(SplineBasis, FitPassesThroughEveryPointAtItsParameter) {
  for (std::size_t count : {3u, 4u, 5u, 7u}) {
    SCOPED_TRACE(count);
    Spline s{{}, true, {}};
    for (std::size_t i = 0; i < count; ++i) s.points.push_back({double(i) * 1.5, std::sin(double(i)) * 3});
    // Chord-length parameters give one parameter per point, and the curve must meet each point at
    // its own parameter.
    auto t = chordLengthParameters(s);
    ASSERT_EQ(t.size(), count);
    for (std::size_t i = 0; i < count; ++i) expectNear(evaluateSpline(s, t[i], 0), s.points[i], 1e-12);
  }
}

TEST(SplineBasis, FitThroughThreePointsIsAParabola) {
  Spline s{{{0, 0}, {1, 2}, {3, 1}}, true, {}};
  auto b = splineBasis(s);
  std::vector<double> w;
  for (double t : {0.1, 0.4, 0.7, 0.95}) {
    // Order 3 asks for the third derivative; it is zero everywhere, so the three-point fit is a
    // single parabola.
    b.weightsAt(t, 3, w);
    expectNear(combinePoints(w, s.points), {0, 0}, 1e-9);
  }
}

TEST(SplineBasis, FitThroughFourPointsHasNotAKnotEnds) {
  Spline s{{{0, 0}, {1, 2}, {3, 1}, {4, 3}}, true, {}};
  auto b = splineBasis(s);
  auto t = chordLengthParameters(s);
  std::vector<double> w;
  // The third derivative is the same on both sides of the inner parameters.
  for (std::size_t i : {1u, 2u}) {
    // The third derivative is compared at the midpoints of the spans on either side of each inner
    // parameter.
    b.weightsAt((t[i - 1] + t[i]) / 2, 3, w);
    Vector2 before = combinePoints(w, s.points);
    b.weightsAt((t[i] + t[i + 1]) / 2, 3, w);
    expectNear(combinePoints(w, s.points), before, 1e-6);
  }
}

TEST(SplineBasis, ControlPointsGiveClampedCurvesOfTheirDegree) {
  const std::vector<Vector2> p{{0, 0}, {1, 3}, {3, 3}, {4, 0}, {6, 1}};
  const struct {
    std::size_t count;
    int degree;
    std::vector<double> knots;
  } cases[] = {
      {2, 1, {0, 0, 1, 1}},
      {3, 2, {0, 0, 0, 1, 1, 1}},
      {4, 3, {0, 0, 0, 0, 1, 1, 1, 1}},
      {5, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // The degree follows the point count, min(count − 1, 3), and the curve starts and ends exactly
    // on its first and last points.
    Spline s{{p.begin(), p.begin() + static_cast<std::ptrdiff_t>(c.count)}, false, {0, 1}};
    auto b = splineBasis(s);
    EXPECT_EQ(b.degree, c.degree);
    EXPECT_EQ(b.knots, c.knots);
    EXPECT_EQ(evaluateSpline(s, 0, 0), s.points.front());
    EXPECT_EQ(evaluateSpline(s, 1, 0), s.points.back());
  }
  // The cubic Bézier of four points at its middle: (P0 + 3P1 + 3P2 + P3)/8.
  Spline bezier{{p.begin(), p.begin() + 4}, false, {}};
  // With points (0,0), (1,3), (3,3), (4,0): x = (0 + 3 + 9 + 4) / 8 = 2 and y = (0 + 9 + 9 + 0) /
  // 8 = 2.25.
  expectNear(evaluateSpline(bezier, 0.5, 0), Vector2{2, 2.25}, kClose);
}

TEST(SplineBasis, TheEndBelongsToTheLastSpan) {
  Spline s{{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, false, {}};
  std::vector<double> w;
  splineBasis(s).weightsAt(1.0, 0, w);
  // At t = 1 all the weight falls on the last point, so the end is treated as the close of the
  // last span, not as a point past it.
  EXPECT_EQ(w, (std::vector<double>{0, 0, 0, 0, 1}));
  splineBasis(s).weightsAt(7.0, 0, w);  // clamped to 1
  EXPECT_EQ(w.back(), 1.0);
}

TEST(SplineBasis, StoredParametersAreUsedOnlyWhenValid) {
  Spline s{{{0, 0}, {3, 0}, {3, 4}}, true, {0, 0.5, 1}};
  // Valid stored parameters become the inner knot directly.
  EXPECT_EQ(splineBasis(s).knots[4], 0.5);
  // Stored parameters are rejected when the last is not 1, the first is not 0, or the count does
  // not match. The fallback is chord length, with chords 3 and 4 giving 3/7.
  for (auto bad : std::vector<std::vector<double>>{{0, 0.5, 0.9}, {0.1, 0.5, 1}, {0, 0.5, 0.5 + 1e-10}, {0, 1}}) {
    s.parameters = bad;
    EXPECT_DOUBLE_EQ(splineBasis(s).knots[4], 3.0 / 7.0);
  }
  // Two points in one place fall back to uniform parameters.
  Spline same{{{0, 0}, {0, 0}, {1, 0}}, true, {}};
  // A zero chord would repeat a parameter, so uniform parameters are used instead, with the inner
  // one at 0.5.
  EXPECT_EQ(splineBasis(same).knots[4], 0.5);
}

TEST(SplineBasis, ValidParametersAreStrictlyIncreasingFromZeroToOne) {
  EXPECT_TRUE(Spline::hasValidParameters({0, 0.3, 1}, 3));
  // The parameter count must equal the point count, a single parameter is never valid, and NaN or
  // a repeated value fails the strict increase.
  EXPECT_FALSE(Spline::hasValidParameters({0, 0.3, 1}, 4));
  EXPECT_FALSE(Spline::hasValidParameters({0}, 1));
  EXPECT_FALSE(Spline::hasValidParameters({0, NAN, 1}, 3));
  EXPECT_FALSE(Spline::hasValidParameters({0, 1, 1}, 3));
}

TEST(SplineBSpline, ControlPointsReproduceTheCurve) {
  Spline s{{{0, 0}, {1, 2}, {3, 1}, {4, 3}, {5, 0}}, true, {}};
  auto b = toBSpline(s);
  EXPECT_EQ(b.degree, 3);
  // A cubic fit of 5 points has count + 2 = 7 control points and 7 + 3 + 1 = 11 knots.
  ASSERT_EQ(b.controlPoints.size(), 7u);
  EXPECT_EQ(b.knots.size(), 11u);
  // The curve of the plain form at each knot equals the sketch spline there.
  for (double t : {0.0, 0.2, 0.5, 0.8, 1.0}) {
    Vector2 sum;
    for (int i = 0; i < 7; ++i) sum = sum + basisFunction(b.knots, i, 3, t, 0) * b.controlPoints[i];
    expectNear(sum, evaluateSpline(s, t, 0), 1e-12);
  }
  expectNear(b.controlPoints.front(), s.points.front(), kClose);
  expectNear(b.controlPoints.back(), s.points.back(), 1e-12);
}

TEST(SplineBSpline, FewerThanTwoPointsGiveNothing) {
  auto b = toBSpline(Spline{{{1, 1}}, false, {}});
  EXPECT_EQ(b.degree, 0);
  EXPECT_TRUE(b.knots.empty());
  EXPECT_TRUE(b.controlPoints.empty());
  // Below two points the curve is the single point itself and its derivative is zero; an empty
  // spline evaluates to the origin.
  EXPECT_EQ(evaluateSpline(Spline{{{1, 1}}, false, {}}, 0.5, 0), (Vector2{1, 1}));
  EXPECT_EQ(evaluateSpline(Spline{{{1, 1}}, false, {}}, 0.5, 1), (Vector2{0, 0}));
  EXPECT_EQ(evaluateSpline(Spline{}, 0.5, 0), (Vector2{0, 0}));
  EXPECT_EQ(splineBasis(Spline{}).n, 0);
}

TEST(SplineBasis, ClosestParameterFindsTheFootOfTheTarget) {
  Spline s{{{0, 0}, {1, 2}, {3, 1}, {4, 3}}, true, {}};
  auto b = splineBasis(s);
  for (double t : {0.0, 0.17, 0.5, 0.83, 1.0}) {
    Vector2 on = evaluateSpline(s, t, 0);
    EXPECT_NEAR(b.closestParameter(s.points, on), t, 1e-7);
  }
  // A target outside, beyond the start, gives a parameter of exactly 0.
  EXPECT_EQ(b.closestParameter(s.points, {-5, -5}), 0.0);
}

// The point of a plain B-spline by de Boor's algorithm, independent of the
// basis functions the sketch spline is built from.
Vector2 deBoor(const math::Spline2& b, double x) {
  const int p = b.degree;
  const auto& u = b.knots;
  const int n = static_cast<int>(b.controlPoints.size());
  int k = p;  // the span u[k] <= x < u[k + 1], the last non-empty one at the end
  while (k + 1 < n && u[k + 1] <= x) ++k;
  // Copies the p + 1 control points that act on span k.
  std::vector<Vector2> d(b.controlPoints.begin() + (k - p), b.controlPoints.begin() + (k + 1));
  for (int r = 1; r <= p; ++r) {
    for (int j = p; j >= r; --j) {
      // The blend factor for this step is where x lies within the knot interval that control point
      // covers.
      double a = (x - u[j + k - p]) / (u[j + 1 + k - r] - u[j + k - p]);
      d[j] = (1 - a) * d[j - 1] + a * d[j];
    }
  }
  return d[p];
}

TEST(SplineBasis, KnotVectorsAreTheHandComputedOnes) {
  const std::vector<Vector2> p{{0, 0}, {3, 0}, {3, 4}, {5, 4}, {6, 1}, {8, 0}, {9, 2}};
  auto first = [&](std::size_t count) { return std::vector<Vector2>(p.begin(), p.begin() + count); };
  const struct {
    Spline spline;
    int degree, n;
    std::vector<double> knots;
  } cases[] = {
      {{first(2), true, {}}, 3, 4, {0, 0, 0, 0, 1, 1, 1, 1}},
      {{first(3), true, {}}, 3, 5, {0, 0, 0, 0, 3.0 / 7.0, 1, 1, 1, 1}},
      {{first(4), true, {0, 0.25, 0.5, 1}}, 3, 6, {0, 0, 0, 0, 0.25, 0.5, 1, 1, 1, 1}},
      {{first(3), true, {0, 1, 1}}, 3, 5, {0, 0, 0, 0, 3.0 / 7.0, 1, 1, 1, 1}},
      {{first(6), false, {}}, 3, 6, {0, 0, 0, 0, 1.0 / 3.0, 2.0 / 3.0, 1, 1, 1, 1}},
      {{first(7), false, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 1}}, 3, 7, {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.spline.points.size() << (c.spline.fit ? " through" : " toward"));
    auto b = splineBasis(c.spline);
    EXPECT_EQ(b.degree, c.degree);
    EXPECT_EQ(b.n, c.n);
    EXPECT_EQ(b.count, static_cast<int>(c.spline.points.size()));
    ASSERT_EQ(b.knots.size(), c.knots.size());
    for (std::size_t i = 0; i < c.knots.size(); ++i) EXPECT_DOUBLE_EQ(b.knots[i], c.knots[i]);
    // The weight table holds one weight for each control point and each point of the spline.
    EXPECT_EQ(b.weights.size(), static_cast<std::size_t>(b.n * b.count));
  }
}

TEST(SplineBasis, ControlPointCurvesHaveTheirTextbookWeights) {
  // Quadratic Bézier: (1 − t)², 2t(1 − t), t².
  std::vector<double> w;
  auto quadratic = splineBasis(Spline{{{0, 0}, {1, 2}, {3, 1}}, false, {}});
  for (double t : {0.1, 0.3, 0.5, 0.9}) {
    quadratic.weightsAt(t, 0, w);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NEAR(w[0], (1 - t) * (1 - t), 1e-15);
    EXPECT_NEAR(w[1], 2 * t * (1 - t), 1e-15);
    EXPECT_NEAR(w[2], t * t, 1e-15);
  }
  // Clamped uniform cubic of five points, at its inner knot and halfway to it.
  auto cubic = splineBasis(Spline{{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, false, {}});
  cubic.weightsAt(0.5, 0, w);
  EXPECT_EQ(w, (std::vector<double>{0, 0.25, 0.5, 0.25, 0}));
  cubic.weightsAt(0.25, 0, w);
  // In the first quarter the four non-zero weights add up to 0.125 + 0.59375 + 0.25 + 0.03125 = 1.
  EXPECT_EQ(w, (std::vector<double>{0.125, 0.59375, 0.25, 0.03125, 0}));
}

// An interpolating spline reproduces every polynomial of the degree its end
// conditions allow when its parameters are the polynomial's own: a line for
// two points, a parabola for three, a cubic for four or more (not-a-knot).
TEST(SplineBasis, FitSplinesReproduceThePolynomialTheirEndsAllow) {
  const struct {
    std::vector<double> t;
    std::function<double(double)> f;
  } cases[] = {
      {{0, 1}, [](double x) { return 2 - 3 * x; }},
      {{0, 0.3, 1}, [](double x) { return 1 + x - 4 * x * x; }},
      {{0, 0.2, 0.7, 1}, [](double x) { return x * x * x - 2 * x + 0.5; }},
      {{0, 0.1, 0.35, 0.5, 0.8, 1}, [](double x) { return 5 * x * x * x - 6 * x * x + x; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t.size());
    Spline s{{}, true, c.t};
    // Each point's x equals its own parameter, so the curve must trace the graph of f exactly.
    for (double x : c.t) s.points.push_back({x, c.f(x)});
    for (int i = 0; i <= 100; ++i) {
      double x = i / 100.0;
      expectNear(evaluateSpline(s, x, 0), {x, c.f(x)}, 1e-12);
    }
  }
}

// toBSpline hands out the very curve the sketch draws: its control points, run
// through de Boor's algorithm, meet the sketch spline at every parameter.
TEST(SplineBSpline, ThePlainFormIsTheSketchCurveEverywhere) {
  const std::vector<Vector2> p{{0, 0}, {1, 2}, {3, 1}, {4, 3}, {5, 0}, {7, 1}, {8, -1}};
  auto first = [&](std::size_t count) { return std::vector<Vector2>(p.begin(), p.begin() + count); };
  std::vector<Spline> splines;
  for (std::size_t count = 2; count <= p.size(); ++count) {
    splines.push_back({first(count), false, {}});
    splines.push_back({first(count), true, {}});
  }
  // Uneven stored parameters check that the plain form follows stored knots as well.
  splines.push_back({first(5), true, {0, 0.1, 0.2, 0.9, 1}});
  for (const auto& s : splines) {
    SCOPED_TRACE(testing::Message() << s.points.size() << (s.fit ? " through" : " toward"));
    auto b = toBSpline(s);
    auto basis = splineBasis(s);
    EXPECT_EQ(b.degree, basis.degree);
    EXPECT_EQ(b.knots, basis.knots);
    ASSERT_EQ(b.controlPoints.size(), static_cast<std::size_t>(basis.n));
    // This is the standard B-spline count rule: knots = control points + degree + 1.
    EXPECT_EQ(b.knots.size(), b.controlPoints.size() + static_cast<std::size_t>(b.degree) + 1);
    for (int i = 0; i <= 200; ++i) {
      double x = i / 200.0;
      expectNear(deBoor(b, x), evaluateSpline(s, x, 0), 1e-11);
    }
    expectNear(deBoor(b, 0), s.points.front(), 1e-12);
    expectNear(deBoor(b, 1), s.points.back(), 1e-12);
    // A control-point spline hands out its own points unchanged.
    if (!s.fit) EXPECT_EQ(b.controlPoints, s.points);
  }
}

// The basis functions by their recursive definition, kept here as the slow
// reference for the evaluation the module uses.
double recursiveBasis(const std::vector<double>& u, int i, int p, double x, int order) {
  // A zero-length knot span contributes 0 instead of dividing by zero.
  auto ratio = [](double numerator, double span) { return span > 0 ? numerator / span : 0.0; };
  if (p < order || i < 0) return 0.0;
  const auto m = static_cast<int>(u.size());
  // Indices whose support would run past the knot vector give 0.
  if (i + p + 1 >= m) return 0.0;
  if (p == 0) {
    if (u[i] <= x && x < u[i + 1]) return 1.0;
    // At or past the last knot, only the last non-empty span with the final knot counts, so the
    // clamped end still gets weight 1.
    return (x >= u.back() && u[i] < u[i + 1] && u[i + 1] == u.back()) ? 1.0 : 0.0;
  }
  const double left = u[i + p] - u[i];
  const double right = u[i + p + 1] - u[i + 1];
  if (order == 0) {
    return ratio(x - u[i], left) * recursiveBasis(u, i, p - 1, x, 0) +
           ratio(u[i + p + 1] - x, right) * recursiveBasis(u, i + 1, p - 1, x, 0);
  }
  // A derivative of order r is built from order r − 1 of the two lower-degree functions, each
  // scaled by its span and multiplied by p.
  return p * (ratio(recursiveBasis(u, i, p - 1, x, order - 1), left) -
              ratio(recursiveBasis(u, i + 1, p - 1, x, order - 1), right));
}

// Same arithmetic in the same order, so the values are equal to the last bit,
// at knots, between them, at both ends and outside.
TEST(SplineBasis, BasisFunctionsEqualTheirRecursiveDefinition) {
  const std::vector<std::vector<double>> knotVectors = {
      splineBasis(Spline{{{0, 0}, {1, 2}, {3, 1}, {4, 3}, {5, 0}}, true, {}}).knots,
      splineBasis(Spline{{{0, 0}, {1, 2}, {3, 1}, {4, 3}, {5, 0}, {6, 1}}, false, {}}).knots,
      splineBasis(Spline{{{0, 0}, {1, 2}, {3, 1}}, false, {}}).knots,
      {0, 0.25, 0.25, 0.5, 0.75, 1, 1},
  };
  // The fixed seed makes the random parameters repeatable, and the range −0.1 to 1.1 reaches
  // outside the knots.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> anywhere(-0.1, 1.1);
  for (const auto& u : knotVectors) {
    std::vector<double> xs(u.begin(), u.end());
    for (int k = 0; k < 40; ++k) xs.push_back(anywhere(random));
    for (double x : xs) {
      for (int p = 0; p <= 3; ++p) {
        for (int order = 0; order <= 3; ++order) {
          // i starts at −1 and runs to the knot count, so the out-of-range guards are exercised
          // too.
          for (int i = -1; i < static_cast<int>(u.size()); ++i) {
            SCOPED_TRACE(testing::Message() << "x " << x << " p " << p << " order " << order << " i " << i);
            EXPECT_EQ(basisFunction(u, i, p, x, order), recursiveBasis(u, i, p, x, order));
          }
        }
      }
    }
  }
  // A parameter that is no number gives no weights that could pass for a point.
  std::vector<double> w;
  splineBasis(Spline{{{0, 0}, {1, 2}, {3, 1}}, true, {}}).weightsAt(NAN, 0, w);
  ASSERT_EQ(w.size(), 3u);
  for (double weight : w) EXPECT_TRUE(std::isnan(weight));
}

// The weights of orders 1 and 2 are the derivatives of those of order 0.
TEST(SplineBasis, DerivativeWeightsMatchDifferencesOfTheCurve) {
  for (bool fit : {true, false}) {
    Spline s{{{0, 0}, {1, 2}, {3, 1}, {4, 3}, {5, 0}}, fit, {}};
    auto b = splineBasis(s);
    std::vector<double> w;
    auto at = [&](double x, int order) {
      b.weightsAt(x, order, w);
      return combinePoints(w, s.points);
    };
    for (double x : {0.05, 0.3, 0.41, 0.66, 0.93}) {
      SCOPED_TRACE(testing::Message() << fit << " at " << x);
      // Central differences with h = 1e-5 approximate the derivative, so the tolerances allow for
      // truncation and rounding.
      const double h = 1e-5;
      expectNear(at(x, 1), (at(x + h, 0) - at(x - h, 0)) / (2 * h), 1e-6);
      expectNear(at(x, 2), (at(x + h, 1) - at(x - h, 1)) / (2 * h), 1e-5);
      // evaluateSpline at order 1 must equal the order-1 weights applied to the points, to
      // rounding.
      expectNear(evaluateSpline(s, x, 1), at(x, 1), 1e-12);
    }
  }
}

}  // namespace
}  // namespace torv::kest::sketch
