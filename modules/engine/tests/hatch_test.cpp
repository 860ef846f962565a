/*
 * Tests hatch geometry: how a loop turns straight, bulged, elliptical and spline edges into an
 * outline, how spline points are evaluated, how island styles pick loops, how setters and clones
 * behave, and how a transform moves every edge kind. Outline sizes are counted from flattening
 * steps of at most 5 degrees, so a half circle adds 35 inner points and a whole ellipse 71. A
 * closing test checks the order in which a Solid2DEntity's four corners are outlined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "fixtures.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/solid2d.hpp"

namespace torv::engine {
namespace {

using fixture::near;
using math::Matrix4;
using math::Vector2;

using fixture::pi;

HatchLoop square(double lo, double hi) {
  HatchLoop loop;
  loop.vertices = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
  return loop;
}

TEST(HatchLoop, AStraightLoopOutlinesToExactlyItsCorners) {
  HatchLoop loop = square(0, 1);
  EXPECT_EQ(loop.outline(), loop.vertices);
  // Two equal corners and a bulge of 1e-13 must still give the bare corners, with no arc points
  // between them.
  loop.vertices[2] = loop.vertices[1];
  loop.bulges = {0, 1e-13, 0, 0};
  EXPECT_EQ(loop.outline(), loop.vertices);
}

TEST(HatchLoop, ABulgedSegmentAddsItsArcBetweenTheCorners) {
  HatchLoop loop = square(0, 2);
  loop.bulges = {1};
  const auto outline = loop.outline();
  // A half circle at most 5 degrees a step: 36 steps, 35 points inside.
  ASSERT_EQ(outline.size(), 4u + 35u);
  EXPECT_EQ(outline.front(), (Vector2{0, 0}));
  // Index 0 is the first corner and 1 to 35 are the arc, so outline[36] is the second corner.
  EXPECT_EQ(outline[36], (Vector2{2, 0}));
  for (std::size_t i = 1; i < 36; ++i) {
    EXPECT_LT(outline[i].y, 0) << i;
    EXPECT_NEAR(math::distance(outline[i], {1, 0}), 1, 1e-12) << i;
  }
  // A point already at the end of the list is not repeated.
  std::vector<Vector2> points{outline[1]};
  loop.appendSegmentPoints(points, 0);
  // The segment's 35 arc points are appended after outline[1], which equals the first of them, so
  // only 34 join it.
  EXPECT_EQ(points.size(), 35u);
}

TEST(HatchLoop, EllipticalEdgesAreFlattenedAndHostileSweepsBounded) {
  HatchLoop loop;
  loop.vertices = {{1, 0}};
  loop.ellipses.push_back({0, {0, 0}, {1, 0}, {0, 0.5}, 0, 2 * pi});
  auto outline = loop.outline();
  // A whole turn in 5-degree steps is 72 steps, 71 inner points, plus the one vertex.
  ASSERT_EQ(outline.size(), 1u + 71u);
  for (const Vector2 p : outline) EXPECT_NEAR(p.x * p.x + 4 * p.y * p.y, 1, 1e-12);

  // A span beyond a whole turn stops at one turn.
  loop.ellipses[0].t1 = 1e300;
  EXPECT_EQ(loop.outline().size(), 1u + 71u);
  loop.ellipses[0].t1 = std::numeric_limits<double>::quiet_NaN();
  // A NaN end adds no points, leaving only the vertex.
  EXPECT_EQ(loop.outline().size(), 1u);
}

TEST(HatchSpline, PointsAreClampedToTheKnotsAndZeroWeightsGiveTheFirstPoint) {
  HatchSpline s;
  s.degree = 2;
  s.knots = {0, 0, 0, 1, 1, 1};
  s.controlPoints = {{0, 0}, {1, 2}, {2, 0}};
  EXPECT_EQ(s.pointAt(-5), (Vector2{0, 0}));
  EXPECT_EQ(s.pointAt(5), (Vector2{2, 0}));
  // The quadratic midpoint is 0.25 * (0, 0) + 0.5 * (1, 2) + 0.25 * (2, 0) = (1, 1).
  EXPECT_TRUE(near(s.pointAt(0.5), {1, 1}, 1e-15));
  s.rational = true;
  s.weights = {0, 0, 0};
  // All-zero weights cannot scale any point, and the result is the first control point rather than
  // NaN.
  EXPECT_EQ(s.pointAt(0.5), (Vector2{0, 0}));
}

TEST(HatchSpline, DegreesAndKnotsThatDoNotFitAreReadWithinTheVector) {
  HatchSpline s;
  s.degree = 7;
  s.controlPoints = {{0, 0}, {4, 0}};
  s.knots = {0, 0, 1, 1};
  // A degree of 7 on two points is read as linear: a quarter of the way from (0, 0) to (4, 0) is
  // (1, 0).
  EXPECT_EQ(s.pointAt(0.25), (Vector2{1, 0}));
  s.knots = {0, 0};
  // No knot at the point count: the range runs to 1, along the polygon.
  EXPECT_EQ(s.pointAt(0.5), (Vector2{2, 0}));
  // In a loop's outline such an edge is left out: its segment is the straight
  // one between the vertices. A sound edge of the same points is sampled.
  struct Case {
    const char* what;
    std::int32_t degree;
    std::vector<double> knots;
    std::vector<Vector2> controlPoints;
    std::size_t points;
  };
  const std::vector<Case> cases{
      {"knots short of points + degree + 1", 1, {0, 0, 1}, {{0, 0}, {2, 3}, {4, 0}}, 2},
      {"degree not below the points", 3, {0, 0, 0, 0, 1, 1, 1}, {{0, 0}, {2, 3}, {4, 0}}, 2},
      {"knots far too short for the degree", 7, {0, 0}, {{0, 0}, {2, 3}, {4, 0}}, 2},
      {"no control points", 1, {0, 1}, {}, 2},
      {"sound", 1, {0, 0, 0.5, 1, 1}, {{0, 0}, {2, 3}, {4, 0}}, 2 + 23},
  };
  for (const Case& c : cases) {
    HatchLoop loop;
    loop.vertices = {{0, 0}, {4, 0}};
    HatchSpline edge;
    edge.degree = c.degree;
    edge.knots = c.knots;
    edge.controlPoints = c.controlPoints;
    loop.splines.push_back(edge);
    const auto outline = loop.outline();
    // Only the sound degree-1 spline is sampled, adding 23 points; every other case keeps just the
    // two vertices.
    EXPECT_EQ(outline.size(), c.points) << c.what;
    HatchEntity hatch({loop}, 0, "SOLID");
    // The bounds follow the outline: a sampled edge reaches the control point at y = 3, a straight
    // one stays at 0.
    EXPECT_EQ(hatch.bounds().max.y, c.points == 2 ? 0.0 : 3.0) << c.what;
  }
}

TEST(HatchEntity, IslandStylesDropNestedLoops) {
  std::vector<HatchLoop> loops{square(0, 10), square(2, 8), square(4, 6), HatchLoop{}};
  HatchEntity hatch(std::move(loops), 0, "SOLID");
  // Island style 0 keeps every loop, the empty one included.
  EXPECT_EQ(hatch.effectiveLoops().size(), 4u);
  hatch.islandStyle = 1;
  const auto outer = hatch.effectiveLoops();
  // Style 1 keeps two loops, the second being square(2, 8), and drops the innermost square and the
  // empty loop.
  ASSERT_EQ(outer.size(), 2u);
  EXPECT_EQ(outer[1].vertices.front(), (Vector2{2, 2}));
  hatch.islandStyle = 2;
  ASSERT_EQ(hatch.effectiveLoops().size(), 1u);
  EXPECT_EQ(hatch.effectiveLoops()[0].vertices.front(), (Vector2{0, 0}));
}

TEST(HatchEntity, SettersTakeTheirArgumentOverAndCopiesAreDeep) {
  HatchEntity hatch({square(0, 1)}, 1, "ANSI31");
  EXPECT_EQ(hatch.patternScale, 1.0);
  EXPECT_FALSE(hatch.ownPattern.has_value());
  std::optional<HatchPattern> pattern = HatchPattern{"MINE", "", {}};
  hatch.setOwnPattern(std::move(pattern));
  // The setter leaves the moved-from optional empty.
  EXPECT_FALSE(pattern.has_value());
  EXPECT_EQ(hatch.ownPattern->name, "MINE");
  std::vector<Vector2> seeds{{0.5, 0.5}};
  hatch.setSeedPoints(std::move(seeds));
  EXPECT_TRUE(seeds.empty());
  HatchGradient gradient;
  gradient.stops = {{0, 5, 0x0000FF}, {1, 1, 0xFF0000}};
  std::optional<HatchGradient> fill = gradient;
  hatch.setGradient(std::move(fill));

  const auto copy = hatch.clone();
  const auto& same = dynamic_cast<const HatchEntity&>(*copy);
  ASSERT_TRUE(same.gradient.has_value());
  // The name was never set, so "LINEAR" is its default carried over by the copy.
  EXPECT_EQ(same.gradient->name, "LINEAR");
  ASSERT_EQ(same.gradient->stops.size(), 2u);
  EXPECT_EQ(same.gradient->stops[1].rgb, 0xFF0000);
  EXPECT_EQ(same.seedPoints, (std::vector<Vector2>{{0.5, 0.5}}));
  EXPECT_EQ(same.ownPattern, hatch.ownPattern);
}

TEST(HatchEntity, TransformMapsEdgesExactlyAndAMirrorTurnsBulgesOver) {
  HatchLoop loop = square(0, 2);
  loop.bulges = {0.5};
  loop.ellipses.push_back({1, {2, 1}, {0, 1}, {-0.5, 0}, 0, pi});
  HatchEntity hatch({loop}, 0, "SOLID");
  // Translating after mirroring maps x to 3 - x, so the square from 0 to 2 lands at x from 1 to 3.
  const Matrix4 m = Matrix4::translation({3, 0, 0}) * Matrix4::scaling({-1, 1, 1});
  hatch.transform(m);
  const HatchLoop& moved = hatch.loops[0];
  // A mirror reverses the loop's turning sense, so the bulge changes sign.
  EXPECT_EQ(moved.bulges[0], -0.5);
  const HatchEllipseEdge& e = moved.ellipses[0];
  for (const double t : {0.0, 1.0, 2.5}) {
    const HatchEllipseEdge& old = loop.ellipses[0];
    EXPECT_TRUE(near(e.center + e.u * std::cos(t) + e.v * std::sin(t),
                     m.transformPoint(old.center + old.u * std::cos(t) + old.v * std::sin(t)), 1e-15));
  }
  // The bulged bottom edge dips to y = -0.5 under its chord.
  const math::Bounds2 box = hatch.bounds();
  // A bulge of 0.5 on a chord of 2 sags 0.5 * 2 / 2 = 0.5 below it.
  EXPECT_TRUE(near(box.min, {1, -0.5}, 1e-12));
  EXPECT_TRUE(near(box.max, {3, 2}, 1e-12));
}

TEST(Solid2DEntity, OutlinesInDrawingOrder) {
  const Solid2DEntity quad({0, 0}, {1, 0}, {0, 1}, {1, 1});
  // The corners are given in crossing order and the outline swaps the last two, visiting 0, 1, 3,
  // 2.
  EXPECT_EQ(quad.outline(), (std::vector<Vector2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  const Solid2DEntity triangle({0, 0}, {1, 0}, {0, 1}, {0, 1});
  // When the last two corners are equal, one is dropped and the outline is a triangle.
  EXPECT_EQ(triangle.outline(), (std::vector<Vector2>{{0, 0}, {1, 0}, {0, 1}}));
}

}  // namespace
}  // namespace torv::engine
