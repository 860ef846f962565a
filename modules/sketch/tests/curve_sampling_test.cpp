/*
 * Checks how one sketch entity is sampled into a polyline with parameters, a sag allowance and a
 * padded box, and the geometry helpers that work on that sampling. Each test samples plain
 * geometry through the local wrapper and then checks one thing: segment counts per kind, parameter
 * wrapping, point projection, closest points of two segments, refining a crossing from starting
 * guesses, or area by Green's formula together with how many parts it is split into.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/sketch/curve_sampling.hpp"

namespace torv::kest::sketch {
namespace {

using fixture::expectNear;
using math::Vector2;
using fixture::kPi;

// Wraps the bare geometry as a record with id 1, so every test samples it the same way.
SampledCurve sampled(Entity g) { return sampleCurve(EntityRecord{1, std::move(g)}, 0); }

TEST(SampledCurve, CircleHasFortyEightSegmentsClosingOnItself) {
  auto c = sampled(Circle{{1, 2}, 10});
  // 48 segments need 49 points, and on a closed curve the last point repeats the first, at
  // parameter 2π.
  ASSERT_EQ(c.points.size(), 49u);
  EXPECT_TRUE(c.closed);
  EXPECT_EQ(c.params.front(), 0.0);
  EXPECT_EQ(c.params.back(), 2 * kPi);
  expectNear(c.points.back(), c.points.front(), 1e-12);
  // The sag is 1.5 times the sagitta of one 2π/48 step: with r = 10 that is about 0.032.
  double sag = 1.5 * 10 * (1 - std::cos(kPi / 48));
  EXPECT_NEAR(c.sag, sag, 1e-12);
  // The box is the circle's extent widened by the sag, so the sampled chords cannot stray outside
  // it.
  EXPECT_NEAR(c.box.min.x, 1 - 10 - sag, 1e-12);
  EXPECT_NEAR(c.box.max.y, 2 + 10 + sag, 1e-12);
}

// Arcs keep the circle's spacing of 48 steps per turn, rounded up (100° gives 14), yet the 20° arc
// gets 4 rather than 3. Each parameter list ends exactly at t1.
TEST(SampledCurve, SegmentCountsFollowTheKind) {
  const struct { Entity g; std::size_t segments; } cases[] = {
      {Line{{0, 0}, {1, 0}}, 1},
      {Arc{{0, 0}, 1, 0, 100 * kPi / 180}, 14},
      {Arc{{0, 0}, 1, 0, 20 * kPi / 180}, 4},
      {Ellipse{{0, 0}, 3, 1, 0}, 64},
      {EllipticalArc{{0, 0}, 3, 1, 0, 0, kPi}, 32},
      {Spline{{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, false, {}}, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segments);
    auto s = sampled(c.g);
    EXPECT_EQ(s.segmentCount(), c.segments);
    EXPECT_EQ(s.params.back(), s.t1);
  }
}

TEST(SampledCurve, LineHasNoSag) {
  auto c = sampled(Line{{0, 0}, {3, 4}});
  EXPECT_EQ(c.sag, 0.0);
  EXPECT_EQ(c.box, (math::Bounds2{{0, 0}, {3, 4}}));
}

// Closed curves wrap into [0, 2π): −π/2 becomes 1.5π and 5π becomes π. Open curves clamp instead,
// so the line's 1.5 and −0.5 become 1 and 0.
TEST(SampledCurve, NormalizedWrapsClosedAndClampsOpen) {
  auto circle = sampled(Circle{{0, 0}, 1});
  EXPECT_NEAR(circle.normalized(-kPi / 2), 1.5 * kPi, 1e-15);
  EXPECT_NEAR(circle.normalized(5 * kPi), kPi, 1e-14);
  auto line = sampled(Line{{0, 0}, {1, 0}});
  EXPECT_EQ(line.normalized(1.5), 1.0);
  EXPECT_EQ(line.normalized(-0.5), 0.0);
}

TEST(SampledCurve, PointBeyondAnArcProjectsToTheNearerEnd) {
  auto arc = sampled(Arc{{0, 0}, 1, 0, kPi / 2});
  // A point past either end projects exactly onto that end.
  EXPECT_EQ(arc.project({1, -0.1}), 0.0);
  EXPECT_EQ(arc.project({-0.1, 1}), kPi / 2);
  // Opposite the middle both ends are equally far: the start wins.
  EXPECT_EQ(arc.project({-1, -1}), 0.0);
  EXPECT_NEAR(arc.project({2, 2}), kPi / 4, 1e-15);
}

TEST(SampledCurve, ProjectionOnEllipseAndSplineIsTheNearestPoint) {
  for (Entity g : {Entity{Ellipse{{1, 1}, 4, 2, 0.3}}, Entity{Spline{{{0, 0}, {1, 2}, {3, -1}, {4, 1}}, true, {}}}}) {
    auto c = sampled(g);
    for (Vector2 p : {Vector2{5, 3}, Vector2{0.5, 0.2}, Vector2{-2, 1}}) {
      double t = c.project(p);
      double best = 1e300;
      // Brute force over 20001 evenly spaced parameters is the oracle, and the projection may be
      // at most 1e-9 farther than it.
      for (int i = 0; i <= 20000; ++i) best = std::min(best, math::distance(c.pointAt(c.t0 + (c.t1 - c.t0) * i / 20000), p));
      EXPECT_LE(math::distance(c.pointAt(t), p), best + 1e-9);
    }
  }
}

TEST(SegmentClosestPoints, CasesMeetTheirClosedForms) {
  // s and u are fractions along the first and second segment. In the last case (1, 0) is nearest
  // (3, 1), which gives √5.
  const struct { Vector2 p1, q1, p2, q2; double distance, s, u; const char* what; } cases[] = {
      {{0, 0}, {2, 0}, {1, -1}, {1, 1}, 0, 0.5, 0.5, "crossing"},
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}, 1, 0, 0, "parallel"},
      {{0, 0}, {0, 0}, {2, 0}, {2, 0}, 2, 0, 0, "two points"},
      {{0, 0}, {0, 0}, {-1, 1}, {1, 1}, 1, 0, 0.5, "point and segment"},
      {{0, 0}, {1, 0}, {3, 1}, {3, 5}, std::sqrt(5.0), 1, 0, "apart"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = segmentClosestPoints(c.p1, c.q1, c.p2, c.q2);
    EXPECT_NEAR(r.distance, c.distance, 1e-15);
    EXPECT_NEAR(r.s, c.s, 1e-15);
    EXPECT_NEAR(r.u, c.u, 1e-15);
  }
}

TEST(RefineIntersection, PerpendicularLinesMeetAtTheirFractions) {
  auto a = sampled(Line{{0, 0}, {4, 0}});
  auto b = sampled(Line{{1, -1}, {1, 3}});
  // The vertical line crosses x = 1, a quarter of the way along both lines, so both guesses must
  // move to 0.25.
  double s = 0.9, t = 0.1;
  EXPECT_TRUE(refineIntersection(a, b, s, t, 1e-6));
  EXPECT_NEAR(s, 0.25, 1e-15);
  EXPECT_NEAR(t, 0.25, 1e-15);
}

TEST(RefineIntersection, CircleAndLineMeetOnTheCircle) {
  auto a = sampled(Circle{{0, 0}, 2});
  auto b = sampled(Line{{-3, 1}, {3, 1}});
  double s = 0.4, t = 0.75;
  EXPECT_TRUE(refineIntersection(a, b, s, t, 1e-6));
  EXPECT_NEAR(s, kPi / 6, 1e-12);
  expectNear(a.pointAt(s), b.pointAt(t), 1e-12);
}

TEST(RefineIntersection, CollinearLinesStopAtOnceAndMissWhenApart) {
  auto a = sampled(Line{{0, 0}, {2, 0}});
  auto b = sampled(Line{{1, 0}, {3, 0}});
  double s = 0.1, t = 0.9;
  // Overlapping collinear lines have no single crossing: the call fails and leaves both guesses
  // untouched.
  EXPECT_FALSE(refineIntersection(a, b, s, t, 1e-6));
  EXPECT_EQ(s, 0.1);
  EXPECT_EQ(t, 0.9);
}

TEST(SignedArea, GreensFormulaGivesExactShapesAndNegatesReversed) {
  auto circle = sampled(Circle{{2, -1}, 3});
  int n = integrationParts(circle, 0, 2 * kPi);
  EXPECT_EQ(n, 48);
  EXPECT_NEAR(signedArea(circle, 0, 2 * kPi, n), 9 * kPi, 1e-12);
  // Swapping the limits must negate the area exactly, not just nearly.
  EXPECT_EQ(signedArea(circle, 2 * kPi, 0, n), -signedArea(circle, 0, 2 * kPi, n));
  auto ellipse = sampled(Ellipse{{1, 1}, 4, 2, 0.5});
  EXPECT_NEAR(signedArea(ellipse, 0, 2 * kPi, integrationParts(ellipse, 0, 2 * kPi)), 8 * kPi, 1e-9);
  auto line = sampled(Line{{0, 0}, {1, 1}});
  EXPECT_EQ(integrationParts(line, 0, 1), 1);
  EXPECT_EQ(signedArea(line, 0, 1, 1), 0.0);
}

TEST(IntegrationParts, AtLeastTwoThenOneASampleSpacing) {
  auto circle = sampled(Circle{{0, 0}, 1});
  // A tiny range still gets the minimum of two parts. A quarter turn gets 48/4 = 12, in either
  // direction.
  EXPECT_EQ(integrationParts(circle, 0, 0.01), 2);
  EXPECT_EQ(integrationParts(circle, 0, kPi / 2), 12);
  EXPECT_EQ(integrationParts(circle, kPi / 2, 0), 12);
}

}  // namespace
}  // namespace torv::kest::sketch
