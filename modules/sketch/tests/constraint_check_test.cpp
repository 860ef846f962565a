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
constexpr double kPi = std::numbers::pi;

// Ids: 1 line, 2 line, 3 circle, 4 arc, 5 ellipse, 6 elliptical arc,
// 7 spline of four points, 8 point, 9 line.
Sketch everyKind() {
  return sketchOf({Line{{0, 0}, {1, 0}}, Line{{0, 1}, {1, 2}}, Circle{{5, 5}, 1}, Arc{{0, 0}, 2, 0, 1},
                   Ellipse{{9, 9}, 2, 1, 0}, EllipticalArc{{-9, 9}, 2, 1, 0, 0, 2},
                   Spline{{{0, 0}, {1, 1}, {2, 0}, {3, 1}}, false, {}}, Point{{4, 4}}, Line{{0, 5}, {1, 7}}});
}

Constraint make(K kind, std::vector<PointRef> points, std::vector<std::uint64_t> entities, double value = 0,
                bool driven = false, std::int32_t option = 0) {
  return Constraint{0, kind, std::move(points), std::move(entities), value, driven, option, 0};
}

struct Case {
  Constraint c;
  const char* says;  // empty: accepted
};

void expectVerdicts(const std::vector<Case>& cases) {
  Sketch s = everyKind();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(constraintKey(c.c.kind)) + ": " + c.says);
    auto r = s.checkConstraint(c.c);
    if (*c.says == 0) {
      EXPECT_FALSE(core::isError(r)) << (core::isError(r) ? core::errorOf(r).message : "");
      continue;
    }
    auto e = refusalOf(r);
    EXPECT_EQ(e.code, core::code::refused);
    EXPECT_EQ(e.message, c.says);
  }
}

TEST(ConstraintCheck, ReferencesMustNameWhatTheSketchHas) {
  expectVerdicts({
      {make(K::fix, {{42, R::point}}, {}), "Fix: the sketch has no such entity"},
      {make(K::parallel, {}, {1, 42}), "Parallel: the sketch has no such entity"},
      {make(K::fix, {{3, R::start}}, {}), "Fix: a circle has no start"},
      {make(K::coincident, {{1, R::end, 2}, {8, R::point}}, {}), "Coincident: a line has no such point"},
      {make(K::fix, {{7, R::node, 3}}, {}), ""},
  });
}

TEST(ConstraintCheck, RelationsBindTheirShapes) {
  expectVerdicts({
      {make(K::coincident, {{1, R::start}, {1, R::end}}, {}), "Coincident: the two points are of the same line"},
      {make(K::coincident, {{1, R::start}, {1, R::start}}, {}), "Coincident needs two different points"},
      {make(K::coincident, {{1, R::start}}, {}), "Coincident takes two points, or a point and a curve"},
      {make(K::coincident, {{1, R::start}, {8, R::point}}, {}), ""},
      {make(K::pointOnCurve, {{1, R::start}}, {8}),
       "Coincident: a point cannot lie on a point (make the two points coincident)"},
      {make(K::pointOnCurve, {{4, R::center}}, {4}), "Coincident: the point is one of that arc's own"},
      {make(K::pointOnCurve, {{8, R::point}}, {7}), ""},
      {make(K::horizontal, {{1, R::start}, {1, R::end}}, {}), ""},
      {make(K::vertical, {}, {3}), "Vertical takes a line or two points, not a circle"},
      {make(K::horizontal, {{1, R::start}}, {1}), "Horizontal takes a line or two points"},
      {make(K::fix, {}, {7}), ""},
      {make(K::fix, {{1, R::start}}, {1}), "Fix takes an entity or a point"},
      {make(K::perpendicular, {}, {1}), "Perpendicular takes two lines"},
      {make(K::collinear, {}, {1, 4}), "Collinear takes two lines, not an arc"},
      {make(K::parallel, {}, {2, 2}), "Parallel needs two different lines"},
      {make(K::concentric, {}, {3, 5}), "Concentric takes two circles or arcs, not an ellipse"},
      {make(K::concentric, {}, {4, 4}), "Concentric needs two different circles or arcs"},
      {make(K::midpoint, {{1, R::end}}, {1}), "Midpoint: the point is one of that line's own"},
      {make(K::midpoint, {{8, R::point}}, {3}), "Midpoint takes a point and a line or an arc, not a circle"},
      {make(K::midpoint, {{8, R::point}}, {4}), ""},
      {make(K::equal, {}, {1, 1}), "Equal needs two different entities"},
      {make(K::equal, {}, {3, 4}), ""},
      {make(K::equal, {}, {1, 3}),
       "Equal takes two lines (the same length), or two circles or arcs (the same radius), not a line and a circle"},
      {make(K::symmetric, {{8, R::point}, {4, R::center}}, {1}), ""},
      {make(K::symmetric, {{8, R::point}, {1, R::end}}, {1}),
       "Symmetric: a point of the mirror line cannot be mirrored in it"},
      {make(K::symmetric, {{8, R::point}, {4, R::center}}, {3}),
       "Symmetric takes two points and the line they mirror in, not a circle"},
  });
}

TEST(ConstraintCheck, TangencyAndSmoothnessBindMatchingCurves) {
  expectVerdicts({
      {make(K::tangent, {}, {1, 5}), ""},
      {make(K::tangent, {}, {6, 9}), ""},
      {make(K::tangent, {}, {3, 4}), ""},
      {make(K::tangent, {}, {3, 5}), "Tangent: an ellipse can be made tangent to a line only"},
      {make(K::tangent, {}, {7, 1}),
       "Tangent: a spline is made tangent where it meets another curve (give the two ends that meet)"},
      {make(K::tangent, {}, {1, 2}), "Tangent: two lines cannot be tangent (make them collinear or parallel)"},
      {make(K::tangent, {}, {8, 3}), "Tangent takes a line and a circle or an arc, or two circles or arcs"},
      {make(K::tangent, {}, {3, 3}), "Tangent needs two different entities"},
      {make(K::tangent, {{7, R::end}, {1, R::start}}, {}), ""},
      {make(K::tangent, {{1, R::end}, {4, R::start}}, {}),
       "Tangent at two ends takes the ends where a spline or an elliptical arc meets another curve"},
      {make(K::tangent, {{6, R::start}, {6, R::end}}, {}), "Tangent needs the ends of two different curves"},
      {make(K::smooth, {{7, R::start}, {4, R::end}}, {}), ""},
      {make(K::smooth, {{6, R::start}, {4, R::end}}, {}),
       "Smooth takes the two ends where a spline meets another curve"},
      {make(K::smooth, {{7, R::start}, {7, R::end}}, {}), "Smooth needs the ends of two different curves"},
  });
}

TEST(ConstraintCheck, DimensionsBindTheirShapes) {
  expectVerdicts({
      {make(K::distance, {{1, R::start}}, {}, 1), "Distance takes two points"},
      {make(K::horizontalDistance, {{1, R::start}, {1, R::start}}, {}, 1),
       "Horizontal distance needs two different points"},
      {make(K::lineDistance, {{8, R::point}}, {3}, 1), "Distance takes a point and a line, or two lines, not a circle"},
      {make(K::lineDistance, {{1, R::end}}, {1}, 1), "Distance: the point is one of that line's own"},
      {make(K::lineDistance, {}, {2, 2}, 1), "Distance needs two different lines"},
      {make(K::lineDistance, {}, {1, 2}, 1), ""},
      {make(K::radius, {}, {5}, 1), "Radius takes a circle or an arc, not an ellipse"},
      {make(K::diameter, {}, {}, 1), "Diameter takes a circle or an arc"},
      {make(K::angle, {}, {1, 2}, kPi, false, 3), ""},
      {make(K::angle, {}, {1, 2}, 1, false, 4), "Angle: which side it measures is not one there is"},
      {make(K::angle, {{1, R::start}, {1, R::end}, {8, R::point}}, {}, 1, false, 1),
       "Angle: which side it measures is not one there is"},
      {make(K::angle, {{1, R::start}, {8, R::point}, {1, R::start}}, {}, 1), "Angle needs three different points"},
      {make(K::angle, {}, {1}, 1), "Angle takes two lines, or three points (the corner first)"},
      {make(K::arcLength, {}, {3}, 1), "Arc length takes an arc, not a circle"},
      {make(K::circleDistance, {{8, R::point}}, {3}, 1, false, 1), ""},
      {make(K::circleDistance, {{8, R::point}}, {3}, 1, false, 2),
       "Distance: it is measured to the near side or the far side"},
      {make(K::circleDistance, {{3, R::center}}, {3}, 1), "Distance: the point is one of that circle's own"},
      {make(K::linearDiameter, {{1, R::start}}, {1}, 1), "Linear diameter: the point is one of the centre line's own"},
      {make(K::linearDiameter, {{8, R::point}}, {4}, 1), "Linear diameter takes a point and a centre line, not an arc"},
      {make(K::offsetDistance, {}, {1, 4}, 1),
       "Offset takes a curve and its offset: two lines, or two circles or arcs, not a line and an arc"},
      {make(K::offsetDistance, {}, {3, 3}, 1), "Offset needs two different curves"},
  });
}

TEST(ConstraintCheck, ValuesMustSuitTheKind) {
  expectVerdicts({
      {make(K::parallel, {}, {1, 2}, 1), "Parallel has no value"},
      {make(K::parallel, {}, {1, 2}, 0, true), "Parallel is not a dimension: it cannot be driven"},
      {Constraint{0, K::parallel, {}, {1, 2}, 0, false, 0, 5}, "Parallel has no value for a parameter to give"},
      {make(K::parallel, {}, {1, 2}, 0, false, 1), "Parallel has no sides to choose between"},
      {make(K::distance, {{1, R::start}, {2, R::start}}, {}, 0),
       "Distance: the value must be more than nothing (to put two points together, make them coincident)"},
      {make(K::distance, {{1, R::start}, {2, R::start}}, {}, 0, true), ""},
      {make(K::distance, {{1, R::start}, {2, R::start}}, {}, NAN), "Distance: the value must be a finite number"},
      {make(K::radius, {}, {3}, -2), "Radius: the value must be more than nothing"},
      {make(K::radius, {}, {3}, -2, true), ""},
      {make(K::radius, {}, {3}, 1, true, 1), "Radius has no sides to choose between"},
      {make(K::angle, {}, {1, 2}, 1e-13), "Angle: the value must be more than nothing and no more than a half turn (180 deg)"},
      {make(K::angle, {}, {1, 2}, 3.2), "Angle: the value must be more than nothing and no more than a half turn (180 deg)"},
      {make(K::angle, {}, {1, 2}, INFINITY), "Angle: the value must be a finite number"},
      {make(K::horizontalDistance, {{1, R::start}, {2, R::start}}, {}, 1e-9), ""},
      {make(K::lineDistance, {}, {1, 2}, 1, false, 1), "Distance has no sides to choose between"},
      {make(K::circleDistance, {{8, R::point}}, {3}, -1, true, 1), ""},
  });
}

}  // namespace
}  // namespace torv::kest::sketch
