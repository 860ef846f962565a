#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/sketch/crossings.hpp"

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
