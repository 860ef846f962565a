#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/sketch/crossings.hpp"
#include "torv/sketch/spline.hpp"

namespace torv::kest::sketch {
namespace {

using fixture::expectNear;
using fixture::sketchOf;
using math::Vector2;
using fixture::kPi;

TEST(IntersectionsOn, CollinearOverlapGivesItsTwoEnds) {
  auto s = sketchOf({Line{{0, 0}, {2, 0}}, Line{{1, 0}, {3, 0}}});
  auto hits = intersectionsOn(s, 1, 1e-6);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[0].t, 0.5, 1e-12);
  EXPECT_NEAR(hits[1].t, 1.0, 1e-12);
  EXPECT_EQ(hits[0].other, 2u);
}

TEST(IntersectionsOn, CircleCrossedByTwoLinesGivesFourHitsByAngle) {
  auto s = sketchOf({Circle{{0, 0}, 1}, Line{{-2, 0.5}, {2, 0.5}}, Line{{0.5, -2}, {0.5, 2}}});
  auto hits = intersectionsOn(s, 1, 1e-6);
  ASSERT_EQ(hits.size(), 4u);
  const double want[] = {kPi / 6, kPi / 3, 5 * kPi / 6, 5 * kPi / 3};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(hits[i].t, want[i], 1e-12);
  EXPECT_EQ(hits[0].other, 2u);
  EXPECT_EQ(hits[1].other, 3u);
  expectNear(hits[0].point, {std::cos(kPi / 6), 0.5}, 1e-12);
}

TEST(IntersectionsOn, CircleThroughLineEndAtZeroKeepsOneHit) {
  // The crossing at angle 0 is found near both t = 0 and t = 2π; the later
  // copy is dropped.
  auto s = sketchOf({Circle{{0, 0}, 1}, Line{{1, -1}, {1, 1}}});
  auto hits = intersectionsOn(s, 1, 1e-6);
  ASSERT_EQ(hits.size(), 1u);
  expectNear(hits[0].point, {1, 0}, 1e-9);
}

TEST(IntersectionsOn, CurvesMeetingItAtOnePointGiveOneHit) {
  // Both lines cross the circle, and each other, at (0, 1); their other ends
  // rest on the circle at (-1, 0) and (1, 0).
  auto s = sketchOf({Circle{{0, 0}, 1}, Line{{-1, 0}, {1, 2}}, Line{{1, 0}, {-1, 2}}});
  auto hits = intersectionsOn(s, 1, 1e-6);
  ASSERT_EQ(hits.size(), 3u);
  const Vector2 want[] = {{1, 0}, {0, 1}, {-1, 0}};
  for (int i = 0; i < 3; ++i) expectNear(hits[i].point, want[i], 1e-9);
  EXPECT_EQ(hits[0].other, 3u);
  EXPECT_EQ(hits[2].other, 2u);
}

TEST(IntersectionsOn, EndRestingOnALineIsSeenFromBothSides) {
  auto s = sketchOf({Line{{0, 0}, {4, 0}}, Line{{1, 0}, {1, 2}}});
  auto onBase = intersectionsOn(s, 1, 1e-6);
  ASSERT_EQ(onBase.size(), 1u);
  EXPECT_NEAR(onBase[0].t, 0.25, 1e-12);
  auto onPost = intersectionsOn(s, 2, 1e-6);
  ASSERT_EQ(onPost.size(), 1u);
  EXPECT_EQ(onPost[0].t, 0.0);
  EXPECT_EQ(onPost[0].other, 1u);
}

TEST(IntersectionsOn, UnknownIdOrPointGivesNothing) {
  auto s = sketchOf({Point{{0, 0}}, Line{{-1, 0}, {1, 0}}});
  EXPECT_TRUE(intersectionsOn(s, 1, 1e-6).empty());
  EXPECT_TRUE(intersectionsOn(s, 99, 1e-6).empty());
  EXPECT_TRUE(intersectionsOn(s, 2, 1e-6).empty());
}

// A spline with one point very far away has a sample sag so large that every
// segment pair of it and a circle is within reach; the work on the pair is
// bounded, and the crossings it finds must still be every real one. The
// oracle counts the sign changes of |C(t)| − r along the spline.
TEST(IntersectionsOn, SplineWithAFarPointCrossesACircleWhereItReallyDoes) {
  for (bool fit : {true, false}) {
    for (double far : {1e4, 1e8, 1e15}) {
      SCOPED_TRACE(testing::Message() << (fit ? "through" : "toward") << " " << far);
      std::vector<Vector2> points{{-14, 0}};
      for (int i = 1; i < 8; ++i) points.push_back({-4.5 + 1.5 * (i - 1), i % 2 ? 2.0 : -2.0});
      points.push_back({3, far});
      const Spline spline{points, fit, {}};
      auto s = sketchOf({Circle{{0, 0}, 10}, spline});
      const Spline& stored = std::get<Spline>(s.entities[1].geometry);
      // Densely within every knot span: the near points may share a sliver
      // of the parameter range.
      const SplineBasis basis = splineBasis(stored);
      const auto spans = basis.distinctKnots();
      std::vector<double> w;
      auto rimGap = [&](double t) {
        basis.weightsAt(t, 0, w);
        return math::distance(combinePoints(w, stored.points), {0, 0}) - 10;
      };
      int changes = 0;
      double was = rimGap(0);
      for (std::size_t k = 0; k + 1 < spans.size(); ++k) {
        for (int j = 1; j <= 5000; ++j) {
          const double now = rimGap(spans[k] + (spans[k + 1] - spans[k]) * j / 5000.0);
          if ((now > 0) != (was > 0)) ++changes;
          was = now;
        }
      }
      ASSERT_GE(changes, 2);
      const auto hits = intersectionsOn(s, 1, 1e-6);
      EXPECT_EQ(static_cast<int>(hits.size()), changes);
      for (const auto& h : hits) EXPECT_EQ(h.other, 2u);
    }
  }
}

TEST(ClosestPointOn, FindsTheNearestCurvePoint) {
  auto s = sketchOf({Point{{0, 0}}, Circle{{0, 0}, 2}});
  auto p = closestPointOn(s, 2, {0, 5});
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->t, kPi / 2, 1e-15);
  expectNear(p->point, {0, 2}, 1e-15);
  EXPECT_NEAR(p->distance, 3, 1e-15);
  EXPECT_FALSE(closestPointOn(s, 1, {0, 5}).has_value());
  EXPECT_FALSE(closestPointOn(s, 7, {0, 5}).has_value());
}

}  // namespace
}  // namespace torv::kest::sketch
