/*
 * Checks the geometry slots of dimensions, multileaders and tables: bounds, closestPoint, grip
 * moves, clone and transform. Expected numbers follow from the small shapes built in each test.
 * Text boxes are estimated from byte counts when nothing has been measured.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "torv/engine/dimension.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/math/matrix.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// Compares both coordinates to within 1e-9, for results that come out of trigonometry.
bool viewDimsNear(Vector2 a, Vector2 b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }

// Starts from a default Matrix4 and writes a turn about z into its upper 2x2 block. sin goes in
// m[1] and -sin in m[4], so the first column is the turned x axis.
math::Matrix4 viewDimsTurn(double angle) {
  math::Matrix4 m;
  m.m[0] = std::cos(angle);
  m.m[1] = std::sin(angle);
  m.m[4] = -std::sin(angle);
  m.m[5] = std::cos(angle);
  return m;
}

TEST(ViewDimsDimensionSlots, BoundsTakeInTheDefaultTextBox) {
  // Aligned over 1.5: the 4-byte default text "1.50" at (0, 0).
  DimensionEntity d(1, {-0.75, 0}, {0.75, 0}, {0, 0});
  ASSERT_EQ(d.defaultText(), "1.50");
  // Four bytes at 0.6 of the 2.5 text height give a box 6 wide centred on (0, 0), reaching past
  // the 1.5 span on both sides, and 2.5 high above the text point.
  const math::Bounds2 box = d.bounds();
  EXPECT_DOUBLE_EQ(box.min.x, -3);
  EXPECT_DOUBLE_EQ(box.max.x, 3);
  EXPECT_DOUBLE_EQ(box.min.y, 0);
  EXPECT_DOUBLE_EQ(box.max.y, 2.5);
}

TEST(ViewDimsDimensionSlots, TransformKeepsAutomaticDirectionsUnderQuarterTurnsAndScalesSizes) {
  DimensionEntity d(0, {0, 0}, {10, 0}, {5, 5});
  d.styleOverrides["DIMLFAC"] = 2;
  // After a quarter turn the automatic horizontal or vertical choice still fits, so no fixed
  // rotation is stored. The 30 degree turn below has to pin the direction to that angle.
  d.transform(viewDimsTurn(1.5707963267948966));
  EXPECT_FALSE(d.linearRotation.has_value());
  DimensionEntity turned(0, {0, 0}, {10, 0}, {5, 5});
  turned.transform(viewDimsTurn(0.5235987755982988));
  ASSERT_TRUE(turned.linearRotation.has_value());
  EXPECT_NEAR(*turned.linearRotation, 0.5235987755982988, 1e-12);
  math::Matrix4 twice;
  twice.m[0] = 2;
  twice.m[5] = 2;
  // A uniform doubling doubles every drawn size, while the DIMLFAC override, a factor rather than
  // a length, stays 2.
  d.transform(twice);
  EXPECT_DOUBLE_EQ(d.textHeight, 5);
  EXPECT_DOUBLE_EQ(d.arrowSize, 4);
  EXPECT_DOUBLE_EQ(d.extGap, 1.25);
  EXPECT_DOUBLE_EQ(d.extExtension, 2.5);
  EXPECT_EQ(d.styleOverrides.at("DIMLFAC"), 2);
}

TEST(ViewDimsDimensionSlots, GripThreeMovesTheUserTextOnlyWhenThereIsOne) {
  DimensionEntity d(0, {0, 0}, {10, 0}, {5, 5});
  const auto before = d.gripPoints();
  // Without user text, grip 3 changes nothing: the grip count, the definition point and the
  // dimension-line point stay put.
  d.moveGrip(3, {7, 7});
  EXPECT_EQ(d.gripPoints().size(), before.size());
  EXPECT_TRUE(viewDimsNear(d.def1, {0, 0}) && viewDimsNear(d.dimLine, {5, 5}));
  d.userText = Vector2{1, 1};
  d.moveGrip(3, {7, 7});
  EXPECT_TRUE(viewDimsNear(*d.userText, {7, 7}));
}

TEST(ViewDimsDimensionSlots, ClosestPointIsOnTheDimensionOrExtensionLines) {
  DimensionEntity d(0, {0, 0}, {10, 0}, {5, 5});
  d.linearRotation = 0;
  // (4, 9) falls onto the dimension line at y = 5; (-1, 2) lies nearer the extension line rising
  // from (0, 0).
  EXPECT_TRUE(viewDimsNear(d.closestPoint({4, 9}), {4, 5}));
  EXPECT_TRUE(viewDimsNear(d.closestPoint({-1, 2}), {0, 2}));
}

TEST(ViewDimsMLeaderSlots, UnmeasuredTextBoxArrowheadsAndContentGrip) {
  MLeaderEntity leader({{20, 20}, {10, 10}}, "ABCDE");
  // With no measured size the 5-byte text is boxed by estimate. Together with the leader vertices,
  // the box spans x 0 to 22 and y -1.25 to 22.
  const math::Bounds2 box = leader.bounds();
  EXPECT_DOUBLE_EQ(box.min.x, 0);
  EXPECT_DOUBLE_EQ(box.max.x, 22);
  EXPECT_DOUBLE_EQ(box.min.y, -1.25);
  EXPECT_DOUBLE_EQ(box.max.y, 22);
  MLeaderEntity textOnly({}, "ABCDE");
  EXPECT_TRUE(textOnly.leaderLines.empty());
  const math::Bounds2 text = textOnly.bounds();
  // Alone, the text box is 7.5 wide: five bytes at 0.6 of a 2.5 height.
  EXPECT_DOUBLE_EQ(text.max.x, 7.5);
  EXPECT_DOUBLE_EQ(text.min.y, -1.25);
  EXPECT_DOUBLE_EQ(text.max.y, 2.5);
  // Grip 2 moves the content; grip 3 is not the content grip, so the position stays (3, 4).
  leader.moveGrip(2, {3, 4});
  EXPECT_TRUE(viewDimsNear(leader.contentPosition(), {3, 4}));
  leader.moveGrip(3, {9, 9});
  EXPECT_TRUE(viewDimsNear(leader.contentPosition(), {3, 4}));
}

TEST(ViewDimsMLeaderSlots, ClosestPointUsesSegmentsAndTheContentNotLoneVertices) {
  MLeaderEntity leader({{0, 0}, {10, 0}}, "N");
  leader.contentPosX = 50;
  // The added leader line has a single vertex and forms no segment, so (4, 4) goes to the first
  // line at (4, 0) rather than to the nearer lone point (5, 5).
  leader.addLeaderLine({{5, 5}});
  EXPECT_TRUE(viewDimsNear(leader.closestPoint({4, 4}), {4, 0}));
  // Near x = 50 the content point (50, 0) is closer than any leader segment.
  EXPECT_TRUE(viewDimsNear(leader.closestPoint({49, 1}), {50, 0}));
}

TEST(ViewDimsMLeaderSlots, CloneKeysTheCacheToItsOwnTextAndTransformScalesSizes) {
  MLeaderEntity leader({{0, 0}, {1, 1}}, "AB");
  leader.setMeasuredTextSize({2.0, 1.0}, "font");
  // The clone must carry the measured size along with the text it was measured for; an unmeasured
  // leader clones unmeasured.
  auto copy = leader.clone();
  const auto& c = static_cast<const MLeaderEntity&>(*copy);
  ASSERT_TRUE(c.cachedTextSize().has_value());
  EXPECT_DOUBLE_EQ(c.cachedTextSize()->first, 2.0);
  MLeaderEntity unmeasured({{0, 0}}, "AB");
  EXPECT_FALSE(static_cast<const MLeaderEntity&>(*unmeasured.clone()).measured);
  math::Matrix4 twice;
  twice.m[0] = 2;
  twice.m[5] = 2;
  // Doubling scales the text height, the arrow size and both landing lengths.
  leader.transform(twice);
  EXPECT_DOUBLE_EQ(leader.textHeight, 5);
  EXPECT_DOUBLE_EQ(leader.arrowSize, 4);
  EXPECT_DOUBLE_EQ(leader.landingGap, 4);
  EXPECT_DOUBLE_EQ(leader.landingDistance, 16);
}

TEST(ViewDimsTableSlots, RectangleDistanceAndNearestEdge) {
  TableEntity table({10, 20}, 2, 2, 5.0, 10.0);  // 20 wide, 10 high, downwards
  const math::Bounds2 box = table.bounds();
  EXPECT_TRUE(viewDimsNear(box.min, {10, 10}) && viewDimsNear(box.max, {30, 20}));
  // The inside point is at distance 0; (35, 15) is 5 to the right of the right edge at x = 30.
  EXPECT_DOUBLE_EQ(table.distanceTo({15, 15}), 0);
  EXPECT_DOUBLE_EQ(table.distanceTo({35, 15}), 5);
  EXPECT_TRUE(viewDimsNear(table.closestPoint({12, 15}), {10, 15}));
  EXPECT_TRUE(viewDimsNear(table.closestPoint({20, 19}), {20, 20}));
  // Equally far from the left, top and bottom edges: the left wins.
  TableEntity square({0, 10}, 1, 1, 10.0, 10.0);
  EXPECT_TRUE(viewDimsNear(square.closestPoint({5, 5}), {0, 5}));
}

TEST(ViewDimsTableSlots, CornerGripsMoveTheWholeTable) {
  TableEntity table({10, 20}, 2, 2, 5.0, 10.0);
  // The grips are the four corners; index 3 is the bottom-right one at (30, 10).
  const auto grips = table.gripPoints();
  ASSERT_EQ(grips.size(), 4u);
  EXPECT_TRUE(viewDimsNear(grips[3], {30, 10}));
  // Dragging that corner by (10, -10) moves the insertion from (10, 20) to (20, 10), and the table
  // keeps its size.
  table.moveGrip(3, {40, 0});
  EXPECT_TRUE(viewDimsNear(table.insertion, {20, 10}));
  EXPECT_TRUE(viewDimsNear(table.gripPoints()[3], {40, 0}));
  // Index 7 is past the four grips and changes nothing.
  table.moveGrip(7, {0, 0});
  EXPECT_TRUE(viewDimsNear(table.insertion, {20, 10}));
  math::Matrix4 stretch;
  stretch.m[0] = 2;
  stretch.m[5] = 3;
  // Each size takes the factor of its own axis: columns 10 wide become 20 and rows 5 high become
  // 15.
  table.transform(stretch);
  EXPECT_DOUBLE_EQ(table.colWidths[0], 20);
  EXPECT_DOUBLE_EQ(table.rowHeights[0], 15);
  EXPECT_DOUBLE_EQ(table.textHeight, 7.5);
}

}  // namespace
}  // namespace torv::engine
