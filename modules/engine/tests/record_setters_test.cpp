/*
 * Tests the setters of several entity and style types. It covers clamping image adjustments,
 * taking vectors by move, ignoring table cells and face corners out of range, and reading text
 * generation flags. It also covers MText columns, setting and clearing a helix, giving table style
 * rows one text style, and listing xdata application names once each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "torv/engine/attribute_definition.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/face3d.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/spline.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/table_style.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::engine {
namespace {

// Each adjustment is clamped to 0 to 100: 250 is stored as 100 and -3 as 0, while values inside
// the range are kept.
TEST(RecordSetters, ImageAdjustmentsAreClampedToAHundred) {
  ImageEntity image("a.png", {0, 0}, 10, 10);
  const struct {
    std::int32_t given, stored;
  } cases[] = {{250, 100}, {-3, 0}, {0, 0}, {100, 100}, {37, 37}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    image.setBrightness(c.given);
    image.setContrast(c.given);
    image.setFade(c.given);
    EXPECT_EQ(image.brightness, c.stored);
    EXPECT_EQ(image.contrast, c.stored);
    EXPECT_EQ(image.fade, c.stored);
  }
}

// Both clip-boundary setters take their vector by move, so the source vectors are left empty.
TEST(RecordSetters, ClipBoundariesAreMovedIn) {
  ImageEntity image("a.png", {0, 0}, 10, 10);
  std::vector<math::Vector2> points{{0, 0}, {1, 0}, {1, 1}};
  image.setClipBoundary(std::move(points));
  EXPECT_EQ(image.clipBoundary.size(), 3u);
  EXPECT_TRUE(points.empty());
  BlockReferenceEntity reference;
  std::vector<math::Vector2> more{{2, 2}, {3, 3}};
  reference.setClipBoundary(std::move(more));
  EXPECT_EQ(reference.clipBoundary, (std::vector<math::Vector2>{{2, 2}, {3, 3}}));
  EXPECT_TRUE(more.empty());
}

// Rows 0 to 1 and columns 0 to 2 are inside. Row 2, column 3 and negative indices change nothing.
TEST(RecordSetters, TableCellsOutsideTheTableAreLeftAlone) {
  TableEntity table({0, 0}, 2, 3, 5, 20);
  table.setCellAlignment(1, 2, 9);
  table.setCellTextStyle(0, 0, "Notes");
  const struct {
    std::int32_t row, column;
  } outside[] = {{2, 0}, {0, 3}, {-1, 0}, {0, -1}};
  for (const auto& c : outside) {
    table.setCellAlignment(c.row, c.column, 1);
    table.setCellTextStyle(c.row, c.column, "Other");
  }
  EXPECT_EQ(table.cell(1, 2).alignment, 9);
  EXPECT_EQ(table.cell(0, 0).textStyle, "Notes");
  // Cells that were not set keep alignment 4 and an empty text style. Only the two cells set
  // inside the table differ.
  int changed = 0;
  for (const auto& row : table.cells)
    for (const TableCell& cell : row) changed += cell.alignment != 4 || !cell.textStyle.empty();
  EXPECT_EQ(changed, 2);
}

// Value 2 sets backward and value 4 sets upside down. Bits 1, 8 and 16 affect neither, and all
// three types read the flags the same way.
TEST(RecordSetters, GenerationFlagsSetBackwardFromTwoAndUpsideDownFromFour) {
  const struct {
    std::int32_t flags;
    bool backward, upsideDown;
  } cases[] = {{0, false, false}, {2, true, false}, {4, false, true}, {6, true, true}, {1 | 8 | 16, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    TextEntity text({0, 0}, 2.5, 0, "x");
    text.setGenerationFlags(c.flags);
    EXPECT_EQ(text.backward, c.backward);
    EXPECT_EQ(text.upsideDown, c.upsideDown);
    AttributeDefinitionEntity definition;
    definition.setGenerationFlags(c.flags);
    EXPECT_EQ(definition.backward, c.backward);
    EXPECT_EQ(definition.upsideDown, c.upsideDown);
    BlockAttribute attribute;
    attribute.setGenerationFlags(c.flags);
    EXPECT_EQ(attribute.backward, c.backward);
    EXPECT_EQ(attribute.upsideDown, c.upsideDown);
  }
}

TEST(RecordSetters, MTextColumnsTakeEveryFieldAndTheHeights) {
  MTextEntity text({0, 0}, 50, 2.5, "x");
  std::vector<double> heights{10, 12};
  // The arguments are type, count, autoHeight, flowReversed, width, gutter and the heights. The
  // heights vector is moved in and left empty.
  text.setColumns(2, 2, true, true, 30, 4, std::move(heights));
  EXPECT_EQ(text.columns.type, 2);
  EXPECT_EQ(text.columns.count, 2);
  EXPECT_TRUE(text.columns.autoHeight);
  EXPECT_TRUE(text.columns.flowReversed);
  EXPECT_EQ(text.columns.width, 30);
  EXPECT_EQ(text.columns.gutter, 4);
  EXPECT_EQ(text.columns.heights, (std::vector<double>{10, 12}));
  EXPECT_TRUE(heights.empty());
}

// Index 3 is the last corner. Indices 4 and -1 are ignored, and the other corners are unchanged.
TEST(RecordSetters, FaceCornersOutsideZeroToThreeAreIgnored) {
  Face3DEntity face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
  face.setCorner(3, {0, 2, 5});
  face.setCorner(4, {9, 9, 9});
  face.setCorner(-1, {9, 9, 9});
  EXPECT_EQ(face.corners[3], (math::Vector3{0, 2, 5}));
  EXPECT_EQ(face.corners[0], (math::Vector3{0, 0, 0}));
}

// setHelix copies a given helix and clears the field when given nullopt.
TEST(RecordSetters, AHelixIsCopiedOrCleared) {
  SplineEntity spline;
  HelixData helix;
  helix.turns = 3;
  spline.setHelix(helix);
  ASSERT_TRUE(spline.helix);
  EXPECT_EQ(spline.helix->turns, 3);
  spline.setHelix(std::nullopt);
  EXPECT_FALSE(spline.helix);
}

// Every entry of rows takes the same text style name.
TEST(RecordSetters, TableStylesGiveAllThreeCellStylesOneTextStyle) {
  TableStyle style;
  style.setCellTextStyles("Notes");
  for (const TableCellStyle& row : style.rows) EXPECT_EQ(row.textStyle, "Notes");
}

// Setting APP_A twice replaces its data, so it is listed once. The names are sorted first because
// their order is not fixed.
TEST(RecordSetters, XdataApplicationsListEveryNameOnce) {
  TextEntity text({0, 0}, 2.5, 0, "x");
  EXPECT_TRUE(text.xdataApplications().empty());
  text.setXdata("APP_A", {XdataValue{1000, std::string("a")}});
  text.setXdata("APP_B", {XdataValue{1070, std::int32_t{1}}});
  text.setXdata("APP_A", {XdataValue{1000, std::string("b")}});
  std::vector<std::string> names = text.xdataApplications();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"APP_A", "APP_B"}));
  text.removeXdata("APP_A");
  text.removeXdata("APP_B");
  EXPECT_TRUE(text.xdataApplications().empty());
}

}  // namespace
}  // namespace torv::engine
