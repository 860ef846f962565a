/*
 * Tests how dimension anchors are tied to the curves of a placed view. anchorNear takes a sheet
 * point and a reach in sheet millimetres and returns the nearest curve's key and the point its
 * role picks; inView turns sheet points into view coordinates. The tests also cover the detail
 * helpers for listing a view's curves, trimming keys, finding role points and resolving a stored
 * anchor. All scenes come from the viewDimsDrawing fixture. Its Front view behaves as if placed at
 * sheet (200, 150) at scale 0.5, so one sheet millimetre is two view millimetres. fits checks a
 * DimensionSpec's anchor count and that all its anchors share one view.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "torv/drawing/view_anchors.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/polyline.hpp"
#include "view_dimensions_fixture.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;

// Compares both coordinates within an absolute 1e-9, which is tight enough for points that come
// out exact, such as sqrt(50) on the arc below.
bool viewDimsClose(Vector2 a, Vector2 b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }

// Records a failure when the result is not an error, then still returns a default Error, so the
// caller's comparison fails on an empty message instead of reading an error that is not there.
core::Error viewDimsRefusal(const core::Result<Anchor>& result) {
  EXPECT_TRUE(core::isError(result));
  return core::isError(result) ? core::errorOf(result) : core::Error{};
}

TEST(ViewDimsAnchors, AnchorNearFindsTheCurveAndItsKey) {
  const DrawingFile file = testing::viewDimsDrawing();
  // Sheet (175, 150) is view (-50, 0), on the left edge.
  const auto end = anchorNear(file, "Front", {175, 149}, Anchor::Role::end, 3);
  ASSERT_FALSE(core::isError(end)) << core::errorOf(end).message;
  // The end role snaps to the end of the left edge nearest the pick: (-50, -20) is 18 from y = -2,
  // the other corner is 22.
  EXPECT_EQ(core::valueOf(end).curve, testing::viewDimsEdge(4));
  EXPECT_TRUE(viewDimsClose(core::valueOf(end).at, {-50, -20}));
  // The hole's centre is 5 view mm from its outline: the centre counts.
  const auto centre = anchorNear(file, "Front", {200, 150}, Anchor::Role::center, 0.1);
  ASSERT_FALSE(core::isError(centre));
  EXPECT_EQ(core::valueOf(centre).curve, testing::viewDimsEdge(5));
  EXPECT_TRUE(viewDimsClose(core::valueOf(centre).at, {0, 0}));
  // inView undoes the placement: ((210 - 200) / 0.5, (160 - 150) / 0.5) = (20, 20).
  EXPECT_TRUE(viewDimsClose(core::valueOf(inView(file, "Front", {210, 160})), {20, 20}));
}

TEST(ViewDimsAnchors, ReachIsInSheetMillimetresAndItsLimitIsAccepted) {
  const DrawingFile file = testing::viewDimsDrawing();
  // 1.5 sheet mm below the bottom edge is 3 view mm away.
  EXPECT_FALSE(core::isError(anchorNear(file, "Front", {200, 138.5}, Anchor::Role::on, 1.5)));
  // A reach of 1.4 sheet millimetres is 2.8 view millimetres, short of the 3 needed.
  const auto far = anchorNear(file, "Front", {200, 138.5}, Anchor::Role::on, 1.4);
  EXPECT_EQ(viewDimsRefusal(far).message, "there is no curve of the view \"Front\" there");
  // An unknown view gets its own message, separate from the one for a miss.
  EXPECT_EQ(viewDimsRefusal(anchorNear(file, "Side", {0, 0}, Anchor::Role::on, 3)).message,
            "the drawing has no view \"Side\"");
  // A point far from every curve is refused with core::code::refused.
  EXPECT_EQ(viewDimsRefusal(anchorNear(file, "Front", {10, 10}, Anchor::Role::on, 3)).code, core::code::refused);
}

TEST(ViewDimsAnchors, AViewWithoutCurvesGivesNoAnchor) {
  DrawingFile file = testing::viewDimsDrawing();
  // Emptying the view's block removes every curve but leaves the view's record on the sheet.
  file.drawing().blocks.findByName("QV_VIEW_Front")->entities.clear();
  const auto curves = detail::viewCurves(file, "Front");
  ASSERT_TRUE(curves.has_value());
  // viewCurves still succeeds with no curves and keeps the view's data, and anchorNear then
  // refuses with the same message as an ordinary miss.
  EXPECT_TRUE(curves->curves.empty());
  EXPECT_DOUBLE_EQ(curves->view.definition.scale, 0.5);
  EXPECT_EQ(viewDimsRefusal(anchorNear(file, "Front", {200, 150}, Anchor::Role::on, 3)).message,
            "there is no curve of the view \"Front\" there");
}

TEST(ViewDimsAnchors, CurveKeysDropOnlyTheNearMember) {
  // curveKey removes only the "near" member and keeps the others in their order, so keys that
  // differ only in the pick compare equal.
  EXPECT_EQ(detail::curveKey(R"({"edge":[1],"near":[1,2],"body":3})"), R"({"edge":[1],"body":3})");
  EXPECT_EQ(detail::curveKey(R"({"near":[5,5],"edge":[1]})"), R"({"edge":[1]})");
  // Text that is not JSON, or is JSON but not an object, comes back unchanged.
  EXPECT_EQ(detail::curveKey("not json"), "not json");
  EXPECT_EQ(detail::curveKey("[1]"), "[1]");
}

TEST(ViewDimsAnchors, PointsOfTheRoles) {
  const engine::LineEntity line({0, 0}, {10, 0});
  // (5, 3) is sqrt(34) from both ends, and the start wins the tie.
  EXPECT_TRUE(viewDimsClose(*detail::pointOf(line, Anchor::Role::end, {5, 3}), {0, 0}));
  // The curve role ignores the hint and gives the line's midpoint.
  EXPECT_TRUE(viewDimsClose(*detail::pointOf(line, Anchor::Role::curve, {0, 0}), {5, 0}));
  // The on role projects the hint onto the segment and clamps it: (12, 3) lands past the end and
  // is held at (10, 0).
  EXPECT_TRUE(viewDimsClose(*detail::pointOf(line, Anchor::Role::on, {12, 3}), {10, 0}));
  // A line has no centre, so the centre role gives no point.
  EXPECT_FALSE(detail::pointOf(line, Anchor::Role::center, {0, 0}).has_value());

  // A quarter arc of radius 10 about the origin, from 0 to pi/2.
  const engine::ArcEntity arc({0, 0}, 10, 0, 1.5707963267948966);
  // (10, 10) lies at 45 degrees inside the sweep, so the point is at radius 10 along that
  // direction.
  EXPECT_TRUE(viewDimsClose(*detail::pointOf(arc, Anchor::Role::on, {10, 10}), {std::sqrt(50.0), std::sqrt(50.0)}));
  // (5, -20) is outside the sweep. The start (10, 0) is sqrt(425) away and the end sqrt(925), so
  // the start is taken.
  EXPECT_TRUE(viewDimsClose(*detail::pointOf(arc, Anchor::Role::on, {5, -20}), {10, 0}));
  // Straight away from the middle of the sweep both ends are equally near:
  // the end wins.
  EXPECT_TRUE(viewDimsClose(*detail::pointOf(arc, Anchor::Role::on, {-3, -3}), {0, 10}));
  // For an arc, the curve role gives its centre rather than a point on it.
  EXPECT_TRUE(viewDimsClose(*detail::pointOf(arc, Anchor::Role::curve, {0, 0}), {0, 0}));

  // Centre at the origin, major semi-axis (0, 8) and ratio 0.5, so the minor semi-axis is 4 along
  // x.
  const engine::EllipseEntity ellipse({0, 0}, {0, 8}, 0.5);
  EXPECT_TRUE(viewDimsClose(*detail::pointOf(ellipse, Anchor::Role::on, {0, 20}), {0, 8}));
  // An ellipse has no single radius.
  EXPECT_FALSE(detail::radiusOf(ellipse).has_value());

  const engine::PolylineEntity square({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  // (-2, 5) projects onto the closing side x = 0 at (0, 5).
  EXPECT_TRUE(viewDimsClose(*detail::pointOf(square, Anchor::Role::on, {-2, 5}), {0, 5}));
  EXPECT_TRUE(viewDimsClose(*detail::pointOf(square, Anchor::Role::curve, {0, 0}), {0, 5}));
  const engine::PolylineEntity empty(std::vector<Vector2>{}, false);
  // A polyline with no vertices gives no point for any role tried here.
  EXPECT_FALSE(detail::pointOf(empty, Anchor::Role::on, {0, 0}).has_value());
}

TEST(ViewDimsAnchors, ResolvePicksTheCurveOfTheKeyNearestAt) {
  const DrawingFile file = testing::viewDimsDrawing();
  const auto curves = detail::viewCurves(file, "Front");
  ASSERT_TRUE(curves.has_value());
  // The fixture's Front view holds six curves.
  ASSERT_EQ(curves->curves.size(), 6u);
  // resolve finds the curve with key 3 and then applies the role to the stored point: (10, 25)
  // projects down onto that curve at (10, 20).
  const auto found = detail::resolve(*curves, testing::viewDimsAnchor(3, Anchor::Role::on, {10, 25}));
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(viewDimsClose(found->point, {10, 20}));
  // A key that no curve carries resolves to nothing.
  EXPECT_FALSE(detail::resolve(*curves, testing::viewDimsAnchor(9, Anchor::Role::on, {0, 0})).has_value());
}

TEST(ViewDimsAnchors, FitsChecksTheAnchorCountAndOneView) {
  DimensionSpec spec = testing::viewDimsAcross();
  EXPECT_FALSE(core::isError(fits(spec)));
  // Both anchors on one curve is still accepted.
  spec.anchors[1].curve = spec.anchors[0].curve;
  EXPECT_FALSE(core::isError(fits(spec)));
  // Each case spoils one thing in a fresh spec and names the exact refusal message, so one spoiler
  // never hides another.
  const struct {
    void (*spoil)(DimensionSpec&);
    const char* says;
  } cases[] = {
      {[](DimensionSpec& s) { s.kind = DimKind::diameter; }, "a diameter dimension takes one curve"},
      {[](DimensionSpec& s) { s.anchors.pop_back(); }, "a horizontal dimension takes two anchors"},
      {[](DimensionSpec& s) { s.kind = DimKind::aligned, s.anchors.pop_back(); },
       "a aligned dimension takes two anchors"},
      {[](DimensionSpec& s) { s.anchors[1].view = "Top"; }, "a dimension's anchors are on one view"},
  };
  for (const auto& c : cases) {
    // Labels any failure in the loop with the message that case expects.
    SCOPED_TRACE(c.says);
    DimensionSpec spoilt = testing::viewDimsAcross();
    c.spoil(spoilt);
    const auto r = fits(spoilt);
    ASSERT_TRUE(core::isError(r));
    EXPECT_EQ(core::errorOf(r).code, core::code::refused);
    EXPECT_EQ(core::errorOf(r).message, c.says);
  }
}

}  // namespace
}  // namespace torv::kest::drawing
