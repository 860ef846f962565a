/*
 * Tests leader paths: the trim at the arrowhead, spline leaders, the cubic fit they are built
 * from, the cubic basis values, hook lines and multilines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "display_fixtures.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/mline.hpp"
#include "torv/engine/spline.hpp"
#include "torv/render/display_leaders.hpp"

namespace torv::render {
namespace {

using engine::LeaderEntity;
using math::Vector2;
using test::listOf;
using test::near;

// Only the default arrowhead trims the start. The oblique and architectural ticks, and a leader
// with no arrow, start at the first vertex. When the arrow is longer than the first segment, the
// start stops at (1, 0) and the path keeps 3 points.
TEST(DisplayLeaders, TheArrowheadShortensTheFirstSegmentUnlessItSitsOnTheLine) {
  const struct {
    const char* arrow;
    bool hasArrow;
    Vector2 first;
  } cases[] = {
      {"", true, {1, 0}},  // the default arrowhead, 2.5 long on a segment of 1
      {"_Oblique", true, {0, 0}},
      {"ARCHTICK", true, {0, 0}},
      {"", false, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arrow);
    LeaderEntity leader({{0, 0}, {1, 0}, {5, 3}}, "A");
    leader.arrowBlock = c.arrow;
    leader.arrowSize = 2.5;
    leader.hasArrow = c.hasArrow;
    const DisplayList list = listOf(leader);
    ASSERT_EQ(list.polylines.size(), 1u);
    EXPECT_EQ(list.polylines[0].front(), c.first);
    EXPECT_EQ(list.polylines[0].size(), 3u);
    EXPECT_TRUE(list.needsEntityPaint);
  }
  LeaderEntity shortArrow({{0, 0}, {10, 0}}, "A");
  // With the arrow size left as constructed, the start moves 2 along a segment 10 long.
  EXPECT_EQ(listOf(shortArrow).polylines[0].front(), (Vector2{2, 0}));
}

TEST(DisplayLeaders, ATwoPointSplineLeaderIsAStraightCubic) {
  LeaderEntity leader({{0, 0}, {8, 6}}, "A");
  leader.splined = true;
  leader.hasArrow = false;
  const auto path = leaderPath(leader);
  ASSERT_EQ(path.size(), 33u);
  for (const Vector2 p : path) EXPECT_NEAR(p.x * 6 - p.y * 8, 0, 1e-9);
  EXPECT_TRUE(near(path.back(), {8, 6}, 1e-12));
}

TEST(DisplayLeaders, ASplineLeaderStartsAtTheArrowheadsBase) {
  LeaderEntity leader({{0, 0}, {10, 0}, {20, 10}}, "A");
  leader.splined = true;
  leader.arrowSize = 2;
  const auto spline = leaderSpline(leader);
  ASSERT_NE(spline, nullptr);
  // The first fit point is the arrowhead's base, (2, 0), and the curve starts there.
  EXPECT_EQ(spline->fitPoints.front(), (Vector2{2, 0}));
  EXPECT_TRUE(near(spline->pointAt(spline->paramStart()), {2, 0}, 1e-12));
  leader.arrowSize = 10;  // the base falls on the second vertex, which starts the path
  EXPECT_EQ(leaderSpline(leader)->fitPoints.size(), 2u);
  leader.splined = false;
  EXPECT_EQ(leaderSpline(leader), nullptr);
}

// The fitted curve passes through every point at its chord-length parameter.
void expectInterpolates(const std::vector<Vector2>& points) {
  // The end tangents are the first and last chords. n points give n + 2 control points and n + 6
  // knots, and each point is checked at its cumulative chord length.
  const CubicFit fit = fitCubicSpline(points, points[1] - points[0], points.back() - points[points.size() - 2]);
  ASSERT_EQ(fit.controlPoints.size(), points.size() + 2);
  ASSERT_EQ(fit.knots.size(), points.size() + 6);
  engine::SplineEntity curve;
  curve.degree = 3;
  curve.controlPoints = fit.controlPoints;
  curve.knots = fit.knots;
  double u = 0;
  for (std::size_t j = 0; j < points.size(); ++j) {
    if (j > 0) u += math::distance(points[j], points[j - 1]);
    EXPECT_TRUE(near(curve.pointAt(u), points[j], 1e-7)) << "point " << j;
  }
}

TEST(DisplayLeaders, TheFittedCubicPassesThroughItsPoints) {
  expectInterpolates({{0, 0}, {3, 4}, {6, 0}, {9, 4}, {12, 0}});
  expectInterpolates({{0, 0}, {1, 0}, {1, 1}});
  // Many points: the banded solve keeps this cheap.
  std::vector<Vector2> zigzag;
  for (int i = 0; i < 3000; ++i) zigzag.push_back({double(i), (i % 3) * 0.5});
  expectInterpolates(zigzag);
  // Coincident points, or a single point, give no fit.
  EXPECT_TRUE(fitCubicSpline({{1, 1}, {1, 1}}, {1, 0}, {1, 0}).controlPoints.empty());
  EXPECT_TRUE(fitCubicSpline({{1, 1}}, {1, 0}, {1, 0}).controlPoints.empty());
}

// The knots are clamped at 0 and 4. The values sum to 1 inside the range, at both ends, and also
// at 9.0 outside it.
TEST(DisplayLeaders, CubicBasisValuesSumToOneAcrossTheRange) {
  const std::vector<double> knots = {0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4};
  for (const double x : {0.0, 0.5, 1.0, 2.0, 3.99, 4.0, 9.0}) {
    const auto b = cubicBasis(knots, knots.size() - 4, x);
    EXPECT_NEAR(std::accumulate(b.begin(), b.end(), 0.0), 1.0, 1e-12) << x;
  }
  EXPECT_EQ(cubicBasis(knots, 6, 4.0).back(), 1.0);  // the end counts in the last span
}

TEST(DisplayLeaders, AHookPointJoinsThePath) {
  LeaderEntity leader({{0, 0}, {10, 10}, {20, 10}}, "A");
  leader.hookLine = true;
  leader.hasArrow = false;
  // The hook adds one point to the three vertices.
  EXPECT_EQ(listOf(leader).polylines[0].size(), 4u);
}

TEST(DisplayLeaders, AMultilineGivesOneListPolylinePerLine) {
  engine::MLineEntity mline({{0, 0}, {10, 0}, {10, 10}}, 20, 3);
  const DisplayList list = listOf(mline);
  ASSERT_EQ(list.polylines.size(), 3u);
  // The multiline's lines are copied unchanged, one list polyline each.
  EXPECT_EQ(list.polylines, mline.lines());
  EXPECT_FALSE(list.needsEntityPaint);
}

}  // namespace
}  // namespace torv::render
