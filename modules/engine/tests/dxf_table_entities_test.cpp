/*
 * Tests how ACAD_TABLE entities are read. Most tests feed group code pairs straight to readTable
 * and check the resulting TableEntity and its flags. Others check that applyTableStyleTextHeights
 * sets the row text heights from a style and that setColumnWidth ignores columns outside the
 * table. The last two tests load through the entities section with DxfFourLoad: an oversized grid
 * must fail the load and add nothing, and a small table must arrive as a TableEntity.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dxf_four_load.hpp"
#include "dxf_table_entities.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/drawing.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfFourLoad;
using testing::DxfTextWriter;

// Each pair keeps its code and value, and its remaining two fields are left at 0 and empty.
std::vector<GroupCodePair> dxfFiveTablePairs(std::vector<std::pair<std::int32_t, std::string>> list) {
  std::vector<GroupCodePair> pairs;
  for (auto& [code, value] : list) pairs.push_back(GroupCodePair{code, value, 0, {}});
  return pairs;
}

TEST(DxfFiveTable, FullFormCellsAlignmentsAndContent) {
  // The grid is 2 by 2, but there is one 141 for two rows and three 142 for two columns. A fifth
  // 171 cell follows the four cells and carries "surplus", which the expectations below show is
  // ignored. No 140 appears, so noCellTextHeight is expected to be true.
  const TableRead read = readTable(dxfFiveTablePairs(
      {{10, "3"}, {20, "4"}, {91, "2"}, {92, "2"}, {342, "5D"}, {141, "7"}, {142, "30"}, {142, "40"}, {142, "50"},
       {171, "2"}, {170, "1"}, {1, "AB"}, {3, "CD"},
       {171, "2"}, {170, "5"}, {1, "x"}, {302, "value"},
       {171, "2"}, {170, "9"}, {173, "1"}, {175, "3"},
       {171, "2"}, {170, "12"}, {175, "3"}, {176, "0"}, {7, "Notes"},
       {171, "2"}, {1, "surplus"}}));
  ASSERT_NE(read.entity, nullptr);
  const engine::TableEntity& table = *read.entity;
  EXPECT_EQ(read.styleHandle, "5D");
  EXPECT_EQ(table.insertion, (math::Vector2{3, 4}));
  EXPECT_EQ(table.rowHeights, (std::vector<double>{7, 5}));
  EXPECT_EQ(table.colWidths, (std::vector<double>{30, 40}));
  ASSERT_EQ(table.cells.size(), 2u);
  EXPECT_EQ(table.cells[0][0].alignment, 0);
  EXPECT_EQ(table.cells[0][1].alignment, 4);
  EXPECT_EQ(table.cells[1][0].alignment, 8);
  EXPECT_EQ(table.cells[1][1].alignment, 8);
  // The texts of a 1 and a following 3 are expected to join into one content string.
  EXPECT_EQ(table.cells[0][0].content, "ABCD");
  EXPECT_EQ(table.cells[0][1].content, "value");
  EXPECT_TRUE(table.cells[1][0].isMerged);
  EXPECT_EQ(table.cells[1][0].mergeRight, 1);
  EXPECT_EQ(table.cells[1][1].mergeRight, 3);
  EXPECT_EQ(table.cells[1][1].mergeDown, 1);
  EXPECT_EQ(table.cells[1][1].textStyle, "Notes");
  EXPECT_TRUE(read.noCellTextHeight);
}

TEST(DxfFiveTable, RowTextHeightsFromTheFirstCells) {
  // The grid is 3 rows by 1 column, with cell text heights 4, 0 and 2.5. The test expects the
  // table's textHeight to be 2.5 and the row text heights to be {4, 0, 0}.
  const TableRead read = readTable(dxfFiveTablePairs({{91, "3"}, {92, "1"}, {342, "5D"}, {171, "2"}, {140, "4"},
                                                      {171, "2"}, {140, "0"}, {171, "2"}, {140, "2.5"}}));
  EXPECT_EQ(read.entity->textHeight, 2.5);
  EXPECT_EQ(read.entity->rowTextHeights, (std::vector<double>{4, 0, 0}));
  EXPECT_FALSE(read.noCellTextHeight);
}

TEST(DxfFiveTable, StyleHeightsForTitleHeaderAndData) {
  // By the sizes the test expects, this table has four rows and one column.
  engine::TableEntity table({0, 0}, 4, 1, 5, 25);
  engine::TableStyle style;
  style.titleTextHeight = 6;
  style.headerTextHeight = 4;
  style.textHeight = 2.5;
  style.hasTitle = true;
  style.hasHeader = true;
  applyTableStyleTextHeights(table, style);
  EXPECT_EQ(table.textHeight, 2.5);
  EXPECT_EQ(table.rowTextHeights, (std::vector<double>{6, 4, 0, 0}));
  // Without a title, the header height moves up to the first row, and the other rows get 0.
  style.hasTitle = false;
  applyTableStyleTextHeights(table, style);
  EXPECT_EQ(table.rowTextHeights, (std::vector<double>{4, 0, 0, 0}));
}

TEST(DxfFiveTable, GridSizeFromTheSizeListsAndTheCompactForm) {
  // Without 91 and 92, the test expects two rows from the two 141 values and one column from the
  // single 142.
  const TableRead sized = readTable(dxfFiveTablePairs({{141, "6"}, {141, "7"}, {142, "8"}, {343, "1"}}));
  EXPECT_EQ(sized.entity->cells.size(), 2u);
  EXPECT_EQ(sized.entity->colWidths, (std::vector<double>{8}));

  const TableRead compact = readTable(
      dxfFiveTablePairs({{91, "1"}, {92, "2"}, {7, "Plain"}, {40, "3.5"}, {171, "7"}, {1, "x"}, {171, "12"}, {1, "y"}}));
  EXPECT_EQ(compact.entity->styleName, "Plain");
  EXPECT_EQ(compact.entity->textHeight, 3.5);
  EXPECT_EQ(compact.entity->cells[0][0].alignment, 7);
  EXPECT_EQ(compact.entity->cells[0][0].content, "x");
  EXPECT_EQ(compact.entity->cells[0][1].alignment, 4);
  EXPECT_EQ(compact.entity->cells[0][1].content, "y");
}

TEST(DxfFiveTable, ColumnWidthOutsideTheTableChangesNothing) {
  engine::TableEntity table({0, 0}, 1, 2, 5, 25);
  // Index -1 and index 2 both lie outside a table of two columns, so neither may change any width.
  table.setColumnWidth(-1, 9);
  table.setColumnWidth(2, 9);
  EXPECT_EQ(table.colWidths, (std::vector<double>{25, 25}));
  table.setColumnWidth(1, 9);
  EXPECT_EQ(table.colWidths, (std::vector<double>{25, 9}));
}

TEST(DxfFiveTable, OversizedGridRejectsTheLoad) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  // 100000 rows by 100000 columns is far beyond any real table, and the load must refuse it before
  // creating an entity.
  entities.pair(0, "ACAD_TABLE").pair(91, 100000).pair(92, 100000).pair(342, "5D");
  const std::string failure = DxfFourLoad(drawing, entities);
  // Only the end of the message is matched, so any text before it may vary.
  EXPECT_NE(failure.find(": a table of 100000 rows and 100000 columns is too large."), std::string::npos) << failure;
  EXPECT_TRUE(drawing.entities().empty());
}

TEST(DxfFiveTable, ReadFromTheEntitiesSection) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  // A full entity with handle, layer, a 100 marker and an insertion point, followed by a 1-by-1
  // grid whose row height is 8 and whose only cell holds "cell".
  entities.pair(0, "ACAD_TABLE").pair(5, "3E").pair(8, "0").pair(100, "AcDbBlockReference").pair(10, 1.0).pair(20, 2.0);
  entities.pair(342, "5D").pair(91, 1).pair(92, 1).pair(141, 8.0).pair(142, 20.0).pair(171, 2).pair(1, "cell");
  ASSERT_EQ(DxfFourLoad(drawing, entities), "");
  ASSERT_EQ(drawing.entities().size(), 1u);
  // A dynamic_cast to a reference throws std::bad_cast if the entity is of another type, which
  // fails the test.
  const auto& table = dynamic_cast<const engine::TableEntity&>(*drawing.entities()[0]);
  EXPECT_EQ(table.cells[0][0].content, "cell");
  EXPECT_EQ(table.rowHeights, (std::vector<double>{8}));
}

}  // namespace
}  // namespace torv::io::dxf
