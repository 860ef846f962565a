/*
 * Checks the drawing tools, which turn snapped clicks into new geometry in a sketch and report the
 * ids of the entities and constraints they made. A Snap carries a position plus hints. The tools
 * turn those hints into constraints such as coincident, horizontal or point-on-curve, leave out
 * ties that would over-constrain, and apply the construction flag. A refusal must carry a fixed
 * message and leave the sketch text unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "edit_fixtures.hpp"
#include "torv/sketch/drawing.hpp"

namespace torv::kest::sketch {
namespace {

using edit_fixture::expectEditRefused;
using edit_fixture::expectPointNear;
using edit_fixture::geometryOf;
using edit_fixture::kindsOf;
using edit_fixture::okValue;
using edit_fixture::sketchText;
using math::Vector2;
using K = ConstraintKind;
using R = PointRole;

// Adds ordinary geometry and unwraps its id, to set up what the tools snap to.
std::uint64_t drawTestAdd(Sketch& s, Entity g) { return okValue(s.addEntity(std::move(g), false)); }

Snap unsnapped(Vector2 at) { return {at, {}}; }
// A snap whose only hint ties the click to an existing point.
Snap onPoint(Vector2 at, PointRef p) { return {at, {{HintKind::coincident, p, 0}}}; }

TEST(DrawLine, FromALineEndNearlyLevelGetsCoincidentAndHorizontal) {
  Sketch s;
  const auto old = drawTestAdd(s, Line{{0, 0}, {5, 5}});
  Snap end{{15, 5}, {{HintKind::horizontal, {}, 0}}};
  // The new line runs from the old end at (5, 5) to (15, 5), so the horizontal hint fits. The
  // coincident comes first and lists the new start before the old end.
  const Made made = okValue(drawLine(s, onPoint({5, 5}, {old, R::end, 0}), end, false));
  ASSERT_EQ(made.entities.size(), 1u);
  EXPECT_EQ(kindsOf(s, made.constraints), (std::vector<K>{K::coincident, K::horizontal}));
  EXPECT_EQ(s.findConstraint(made.constraints[0])->points,
            (std::vector<PointRef>{{made.entities[0], R::start, 0}, {old, R::end, 0}}));
}

TEST(DrawLine, LeavesOutTiesThatWouldOverConstrain) {
  Sketch s;
  const auto p = drawTestAdd(s, Point{{0, 0}});
  const auto q = drawTestAdd(s, Point{{10, 0}});
  const PointRef pp{p, R::point, 0}, qp{q, R::point, 0};
  okValue(s.addConstraint(makeConstraint(K::fix, {pp}, {})));
  okValue(s.addConstraint(makeConstraint(K::fix, {qp}, {})));
  // The end snap carries both a coincident hint and a horizontal hint, but only the coincident may
  // become a constraint.
  Snap end = onPoint({10, 0}, qp);
  end.hints.push_back({HintKind::horizontal, {}, 0});
  const Made made = okValue(drawLine(s, onPoint({0, 0}, pp), end, false));
  EXPECT_EQ(made.entities.size(), 1u);
  // The two ends are tied; level then follows from the fixed points.
  EXPECT_EQ(kindsOf(s, made.constraints), (std::vector<K>{K::coincident, K::coincident}));
}

TEST(DrawCircle, RimOnAPointKeepsThePointOnTheCircle) {
  Sketch s;
  const auto p = drawTestAdd(s, Point{{3, 4}});
  const Made made = okValue(drawCircle(s, unsnapped({0, 0}), onPoint({3, 4}, {p, R::point, 0}), false));
  // The rim snap at (3, 4) around a centre at the origin gives radius 5 and ties the point onto
  // the circle.
  EXPECT_EQ(geometryOf<Circle>(s, made.entities[0]).radius, 5);
  ASSERT_EQ(kindsOf(s, made.constraints), std::vector<K>{K::pointOnCurve});
  EXPECT_EQ(s.findConstraint(made.constraints[0])->points[0], (PointRef{p, R::point, 0}));
  const auto line = drawTestAdd(s, Line{{0, 10}, {10, 10}});
  Snap onLine{{5, 10}, {{HintKind::onCurve, {}, line}}};
  // An on-curve hint on the rim click adds no constraint at all.
  EXPECT_TRUE(okValue(drawCircle(s, unsnapped({5, 0}), onLine, false)).constraints.empty());
}

TEST(DrawArc, RunsEitherWayThroughItsThirdPoint) {
  for (double side : {1.0, -1.0}) {
    Sketch s;
    const auto p = drawTestAdd(s, Point{{-5, 0}});
    // The third point, above or below, decides which way the arc runs between (−5, 0) and (5, 0).
    // Both give centre (0, 0) and radius 5.
    const Made made = okValue(drawArc(s, onPoint({-5, 0}, {p, R::point, 0}), unsnapped({5, 0}), {0, 5 * side}, false));
    const Arc& arc = geometryOf<Arc>(s, made.entities[0]);
    expectPointNear(arc.center, {0, 0}, "centre");
    EXPECT_NEAR(arc.radius, 5, 1e-12);
    // The point stays tied to the arc's end at (-5, 0), whichever role that is.
    const PointRef tied = s.findConstraint(made.constraints.at(0))->points[0];
    expectPointNear(okValue(s.pointPosition(tied)), {-5, 0}, "tied end");
  }
}

TEST(DrawArc, RefusesStraightOrRepeatedPoints) {
  Sketch s;
  const std::string before = sketchText(s);
  expectEditRefused(drawArc(s, unsnapped({0, 0}), unsnapped({10, 0}), {4, 0}, false),
                    "the three points are in a line: that is a line, not an arc");
  expectEditRefused(drawArc(s, unsnapped({0, 0}), unsnapped({10, 0}), {10, 0}, false),
                    "an arc through three points needs three different points");
  // Both refusals must leave the sketch text exactly as before.
  EXPECT_EQ(sketchText(s), before);
}

TEST(DrawTangentArc, ContinuesFromAnEndAlongTheLine) {
  Sketch s;
  const auto line = drawTestAdd(s, Line{{0, 0}, {10, 0}});
  const Made ahead = okValue(drawTangentArc(s, {line, R::end, 0}, unsnapped({15, 5}), false));
  const Arc& a = geometryOf<Arc>(s, ahead.entities[0]);
  // A circle tangent to the x-axis at (10, 0) that passes through (15, 5) has centre (10, c) with
  // c² = 25 + (5 − c)², so c = 5.
  expectPointNear(a.center, {10, 5}, "centre above the end");
  EXPECT_EQ(kindsOf(s, ahead.constraints), (std::vector<K>{K::coincident, K::tangent}));
  // From the start it leaves backwards, away from the end.
  const Made back = okValue(drawTangentArc(s, {line, R::start, 0}, unsnapped({-5, 5}), false));
  expectPointNear(geometryOf<Arc>(s, back.entities[0]).center, {0, 5}, "centre above the start");
}

TEST(DrawTangentArc, RefusesWhatItCannotContinue) {
  Sketch s;
  const auto line = drawTestAdd(s, Line{{0, 0}, {10, 0}});
  const auto circle = drawTestAdd(s, Circle{{0, 20}, 3});
  const auto point = drawTestAdd(s, Point{{5, 5}});
  const std::string before = sketchText(s);
  // The tool refuses a target straight along the line, a role that is not an end, a circle, a
  // point, an unknown id and a target on the end itself, each with its own message.
  expectEditRefused(drawTangentArc(s, {line, R::end, 0}, unsnapped({20, 0}), false),
                    "the end is straight ahead: that is a line, not an arc");
  expectEditRefused(drawTangentArc(s, {line, R::center, 0}, unsnapped({20, 0}), false),
                    "a tangent arc continues from an end of a line or of an arc");
  expectEditRefused(drawTangentArc(s, {circle, R::center, 0}, unsnapped({20, 0}), false),
                    "a tangent arc continues from an end of a line or of an arc, not of a circle");
  expectEditRefused(drawTangentArc(s, {circle, R::start, 0}, unsnapped({20, 0}), false),
                    "a tangent arc continues from an end of a line or of an arc, not of a circle");
  expectEditRefused(drawTangentArc(s, {point, R::point, 0}, unsnapped({20, 0}), false),
                    "a tangent arc continues from an end of a line or of an arc, not of a point");
  expectEditRefused(drawTangentArc(s, {999, R::end, 0}, unsnapped({20, 0}), false),
                    "a tangent arc continues from an end of a line or of an arc");
  expectEditRefused(drawTangentArc(s, {line, R::end, 0}, unsnapped({10, 0}), false), "a tangent arc needs somewhere to go");
  EXPECT_EQ(sketchText(s), before);
}

TEST(DrawSpline, NeedsTwoSnapsAndLandsTheMiddleOnItsNode) {
  Sketch s;
  // A single snap is refused, because a spline needs at least two.
  expectEditRefused(drawSpline(s, {unsnapped({0, 0})}, false), "a spline needs at least two points");
  const auto p = drawTestAdd(s, Point{{5, 3}});
  const Made made = okValue(drawSpline(s, {unsnapped({0, 0}), onPoint({5, 3}, {p, R::point, 0}), unsnapped({10, 0})}, false));
  ASSERT_EQ(made.constraints.size(), 1u);
  // The middle of three snaps is node 1, and its hint becomes the only constraint, whose first
  // point is that node.
  EXPECT_EQ(s.findConstraint(made.constraints[0])->points[0], (PointRef{made.entities[0], R::node, 1}));
}

TEST(DrawShapes, PolygonRectangleAndSlotLandTheirSnapsAndTakeTheConstructionFlag) {
  Sketch s;
  const auto c = drawTestAdd(s, Point{{0, 0}});
  const auto k = drawTestAdd(s, Point{{10, 0}});
  const Made poly =
      okValue(drawPolygon(s, onPoint({0, 0}, {c, R::point, 0}), onPoint({10, 0}, {k, R::point, 0}), 6, true));
  // A six-sided polygon yields seven entities, all marked construction because the flag was passed
  // as true.
  ASSERT_EQ(poly.entities.size(), 7u);
  for (std::uint64_t id : poly.entities) EXPECT_TRUE(s.findEntity(id)->construction);
  const Constraint& last = *s.findConstraint(poly.constraints.back());
  // The last constraint lands the first entity's start on the point under the corner snap.
  EXPECT_EQ(last.points, (std::vector<PointRef>{{poly.entities[0], R::start, 0}, {k, R::point, 0}}));

  const auto r = drawTestAdd(s, Point{{20, 20}});
  const Made rect = okValue(drawRectangle(s, onPoint({20, 20}, {r, R::point, 0}), unsnapped({30, 25}), false));
  ASSERT_EQ(rect.entities.size(), 4u);
  const Constraint& landed = *s.findConstraint(rect.constraints.back());
  // The rectangle's last constraint ties its first side's start to the point under the first
  // corner.
  EXPECT_EQ(landed.points, (std::vector<PointRef>{{rect.entities[0], R::start, 0}, {r, R::point, 0}}));

  const auto m = drawTestAdd(s, Point{{50, 0}});
  const Made slot = okValue(drawSlot(s, unsnapped({40, 0}), onPoint({50, 0}, {m, R::point, 0}), 4, false));
  ASSERT_EQ(slot.entities.size(), 5u);
  const Constraint& tied = *s.findConstraint(slot.constraints.back());
  // For the slot, the snap on (50, 0) ends up tied to the end of the fifth entity.
  EXPECT_EQ(tied.points, (std::vector<PointRef>{{slot.entities[4], R::end, 0}, {m, R::point, 0}}));
}

TEST(DrawPoint, RefusalOfTheSketchLeavesItUnchanged) {
  Sketch s;
  const std::string before = sketchText(s);
  const double nan = std::nan("");
  // A NaN position is refused, and nothing is left behind in the sketch.
  EXPECT_TRUE(core::isError(drawPoint(s, unsnapped({nan, 0}), false)));
  EXPECT_EQ(sketchText(s), before);
  const Made made = okValue(drawPoint(s, unsnapped({1, 2}), false));
  EXPECT_EQ(made.entities.size(), 1u);
}

}  // namespace
}  // namespace torv::kest::sketch
