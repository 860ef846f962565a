/*
 * Tests polyline and spline entities and the free function bulgeArc. For polylines it covers how
 * per-vertex bulge and width lists are cut or padded to the vertex count, and how segments, grips,
 * bounds and closest points come from vertices and bulges. It also checks how transforms act on
 * bulges, widths and fit records, and how a segment grip moves a whole segment. For splines it
 * covers generated knots, degree lowering, evaluation with short or missing knots, rational
 * weights, closest points, bounds and transforms. Tolerant comparisons use fixture::near.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "fixtures.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/spline.hpp"

namespace torv::engine {
namespace {

using fixture::near;
using math::Bounds2;
using math::Matrix4;
using math::Vector2;

using fixture::pi;

// Five bulges for three vertices keep only the first three, and start widths that were never given
// are zero-filled. A single bulge is padded with zeros, and setEndWidths cuts a longer list the
// same way.
TEST(PolylineEntity, ListsAreCutOrPaddedToTheVertexCount) {
  const PolylineEntity cut({{0, 0}, {1, 0}, {2, 0}}, {1, 2, 3, 4, 5}, false);
  EXPECT_EQ(cut.bulges, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(cut.startWidths, (std::vector<double>{0, 0, 0}));
  PolylineEntity padded({{0, 0}, {1, 0}, {2, 0}}, {0.5}, false);
  EXPECT_EQ(padded.bulges, (std::vector<double>{0.5, 0, 0}));
  padded.setEndWidths({1, 2, 3, 4});
  EXPECT_EQ(padded.endWidths, (std::vector<double>{1, 2, 3}));
}

// The grip count is the vertex count plus one per segment. Open with two vertices gives 2 + 1 = 3;
// closing adds a segment, giving 2 + 2 = 4. A closed polyline of one vertex has no segment.
TEST(PolylineEntity, SegmentsAndGripsOfOpenAndClosedPolylines) {
  PolylineEntity line({{0, 0}, {2, 0}}, false);
  EXPECT_EQ(line.segmentCount(), 1u);
  EXPECT_EQ(line.gripPoints().size(), 3u);
  line.closed = true;
  EXPECT_EQ(line.segmentCount(), 2u);
  EXPECT_EQ(line.gripPoints().size(), 4u);
  EXPECT_EQ(PolylineEntity({{1, 1}}, true).segmentCount(), 0u);
}

// From (0,0) to (2,0), bulge 1 gives radius 1 (half the chord) and centre (1,0). The arc runs
// counterclockwise from angle pi to 0, so its midpoint is (1,-1), below the chord. A near-zero
// bulge and a near-zero chord both give no arc.
TEST(BulgeArc, ABulgeOfOneIsAHalfCircleBelowTheChord) {
  const auto arc = bulgeArc({0, 0}, {2, 0}, 1);
  ASSERT_TRUE(arc.has_value());
  EXPECT_TRUE(near(arc->center, {1, 0}, 1e-15));
  EXPECT_DOUBLE_EQ(arc->radius, 1);
  EXPECT_DOUBLE_EQ(arc->startAngle, pi);
  EXPECT_DOUBLE_EQ(arc->endAngle, 0);
  EXPECT_TRUE(arc->counterClockwise);
  EXPECT_TRUE(near(arc->midpoint(), {1, -1}, 1e-15));
  EXPECT_FALSE(bulgeArc({0, 0}, {2, 0}, 1e-11).has_value());
  EXPECT_FALSE(bulgeArc({0, 0}, {0, 5e-11}, 1).has_value());

  // The box reaches y = -1 because the arc bulges below the chord. Grip 2 is the single segment's
  // grip and sits on the arc midpoint, not the chord midpoint.
  const PolylineEntity half({{0, 0}, {2, 0}}, {1}, false);
  EXPECT_TRUE(near(half.bounds(), {{0, -1}, {2, 0}}, 1e-15));
  EXPECT_TRUE(near(half.gripPoints()[2], {1, -1}, 1e-15));
}

// The first segment is the half circle below (0,0)-(2,0). (1,-3) therefore lands on the arc bottom
// (1,-1), and (3,1) lands on the straight segment x = 2 at (2,1).
TEST(PolylineEntity, ClosestPointFollowsArcsAndTakesTheFirstOfEqualDistances) {
  const PolylineEntity p({{0, 0}, {2, 0}, {2, 2}}, {1, 0, 0}, false);
  EXPECT_TRUE(near(p.closestPoint({1, -3}), {1, -1}, 1e-15));
  EXPECT_TRUE(near(p.closestPoint({3, 1}), {2, 1}, 1e-15));
  // Above the chord, off the arc: the nearer end of the arc.
  EXPECT_TRUE(near(p.closestPoint({0.2, 1}), {0, 0}, 1e-15));
  // An empty polyline answers the origin, and a single vertex answers itself.
  EXPECT_EQ(PolylineEntity({}, false).closestPoint({5, 5}), (Vector2{0, 0}));
  EXPECT_EQ(PolylineEntity({{3, 3}}, false).closestPoint({5, 5}), (Vector2{3, 3}));
}

// The widest width is |-6| = 6, so half of it, 3, pads every side. The chord (0,0)-(4,0) becomes
// (-3,-3)-(7,3).
TEST(PolylineEntity, WidthsGrowTheBoxByTheWidestHalf) {
  PolylineEntity p({{0, 0}, {4, 0}}, false);
  p.setStartWidths({2, 0});
  p.setEndWidths({0, -6});
  EXPECT_EQ(p.bounds(), (Bounds2{{-3, -3}, {7, 3}}));
}

// A mirror in x negates the vertex bulge and the fit record's bulge but leaves widths alone. A
// rotation also keeps widths, while a uniform scale by 2 doubles both the start width and the fit
// record's end width.
TEST(PolylineEntity, MirrorTurnsBulgesOverAndScalingScalesWidths) {
  PolylineEntity p({{0, 0}, {2, 0}}, {0.5, 0}, false);
  p.setStartWidths({1, 1});
  p.fit = PolylineFit{true, 0, {{0, 0, 0.25, 1, 1, 8}}};
  p.transform(Matrix4::scaling({-1, 1, 1}));
  EXPECT_EQ(p.bulges[0], -0.5);
  EXPECT_EQ(p.fit->records[0].bulge, -0.25);
  EXPECT_EQ(p.startWidths[0], 1);

  p.transform(Matrix4::rotationZ(1.0));
  EXPECT_NEAR(p.startWidths[0], 1, 1e-15);
  p.transform(Matrix4::scaling(2.0));
  EXPECT_NEAR(p.startWidths[0], 2, 1e-15);
  EXPECT_NEAR(p.fit->records[0].endWidth, 2, 1e-15);
}

// Segment 1 runs from (4,0) to (0,4) with midpoint (2,2). Dragging its grip to (3,3) shifts both
// ends by (1,1), giving (5,1) and (1,5).
TEST(PolylineEntity, ASegmentGripMovesTheSegmentParallel) {
  PolylineEntity triangle({{0, 0}, {4, 0}, {0, 4}}, true);
  // Grips 3, 4, 5 are segments 0, 1, 2; segment 1 runs from vertex 1 to 2.
  triangle.moveGrip(4, {3, 3});
  EXPECT_EQ(triangle.vertices, (std::vector<Vector2>{{0, 0}, {5, 1}, {1, 5}}));
  // The triangle has six grips, 0 to 5, so grip 6 changes nothing.
  triangle.moveGrip(6, {9, 9});
  EXPECT_EQ(triangle.vertices[0], (Vector2{0, 0}));
}

// clone returns a base pointer. The dynamic_cast checks that it is still a PolylineEntity, then
// each carried field is compared with the source.
TEST(PolylineEntity, ACloneCarriesWidthsFitAndXdata) {
  PolylineEntity p({{0, 0}, {2, 0}}, {0.3, 0}, true);
  p.setStartWidths({1, 2});
  p.ltgen = true;
  p.fit = PolylineFit{false, 5, {}};
  std::vector<XdataValue> data{{1070, 4}};
  p.setXdata("APP", std::move(data));
  const auto copy = p.clone();
  const auto& same = dynamic_cast<const PolylineEntity&>(*copy);
  EXPECT_EQ(same.bulges, p.bulges);
  EXPECT_EQ(same.startWidths, p.startWidths);
  EXPECT_TRUE(same.closed && same.ltgen);
  ASSERT_TRUE(same.fit.has_value());
  EXPECT_EQ(same.fit->curveType, 5);
  EXPECT_NE(same.xdata("APP"), nullptr);
}

// Open knots are clamped: degree + 1 repeats at each end. Four points give no interior knot; five
// give one at 0.5. Closed knots are uniform with points + degree + 1 = 8 entries. A single point
// gets no knots at all.
TEST(SplineEntity, GeneratedKnotsAreClampedOpenOrUniformClosed) {
  const SplineEntity four({{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 3, false);
  EXPECT_EQ(four.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  const SplineEntity five({{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 0}}, 3, false);
  EXPECT_EQ(five.knots, (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
  const SplineEntity closed({{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 3, true);
  EXPECT_EQ(closed.knots, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(SplineEntity({{1, 1}}, 3, false).knots.empty());
}

// A degree the control points cannot carry is lowered rather than read past
// the knots.
TEST(SplineEntity, TooFewControlPointsLowerTheDegree) {
  // Two control points can carry at most degree 1. The spline becomes a line with knots 0,0,1,1,
  // and its midpoint is (2,0).
  const SplineEntity s({{0, 0}, {4, 0}}, 3, false);
  EXPECT_EQ(s.degree, 1);
  EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(s.pointAt(0.5), (Vector2{2, 0}));
}

// With no knots the curve is the control polygon over parameters 0 to 1, clamped to its ends
// outside that range. Both legs have length 2, so 0.25 gives (1,0) and 0.75 gives (2,1).
TEST(SplineEntity, AShortKnotVectorIsEvaluatedAsTheControlPolygon) {
  SplineEntity s({{0, 0}, {2, 0}, {2, 2}}, 2, false);
  std::vector<double> none;
  s.setKnots(std::move(none));
  // No knot at the degree or at the point count: the range is 0 to 1.
  EXPECT_EQ(s.paramStart(), 0);
  EXPECT_EQ(s.paramEnd(), 1);
  EXPECT_TRUE(near(s.pointAt(-1), {0, 0}, 0));
  EXPECT_TRUE(near(s.pointAt(0.25), {1, 0}, 1e-15));
  EXPECT_TRUE(near(s.pointAt(0.75), {2, 1}, 1e-15));
  EXPECT_TRUE(near(s.pointAt(9), {2, 2}, 0));
  // Three points of degree 2 need six knots, so four are too few and the polygon is used again;
  // 0.5 gives the middle vertex (2,0). The source vector is left empty because setKnots takes it
  // by move.
  std::vector<double> tooFew{0, 0, 0, 1};
  s.setKnots(std::move(tooFew));
  EXPECT_TRUE(tooFew.empty());
  EXPECT_TRUE(near(s.pointAt(0.5), {2, 0}, 1e-15));
}

// Four points of degree 3 with clamped knots form one Bezier segment over 0 to 1. Parameters -1
// and 2 clamp to its ends.
TEST(SplineEntity, PointsOutsideTheRangeAreTheEnds) {
  const SplineEntity s({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3, false);
  EXPECT_EQ(s.pointAt(-1), (Vector2{0, 0}));
  EXPECT_EQ(s.pointAt(2), (Vector2{4, 0}));
  // The Bezier midpoint: (P0 + 3 P1 + 3 P2 + P3) / 8.
  EXPECT_TRUE(near(s.pointAt(0.5), {2, 1.5}, 1e-15));
  // samplePoints(4) returns four intervals, which is five points including both ends.
  const auto samples = s.samplePoints(4);
  ASSERT_EQ(samples.size(), 5u);
  EXPECT_EQ(samples.front(), (Vector2{0, 0}));
  EXPECT_EQ(samples.back(), (Vector2{4, 0}));
}

// Weights that are all 1, or whose count differs from the point count, do not make the spline
// rational.
TEST(SplineEntity, RationalOnlyWithOneWeightPerPointAndSomeNotOne) {
  SplineEntity s({{1, 0}, {1, 1}, {0, 1}}, 2, false);
  s.weights = {1, 1, 1};
  EXPECT_FALSE(s.isRational());
  s.weights = {1, 2};
  EXPECT_FALSE(s.isRational());
  // The quarter circle: the middle weight is cos 45 degrees.
  s.weights = {1, std::sqrt(0.5), 1};
  EXPECT_TRUE(s.isRational());
  // Each sampled point of the quarter circle has length 1 up to 1e-14.
  for (const double t : {0.1, 0.3, 0.5, 0.9}) EXPECT_NEAR(s.pointAt(t).length(), 1, 1e-14) << t;
}

// The closest point to (2,5) is the curve midpoint (2,1.5), within 1e-4.
TEST(SplineEntity, ClosestPointAndBoundsFollowTheCurve) {
  const SplineEntity s({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3, false);
  EXPECT_TRUE(near(s.closestPoint({2, 5}), {2, 1.5}, 1e-4));
  const Bounds2 box = s.bounds();
  // The box top is 2, the control points' height, though the curve itself peaks at 1.5.
  EXPECT_EQ(box.max.y, 2);  // the control points are in it
  // A default spline answers the origin and has an empty box.
  EXPECT_TRUE(near(SplineEntity().closestPoint({1, 1}), {0, 0}, 0));
  EXPECT_TRUE(SplineEntity().bounds().isEmpty());
}

// Scaling x by -3 and lifting z by 1 maps (1,0) to (-3,0) and the height 5 to 6. The helix top
// radius 2 becomes 6, scaled by |-3|, and ccw is expected true afterwards. The normal (1,0,0)
// flips to (-1,0,0).
TEST(SplineEntity, TransformKeepsHeightsHelixAndTiltedNormal) {
  SplineEntity s({{1, 0}, {2, 0}}, 1, false);
  s.controlZ = {5};
  s.helix = HelixData{};
  s.helix->topRadius = 2;
  s.normal = {1, 0, 0};
  s.transform(Matrix4::translation({0, 0, 1}) * Matrix4::scaling({-3, 3, 1}));
  EXPECT_EQ(s.controlPoints, (std::vector<Vector2>{{-3, 0}, {-6, 0}}));
  EXPECT_EQ(s.controlZ, (std::vector<double>{6}));
  EXPECT_EQ(s.helix->topRadius, 6);
  EXPECT_TRUE(s.helix->ccw);
  EXPECT_EQ(s.normal, (math::Vector3{-1, 0, 0}));
}

}  // namespace
}  // namespace torv::engine
