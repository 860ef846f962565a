#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch {
namespace {

using namespace fixture;
using K = ConstraintKind;
using R = PointRole;
using fixture::kPi;

// Ids: 1 line, 2 line, 3 circle, 4 arc, 5 ellipse, 6 elliptical arc,
// 7 spline of four points, 8 point, 9 line.
Sketch everyKind() {
  // The spline's four points give it nodes to name by index. Point 8 is the only lone point, so it
  // serves wherever a free point is needed.
  return sketchOf({Line{{0, 0}, {1, 0}}, Line{{0, 1}, {1, 2}}, Circle{{5, 5}, 1}, Arc{{0, 0}, 2, 0, 1},
                   Ellipse{{9, 9}, 2, 1, 0}, EllipticalArc{{-9, 9}, 2, 1, 0, 0, 2},
                   Spline{{{0, 0}, {1, 1}, {2, 0}, {3, 1}}, false, {}}, Point{{4, 4}}, Line{{0, 5}, {1, 7}}});
}


// One check and its verdict. says is read through *c.says, so every case must give a string, at
// least "".
struct Case {
  Constraint c;
  const char* says;  // empty: accepted
};

// All cases in a list share the one sketch from everyKind. The trace shows the kind's key and the
// expected words, so a failure points at its own case.
void expectVerdicts(const std::vector<Case>& cases) {
  Sketch s = everyKind();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(constraintKey(c.c.kind)) + ": " + c.says);
    auto r = s.checkConstraint(c.c);
    // Comparing the first character with zero tests for the empty string, which marks an accepted
    // case.
    if (*c.says == 0) {
      // errorOf is reached only when r is an error, so a success streams an empty message.
      EXPECT_FALSE(core::isError(r)) << (core::isError(r) ? core::errorOf(r).message : "");
      continue;
    }
    // A refusal must have the refused code and the exact words; another code or any rewording
    // fails the case.
    auto e = refusalOf(r);
    EXPECT_EQ(e.code, core::code::refused);
    EXPECT_EQ(e.message, c.says);
  }
}

TEST(ConstraintCheck, ReferencesMustNameWhatTheSketchHas) {
  // Id 42 is not in the sketch, and a circle has no start role. A line's end with index 2 is no
  // point of it, while node 3 of the four-point spline is accepted. Each refusal starts with the
  // kind's name before the fault.
  expectVerdicts({
      {constraintOf(K::fix, {{42, R::point}}, {}), "Fix: the sketch has no such entity"},
      {constraintOf(K::parallel, {}, {1, 42}), "Parallel: the sketch has no such entity"},
      {constraintOf(K::fix, {{3, R::start}}, {}), "Fix: a circle has no start"},
      {constraintOf(K::coincident, {{1, R::end, 2}, {8, R::point}}, {}), "Coincident: a line has no such point"},
      {constraintOf(K::fix, {{7, R::node, 3}}, {}), ""},
  });
}

// The words follow a pattern. "needs two different" marks a repeated reference, and "takes ..."
// marks the wrong shape of references, with ", not a circle" and the like added when one named
// entity is the wrong kind. pointOnCurve speaks as Coincident.
TEST(ConstraintCheck, RelationsBindTheirShapes) {
  expectVerdicts({
      {constraintOf(K::coincident, {{1, R::start}, {1, R::end}}, {}), "Coincident: the two points are of the same line"},
      {constraintOf(K::coincident, {{1, R::start}, {1, R::start}}, {}), "Coincident needs two different points"},
      {constraintOf(K::coincident, {{1, R::start}}, {}), "Coincident takes two points, or a point and a curve"},
      {constraintOf(K::coincident, {{1, R::start}, {8, R::point}}, {}), ""},
      {constraintOf(K::pointOnCurve, {{1, R::start}}, {8}),
       "Coincident: a point cannot lie on a point (make the two points coincident)"},
      {constraintOf(K::pointOnCurve, {{4, R::center}}, {4}), "Coincident: the point is one of that arc's own"},
      {constraintOf(K::pointOnCurve, {{8, R::point}}, {7}), ""},
      {constraintOf(K::horizontal, {{1, R::start}, {1, R::end}}, {}), ""},
      {constraintOf(K::vertical, {}, {3}), "Vertical takes a line or two points, not a circle"},
      {constraintOf(K::horizontal, {{1, R::start}}, {1}), "Horizontal takes a line or two points"},
      {constraintOf(K::fix, {}, {7}), ""},
      {constraintOf(K::fix, {{1, R::start}}, {1}), "Fix takes an entity or a point"},
      {constraintOf(K::perpendicular, {}, {1}), "Perpendicular takes two lines"},
      {constraintOf(K::collinear, {}, {1, 4}), "Collinear takes two lines, not an arc"},
      {constraintOf(K::parallel, {}, {2, 2}), "Parallel needs two different lines"},
      {constraintOf(K::concentric, {}, {3, 5}), "Concentric takes two circles or arcs, not an ellipse"},
      {constraintOf(K::concentric, {}, {4, 4}), "Concentric needs two different circles or arcs"},
      {constraintOf(K::midpoint, {{1, R::end}}, {1}), "Midpoint: the point is one of that line's own"},
      {constraintOf(K::midpoint, {{8, R::point}}, {3}), "Midpoint takes a point and a line or an arc, not a circle"},
      {constraintOf(K::midpoint, {{8, R::point}}, {4}), ""},
      {constraintOf(K::equal, {}, {1, 1}), "Equal needs two different entities"},
      {constraintOf(K::equal, {}, {3, 4}), ""},
      {constraintOf(K::equal, {}, {1, 3}),
       "Equal takes two lines (the same length), or two circles or arcs (the same radius), not a line and a circle"},
      {constraintOf(K::symmetric, {{8, R::point}, {4, R::center}}, {1}), ""},
      {constraintOf(K::symmetric, {{8, R::point}, {1, R::end}}, {1}),
       "Symmetric: a point of the mirror line cannot be mirrored in it"},
      {constraintOf(K::symmetric, {{8, R::point}, {4, R::center}}, {3}),
       "Symmetric takes two points and the line they mirror in, not a circle"},
  });
}

TEST(ConstraintCheck, TangencyAndSmoothnessBindMatchingCurves) {
  expectVerdicts({
      {constraintOf(K::tangent, {}, {1, 5}), ""},
      {constraintOf(K::tangent, {}, {6, 9}), ""},
      {constraintOf(K::tangent, {}, {3, 4}), ""},
      {constraintOf(K::tangent, {}, {3, 5}), "Tangent: an ellipse can be made tangent to a line only"},
      {constraintOf(K::tangent, {}, {7, 1}),
       "Tangent: a spline is made tangent where it meets another curve (give the two ends that meet)"},
      {constraintOf(K::tangent, {}, {1, 2}), "Tangent: two lines cannot be tangent (make them collinear or parallel)"},
      {constraintOf(K::tangent, {}, {8, 3}), "Tangent takes a line and a circle or an arc, or two circles or arcs"},
      {constraintOf(K::tangent, {}, {3, 3}), "Tangent needs two different entities"},
      {constraintOf(K::tangent, {{7, R::end}, {1, R::start}}, {}), ""},
      {constraintOf(K::tangent, {{1, R::end}, {4, R::start}}, {}),
       "Tangent at two ends takes the ends where a spline or an elliptical arc meets another curve"},
      {constraintOf(K::tangent, {{6, R::start}, {6, R::end}}, {}), "Tangent needs the ends of two different curves"},
      {constraintOf(K::smooth, {{7, R::start}, {4, R::end}}, {}), ""},
      {constraintOf(K::smooth, {{6, R::start}, {4, R::end}}, {}),
       "Smooth takes the two ends where a spline meets another curve"},
      {constraintOf(K::smooth, {{7, R::start}, {7, R::end}}, {}), "Smooth needs the ends of two different curves"},
  });
}

TEST(ConstraintCheck, DimensionsBindTheirShapes) {
  // constraintOf's fourth argument is the value, the fifth marks the constraint driven and the
  // sixth picks a side, as the messages below show. Two lines accept angle side 3 but not 4, three
  // points refuse side 1, and circle distance accepts side 1 but not 2. A point must not belong to
  // the entity it is measured from; the centre of circle 3 counts as the circle's own point.
  expectVerdicts({
      {constraintOf(K::distance, {{1, R::start}}, {}, 1), "Distance takes two points"},
      {constraintOf(K::horizontalDistance, {{1, R::start}, {1, R::start}}, {}, 1),
       "Horizontal distance needs two different points"},
      {constraintOf(K::lineDistance, {{8, R::point}}, {3}, 1), "Distance takes a point and a line, or two lines, not a circle"},
      {constraintOf(K::lineDistance, {{1, R::end}}, {1}, 1), "Distance: the point is one of that line's own"},
      {constraintOf(K::lineDistance, {}, {2, 2}, 1), "Distance needs two different lines"},
      {constraintOf(K::lineDistance, {}, {1, 2}, 1), ""},
      {constraintOf(K::radius, {}, {5}, 1), "Radius takes a circle or an arc, not an ellipse"},
      {constraintOf(K::diameter, {}, {}, 1), "Diameter takes a circle or an arc"},
      {constraintOf(K::angle, {}, {1, 2}, kPi, false, 3), ""},
      {constraintOf(K::angle, {}, {1, 2}, 1, false, 4), "Angle: which side it measures is not one there is"},
      {constraintOf(K::angle, {{1, R::start}, {1, R::end}, {8, R::point}}, {}, 1, false, 1),
       "Angle: which side it measures is not one there is"},
      {constraintOf(K::angle, {{1, R::start}, {8, R::point}, {1, R::start}}, {}, 1), "Angle needs three different points"},
      {constraintOf(K::angle, {}, {1}, 1), "Angle takes two lines, or three points (the corner first)"},
      {constraintOf(K::arcLength, {}, {3}, 1), "Arc length takes an arc, not a circle"},
      {constraintOf(K::circleDistance, {{8, R::point}}, {3}, 1, false, 1), ""},
      {constraintOf(K::circleDistance, {{8, R::point}}, {3}, 1, false, 2),
       "Distance: it is measured to the near side or the far side"},
      {constraintOf(K::circleDistance, {{3, R::center}}, {3}, 1), "Distance: the point is one of that circle's own"},
      {constraintOf(K::linearDiameter, {{1, R::start}}, {1}, 1), "Linear diameter: the point is one of the centre line's own"},
      {constraintOf(K::linearDiameter, {{8, R::point}}, {4}, 1), "Linear diameter takes a point and a centre line, not an arc"},
      {constraintOf(K::offsetDistance, {}, {1, 4}, 1),
       "Offset takes a curve and its offset: two lines, or two circles or arcs, not a line and an arc"},
      {constraintOf(K::offsetDistance, {}, {3, 3}, 1), "Offset needs two different curves"},
  });
}

// The refusals of the shape table not met above, each in the order the kind
// tests them.
TEST(ConstraintCheck, EveryShapeRefusalHasItsWords) {
  // Where a case breaks both the count and the kinds, the count message is given, as for
  // pointOnCurve with two points and an entity. With two wrong kinds, both are named in the given
  // order: "an ellipse and a circle" for {5, 3}. With one wrong kind only that one is named, as
  // the circle in angle {3, 1}.
  expectVerdicts({
      {constraintOf(K::pointOnCurve, {{8, R::point}}, {}),
       "Coincident takes two points, or a point and a curve"},
      {constraintOf(K::pointOnCurve, {{8, R::point}, {1, R::end}}, {1}),
       "Coincident takes two points, or a point and a curve"},
      {constraintOf(K::horizontal, {{1, R::end}, {1, R::end}}, {}), "Horizontal needs two different points"},
      {constraintOf(K::vertical, {}, {1, 2}), "Vertical takes a line or two points"},
      {constraintOf(K::vertical, {}, {9}), ""},
      {constraintOf(K::fix, {}, {}), "Fix takes an entity or a point"},
      {constraintOf(K::fix, {}, {1, 2}), "Fix takes an entity or a point"},
      {constraintOf(K::distance, {{1, R::end}, {1, R::end}}, {}, 1), "Distance needs two different points"},
      {constraintOf(K::distance, {{1, R::end}, {8, R::point}}, {1}, 1), "Distance takes two points"},
      {constraintOf(K::parallel, {{1, R::end}}, {1, 2}), "Parallel takes two lines"},
      {constraintOf(K::perpendicular, {}, {1, 8}), "Perpendicular takes two lines, not a point"},
      {constraintOf(K::collinear, {}, {3, 3}), "Collinear takes two lines, not a circle"},
      {constraintOf(K::concentric, {}, {3}), "Concentric takes two circles or arcs"},
      {constraintOf(K::concentric, {}, {3, 4}), ""},
      {constraintOf(K::midpoint, {{8, R::point}}, {}), "Midpoint takes a point and a line or an arc"},
      {constraintOf(K::midpoint, {{3, R::center}}, {3}), "Midpoint: the point is one of that circle's own"},
      {constraintOf(K::equal, {}, {1}), "Equal takes two lines, or two circles or arcs"},
      {constraintOf(K::equal, {}, {8, 8}), "Equal needs two different entities"},
      {constraintOf(K::equal, {}, {5, 3}),
       "Equal takes two lines (the same length), or two circles or arcs (the same radius), not an ellipse and a "
       "circle"},
      {constraintOf(K::equal, {}, {1, 9}), ""},
      {constraintOf(K::tangent, {}, {3}), "Tangent takes a line and a circle or an arc, or two circles or arcs"},
      {constraintOf(K::tangent, {{7, R::end}, {1, R::start}}, {3}),
       "Tangent takes a line and a circle or an arc, or two circles or arcs"},
      {constraintOf(K::tangent, {}, {5, 6}), "Tangent: an ellipse can be made tangent to a line only"},
      {constraintOf(K::tangent, {}, {7, 5}),
       "Tangent: a spline is made tangent where it meets another curve (give the two ends that meet)"},
      {constraintOf(K::tangent, {}, {4, 8}), "Tangent takes a line and a circle or an arc, or two circles or arcs"},
      {constraintOf(K::tangent, {}, {5, 1}), ""},
      {constraintOf(K::tangent, {{6, R::end}, {4, R::start}}, {}), ""},
      {constraintOf(K::tangent, {{7, R::end}, {3, R::center}}, {}),
       "Tangent at two ends takes the ends where a spline or an elliptical arc meets another curve"},
      {constraintOf(K::tangent, {{7, R::node, 1}, {1, R::start}}, {}),
       "Tangent at two ends takes the ends where a spline or an elliptical arc meets another curve"},
      {constraintOf(K::symmetric, {{8, R::point}, {4, R::center}}, {}),
       "Symmetric takes two points and the line they mirror in"},
      {constraintOf(K::symmetric, {{8, R::point}, {8, R::point}}, {3}), "Symmetric needs two different points"},
      {constraintOf(K::symmetric, {{1, R::end}, {8, R::point}}, {1}),
       "Symmetric: a point of the mirror line cannot be mirrored in it"},
      {constraintOf(K::smooth, {{7, R::start}}, {1}), "Smooth takes the two ends where a spline meets another curve"},
      {constraintOf(K::smooth, {{7, R::end}, {6, R::start}}, {}), ""},
      {constraintOf(K::smooth, {{7, R::end}, {5, R::center}}, {}),
       "Smooth takes the two ends where a spline meets another curve"},
      {constraintOf(K::horizontalDistance, {{1, R::start}}, {}, 1), "Horizontal distance takes two points"},
      {constraintOf(K::verticalDistance, {}, {1}, 1), "Vertical distance takes two points"},
      {constraintOf(K::verticalDistance, {{1, R::end}, {1, R::end}}, {}, 1),
       "Vertical distance needs two different points"},
      {constraintOf(K::lineDistance, {{8, R::point}}, {1}, 1), ""},
      {constraintOf(K::lineDistance, {}, {3, 1}, 1), "Distance takes a point and a line, or two lines, not a circle"},
      {constraintOf(K::lineDistance, {}, {1, 4}, 1), "Distance takes a point and a line, or two lines, not an arc"},
      {constraintOf(K::lineDistance, {}, {1}, 1), "Distance takes a point and a line, or two lines"},
      {constraintOf(K::lineDistance, {{8, R::point}, {1, R::end}}, {}, 1),
       "Distance takes a point and a line, or two lines"},
      {constraintOf(K::radius, {}, {3, 4}, 1), "Radius takes a circle or an arc"},
      {constraintOf(K::diameter, {}, {1}, 1), "Diameter takes a circle or an arc, not a line"},
      {constraintOf(K::diameter, {}, {4}, 1), ""},
      {constraintOf(K::angle, {}, {3, 1}, 1), "Angle takes two lines, or three points, not a circle"},
      {constraintOf(K::angle, {}, {1, 6}, 1), "Angle takes two lines, or three points, not an elliptical arc"},
      {constraintOf(K::angle, {}, {2, 2}, 1), "Angle needs two different lines"},
      {constraintOf(K::angle, {{1, R::start}, {8, R::point}}, {}, 1),
       "Angle takes two lines, or three points (the corner first)"},
      {constraintOf(K::angle, {{1, R::start}, {8, R::point}, {2, R::end}}, {}, 1), ""},
      {constraintOf(K::arcLength, {}, {}, 1), "Arc length takes an arc"},
      {constraintOf(K::arcLength, {}, {4}, 1), ""},
      {constraintOf(K::circleDistance, {{8, R::point}}, {}, 1), "Distance takes a point and a circle or an arc"},
      {constraintOf(K::circleDistance, {{8, R::point}}, {1}, 1),
       "Distance takes a point and a circle or an arc, not a line"},
      {constraintOf(K::circleDistance, {{4, R::start}}, {4}, 1), "Distance: the point is one of that arc's own"},
      {constraintOf(K::linearDiameter, {{8, R::point}}, {1, 2}, 1), "Linear diameter takes a point and a centre line"},
      {constraintOf(K::linearDiameter, {{8, R::point}}, {1}, 1), ""},
      {constraintOf(K::offsetDistance, {}, {1}, 1),
       "Offset takes a curve and its offset: two lines, or two circles or arcs"},
      {constraintOf(K::offsetDistance, {}, {3, 5}, 1),
       "Offset takes a curve and its offset: two lines, or two circles or arcs, not a circle and an ellipse"},
      {constraintOf(K::offsetDistance, {}, {4, 3}, 1), ""},
  });
}

// The value rules of each group, at and beside their limits.
TEST(ConstraintCheck, EveryValueRuleHoldsAtItsLimits) {
  // The literal below is accepted as an angle and the next double above it is refused, so the
  // angle's upper bound lies between them. Here 1e-12 is accepted and in the next test 1e-13 is
  // refused, which brackets the lower bound.
  const double overHalfTurn = std::nextafter(3.141592653590793, 4.0);
  const std::vector<PointRef> twoPoints{{1, R::start}, {2, R::start}};
  // A driven constraint skips the value's range and finiteness checks, as driven distance NaN and
  // driven angle -5 show, but not the side rule. A driven distance with side 1 and a driven circle
  // distance with side 5 are still refused. NaN counts as a value for coincident. 1e-9 is accepted
  // as a distance, while 5e-10 is refused as an arc length.
  expectVerdicts({
      {constraintOf(K::coincident, {{1, R::start}, {8, R::point}}, {}, NAN), "Coincident has no value"},
      {constraintOf(K::fix, {}, {1}, 0, true), "Fix is not a dimension: it cannot be driven"},
      {constraintOf(K::smooth, {{7, R::end}, {6, R::start}}, {}, 0, false, 1), "Smooth has no sides to choose between"},
      {constraintOf(K::distance, twoPoints, {}, 1, false, 1), "Distance has no sides to choose between"},
      {constraintOf(K::distance, twoPoints, {}, 1, true, 1), "Distance has no sides to choose between"},
      {constraintOf(K::distance, twoPoints, {}, NAN, true), ""},
      {constraintOf(K::distance, twoPoints, {}, 1e-9), ""},
      {constraintOf(K::distance, twoPoints, {}, INFINITY), "Distance: the value must be a finite number"},
      {constraintOf(K::angle, {}, {1, 2}, 1e-12), ""},
      {constraintOf(K::angle, {}, {1, 2}, 3.141592653590793), ""},
      {constraintOf(K::angle, {}, {1, 2}, overHalfTurn),
       "Angle: the value must be more than nothing and no more than a half turn (180 deg)"},
      {constraintOf(K::angle, {}, {1, 2}, -5, true, 3), ""},
      {constraintOf(K::angle, {}, {1, 2}, 1, false, -1), "Angle: which side it measures is not one there is"},
      {constraintOf(K::lineDistance, {}, {1, 2}, NAN, true, 1), "Distance has no sides to choose between"},
      {constraintOf(K::lineDistance, {}, {1, 2}, NAN, true), ""},
      {constraintOf(K::verticalDistance, twoPoints, {}, NAN), "Vertical distance: the value must be a finite number"},
      {constraintOf(K::arcLength, {}, {4}, 5e-10), "Arc length: the value must be more than nothing"},
      {constraintOf(K::offsetDistance, {}, {1, 2}, 1, false, 1), "Offset has no sides to choose between"},
      {constraintOf(K::circleDistance, {{8, R::point}}, {3}, 0, false, 1), "Distance: the value must be more than nothing"},
      {constraintOf(K::circleDistance, {{8, R::point}}, {3}, 1, true, 5),
       "Distance: it is measured to the near side or the far side"},
      // A dimension's parameter is not the check's concern.
      {Constraint{0, K::radius, {}, {3}, 1, false, 0, 77}, ""},
  });
}

TEST(ConstraintCheck, ValuesMustSuitTheKind) {
  // Each case breaks one rule. Parallel refuses a value, driving, a parameter (the eighth field, 5
  // in the braced Constraint) and a side. A zero distance is refused with a pointer to coincidence
  // but accepted when driven. An angle of 3.2 fails the range, while infinity gets the
  // finite-number words instead.
  expectVerdicts({
      {constraintOf(K::parallel, {}, {1, 2}, 1), "Parallel has no value"},
      {constraintOf(K::parallel, {}, {1, 2}, 0, true), "Parallel is not a dimension: it cannot be driven"},
      {Constraint{0, K::parallel, {}, {1, 2}, 0, false, 0, 5}, "Parallel has no value for a parameter to give"},
      {constraintOf(K::parallel, {}, {1, 2}, 0, false, 1), "Parallel has no sides to choose between"},
      {constraintOf(K::distance, {{1, R::start}, {2, R::start}}, {}, 0),
       "Distance: the value must be more than nothing (to put two points together, make them coincident)"},
      {constraintOf(K::distance, {{1, R::start}, {2, R::start}}, {}, 0, true), ""},
      {constraintOf(K::distance, {{1, R::start}, {2, R::start}}, {}, NAN), "Distance: the value must be a finite number"},
      {constraintOf(K::radius, {}, {3}, -2), "Radius: the value must be more than nothing"},
      {constraintOf(K::radius, {}, {3}, -2, true), ""},
      {constraintOf(K::radius, {}, {3}, 1, true, 1), "Radius has no sides to choose between"},
      {constraintOf(K::angle, {}, {1, 2}, 1e-13), "Angle: the value must be more than nothing and no more than a half turn (180 deg)"},
      {constraintOf(K::angle, {}, {1, 2}, 3.2), "Angle: the value must be more than nothing and no more than a half turn (180 deg)"},
      {constraintOf(K::angle, {}, {1, 2}, INFINITY), "Angle: the value must be a finite number"},
      {constraintOf(K::horizontalDistance, {{1, R::start}, {2, R::start}}, {}, 1e-9), ""},
      {constraintOf(K::lineDistance, {}, {1, 2}, 1, false, 1), "Distance has no sides to choose between"},
      {constraintOf(K::circleDistance, {{8, R::point}}, {3}, -1, true, 1), ""},
  });
}

}  // namespace
}  // namespace torv::kest::sketch
