/*
 * Checks the measurements a Sketch derives from its entities: the length of each kind, looked up
 * by entity id; a polyline whose chords stay within a given tolerance of the curve; and the
 * axis-aligned bounds of all entities together. Sketches are built with the fixture's sketchOf,
 * whose entities answer to ids 1, 2, 3… in list order. Ids past the last entity return zero length
 * and an empty polyline rather than an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/sketch/sketch.hpp"
#include "torv/sketch/spline.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;
using namespace fixture;
using fixture::kPi;

TEST(SketchLength, EachKindHasItsLength) {
  // Ids 1 to 9 follow this list. The ellipse with radii 1 and 1 and the elliptical arc with radii
  // 1 and 1 from 0 to 1 are circles in effect, so their lengths are 2π and 1. The two-point spline
  // is the straight 3-4-5 segment.
  Sketch s = sketchOf({Point{{1, 1}}, Line{{0, 0}, {3, 4}}, Circle{{0, 0}, 1}, Arc{{0, 0}, 2, 0, kPi / 2},
                       Ellipse{{0, 0}, 1, 1, 0.3}, Ellipse{{0, 0}, 2, 1, 0}, EllipticalArc{{0, 0}, 1, 1, 0, 0, 1},
                       Spline{{{1, 1}, {4, 5}}, true, {}}, Spline{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false, {}}});
  EXPECT_EQ(s.length(1), 0);
  EXPECT_EQ(s.length(2), 5);
  EXPECT_DOUBLE_EQ(s.length(3), 2 * kPi);
  EXPECT_DOUBLE_EQ(s.length(4), kPi);
  EXPECT_NEAR(s.length(5), 2 * kPi, 1e-12);
  // Entity 6 is the ellipse with radii 2 and 1, whose length has no closed form, so it is compared
  // with a fixed reference value to 1e-9.
  EXPECT_NEAR(s.length(6), 9.688448220547676, 1e-9);
  EXPECT_NEAR(s.length(7), 1, 1e-12);
  EXPECT_NEAR(s.length(8), 5, 1e-12);
  EXPECT_NEAR(s.length(9), 3, 1e-12);
  EXPECT_EQ(s.length(99), 0);
}

TEST(SketchPolyline, CirclesAndArcsGetChordsWithinTheTolerance) {
  Sketch s = sketchOf({Circle{{0, 0}, 10}, Arc{{0, 0}, 1, 0, kPi / 2}, Circle{{0, 0}, 1},
                       Ellipse{{1, 2}, 10, 3, 0.5}});
  // Radius 10, tolerance 0.01: half-angle θ = arccos(1 − 0.01/10) ≈ 0.0447, so n = ceil(2π/(2θ)) =
  // ceil(70.25) = 71 chords and 72 points, the last closing back on the first.
  auto circle = s.polyline(1, 0.01);
  ASSERT_EQ(circle.size(), 72u);
  expectNear(circle.front(), {10, 0});
  expectNear(circle.back(), circle.front(), 1e-12);
  // Each chord's middle is within the tolerance of the circle.
  for (std::size_t i = 1; i < circle.size(); ++i) {
    // A chord's middle is its point farthest inside the circle, so the radius minus that middle's
    // distance from the centre is the chord's error.
    EXPECT_LE(10 - ((circle[i] + circle[i - 1]) / 2).length(), 0.01 + 1e-12);
  }
  // A quarter arc of radius 1 with a tolerance of 5, larger than the radius itself, still gets 2
  // chords.
  EXPECT_EQ(s.polyline(2, 5).size(), 3u);
  // A zero tolerance does not run away; it gives a finite 2000 chords.
  EXPECT_EQ(s.polyline(3, 0).size(), 2001u);
  EXPECT_EQ(s.polyline(3, 5).size(), 9u);  // at least 8 chords round more than a half turn
  auto ellipse = s.polyline(4, 0.01);
  EXPECT_EQ(ellipse.size(), 72u);  // counted as for a circle of the larger radius
  expectNear(ellipse.front(), ellipse.back(), 1e-12);
  EXPECT_TRUE(s.polyline(99, 0.1).empty());
}

// An elliptical arc is cut as a circle of its larger radius would be, evenly
// in its own parameter from its start to its end.
TEST(SketchPolyline, EllipticalArcsRunFromTheirStartToTheirEndByParameter) {
  const EllipticalArc arc{{1, 2}, 10, 3, 0.5, 1, 2.5};
  Sketch s = sketchOf({arc, EllipticalArc{{0, 0}, 2, 1, 0, 0, 4}});
  const Ellipse whole{arc.center, arc.radius_x, arc.radius_y, arc.rotation};
  const auto points = s.polyline(1, 0.01);
  // θ = arccos(1 − 0.01/10), n = ceil(1.5/(2θ)) = 17 chords.
  ASSERT_EQ(points.size(), 18u);
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The points are spaced evenly in the ellipse's parameter over the span 2.5 − 1 = 1.5, not
    // evenly in arc length, and each lies on the whole ellipse.
    expectNear(points[i], whole.pointAt(1 + 1.5 * static_cast<double>(i) / 17), 1e-12);
  }
  // The polyline's ends agree with the start and end points that pointPosition reports for the
  // same arc.
  expectNear(points.front(), core::valueOf(s.pointPosition({1, PointRole::start, 0})), 1e-12);
  expectNear(points.back(), core::valueOf(s.pointPosition({1, PointRole::end, 0})), 1e-12);
  EXPECT_EQ(s.polyline(2, 5).size(), 9u);  // at least 8 chords round more than a half turn
  EXPECT_EQ(s.polyline(2, 0).size(), 2001u);
}

TEST(SketchPolyline, SplinesRunFromTheirFirstPointToExactlyTheirLast) {
  Spline spline{{{0, 0}, {1, 2}, {3, 1}, {4, 3}}, true, {}};
  Sketch s = sketchOf({spline, Point{{2, 2}}, Line{{0, 0}, {1, 1}}});
  auto points = s.polyline(1, 1e-4);
  // The test uses exact equality, not a tolerance: the polyline begins and ends on the spline's
  // own first and last control points.
  EXPECT_EQ(points.front(), spline.points.front());
  EXPECT_EQ(points.back(), spline.points.back());
  // Chord middles stay within the tolerance of the curve.
  auto basis = splineBasis(spline);
  for (std::size_t i = 1; i < points.size(); ++i) {
    Vector2 middle = (points[i] + points[i - 1]) / 2;
    // The foot is the curve point closest to the chord's middle, found through the spline's basis,
    // so the distance between them is the chord's error.
    Vector2 foot = evaluateSpline(spline, basis.closestParameter(spline.points, middle), 0);
    EXPECT_LE(math::distance(middle, foot), 1e-4);
  }
  // A point yields its one position and a line its two ends, whatever the tolerance.
  EXPECT_EQ(s.polyline(2, 0.1), (std::vector<Vector2>{{2, 2}}));
  EXPECT_EQ(s.polyline(3, 0.1), (std::vector<Vector2>{{0, 0}, {1, 1}}));
}

// A failed ASSERT inside this void helper ends only the helper; the calling test goes on.
void expectBox(const std::optional<math::Bounds2>& box, Vector2 min, Vector2 max) {
  ASSERT_TRUE(box.has_value());
  expectNear(box->min, min, 1e-12);
  expectNear(box->max, max, 1e-12);
}

TEST(SketchBounds, ArcsReachTheirQuarterPointsOnlyWhereTheyPassThem) {
  double h = std::sqrt(2.0) / 2;
  // From π/4 to 3π/4 the arc passes π/2 and so reaches y = 1. It passes neither 0 nor π, so its x
  // stays between its ends at ±√2/2.
  expectBox(sketchOf({Arc{{0, 0}, 1, kPi / 4, 3 * kPi / 4}}).bounds(), {-h, h}, {h, 1});
  // From 3π/2 to 5π/2 the arc crosses angle 2π, where it reaches x = 1. Its ends give y = −1 and y
  // = 1, and it never goes left of x = 0.
  expectBox(sketchOf({Arc{{0, 0}, 1, 3 * kPi / 2, 5 * kPi / 2}}).bounds(), {0, -1}, {1, 1});
}

TEST(SketchBounds, EllipsesBoundTheirTurnedAxes) {
  // Turned a quarter, the radius 2 lies along y and the radius 1 along x.
  expectBox(sketchOf({Ellipse{{0, 0}, 2, 1, kPi / 2}}).bounds(), {-1, -2}, {1, 2});
  // The upper half of a turned ellipse reaches as high as the whole one.
  auto whole = sketchOf({Ellipse{{0, 0}, 2, 1, 0.4}}).bounds();
  auto arc = sketchOf({EllipticalArc{{0, 0}, 2, 1, 0.4, 0, kPi}}).bounds();
  ASSERT_TRUE(whole && arc);
  EXPECT_NEAR(arc->max.y, whole->max.y, 1e-12);
  EXPECT_LT(arc->min.y, 0);
  // The turned half dips below the x axis, but not as low as the whole ellipse does.
  EXPECT_GT(arc->min.y, whole->min.y);
}

TEST(SketchLength, AQuarterOfAnEllipseIsAQuarterOfItsLength) {
  Sketch s = sketchOf({EllipticalArc{{3, 1}, 2, 1, 0.7, kPi / 2, kPi}, EllipticalArc{{0, 0}, 2, 1, 0, 0, 2 * kPi}});
  // Entity 1 spans one quadrant of the parameter, π/2 to π. By symmetry that is a quarter of the
  // full length, whatever the rotation and offset.
  EXPECT_NEAR(s.length(1), 9.688448220547676 / 4, 1e-9);
  EXPECT_NEAR(s.length(2), 9.688448220547676, 1e-9);
}

TEST(SketchBounds, ASplineIsBoundedByItsCurveNotItsControlPoints) {
  // The quadratic Bézier of (0,0), (1,2), (2,0) peaks at (1, 1).
  auto box = sketchOf({Spline{{{0, 0}, {1, 2}, {2, 0}}, false, {}}}).bounds();
  ASSERT_TRUE(box.has_value());
  expectNear(box->min, {0, 0}, 1e-12);
  EXPECT_NEAR(box->max.x, 2, 1e-12);
  EXPECT_NEAR(box->max.y, 1, 0.003);  // within the polyline's tolerance
  // The box may fall short of the true peak by up to 0.003 but must never exceed it.
  EXPECT_LE(box->max.y, 1);
}

TEST(SketchBounds, EmptySketchHasNoneAndOnePointADegenerateBox) {
  EXPECT_FALSE(Sketch().bounds().has_value());
  Sketch s = sketchOf({Point{{3, -2}}});
  // A construction entity still counts toward the bounds, and a lone point gives a box of zero
  // size.
  s.entities[0].construction = true;
  expectBox(s.bounds(), {3, -2}, {3, -2});
  // Min x −1 comes from the circle, min y −2 from the point, and the max (5, 5) from the spline's
  // end.
  expectBox(sketchOf({Point{{3, -2}}, Circle{{0, 0}, 1}, Spline{{{0, 0}, {5, 5}}, false, {}}}).bounds(), {-1, -2},
            {5, 5});
}

}  // namespace
}  // namespace torv::kest::sketch
