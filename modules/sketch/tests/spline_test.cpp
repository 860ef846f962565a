#include <gtest/gtest.h>

#include <cmath>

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
    expectNear(evaluateSpline(s, t, 1), Vector2{3, 4}, 1e-11);
  }
}

TEST(SplineBasis, FitPassesThroughEveryPointAtItsParameter) {
  for (std::size_t count : {3u, 4u, 5u, 7u}) {
    SCOPED_TRACE(count);
    Spline s{{}, true, {}};
    for (std::size_t i = 0; i < count; ++i) s.points.push_back({double(i) * 1.5, std::sin(double(i)) * 3});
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
    Spline s{{p.begin(), p.begin() + static_cast<std::ptrdiff_t>(c.count)}, false, {0, 1}};
    auto b = splineBasis(s);
    EXPECT_EQ(b.degree, c.degree);
    EXPECT_EQ(b.knots, c.knots);
    EXPECT_EQ(evaluateSpline(s, 0, 0), s.points.front());
    EXPECT_EQ(evaluateSpline(s, 1, 0), s.points.back());
  }
  // The cubic Bézier of four points at its middle: (P0 + 3P1 + 3P2 + P3)/8.
  Spline bezier{{p.begin(), p.begin() + 4}, false, {}};
  expectNear(evaluateSpline(bezier, 0.5, 0), Vector2{2, 2.25}, kClose);
}

TEST(SplineBasis, TheEndBelongsToTheLastSpan) {
  Spline s{{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, false, {}};
  std::vector<double> w;
  splineBasis(s).weightsAt(1.0, 0, w);
  EXPECT_EQ(w, (std::vector<double>{0, 0, 0, 0, 1}));
  splineBasis(s).weightsAt(7.0, 0, w);  // clamped to 1
  EXPECT_EQ(w.back(), 1.0);
}

TEST(SplineBasis, StoredParametersAreUsedOnlyWhenValid) {
  Spline s{{{0, 0}, {3, 0}, {3, 4}}, true, {0, 0.5, 1}};
  EXPECT_EQ(splineBasis(s).knots[4], 0.5);
  for (auto bad : std::vector<std::vector<double>>{{0, 0.5, 0.9}, {0.1, 0.5, 1}, {0, 0.5, 0.5 + 1e-10}, {0, 1}}) {
    s.parameters = bad;
    EXPECT_DOUBLE_EQ(splineBasis(s).knots[4], 3.0 / 7.0);
  }
  // Two points in one place fall back to uniform parameters.
  Spline same{{{0, 0}, {0, 0}, {1, 0}}, true, {}};
  EXPECT_EQ(splineBasis(same).knots[4], 0.5);
}

TEST(SplineBasis, ValidParametersAreStrictlyIncreasingFromZeroToOne) {
  EXPECT_TRUE(Spline::hasValidParameters({0, 0.3, 1}, 3));
  EXPECT_FALSE(Spline::hasValidParameters({0, 0.3, 1}, 4));
  EXPECT_FALSE(Spline::hasValidParameters({0}, 1));
  EXPECT_FALSE(Spline::hasValidParameters({0, NAN, 1}, 3));
  EXPECT_FALSE(Spline::hasValidParameters({0, 1, 1}, 3));
}

TEST(SplineBSpline, ControlPointsReproduceTheCurve) {
  Spline s{{{0, 0}, {1, 2}, {3, 1}, {4, 3}, {5, 0}}, true, {}};
  auto b = toBSpline(s);
  EXPECT_EQ(b.degree, 3);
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
  EXPECT_EQ(evaluateSpline(Spline{{{1, 1}}, false, {}}, 0.5, 0), Vector2(1, 1));
  EXPECT_EQ(evaluateSpline(Spline{{{1, 1}}, false, {}}, 0.5, 1), Vector2(0, 0));
  EXPECT_EQ(evaluateSpline(Spline{}, 0.5, 0), Vector2(0, 0));
  EXPECT_EQ(splineBasis(Spline{}).n, 0);
}

TEST(SplineBasis, ClosestParameterFindsTheFootOfTheTarget) {
  Spline s{{{0, 0}, {1, 2}, {3, 1}, {4, 3}}, true, {}};
  auto b = splineBasis(s);
  for (double t : {0.0, 0.17, 0.5, 0.83, 1.0}) {
    Vector2 on = evaluateSpline(s, t, 0);
    EXPECT_NEAR(b.closestParameter(s.points, on), t, 1e-7);
  }
  EXPECT_EQ(b.closestParameter(s.points, {-5, -5}), 0.0);
}

}  // namespace
}  // namespace torv::kest::sketch
