/*
 * Exercises the plan curve entities (line, circle, arc, ellipse and point) through the operations
 * they share: transform by a Matrix4, closestPoint and distanceTo, bounds, gripPoints and
 * moveGrip, and clone. The tests check how a transform folds out-of-plane effects into an entity's
 * plan data, such as a line's elevation and optional end heights. They also check that arc angles
 * and ellipse parameters stay counter-clockwise under mirrors, and that degenerate, huge or NaN
 * input still gives an answer. The near and pi helpers come from the shared fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <numbers>

#include "fixtures.hpp"
#include "torv/engine/curve_entities.hpp"

namespace torv::engine {
namespace {

using fixture::near;
using math::Bounds2;
using math::Matrix4;
using math::Vector2;
using math::Vector3;

using fixture::pi;

// Once the two ends reach different heights the line becomes 3D: heights holds the z of start and
// end (2 and 6) and elevation drops to 0.
TEST(LineEntity, LiftingOneEndMakesA3DLineAndLayingItFlatGivesItBack) {
  LineEntity line({0, 0}, {4, 0});
  line.elevation = 2;
  // z' = z + x: the end at x = 4 rises to 6, the start stays at 2.
  Matrix4 lift;
  lift.at(2, 0) = 1;
  line.transform(lift);
  ASSERT_TRUE(line.heights.has_value());
  EXPECT_EQ(*line.heights, (std::pair{2.0, 6.0}));
  EXPECT_EQ(line.elevation, 0);

  // Scaling z by 0 and putting 3 in m[14] brings both ends to z = 3, so heights is cleared and the
  // shared height returns to elevation.
  Matrix4 flatten = Matrix4::scaling({1, 1, 0});
  flatten.m[14] = 3;
  line.transform(flatten);
  EXPECT_FALSE(line.heights.has_value());
  EXPECT_EQ(line.elevation, 3);
  EXPECT_EQ(line.end, (Vector2{4, 0}));
}

TEST(LineEntity, ClosestPointIsClampedAndADegenerateLineAnswersItsStart) {
  const LineEntity line({0, 0}, {2, 0});
  EXPECT_EQ(line.closestPoint({1, 5}), (Vector2{1, 0}));
  EXPECT_EQ(line.closestPoint({-3, 1}), (Vector2{0, 0}));
  EXPECT_EQ(line.closestPoint({9, 1}), (Vector2{2, 0}));
  EXPECT_DOUBLE_EQ(line.distanceTo({1, 5}), 5);
  EXPECT_EQ(LineEntity({1, 1}, {1, 1.000001}).closestPoint({5, 5}), (Vector2{1, 1}));
}

// The grips are start, midpoint and end. Moving grip 1 from (1, 0) to (1, 3) shifts both ends by
// (0, 3), and an index past the end, such as 7, changes nothing.
TEST(LineEntity, TheMidpointGripMovesBothEnds) {
  LineEntity line({0, 0}, {2, 0});
  EXPECT_EQ(line.gripPoints(), (std::vector<Vector2>{{0, 0}, {1, 0}, {2, 0}}));
  line.moveGrip(1, {1, 3});
  EXPECT_EQ(line.start, (Vector2{0, 3}));
  EXPECT_EQ(line.end, (Vector2{2, 3}));
  line.moveGrip(7, {9, 9});
  EXPECT_EQ(line.end, (Vector2{2, 3}));
}

// The copy keeps heights, layer and the xdata stored under APP, but gets its own id.
TEST(LineEntity, ACloneKeepsHeightsPropertiesAndXdata) {
  LineEntity line({0, 0}, {1, 1});
  line.setHeights(1, 2);
  line.layer = "L";
  std::vector<XdataValue> data{{1000, std::string("x")}};
  line.setXdata("APP", std::move(data));
  const auto copy = line.clone();
  const auto& same = dynamic_cast<const LineEntity&>(*copy);
  EXPECT_EQ(same.heights, line.heights);
  EXPECT_EQ(same.layer, "L");
  EXPECT_NE(same.xdata("APP"), nullptr);
  EXPECT_NE(same.id, line.id);
}

// The centre follows the matrix and the radius takes the mean of the axis scales' sizes. For (2,
// 4), (2 + 4) / 2 = 3 turns radius 2 into 6, while a mirror (-1, 1) keeps a mean of 1 and radius
// 2.
TEST(CircleEntity, StaysACircleWithTheMeanScaleUnderAnyMatrix) {
  CircleEntity circle({1, 1}, 2);
  circle.transform(Matrix4::scaling({2, 4, 1}));
  EXPECT_EQ(circle.center, (Vector2{2, 4}));
  EXPECT_DOUBLE_EQ(circle.radius, 6);

  CircleEntity mirrored({1, 1}, 2);
  mirrored.transform(Matrix4::scaling({-1, 1, 1}));
  EXPECT_EQ(mirrored.center, (Vector2{-1, 1}));
  EXPECT_DOUBLE_EQ(mirrored.radius, 2);
}

// Distance is measured to the rim: 2 - 0.5 = 1.5 inside and 5 - 2 = 3 outside. The centre has no
// direction, so it gets the angle-0 point (2, 0).
TEST(CircleEntity, DistanceIsToTheRimAndTheCentreAnswersTheZeroAnglePoint) {
  const CircleEntity circle({0, 0}, 2);
  EXPECT_DOUBLE_EQ(circle.distanceTo({0, 0.5}), 1.5);
  EXPECT_DOUBLE_EQ(circle.distanceTo({0, 5}), 3);
  EXPECT_EQ(circle.closestPoint({0, 0}), (Vector2{2, 0}));
  EXPECT_EQ(circle.closestPoint({0, -7}), (Vector2{0, -2}));
  EXPECT_EQ(circle.bounds(), (Bounds2{{-2, -2}, {2, 2}}));
}

// Grip 0 is the centre and moves it. Grip 3 at (0, 4) sets the radius to its distance from the
// centre, 4.
TEST(CircleEntity, AnyGripButTheCentreSetsTheRadius) {
  CircleEntity circle({0, 0}, 1);
  EXPECT_EQ(circle.gripPoints().size(), 5u);
  circle.moveGrip(3, {0, 4});
  EXPECT_EQ(circle.radius, 4);
  circle.moveGrip(0, {1, 1});
  EXPECT_EQ(circle.center, (Vector2{1, 1}));
}

// The mirror maps the quarter from 0 to 90 degrees onto 90 to 180 degrees, but traced clockwise.
// Exchanging the ends keeps startAngle < endAngle counter-clockwise.
TEST(ArcEntity, AMirrorExchangesTheEndsSoTheArcStillRunsCounterClockwise) {
  ArcEntity arc({0, 0}, 1, 0, pi / 2);
  arc.transform(Matrix4::scaling({-1, 1, 1}));
  EXPECT_NEAR(arc.startAngle, pi / 2, 1e-12);
  EXPECT_NEAR(arc.endAngle, pi, 1e-12);
  EXPECT_DOUBLE_EQ(arc.radius, 1);
}

// With equal angles the sweep is a full turn, so every angle, negative ones included, is contained
// and the bounds are the whole circle.
TEST(ArcEntity, EqualAnglesAreAFullTurn) {
  const ArcEntity arc({0, 0}, 1, 1, 1);
  EXPECT_DOUBLE_EQ(arc.sweep(), 2 * pi);
  for (const double a : {0.0, 2.0, 4.0, -1.0}) EXPECT_TRUE(arc.containsAngle(a)) << a;
  EXPECT_TRUE(near(arc.bounds(), {{-1, -1}, {1, 1}}, 1e-15));
}

TEST(ArcEntity, BoundsTakeTheQuadrantPointsTheArcPasses) {
  // From 45 to 135 degrees: over the top, not the sides.
  const ArcEntity arc({0, 0}, 2, pi / 4, 3 * pi / 4);
  // s = sqrt(2) is 2·sin(45°): the height of both ends and the half-width of the arc.
  const double s = std::sqrt(2.0);
  EXPECT_TRUE(near(arc.bounds(), {{-s, s}, {s, 2}}, 1e-12));
  // A negative difference is raised by a turn: from 135 to 45 degrees the
  // long way round.
  const ArcEntity around({0, 0}, 2, 3 * pi / 4, pi / 4);
  // The long way passes 180, 270 and 0 degrees, so left, bottom and right reach radius 2 and only
  // the top stops at the ends' height s.
  EXPECT_TRUE(near(around.bounds(), {{-2, -2}, {2, s}}, 1e-12));
}

// (3, 3) projects into the quarter at (√½, √½), and (2, -0.5) and (-0.5, 2) fall outside it,
// nearer the start and the end. (-1, -1) is √5 from each end, a tie that goes to the start.
TEST(ArcEntity, ClosestPointOffTheArcIsTheNearerEndAndTheStartOnATie) {
  const ArcEntity arc({0, 0}, 1, 0, pi / 2);
  EXPECT_TRUE(near(arc.closestPoint({3, 3}), {std::sqrt(0.5), std::sqrt(0.5)}, 1e-15));
  EXPECT_TRUE(near(arc.closestPoint({2, -0.5}), {1, 0}, 1e-15));
  EXPECT_TRUE(near(arc.closestPoint({-1, -1}), arc.startPoint(), 0));
  EXPECT_TRUE(near(arc.closestPoint({-0.5, 2}), {0, 1}, 1e-15));
  // The centre: the start point.
  EXPECT_TRUE(near(arc.closestPoint({0, 0}), {1, 0}, 0));
}

// A sweep of 1e300 radians and a NaN end angle both still give bounds, closest points and four
// grips. The NaN arc is taken as a full turn from 0, so its grip 1, the middle, lands at angle π,
// at (-1, 0).
TEST(ArcEntity, HugeAndNaNAnglesStillAnswer) {
  const ArcEntity huge({0, 0}, 1, 0, 1e300);
  EXPECT_FALSE(huge.bounds().isEmpty());
  EXPECT_TRUE(near(huge.closestPoint({0, 3}), {0, 1}, 1e-15));
  EXPECT_EQ(huge.gripPoints().size(), 4u);

  const ArcEntity broken({0, 0}, 1, 0, std::numeric_limits<double>::quiet_NaN());
  EXPECT_DOUBLE_EQ(broken.sweep(), 2 * pi);
  (void)broken.bounds();
  EXPECT_TRUE(near(broken.closestPoint({0, 3}), {0, 1}, 1e-15));
  const auto grips = broken.gripPoints();
  ASSERT_EQ(grips.size(), 4u);
  EXPECT_TRUE(near(grips[1], {-1, 0}, 1e-15));
}

// Grip 1 is the arc's middle, (√½, √½) here. Moving grip 0 to (0, -3) sets both the start angle,
// -π/2, and the radius, 3. Grip 1 changes only the radius, and grip 3 moves the centre.
TEST(ArcEntity, GripsMoveEndsRadiusAndCentre) {
  ArcEntity arc({0, 0}, 1, 0, pi / 2);
  const auto grips = arc.gripPoints();
  EXPECT_TRUE(near(grips[1], {std::sqrt(0.5), std::sqrt(0.5)}, 1e-15));
  arc.moveGrip(0, {0, -3});
  EXPECT_DOUBLE_EQ(arc.startAngle, -pi / 2);
  EXPECT_DOUBLE_EQ(arc.radius, 3);
  arc.moveGrip(1, {0, 5});
  EXPECT_DOUBLE_EQ(arc.radius, 5);
  EXPECT_DOUBLE_EQ(arc.startAngle, -pi / 2);
  arc.moveGrip(3, {7, 7});
  EXPECT_EQ(arc.center, (Vector2{7, 7}));
}

// Scaling y by 8 leaves the axis (2, 0) at length 2 but stretches the minor half-axis of 1 to 8.
// The longer one becomes the major axis (0, 8), and the ratio becomes 2 / 8 = 0.25.
TEST(EllipseEntity, NonUniformScaleFindsTheNewPrincipalAxes) {
  EllipseEntity e({0, 0}, {2, 0}, 0.5);
  e.transform(Matrix4::scaling({1, 8, 1}));
  EXPECT_TRUE(near(e.majorAxis, {0, 8}, 1e-12));
  EXPECT_NEAR(e.minorRatio, 0.25, 1e-12);
  EXPECT_TRUE(e.isFull());
}

// The flat ellipse spans ±2 by ±1 around (1, 1). Turning the major axis upright exchanges the two
// extents.
TEST(EllipseEntity, FullBoundsFollowTheRotation) {
  const EllipseEntity flat({1, 1}, {2, 0}, 0.5);
  EXPECT_TRUE(near(flat.bounds(), {{-1, 0}, {3, 2}}, 1e-15));
  const EllipseEntity upright({1, 1}, {0, 2}, 0.5);
  EXPECT_TRUE(near(upright.bounds(), {{0, -1}, {2, 3}}, 1e-15));
}

// Parameters 0 to π/2 run from (2, 0) to (0, 1) through the first quadrant only, so the box is (0,
// 0) to (2, 1).
TEST(EllipseEntity, PartialBoundsTakeOnlyTheExtremesOnTheArc) {
  EllipseEntity e({0, 0}, {2, 0}, 0.5);
  e.startParam = 0;
  e.endParam = pi / 2;
  EXPECT_TRUE(near(e.bounds(), {{0, 0}, {2, 1}}, 1e-12));
}

// A transformed partial ellipse still runs through the images of its ends,
// with the mirror exchanging them.
TEST(EllipseEntity, APartialEllipseKeepsItsEndsUnderMoveScaleAndMirror) {
  const Matrix4 cases[] = {
      Matrix4::translation({3, -1, 0}) * Matrix4::rotationZ(0.7),
      Matrix4::scaling({3, 0.5, 1}),
      Matrix4::scaling({-1, 1, 1}) * Matrix4::rotationZ(0.3),
  };
  for (const Matrix4& m : cases) {
    EllipseEntity e({1, 2}, {2, 1}, 0.4);
    e.startParam = 0.3;
    e.endParam = 2.0;
    const Vector2 first = m.transformPoint(e.pointAt(e.startParam));
    const Vector2 last = m.transformPoint(e.pointAt(e.endParam));
    // A negative determinant of the upper-left 2×2 block marks a mirror, after which the images of
    // the two ends must appear exchanged.
    const bool mirror = m.at(0, 0) * m.at(1, 1) - m.at(1, 0) * m.at(0, 1) < 0;
    e.transform(m);
    EXPECT_TRUE(near(e.pointAt(e.startParam), mirror ? last : first, 1e-9));
    EXPECT_TRUE(near(e.pointAt(e.endParam), mirror ? first : last, 1e-9));
  }
}

// Newton against a dense walk of the curve, around a whole ellipse and on
// an arc whose nearest point may be an end.
TEST(EllipseEntity, ClosestPointMatchesADenseSearch) {
  EllipseEntity full({1, -1}, {3, 1}, 0.35);
  EllipseEntity partial(full.center, full.majorAxis, full.minorRatio);
  partial.startParam = 0.5;
  partial.endParam = 4.0;
  // A linear congruential step with a fixed seed makes the trials repeatable. The top 24 bits of
  // the seed, divided by 2^24, give [0, 1), which is mapped onto [-6, 6).
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1 << 24) * 12 - 6;
  };
  for (int trial = 0; trial < 200; ++trial) {
    const Vector2 p{next(), next()};
    for (const EllipseEntity* e : {&full, &partial}) {
      // The partial curve is sampled over its own range, 0.5 to 0.5 + 3.5 = 4.0, with 20001
      // samples per curve.
      const double sweep = e == &full ? 2 * pi : 3.5;
      const double start = e == &full ? 0 : 0.5;
      double best = std::numeric_limits<double>::infinity();
      for (int i = 0; i <= 20000; ++i) best = std::min(best, math::distance(p, e->pointAt(start + sweep * i / 20000)));
      // No worse than any sample, as a wrong local minimum or a converged
      // root thrown away would be.
      EXPECT_LE(math::distance(p, e->closestPoint(p)), best + 1e-9)
          << std::setprecision(17) << "(" << p.x << ", " << p.y << ") " << (e == &full ? "full" : "partial");
    }
  }
}

// (3, -2) lies past the start, so the start (2, 0) is nearest, and (-2, 3) gets the end (0, 1). A
// zero major axis collapses the ellipse to its centre.
TEST(EllipseEntity, BeyondAnEndTheEndIsNearest) {
  EllipseEntity e({0, 0}, {2, 0}, 0.5);
  e.startParam = 0;
  e.endParam = pi / 2;
  EXPECT_TRUE(near(e.closestPoint({3, -2}), {2, 0}, 1e-12));
  EXPECT_TRUE(near(e.closestPoint({-2, 3}), {0, 1}, 1e-12));
  EXPECT_EQ(EllipseEntity({5, 5}, {0, 0}, 0.5).closestPoint({0, 0}), (Vector2{5, 5}));
}

TEST(EllipseEntity, GripsMoveAxesRatioAndParameters) {
  EllipseEntity e({0, 0}, {2, 0}, 0.5);
  // The full ellipse lists five grips.
  EXPECT_EQ(e.gripPoints().size(), 5u);
  // (0, 5) would give a ratio of 5 / 2, which is clamped to 1. Grip 4 at the centre would give 0,
  // which is raised to the floor of 1e-6.
  e.moveGrip(2, {0, 5});
  EXPECT_EQ(e.minorRatio, 1);
  e.moveGrip(4, {0, 0});
  EXPECT_EQ(e.minorRatio, 1e-6);
  // Grip 3 is the far end of the major axis, so placing it at (0, -4) sets the axis to (0, 4).
  e.moveGrip(3, {0, -4});
  EXPECT_EQ(e.majorAxis, (Vector2{0, 4}));
  // (-3, 0) lies a quarter turn counter-clockwise from the new major axis (0, 4), so endParam
  // becomes π/2. The ellipse is now partial and lists seven grips.
  e.moveGrip(6, {-3, 0});
  EXPECT_NEAR(e.endParam, pi / 2, 1e-9);
  ASSERT_EQ(e.gripPoints().size(), 7u);
  // A degenerate ellipse has no parameter to give; the grip is ignored.
  EllipseEntity flat({0, 0}, {0, 0}, 0.5);
  flat.startParam = 1;
  flat.moveGrip(5, {1, 1});
  EXPECT_EQ(flat.startParam, 1);
  // parameterOf answers NaN when the major axis is zero.
  EXPECT_TRUE(std::isnan(flat.parameterOf({1, 1})));
}

// A point's bounds are itself, any grip index moves it, and only the x and y of a translation
// apply.
TEST(PointEntity, IsItsOwnEverything) {
  PointEntity point({1, 2});
  EXPECT_EQ(point.bounds(), (Bounds2{{1, 2}, {1, 2}}));
  EXPECT_DOUBLE_EQ(point.distanceTo({4, 6}), 5);
  point.moveGrip(9, {3, 3});
  EXPECT_EQ(point.position, (Vector2{3, 3}));
  point.transform(Matrix4::translation({1, 0, 5}));
  EXPECT_EQ(point.position, (Vector2{4, 3}));
}

}  // namespace
}  // namespace torv::engine
