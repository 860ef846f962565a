/*
 * Checks the annotation entities' construction defaults, table cell lookup and size limits, and
 * arrow-block name keys. It also checks dimension style resolution and the points a dimension
 * derives for each subtype: text position, line direction, line ends and closest point. The
 * dimension constructor here takes a subtype, two definition points and the dimension-line point.
 * def3 and def4 are set afterwards for the angular and arc kinds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "fixtures.hpp"
#include "torv/engine/attribute_definition.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/text_metrics.hpp"

namespace torv::engine {
namespace {

using fixture::near;
using math::Vector2;

using fixture::pi;

TEST(TextEntity, ConstructionLeavesTheListedDefaults) {
  const TextEntity text({1, 2}, 2.5, 0.5, "abc");
  EXPECT_EQ(text.hAlign, 0);
  EXPECT_EQ(text.fit, 0);
  EXPECT_EQ(text.fitEnd, (Vector2{0, 0}));
  EXPECT_EQ(text.textStyle, "Standard");
  EXPECT_FALSE(text.widthFactor.has_value());
  EXPECT_FALSE(text.backward || text.upsideDown);

  const MTextEntity mtext({0, 0}, 50, 3, "x");
  EXPECT_EQ(mtext.attachment, 1);
  EXPECT_EQ(mtext.lineSpacingFactor, 1.0);
  EXPECT_EQ(mtext.bgColor, Color::fromIndex(1));
  EXPECT_EQ(mtext.bgColor.red, 255);
  EXPECT_EQ(mtext.bgColor.green, 0);
  EXPECT_EQ(mtext.bgScale, 1.5);
  EXPECT_EQ(mtext.columns.type, 0);

  AttributeDefinitionEntity definition;
  definition.setPrompt("Number?");
  definition.setDefaultValue("1");
  definition.setTextStyle("Bold");
  EXPECT_EQ(definition.prompt, "Number?");
  EXPECT_EQ(definition.defaultValue, "1");
  EXPECT_EQ(definition.textStyle, "Bold");
  EXPECT_EQ(definition.textHeight, 2.5);
}

TEST(TextEntity, TextsAreMeasuredByTheirBoxAndCarryTheirSecondPointAlong) {
  TextEntity text({1, 1}, 2.5, 0, "abc");
  text.fit = 1;
  text.fitEnd = {5, 1};
  // The box comes from the text, not from fitEnd. Three bytes at 0.6 of 2.5 make 4.5, so the box
  // spans x 1 to 5.5 although fitEnd is at 5, and it rises 2.5.
  EXPECT_EQ(text.bounds(), (math::Bounds2{{1, 1}, {5.5, 3.5}}));
  // The translation must move fitEnd along with the position, though only the position is a grip.
  text.transform(math::Matrix4::translation({1, 2, 0}));
  EXPECT_EQ(text.gripPoints(), (std::vector<Vector2>{{2, 3}}));
  EXPECT_EQ(text.fitEnd, (Vector2{6, 3}));
  // (7, 3) is to the right of the moved box, which now ends at x 2 + 4.5 = 6.5.
  EXPECT_EQ(text.closestPoint({7, 3}), (Vector2{6.5, 3}));
  const auto copy = text.clone();
  EXPECT_EQ(dynamic_cast<const TextEntity&>(*copy).fitEnd, (Vector2{6, 3}));
}

TEST(TableEntity, CellsOutsideTheGridAreTheSharedEmptyCell) {
  TableEntity table({0, 0}, 3, 2, 5, 20);
  EXPECT_EQ(table.rowHeights, (std::vector<double>{5, 5, 5}));
  EXPECT_EQ(table.colWidths, (std::vector<double>{20, 20}));
  ASSERT_EQ(table.cells.size(), 3u);
  EXPECT_EQ(table.cells[2].size(), 2u);
  EXPECT_EQ(table.rowTextHeights, (std::vector<double>{0, 0, 0}));
  const TableCell& inside = table.cell(2, 1);
  EXPECT_EQ(inside.alignment, 4);
  EXPECT_EQ(inside.mergeRight, 1);
  EXPECT_EQ(inside.mergeDown, 1);
  EXPECT_FALSE(inside.isMerged);
  // Any row or column outside the grid, on either side, returns the same default cell, whose
  // address differs from every real cell.
  const TableCell& outside = table.cell(3, 0);
  EXPECT_EQ(&outside, &table.cell(0, -1));
  EXPECT_NE(&outside, &inside);
  EXPECT_EQ(outside.alignment, 4);
  // Size lists longer than the grid, as a reader may leave them.
  table.colWidths.push_back(20);
  EXPECT_EQ(&table.cell(0, 2), &outside);
}

TEST(TableEntity, NegativeOrHugeCountsThrowLengthErrors) {
  // A negative count and a grid of 10^10 cells both throw std::length_error, while a million cells
  // are accepted.
  EXPECT_THROW(TableEntity({0, 0}, -1, 2, 5, 20), std::length_error);
  EXPECT_THROW(TableEntity({0, 0}, 100000, 100000, 5, 20), std::length_error);
  EXPECT_NO_THROW(TableEntity({0, 0}, 1000, 1000, 5, 20));
}

TEST(ArrowBlockKey, UpperCasesDropsOneUnderscoreAndEmptiesTheDefault) {
  // Both spellings of the default closed-filled name map to the empty key, as the empty name does.
  EXPECT_EQ(arrowBlockKey("_ClosedFilled"), "");
  EXPECT_EQ(arrowBlockKey("closedfilled"), "");
  EXPECT_EQ(arrowBlockKey("_ArchTick"), "ARCHTICK");
  // Only one leading underscore is removed.
  EXPECT_EQ(arrowBlockKey("__X"), "_X");
  EXPECT_EQ(arrowBlockKey(""), "");
}

TEST(DimensionEntity, EffectiveStyleIsTheRecordOrACopyWithTheOverrides) {
  DimStyleTable styles;
  DimStyle storage;
  DimensionEntity dim(0, {0, 0}, {10, 0}, {5, 5});
  // With no overrides the table's own record is returned, not a copy.
  EXPECT_EQ(dim.effectiveStyle(styles, storage), styles.findByName("Standard"));

  dim.styleOverrides["DIMASZ"] = 5;
  // Any override makes the result the caller's storage: a copy with the override applied, leaving
  // the Standard record at 2.5.
  const DimStyle* copy = dim.effectiveStyle(styles, storage);
  ASSERT_EQ(copy, &storage);
  EXPECT_EQ(copy->arrowSize, 5);
  EXPECT_EQ(styles.findByName("Standard")->arrowSize, 2.5);

  dim.nameOverrides["DIMBLK"] = "_Dot";
  EXPECT_EQ(dim.effectiveStyle(styles, storage)->arrowBlock, "_Dot");

  dim.dimStyleName = "missing";
  // An unknown style name gives nullptr even with overrides set.
  EXPECT_EQ(dim.effectiveStyle(styles, storage), nullptr);
}

TEST(DimensionEntity, AngularTextSitsOnTheBisector) {
  DimensionEntity right(3, {0, 0}, {1, 0}, {2, 0});
  right.def3 = {0, 0};
  right.def4 = {0, 1};
  // The text sits on the arc through the dimension-line point, radius 2 from the vertex. It lies
  // at 45 degrees between the x axis and the line to (0, 1), so it lands at (2 cos 45, 2 sin 45) =
  // (sqrt 2, sqrt 2).
  EXPECT_TRUE(near(right.textPosition(), {std::sqrt(2.0), std::sqrt(2.0)}, 1e-12));

  DimensionEntity wide(3, {0, 0}, {1, 0}, {2, 0});
  wide.def3 = {0, 0};
  wide.def4 = {0, -1};
  // With the second line pointing down to (0, -1), the bisector is at -45 degrees.
  EXPECT_TRUE(near(wide.textPosition(), {std::sqrt(2.0), -std::sqrt(2.0)}, 1e-12));
}

TEST(DimensionEntity, TextPositionOfTheOtherSubtypes) {
  DimensionEntity dim(2, {0, 0}, {4, 2}, {9, 9});
  // Subtype 2 puts the text midway between the two definition points; subtype 5 puts it at the
  // second one.
  EXPECT_EQ(dim.textPosition(), (Vector2{2, 1}));
  dim.subType = 5;
  EXPECT_EQ(dim.textPosition(), (Vector2{4, 2}));
  // Arc length: halfway round from def2 to def3 about def1.
  DimensionEntity arc(6, {0, 0}, {1, 0}, {0, 3});
  arc.def3 = {0, 1};
  // Radius 3 comes from the dimension-line point (0, 3). Halfway between (1, 0) and (0, 1) is 45
  // degrees, so the text lands at 3 times sqrt 0.5 on each axis.
  EXPECT_TRUE(near(arc.textPosition(), {3 * std::sqrt(0.5), 3 * std::sqrt(0.5)}, 1e-12));
  // Linear: the middle of the dimension line.
  const DimensionEntity linear(0, {0, 0}, {10, 4}, {5, 8});
  EXPECT_TRUE(near(linear.textPosition(), {5, 8}, 1e-12));
  // User text overrides whatever the subtype would compute.
  dim.userText = Vector2{7, 7};
  EXPECT_EQ(dim.textPosition(), (Vector2{7, 7}));
}

TEST(DimensionEntity, LineDirectionFollowsWhereTheDimensionLineWasPlaced) {
  // Above the points: horizontal; beside them: vertical.
  EXPECT_EQ(DimensionEntity(0, {0, 0}, {10, 4}, {5, 8}).lineDirection(), (Vector2{1, 0}));
  EXPECT_EQ(DimensionEntity(0, {0, 0}, {10, 4}, {14, 2}).lineDirection(), (Vector2{0, 1}));
  // Inside the box of the points: by the larger offset from their middle.
  EXPECT_EQ(DimensionEntity(0, {0, 0}, {10, 10}, {8, 5.5}).lineDirection(), (Vector2{0, 1}));
  DimensionEntity rotated(0, {0, 0}, {10, 0}, {0, 5});
  rotated.linearRotation = pi / 2;
  // A set linearRotation replaces the automatic choice.
  EXPECT_TRUE(near(rotated.lineDirection(), {0, 1}, 1e-15));
  // Aligned dimensions run from def1 to def2, so (3, 4) normalises to (0.6, 0.8); coincident
  // points fall back to +x.
  EXPECT_TRUE(near(DimensionEntity(1, {0, 0}, {3, 4}, {0, 0}).lineDirection(), {0.6, 0.8}, 1e-15));
  EXPECT_EQ(DimensionEntity(1, {1, 1}, {1, 1}, {0, 0}).lineDirection(), (Vector2{1, 0}));
  DimensionEntity arc(6, {0, 0}, {1, 0}, {0, 3});
  arc.def3 = {0, 1};
  // The arc dimension's direction is the tangent at the 45 degree text point, perpendicular to the
  // radius.
  EXPECT_TRUE(near(arc.lineDirection(), {-std::sqrt(0.5), std::sqrt(0.5)}, 1e-15));
}

TEST(DimensionEntity, LineEndsByKind) {
  const auto [a, b] = DimensionEntity(0, {0, 0}, {10, 4}, {5, 8}).lineEnds();
  // Horizontal linear ends take the definition points' x and the dimension line's y = 8.
  EXPECT_TRUE(near(a, {0, 8}, 1e-15));
  EXPECT_TRUE(near(b, {10, 8}, 1e-15));
  const auto [c, d] = DimensionEntity(1, {0, 0}, {4, 0}, {2, 3}).lineEnds();
  // Aligned ends are the definition points shifted by the line's offset of 3.
  EXPECT_TRUE(near(c, {0, 3}, 1e-15));
  EXPECT_TRUE(near(d, {4, 3}, 1e-15));
  const auto [e, f] = DimensionEntity(4, {1, 1}, {3, 1}, {0, 0}).lineEnds();
  // Subtype 4 mirrors def2 through def1: 2·(1, 1) - (3, 1) = (-1, 1).
  EXPECT_EQ(e, (Vector2{-1, 1}));
  EXPECT_EQ(f, (Vector2{3, 1}));
  const auto [g, h] = DimensionEntity(2, {1, 1}, {3, 1}, {0, 0}).lineEnds();
  // Subtype 2 ends are the definition points themselves.
  EXPECT_EQ(g, (Vector2{1, 1}));
  EXPECT_EQ(h, (Vector2{3, 1}));
}

TEST(DimensionEntity, ClosestPointIsOnTheDimensionOrExtensionLines) {
  DimensionEntity dim(0, {0, 0}, {10, 0}, {5, 5});
  EXPECT_TRUE(near(dim.closestPoint({4, 7}), {4, 5}, 1e-15));
  EXPECT_TRUE(near(dim.closestPoint({-1, 2}), {0, 2}, 1e-15));
  dim.userText = Vector2{1, 1};
  // Grip 3 moves the user text and grip 2 moves the dimension-line point.
  dim.moveGrip(3, {2, 2});
  EXPECT_EQ(dim.userText, (Vector2{2, 2}));
  dim.moveGrip(2, {5, 6});
  EXPECT_EQ(dim.dimLine, (Vector2{5, 6}));
}

TEST(DefaultTextMeasure, IsEmptyUntilAProgramInstallsOne) {
  // Until something installs a measurer the shared function is empty. Both calls return the same
  // object, so one installed measurer serves every caller.
  EXPECT_FALSE(static_cast<bool>(defaultTextMeasure()));
  EXPECT_EQ(&defaultTextMeasure(), &defaultTextMeasure());
}

}  // namespace
}  // namespace torv::engine
