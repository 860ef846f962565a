/*
 * Checks how a picked cursor position is snapped onto sketch geometry. snapToPoint handles a lone
 * pick, and snap handles the far end of a line drawn from an earlier Snap; both are checked for
 * the ordered hint kinds they return and the position they land on. Each test builds a Sketch with
 * snapTestAdd, then snaps with default or adjusted SnapOptions and compares hintKindsOf with an
 * expected list. Together the tests fix the priority of point over midpoint over curve, the reach
 * and angle tolerances, tangent and perpendicular construction, and the suppress switch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "edit_fixtures.hpp"
#include "torv/sketch/snap.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;
using H = HintKind;

// Passes false as the second argument to addEntity and unwraps the result through okValue, so a
// failed add shows up in the fixture instead of yielding an id.
std::uint64_t snapTestAdd(Sketch& s, Entity g) { return edit_fixture::okValue(s.addEntity(std::move(g), false)); }

// Reduces a Snap to its hint kinds in their order, so a single comparison checks both which hints
// fired and the order they came in.
std::vector<H> hintKindsOf(const Snap& s) {
  std::vector<H> kinds;
  for (const SnapHint& h : s.hints) kinds.push_back(h.kind);
  return kinds;
}

TEST(SnapHints, NamesEveryKindAndTangentBeyond) {
  EXPECT_EQ(hintName(H::coincident), "coincident");
  EXPECT_EQ(hintName(H::onCurve), "on_curve");
  EXPECT_EQ(hintName(H::perpendicular), "perpendicular");
  EXPECT_EQ(hintName(H::tangent), "tangent");
  // Values outside the enumeration, negative or large, fall through to "tangent" just as the real
  // tangent kind does.
  EXPECT_EQ(hintName(static_cast<H>(-1)), "tangent");
  EXPECT_EQ(hintName(static_cast<H>(42)), "tangent");
}

TEST(SnapToPoint, TakesOnlyWhatIsStrictlyWithinReach) {
  Sketch s;
  const auto p = snapTestAdd(s, Point{{0, 0}});
  // With default options a pick exactly 1 from the point is not taken: the result has no hint and
  // keeps the picked position.
  const Snap exact = snapToPoint(s, {1, 0}, {});
  EXPECT_TRUE(exact.hints.empty());
  EXPECT_EQ(exact.position, (Vector2{1, 0}));
  // Half that distance is taken; the hint names the PointRef of the point, and the position moves
  // onto it exactly.
  const Snap near = snapToPoint(s, {0.5, 0}, {});
  ASSERT_EQ(hintKindsOf(near), std::vector<H>{H::coincident});
  EXPECT_EQ(near.hints[0].point, (PointRef{p, PointRole::point, 0}));
  EXPECT_EQ(near.position, (Vector2{0, 0}));
}

TEST(SnapToPoint, PointBeatsMidpointBeatsCurve) {
  Sketch s;
  const auto a = snapTestAdd(s, Line{{0, 0}, {10, 0}});
  const auto b = snapTestAdd(s, Line{{20, -5}, {20.8, 5}});
  snapTestAdd(s, Line{{10.9, 5.1}, {10.9, -4.9}});
  // 0.9 from the end of a, 0.1 from the middle of the upright line.
  const Snap got = snapToPoint(s, {10.9, 0.0}, {});
  ASSERT_EQ(hintKindsOf(got), std::vector<H>{H::coincident});
  EXPECT_EQ(got.hints[0].point, (PointRef{a, PointRole::end, 0}));
  EXPECT_EQ(got.position, (Vector2{10, 0}));
  // On b the cursor (20.4, 0.5) is 0.5 from the midpoint (20.4, 0) but only about 0.04 from the
  // line itself, yet the midpoint hint wins over the nearer curve.
  const Snap middle = snapToPoint(s, {20.4, 0.5}, {});
  ASSERT_EQ(hintKindsOf(middle), std::vector<H>{H::midpoint});
  EXPECT_EQ(middle.hints[0].entity, b);
  // No point or midpoint is within reach (a's midpoint (5, 0) is 2 away), so the pick 0.3 above
  // line a is projected onto it at (3, 0).
  const Snap curve = snapToPoint(s, {3, 0.3}, {});
  ASSERT_EQ(hintKindsOf(curve), std::vector<H>{H::onCurve});
  EXPECT_EQ(curve.hints[0].entity, a);
  edit_fixture::expectPointNear(curve.position, {3, 0}, "on the line");
}

TEST(SnapToPoint, EmptySketchOrSuppressLandsWherePicked) {
  Sketch s;
  EXPECT_TRUE(snapToPoint(s, {3, 4}, {}).hints.empty());
  snapTestAdd(s, Point{{3, 4}});
  SnapOptions off;
  off.suppress = true;
  // Suppress turns off every hint: the pick lands exactly on the point yet gets no coincident
  // hint, and the line from (0, 0) gets no slope hint.
  const Snap got = snap(s, Snap{{0, 0}, {}}, {3, 4}, off);
  EXPECT_TRUE(got.hints.empty());
  EXPECT_EQ(got.position, (Vector2{3, 4}));
}

TEST(SnapLine, NearlyLevelLineIsMadeLevelOnlyWithinTheTolerance) {
  Sketch s;
  // A rise of 0.3 over 10 is levelled to the start's height; a rise of 0.6 over 10 is outside the
  // default tolerance and the pick is kept as it is.
  const Snap level = snap(s, Snap{{0, 0}, {}}, {10, 0.3}, {});
  EXPECT_EQ(hintKindsOf(level), std::vector<H>{H::horizontal});
  edit_fixture::expectPointNear(level.position, {10, 0}, "levelled end");
  const Snap kept = snap(s, Snap{{0, 0}, {}}, {10, 0.6}, {});
  EXPECT_TRUE(kept.hints.empty());
  EXPECT_EQ(kept.position, (Vector2{10, 0.6}));
  // The same rule works about the vertical: a 0.2 drift over 7 gives a vertical hint.
  const Snap upright = snap(s, Snap{{0, 0}, {}}, {0.2, -7}, {});
  EXPECT_EQ(hintKindsOf(upright), std::vector<H>{H::vertical});
}

TEST(SnapLine, EndOnALevelPointGetsBothHints) {
  Sketch s;
  snapTestAdd(s, Point{{10, 2}});
  // The end pulls onto the point (10, 2), which is already level with the start (0, 2), so both
  // hints hold; coincident comes first in the list.
  const Snap got = snap(s, Snap{{0, 2}, {}}, {10.3, 2.2}, {});
  EXPECT_EQ(hintKindsOf(got), (std::vector<H>{H::coincident, H::horizontal}));
  EXPECT_EQ(got.position, (Vector2{10, 2}));
}

TEST(SnapLine, NearlyTouchingACircleLandsOnTheTouchingPoint) {
  Sketch s;
  const auto c = snapTestAdd(s, Circle{{0, 0}, 5});
  const Vector2 a{-20, 5.5};
  // The line from a touches the circle near its top; pick just off the exact point.
  const double m = math::distance(a, {0, 0});
  // b is the angle at the centre between the direction to a and the direction to a touching point,
  // since cos b = radius / distance; the two touching points lie at g ± b.
  const double g = std::atan2(a.y, a.x), b = std::acos(5 / m);
  const Vector2 t1 = Circle{{0, 0}, 5}.pointAt(g + b), t2 = Circle{{0, 0}, 5}.pointAt(g - b);
  const Vector2 touch = t1.y > t2.y ? t1 : t2;
  // The cursor is set slightly off the touching point, so the exact answer must come from
  // construction rather than from the pick.
  const Vector2 cursor = touch + Vector2{0.05, 0.02};
  const Snap got = snap(s, Snap{a, {}}, cursor, {});
  // The on-curve hint comes before the tangent hint, and the 1e-12 tolerance shows the touching
  // point is computed, not merely projected.
  ASSERT_EQ(hintKindsOf(got), (std::vector<H>{H::onCurve, H::tangent}));
  EXPECT_EQ(got.hints[1].entity, c);
  edit_fixture::expectPointNear(got.position, touch, "touching point", 1e-12);
}

TEST(SnapLine, LeavingAnArcAlongItsTangent) {
  Sketch s;
  const auto arc = snapTestAdd(s, Arc{{0, 0}, 10, 0, std::numbers::pi / 4});
  // The arc runs counter-clockwise from 0 to π/4, so at its end it heads along (−1, 1)/√2.
  const Vector2 end = Circle{{0, 0}, 10}.pointAt(std::numbers::pi / 4);
  // The start is picked 0.1 right of the arc's end and snaps onto it, so the following snap knows
  // the line leaves from the arc.
  const Snap start = snapToPoint(s, end + Vector2{0.1, 0}, {});
  ASSERT_EQ(hintKindsOf(start), std::vector<H>{H::coincident});
  const Vector2 along = Vector2{-1, 1}.normalized();
  const Snap got = snap(s, start, end + along * 8 + Vector2{0.1, 0.05}, {});
  ASSERT_EQ(hintKindsOf(got), std::vector<H>{H::tangent});
  EXPECT_EQ(got.hints[0].entity, arc);
  // A zero cross product with the tangent direction means the snapped end lies on the tangent line
  // through the arc's end.
  EXPECT_NEAR(std::fabs(math::cross(got.position - end, along)), 0, 1e-9);
}

TEST(SnapLine, SquareToTheStartsLineMeetingAnotherLine) {
  Sketch s;
  const Vector2 u = Vector2::fromAngle(std::numbers::pi / 6);
  const auto first = snapTestAdd(s, Line{{0, 0}, u * 20});
  const auto second = snapTestAdd(s, Line{{-30, 20}, {10, 20}});
  const Vector2 a = u * 10;
  const Snap start = snapToPoint(s, a, {});
  const Vector2 n{-u.y, u.x};
  // Follows the normal n from a until it reaches y = 20. With a = (8.66, 5) and n = (−0.5, 0.866),
  // the step is 15 / 0.866 ≈ 17.32, so exact = (0, 20).
  const Vector2 exact = a + n * ((20 - a.y) / n.y);
  const Snap got = snap(s, start, exact + Vector2{0.8, 0.2}, {});
  // Both hints are given: on-curve for the horizontal line, and perpendicular to the line the
  // start sits on.
  ASSERT_EQ(hintKindsOf(got), (std::vector<H>{H::onCurve, H::perpendicular}));
  EXPECT_EQ(got.hints[0].entity, second);
  EXPECT_EQ(got.hints[1].entity, first);
  edit_fixture::expectPointNear(got.position, exact, "square meeting", 1e-9);
  // Beyond three reaches from the cursor the meeting is not taken.
  SnapOptions wide;
  wide.angleTolerance = 0.2;
  const Vector2 far = exact + Vector2{3.2, 0.5};
  // far is about 3.24 from exact; even with the angle tolerance widened to 0.2, the perpendicular
  // meeting is dropped and the pick only projects onto the second line.
  const Snap alone = snap(s, start, far, wide);
  EXPECT_EQ(hintKindsOf(alone), std::vector<H>{H::onCurve});
  edit_fixture::expectPointNear(alone.position, {far.x, 20}, "nearest on the second line");
}

}  // namespace
}  // namespace torv::kest::sketch
