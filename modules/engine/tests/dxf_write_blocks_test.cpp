/*
 * Tests how the BLOCKS section and its block records are written: model and paper space blocks,
 * extra layouts, user and xref blocks, table blocks and their grids, built-in arrowhead blocks and
 * dimension blocks. Most tests save a whole drawing with saveDxf, read the file text back, split
 * it into records at each group 0 and pick out one block by name from its BLOCK record through its
 * ENDBLK. A few call single writer functions directly on a WriterContext and a string stream. Many
 * tests also run a section structure check and a full read-back comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "temp_folder.hpp"
#include "dxf_read_back.hpp"
#include "dxf_write_blocks.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/dim_style_references.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/table_style.hpp"

namespace torv::io::dxf {
namespace {

namespace fs = std::filesystem;

using BlkGroups = std::vector<std::pair<int, std::string>>;

// Reads the text two lines at a time, a code line and then a value line, in file order. std::stoi
// throws on a code line that is not a number, and an odd last line is dropped.
BlkGroups blkGroupsOf(const std::string& text) {
  BlkGroups groups;
  std::istringstream in(text);
  std::string code;
  std::string value;
  while (std::getline(in, code) && std::getline(in, value)) groups.emplace_back(std::stoi(code), value);
  return groups;
}

std::vector<std::string> blkValues(const BlkGroups& groups, int code) {
  std::vector<std::string> values;
  for (const auto& [c, v] : groups) {
    if (c == code) values.push_back(v);
  }
  return values;
}

// The records of a file as lists of groups, each starting with its group 0.
std::vector<BlkGroups> blkRecords(const std::string& text) {
  // Groups before the first group 0 are dropped, since no record has started yet.
  std::vector<BlkGroups> records;
  for (const auto& group : blkGroupsOf(text)) {
    if (group.first == 0) records.emplace_back();
    if (!records.empty()) records.back().push_back(group);
  }
  return records;
}

std::string blkValue(const BlkGroups& record, int code) {
  const auto values = blkValues(record, code);
  // Returns an empty string both when the code is absent and when its value is empty, so these
  // tests cannot tell the two apart.
  return values.empty() ? std::string() : values.front();
}

// The records from the BLOCK named `name` up to and with its ENDBLK.
std::vector<BlkGroups> blkBlock(const std::string& text, const std::string& name) {
  // inside is recomputed at every BLOCK record, so collecting stops when a block of another name
  // begins. The loop ends at the matching ENDBLK. A name that never appears gives an empty list.
  std::vector<BlkGroups> block;
  bool inside = false;
  for (const BlkGroups& record : blkRecords(text)) {
    if (record.front().second == "BLOCK") inside = blkValue(record, 2) == name;
    if (inside) block.push_back(record);
    if (inside && record.front().second == "ENDBLK") break;
  }
  return block;
}

std::vector<BlkGroups> blkOfType(const std::vector<BlkGroups>& records, const std::string& type) {
  std::vector<BlkGroups> found;
  for (const BlkGroups& record : records) {
    if (record.front().second == type) found.push_back(record);
  }
  return found;
}

// Throws if the code is absent, because std::stod rejects the empty string that blkValue returns
// then.
double blkReal(const BlkGroups& record, int code) { return std::stod(blkValue(record, code)); }

using BlkFolder = testing::TempFolder;

// Saves into the folder as blocks.dxf and expects no error text. EXPECT lets the test go on, so a
// failed save shows up later as missing records.
std::string blkSaved(const engine::Drawing& drawing, const BlkFolder& folder) {
  const fs::path path = folder.path() / "blocks.dxf";
  EXPECT_EQ(saveDxf(drawing, path), "");
  return testing::dxfReadBackFileText(path);
}

std::vector<std::string> blkStructureProblems(const std::string& text) {
  // Checks the text against these six sections in the order given.
  return testing::dxfStructureProblems(text, {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"});
}

std::vector<std::string> blkBlockRecordNames(const std::string& text) {
  std::vector<std::string> names;
  for (const BlkGroups& record : blkRecords(text)) {
    if (record.front().second == "BLOCK_RECORD") names.push_back(blkValue(record, 2));
  }
  return names;
}

std::string blkBlockRecordCount(const std::string& text) {
  for (const BlkGroups& record : blkRecords(text)) {
    // The record count comes from code 70 of the TABLE header named BLOCK_RECORD, and it is empty
    // when that table is missing.
    if (record.front().second == "TABLE" && blkValue(record, 2) == "BLOCK_RECORD") return blkValue(record, 70);
  }
  return {};
}

// Layouts are named by their LAYOUT objects, which the OBJECTS section
// writes; until it does, a layout's name cannot come back.
std::vector<std::string> blkProblemsBesideLayoutNames(const std::vector<std::string>& problems) {
  // Problems are dropped only when they start with "layout " and end with one of the two suffixes,
  // so other problems about layouts still fail the test.
  std::vector<std::string> rest;
  for (const std::string& problem : problems) {
    const bool layoutName = problem.starts_with("layout ") &&
                            (problem.ends_with(" not read back") || problem.ends_with(" read but not written"));
    if (!layoutName) rest.push_back(problem);
  }
  return rest;
}

TEST(DxfWriteBlocks, EmptyDrawingHasModelAndPaperSpace) {
  // An empty drawing still gets exactly the two space records. Only the paper space block marks
  // both its BLOCK and its ENDBLK with 67 = 1.
  const engine::Drawing drawing;
  const BlkFolder folder;
  const std::string text = blkSaved(drawing, folder);
  EXPECT_EQ(blkBlockRecordCount(text), "2");
  EXPECT_EQ(blkBlockRecordNames(text), (std::vector<std::string>{"*Model_Space", "*Paper_Space"}));
  const auto model = blkBlock(text, "*Model_Space");
  ASSERT_EQ(model.size(), 2U);
  EXPECT_TRUE(blkValues(model[0], 67).empty());
  const auto paper = blkBlock(text, "*Paper_Space");
  ASSERT_EQ(paper.size(), 2U);
  EXPECT_EQ(blkValues(paper[0], 67), std::vector<std::string>{"1"});
  EXPECT_EQ(paper[1].front().second, "ENDBLK");
  EXPECT_EQ(blkValues(paper[1], 67), std::vector<std::string>{"1"});
  EXPECT_EQ(blkStructureProblems(text), std::vector<std::string>{});
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

TEST(DxfWriteBlocks, OtherLayoutsHoldTheirEntities) {
  engine::Drawing drawing;
  // The current layout, Sheet A, owns the *Paper_Space block, which stays empty here. The other
  // layout, Sheet B, gets *Paper_Space0, which holds its line and circle, each with 67 = 1, and
  // brings the record count to 3.
  engine::Layout* first = drawing.layouts.add("Sheet A");
  engine::Layout* second = drawing.layouts.add("Sheet B");
  first->tabOrder = 1;
  second->tabOrder = 2;
  drawing.layouts.currentName = "Sheet A";
  // Layouts give their entities no handles; the read-back compares them.
  const auto withHandle = [&](std::unique_ptr<engine::Entity> entity) {
    entity->handle = drawing.nextHandle();
    return entity;
  };
  first->add(withHandle(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{5, 0})));
  second->add(withHandle(std::make_unique<engine::LineEntity>(math::Vector2{1, 1}, math::Vector2{2, 2})));
  second->add(withHandle(std::make_unique<engine::CircleEntity>(math::Vector2{3, 3}, 1.0)));
  const BlkFolder folder;
  const std::string text = blkSaved(drawing, folder);

  const auto active = blkBlock(text, "*Paper_Space");
  ASSERT_EQ(active.size(), 2U);  // BLOCK and ENDBLK only
  const auto other = blkBlock(text, "*Paper_Space0");
  ASSERT_EQ(other.size(), 4U);
  EXPECT_EQ(other[1].front().second, "LINE");
  EXPECT_EQ(other[2].front().second, "CIRCLE");
  for (std::size_t i = 1; i < 3; ++i) EXPECT_EQ(blkValues(other[i], 67), std::vector<std::string>{"1"});
  EXPECT_EQ(blkBlockRecordCount(text), "3");
  EXPECT_EQ(blkStructureProblems(text), std::vector<std::string>{});
  EXPECT_EQ(blkProblemsBesideLayoutNames(testing::dxfReadBackProblems(drawing, folder.path())),
            std::vector<std::string>{});
}

// One flag case: a block name, xref type and xref status, and the flags userBlockFlags must return
// for them.
struct BlkFlagCase {
  std::string name;
  std::uint8_t xrefType;
  std::uint8_t xrefStatus;
  std::int32_t flags;
};

TEST(DxfWriteBlocks, UserBlockFlags) {
  // A name starting with '*' gives 1. An attached xref (type 1) gives 36 and an overlay (type 2)
  // gives 44. A nonzero status changes the result: type 1 with status 3 gives 4, and type 5 with
  // status 2 gives 0.
  const std::vector<BlkFlagCase> cases = {
      {"Plain", 0, 0, 0}, {"*U1", 0, 0, 1},    {"Attached", 1, 0, 36}, {"Unloaded", 1, 3, 4},
      {"Overlay", 2, 0, 44}, {"OverlayOff", 2, 1, 12}, {"Other", 5, 0, 32}, {"OtherOff", 5, 2, 0},
  };
  for (const BlkFlagCase& c : cases) {
    engine::Block block(c.name);
    block.xrefType = c.xrefType;
    block.xrefStatus = c.xrefStatus;
    EXPECT_EQ(userBlockFlags(block), c.flags) << c.name;
  }
}

TEST(DxfWriteBlocks, UserBlocksWithReferencesAndDescriptions) {
  engine::Drawing drawing;
  auto plain = std::make_unique<engine::Block>("Bolt");
  plain->basePoint = {2, 3};
  plain->insertUnits = 4;
  plain->explodable = false;
  plain->scaleUniform = true;
  plain->setDescription("a bolt");
  plain->addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0}));
  drawing.blocks.insert(std::move(plain));
  auto attached = std::make_unique<engine::Block>("Site");
  attached->xrefType = 1;
  attached->xrefPath = "site.dwg";
  attached->addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 1}));
  drawing.blocks.insert(std::move(attached));
  auto unloaded = std::make_unique<engine::Block>("Gone");
  unloaded->xrefType = 1;
  unloaded->xrefStatus = 1;
  unloaded->xrefPath = "gone.dwg";
  unloaded->addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{2, 2}));
  drawing.blocks.insert(std::move(unloaded));
  const BlkFolder folder;
  const std::string text = blkSaved(drawing, folder);

  // Bolt writes its base point at 10/20, an empty xref path at 1 and its description at 4. Site
  // writes 36 and its path. Gone is unloaded and writes only BLOCK and ENDBLK, without its line.
  const auto bolt = blkBlock(text, "Bolt");
  ASSERT_EQ(bolt.size(), 3U);
  EXPECT_EQ(blkValue(bolt[0], 70), "0");
  EXPECT_EQ(blkValue(bolt[0], 10), "2.0");
  EXPECT_EQ(blkValue(bolt[0], 20), "3.0");
  EXPECT_EQ(blkValue(bolt[0], 1), "");
  EXPECT_EQ(blkValue(bolt[0], 4), "a bolt");
  const auto site = blkBlock(text, "Site");
  ASSERT_EQ(site.size(), 3U);
  EXPECT_EQ(blkValue(site[0], 70), "36");
  EXPECT_EQ(blkValue(site[0], 1), "site.dwg");
  const auto gone = blkBlock(text, "Gone");
  ASSERT_EQ(gone.size(), 2U);
  EXPECT_EQ(blkValue(gone[0], 70), "4");

  // The block record carries insertUnits (4) at 70, explodable false as 0 at 280 and scaleUniform
  // true as 1 at 281. This loop checks values only if a Bolt record is found.
  for (const BlkGroups& record : blkRecords(text)) {
    if (record.front().second != "BLOCK_RECORD" || blkValue(record, 2) != "Bolt") continue;
    EXPECT_EQ(blkValue(record, 70), "4");
    EXPECT_EQ(blkValue(record, 280), "0");
    EXPECT_EQ(blkValue(record, 281), "1");
    EXPECT_EQ(blkValue(record, 340), "0");
  }
  EXPECT_EQ(blkStructureProblems(text), std::vector<std::string>{});
}

// ---- table grid ----

using BlkSegments = std::vector<std::pair<math::Vector2, math::Vector2>>;

// Compares both endpoints in order with a tolerance of 1e-12, so a reversed segment does not
// match.
bool blkSameSegment(const std::pair<math::Vector2, math::Vector2>& s, math::Vector2 from, math::Vector2 to) {
  return std::abs(s.first.x - from.x) < 1e-12 && std::abs(s.first.y - from.y) < 1e-12 &&
         std::abs(s.second.x - to.x) < 1e-12 && std::abs(s.second.y - to.y) < 1e-12;
}

TEST(DxfWriteBlocksGrid, PlainTableDrawsFullLengthLines) {
  // Two rows 10 high and three columns 20 wide, growing down from the origin. That gives 3
  // horizontal lines across the full width of 60, then 4 vertical lines down the full depth of 20:
  // 7 in all.
  const engine::TableEntity table({0, 0}, 2, 3, 10, 20);
  const BlkSegments lines = table.gridLines();
  ASSERT_EQ(lines.size(), 7U);
  EXPECT_TRUE(blkSameSegment(lines[0], {0, 0}, {60, 0}));
  EXPECT_TRUE(blkSameSegment(lines[1], {0, -10}, {60, -10}));
  EXPECT_TRUE(blkSameSegment(lines[2], {0, -20}, {60, -20}));
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(blkSameSegment(lines[3 + c], {20.0 * c, 0}, {20.0 * c, -20}));
}

TEST(DxfWriteBlocksGrid, MergedCellsLeaveTheirInnerBordersOut) {
  engine::TableEntity top({0, 0}, 2, 3, 10, 20);
  // Merging one row by two columns at the top left cuts the column line at x = 20 down to the
  // second row. The owners list, row by row, gives cells 0 and 1 to cell 0.
  top.mergeCells(0, 0, 1, 2);
  const BlkSegments lines = top.gridLines();
  // Row line 1 still runs the full width; column line 1 only along row 1.
  ASSERT_EQ(lines.size(), 7U);
  EXPECT_TRUE(blkSameSegment(lines[1], {0, -10}, {60, -10}));
  EXPECT_TRUE(blkSameSegment(lines[4], {20, -10}, {20, -20}));
  EXPECT_EQ(top.cellOwners(), (std::vector<std::int64_t>{0, 0, 2, 3, 4, 5}));

  engine::TableEntity whole({0, 0}, 2, 3, 10, 20);
  // Merging every cell leaves only the outer border: top, bottom, left and right.
  whole.mergeCells(0, 0, 2, 3);
  const BlkSegments outer = whole.gridLines();
  ASSERT_EQ(outer.size(), 4U);
  EXPECT_TRUE(blkSameSegment(outer[0], {0, 0}, {60, 0}));
  EXPECT_TRUE(blkSameSegment(outer[1], {0, -20}, {60, -20}));
  EXPECT_TRUE(blkSameSegment(outer[2], {0, 0}, {0, -20}));
  EXPECT_TRUE(blkSameSegment(outer[3], {60, 0}, {60, -20}));

  // A table with zero rows draws no lines.
  const engine::TableEntity empty({0, 0}, 0, 3, 10, 20);
  EXPECT_TRUE(empty.gridLines().empty());
}

TEST(DxfWriteBlocksGrid, HugeSizeListsGiveTheOuterBorderOnly) {
  // 2000 rows by 1000 columns is two million cells. For that size cellOwners comes back empty and
  // only the 4 border lines are drawn, the bottom one at y = −2000 and 1000 wide.
  engine::TableEntity table({0, 0}, 1, 1, 1, 1);
  table.setRowHeights(std::vector<double>(2000, 1.0));
  table.setColumnWidths(std::vector<double>(1000, 1.0));
  EXPECT_TRUE(table.cellOwners().empty());
  const BlkSegments lines = table.gridLines();
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_TRUE(blkSameSegment(lines[1], {0, -2000}, {1000, -2000}));
}

// A single cell 10 high and 30 wide, placed at (100, 50), whose text holds braces so the tests can
// check escaping.
void blkAddTable(engine::Drawing& drawing) {
  auto table = std::make_unique<engine::TableEntity>(math::Vector2{100, 50}, 1, 1, 10, 30);
  table->setCellText(0, 0, "a{b}");
  drawing.addEntity(std::move(table));
}

TEST(DxfWriteBlocks, TableBlockIsDrawnRelativeToTheInsertion) {
  engine::Drawing drawing;
  blkAddTable(drawing);
  const BlkFolder folder;
  const std::string text = blkSaved(drawing, folder);
  // The table's anonymous block *T1 has flag 1. Its lines are relative to the insertion point, so
  // the top edge runs from (0,0) to (30,0) rather than from (100,50), with colour 0.
  const auto block = blkBlock(text, "*T1");
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(blkValue(block[0], 70), "1");
  const auto lines = blkOfType(block, "LINE");
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(blkValue(lines[0], 10), "0.0");
  EXPECT_EQ(blkValue(lines[0], 20), "0.0");
  EXPECT_EQ(blkValue(lines[0], 11), "30.0");
  EXPECT_EQ(blkValue(lines[0], 21), "0.0");
  EXPECT_EQ(blkValue(lines[0], 62), "0");
  // The single MTEXT sits at the cell centre (15, −5) with attachment 5. Its braces are escaped
  // with backslashes, and it uses the Standard style.
  const auto texts = blkOfType(block, "MTEXT");
  ASSERT_EQ(texts.size(), 1U);
  EXPECT_EQ(blkValue(texts[0], 71), "5");
  EXPECT_EQ(blkValue(texts[0], 10), "15.0");
  EXPECT_EQ(blkValue(texts[0], 20), "-5.0");
  EXPECT_EQ(blkValue(texts[0], 1), "a\\{b\\}");
  EXPECT_EQ(blkValue(texts[0], 7), "Standard");
  EXPECT_EQ(blkStructureProblems(text), std::vector<std::string>{});
}

TEST(DxfWriteBlocks, TopLeftCellTextSitsInsideTheMargin) {
  engine::TableEntity table({100, 50}, 2, 2, 10, 30);
  table.setCellAlignment(1, 1, 0);
  // Cell (1,1) has its top-left corner at (130, 40). With a margin of 1, alignment 0 puts the text
  // at (131, 39), and alignment 8 puts it at the opposite corner (160, 30), moved in by the margin
  // to (159, 31).
  EXPECT_EQ(tableCellTextPoint(table, 1, 1, 1.0), (math::Vector2{131, 39}));
  table.setCellAlignment(1, 1, 8);
  EXPECT_EQ(tableCellTextPoint(table, 1, 1, 1.0), (math::Vector2{159, 31}));
}

// ---- arrowheads ----

TEST(DxfWriteBlocks, BuiltInArrowheadGetsItsBlock) {
  engine::Drawing drawing;
  engine::DimStyle* style = drawing.dimStyles.findByName("Standard");
  ASSERT_NE(style, nullptr);
  // "_Dot" and "Dot" both map to the single block _Dot. "ClosedFilled" gets no block at all, so no
  // record name contains "losed".
  style->arrowBlock = "_Dot";
  style->arrowBlock1 = "ClosedFilled";
  style->arrowBlock2 = "Dot";
  const BlkFolder folder;
  const std::string text = blkSaved(drawing, folder);
  const auto names = blkBlockRecordNames(text);
  EXPECT_EQ(std::count(names.begin(), names.end(), "_Dot"), 1);
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.find("losed") != std::string::npos; }),
            0);
  const auto block = blkBlock(text, "_Dot");
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(blkValue(block[0], 70), "0");
  // The _Dot block holds 16 solids and one line. Each solid has a ByBlock linetype, colour 0 and
  // lineweight −2.
  const auto solids = blkOfType(block, "SOLID");
  EXPECT_EQ(solids.size(), 16U);
  EXPECT_EQ(blkOfType(block, "LINE").size(), 1U);
  for (const auto& solid : solids) {
    EXPECT_EQ(blkValue(solid, 6), "ByBlock");
    EXPECT_EQ(blkValue(solid, 62), "0");
    EXPECT_EQ(blkValue(solid, 370), "-2");
  }
  EXPECT_EQ(blkStructureProblems(text), std::vector<std::string>{});
}

TEST(DxfWriteBlocks, ArrowheadSolidRepeatsItsThirdCorner) {
  engine::Drawing drawing;
  WriterContext context(drawing);
  std::ostringstream out;
  // The owner handle passed in appears at 330. The subclass markers run from AcDbEntity to
  // AcDbTrace, and the third corner (1, −1/6) is repeated as the fourth, at codes 13 and 23.
  writeArrowheadSolid(out, context, "1F", {0, 0}, {1, 1.0 / 6}, {1, -1.0 / 6});
  const BlkGroups groups = blkGroupsOf(out.str());
  EXPECT_EQ(blkValue(groups, 0), "SOLID");
  EXPECT_EQ(blkValue(groups, 330), "1F");
  EXPECT_EQ(blkValue(groups, 100), "AcDbEntity");
  EXPECT_EQ(blkValues(groups, 100).back(), "AcDbTrace");
  EXPECT_DOUBLE_EQ(std::stod(blkValue(groups, 12)), 1.0);
  EXPECT_NEAR(std::stod(blkValue(groups, 22)), -1.0 / 6, 1e-12);
  EXPECT_DOUBLE_EQ(std::stod(blkValue(groups, 13)), 1.0);
  EXPECT_NEAR(std::stod(blkValue(groups, 23)), -1.0 / 6, 1e-12);
}

// ---- dimension blocks ----

struct BlkTextCase {
  engine::DimensionGeometry::Text text;
  std::string content;
};

// Builds dimension text for the cases: the main text, optional upper and lower tolerances,
// tolerance scale 1, stack character '^' and an optional suffix.
engine::DimensionGeometry::Text blkText(std::string main, std::string upper = {}, std::string lower = {},
                                        double scale = 1, char stack = '^', std::string suffix = {}) {
  engine::DimensionGeometry::Text text;
  text.text = std::move(main);
  text.upper = std::move(upper);
  text.lower = std::move(lower);
  text.toleranceScale = scale;
  text.stack = stack;
  text.suffix = std::move(suffix);
  return text;
}

TEST(DxfWriteDimensions, BlockTextContent) {
  // Any "%%u" or "%%o" toggles underline or overline whatever its case, alternating between on and
  // off. Tolerances are stacked with \S upper^lower. A scale other than 1 or a '/' stack wraps the
  // stack in {\H…x; …}. Braces are escaped, and empty text gives an empty string with no \A1;
  // prefix.
  const std::vector<BlkTextCase> cases = {
      {blkText("%%u10"), "\\A1;\\L10"},
      {blkText("%%U1%%u0%%o2%%O"), "\\A1;\\L1\\l0\\O2\\o"},
      {blkText("10", "+0.1", "-0.1"), "\\A1;10\\S+0.1^-0.1;"},
      {blkText("10", "+0.1", "-0.1", 0.7), "\\A1;10{\\H0.7x;\\S+0.1^-0.1;}"},
      {blkText("10", "1", "2", 1, '/'), "\\A1;10{\\H1x;\\S1/2;}"},
      {blkText("10", "a{", "", 1, '^', " %%umm"), "\\A1;10\\Sa\\{^; \\Lmm"},
      {blkText(""), ""},
  };
  for (const BlkTextCase& c : cases) EXPECT_EQ(dimensionBlockText(c.text), c.content) << c.content;
}

// Each result lists the two base corners of the triangle, then its tip twice to fill the four
// corners of a solid.
TEST(DxfWriteDimensions, BlockSolidCornerOrder) {
  using Corners = std::array<math::Vector2, 4>;
  // Pointing right: left-hand corner first.
  EXPECT_EQ(dimensionSolidCorners({{{0, 0}, {1, -1}, {1, 1}}}, false), (Corners{{{1, 1}, {1, -1}, {0, 0}, {0, 0}}}));
  // On an arc, or pointing left: right-hand corner first.
  EXPECT_EQ(dimensionSolidCorners({{{0, 0}, {1, -1}, {1, 1}}}, true), (Corners{{{1, -1}, {1, 1}, {0, 0}, {0, 0}}}));
  EXPECT_EQ(dimensionSolidCorners({{{0, 0}, {-1, -1}, {-1, 1}}}, false),
            (Corners{{{-1, 1}, {-1, -1}, {0, 0}, {0, 0}}}));
  // Straight up counts as right.
  EXPECT_EQ(dimensionSolidCorners({{{0, 0}, {1, 1}, {-1, 1}}}, false), (Corners{{{-1, 1}, {1, 1}, {0, 0}, {0, 0}}}));
}

// A subtype-0 dimension from (0,0) to (10,0) with its dimension line through (5, 8), set to the
// given style name.
std::unique_ptr<engine::DimensionEntity> blkLinear(std::string style) {
  auto dimension = std::make_unique<engine::DimensionEntity>(0, math::Vector2{0, 0}, math::Vector2{10, 0},
                                                             math::Vector2{5, 8});
  dimension->dimStyleName = std::move(style);
  return dimension;
}

TEST(DxfWriteDimensions, MissingStyleDrawsByBlock) {
  engine::Drawing drawing;
  drawing.addEntity(blkLinear("Nowhere"));
  const BlkFolder folder;
  const std::string text = blkSaved(drawing, folder);
  // The style "Nowhere" does not exist, so every entity between BLOCK and ENDBLK is drawn with
  // colour 0 and a ByBlock linetype.
  const auto block = blkBlock(text, "*D1");
  ASSERT_GT(block.size(), 2U);
  EXPECT_EQ(blkValue(block[0], 70), "1");
  for (std::size_t i = 1; i + 1 < block.size(); ++i) {
    EXPECT_EQ(blkValue(block[i], 62), "0") << block[i].front().second;
    EXPECT_EQ(blkValue(block[i], 6), "ByBlock") << block[i].front().second;
  }
  EXPECT_FALSE(blkOfType(block, "LINE").empty());
  EXPECT_FALSE(blkOfType(block, "SOLID").empty());
  EXPECT_EQ(blkOfType(block, "MTEXT").size(), 1U);
  EXPECT_EQ(blkStructureProblems(text), std::vector<std::string>{});
}

TEST(DxfWriteDimensions, BlockColoursFollowTheStyle) {
  engine::Drawing drawing;
  engine::DimStyle* style = drawing.dimStyles.findByName("Standard");
  ASSERT_NE(style, nullptr);
  style->dimLineColor = 1;
  style->extLineColor = 3;
  style->textColor = 300;
  drawing.addEntity(blkLinear("Standard"));
  const BlkFolder folder;
  const std::string text = blkSaved(drawing, folder);
  const auto block = blkBlock(text, "*D1");
  // Solids take the dimension line colour 1 and lines use both 1 and 3. The text colour of 300
  // comes out as 0.
  for (const auto& solid : blkOfType(block, "SOLID")) EXPECT_EQ(blkValue(solid, 62), "1");
  for (const auto& mtext : blkOfType(block, "MTEXT")) EXPECT_EQ(blkValue(mtext, 62), "0");
  std::set<std::string> lineColours;
  for (const auto& line : blkOfType(block, "LINE")) lineColours.insert(blkValue(line, 62));
  EXPECT_EQ(lineColours, (std::set<std::string>{"1", "3"}));
}

TEST(DxfWriteDimensions, ArcEndIsNotReducedToATurn) {
  engine::Drawing drawing;
  WriterContext context(drawing);
  engine::DimensionGeometry geometry;
  // An arc at (0,0) with radius 5, whose last two values are 6 and 1. The start is 6 rad ≈
  // 343.77°, and the end comes out as 6 + 1 = 7 rad ≈ 401.07°, left above 360 rather than wrapped.
  // With no style the linetype is ByBlock.
  geometry.arcs.push_back({{0, 0}, 5, 6, 1});
  std::ostringstream out;
  writeDimensionBlockArcs(out, context, geometry, nullptr, "2A");
  const BlkGroups groups = blkGroupsOf(out.str());
  EXPECT_NEAR(std::stod(blkValue(groups, 51)), 401.07045659, 1e-6);
  EXPECT_NEAR(std::stod(blkValue(groups, 50)), 343.77467708, 1e-6);
  EXPECT_EQ(blkValue(groups, 6), "ByBlock");
}

TEST(DxfWriteDimensions, DimensionSeenFromBelowIsDrawnMirrored) {
  engine::Drawing drawing;
  auto dimension = blkLinear("Standard");
  dimension->normal = {0, 0, -1};
  drawing.addEntity(std::move(dimension));
  const BlkFolder folder;
  const std::string text = blkSaved(drawing, folder);
  // With the normal pointing down, x is mirrored, so points from 0 to 10 land from 0 to −10. The
  // minimum starts at 0, and this test expects it to reach −10.
  double smallest = 0;
  for (const auto& line : blkOfType(blkBlock(text, "*D1"), "LINE")) {
    smallest = std::min({smallest, blkReal(line, 10), blkReal(line, 11)});
  }
  EXPECT_NEAR(smallest, -10, 1e-9);
}

TEST(DxfWriteBlocks, RecordsAndBlocksComeInTheirOwnOrders) {
  engine::Drawing drawing;
  blkAddTable(drawing);
  drawing.dimStyles.findByName("Standard")->arrowBlock = "Oblique";
  drawing.addEntity(blkLinear("Standard"));
  const BlkFolder folder;
  const std::string text = blkSaved(drawing, folder);
  // Block records list *D1 before *T1 and _Oblique, but the BLOCK records of the BLOCKS section
  // put *D1 last.
  EXPECT_EQ(blkBlockRecordNames(text),
            (std::vector<std::string>{"*Model_Space", "*Paper_Space", "*D1", "*T1", "_Oblique"}));
  std::vector<std::string> blocks;
  for (const BlkGroups& record : blkRecords(text)) {
    if (record.front().second == "BLOCK") blocks.push_back(blkValue(record, 2));
  }
  EXPECT_EQ(blocks, (std::vector<std::string>{"*Model_Space", "*Paper_Space", "*T1", "_Oblique", "*D1"}));
  EXPECT_EQ(blkStructureProblems(text), std::vector<std::string>{});
}

// One dimension of each subtype, in model space, a layout and a block, a
// table, and every built-in arrowhead named by some style.
TEST(DxfWriteBlocks, EveryDimensionTableAndArrowheadFixture) {
  engine::Drawing drawing;
  // The names are dealt four at a time into the styles Arrows0, Arrows4, Arrows8, Arrows12 and
  // Arrows16, the last getting three. Each style has separate arrow blocks set.
  const std::vector<std::string> arrows = {"ClosedBlank", "_Closed", "Dot", "ArchTick", "Oblique", "Open",
                                           "Origin", "Origin2", "Open90", "Open30", "DotSmall", "DotBlank",
                                           "Small", "BoxBlank", "BoxFilled", "DatumBlank", "DatumFilled",
                                           "Integral", "None"};
  for (std::size_t i = 0; i < arrows.size(); i += 4) {
    engine::DimStyle* style = drawing.dimStyles.add("Arrows" + std::to_string(i));
    ASSERT_NE(style, nullptr);
    std::string* slots[] = {&style->arrowBlock, &style->arrowBlock1, &style->arrowBlock2, &style->leaderArrowBlock};
    for (std::size_t k = 0; k < 4 && i + k < arrows.size(); ++k) *slots[k] = arrows[i + k];
    style->separateArrowBlocks = true;
  }
  // Subtypes 5 and 6 get def3. Subtype 3 gets def4. Subtype 2 is jogged only when its line point
  // lies above the axis, so exactly one of the two subtype-2 dimensions is jogged.
  const auto addDimension = [&](std::uint8_t subType, math::Vector2 def2, math::Vector2 line, std::string style) {
    auto dimension = std::make_unique<engine::DimensionEntity>(subType, math::Vector2{0, 0}, def2, line);
    dimension->dimStyleName = std::move(style);
    if (subType == 5 || subType == 6) dimension->def3 = {0, 5};
    if (subType == 3) dimension->def4 = {0, 10};
    if (subType == 2 && line.y > 0) {
      dimension->jogged = true;
      dimension->jogCenter = {8, 8};
      dimension->jogPoint = math::Vector2{6, 6};
    }
    drawing.addEntity(std::move(dimension));
  };
  addDimension(0, {10, 5}, {10, 20}, "Arrows0");
  addDimension(1, {4, 3}, {-1, 4}, "Arrows4");
  addDimension(2, {5, 0}, {5, 0}, "Arrows8");
  addDimension(2, {5, 0}, {5, 1}, "Arrows12");
  addDimension(3, {10, 0}, {6, 6}, "Arrows16");
  addDimension(4, {3, 0}, {3, 0}, "Standard");
  addDimension(5, {3, 10}, {3, 10}, "Arrows0");
  addDimension(6, {5, 0}, {0, 6}, "Arrows4");
  // A dimension inside the user block Detail needs a handle of its own. With the eight in model
  // space it makes nine, named *D1 to *D9.
  auto inBlock = std::make_unique<engine::Block>("Detail");
  auto nested = std::make_unique<engine::DimensionEntity>(1, math::Vector2{0, 0}, math::Vector2{2, 2},
                                                          math::Vector2{0, 2});
  nested->handle = drawing.nextHandle();
  inBlock->addEntity(std::move(nested));
  drawing.blocks.insert(std::move(inBlock));
  const BlkFolder folder;
  const std::string text = blkSaved(drawing, folder);
  EXPECT_EQ(blkStructureProblems(text), std::vector<std::string>{});
  const auto names = blkBlockRecordNames(text);
  for (const std::string& arrow : arrows) {
    // A leading underscore in the name is not doubled. The block for "None" may hold just BLOCK
    // and ENDBLK, so it needs more than 1 record; every other block must hold at least one entity.
    const std::string block = "_" + (arrow.starts_with('_') ? arrow.substr(1) : arrow);
    EXPECT_EQ(std::count(names.begin(), names.end(), block), 1) << block;
    EXPECT_GT(blkBlock(text, block).size(), 2U - (engine::arrowBlockKey(arrow) == "NONE" ? 1U : 0U)) << block;
  }
  for (int i = 1; i <= 9; ++i) EXPECT_FALSE(blkBlock(text, "*D" + std::to_string(i)).empty()) << i;
  // The arrowhead blocks come back as blocks of the drawing read.
  std::vector<std::string> problems;
  for (const std::string& problem : testing::dxfReadBackProblems(drawing, folder.path())) {
    if (!(problem.starts_with("block _") && problem.ends_with(" read but not written"))) problems.push_back(problem);
  }
  EXPECT_EQ(problems, std::vector<std::string>{});

  // Adding a table after the dimensions and saving again over the same file must still give a
  // valid section structure.
  blkAddTable(drawing);
  EXPECT_EQ(blkStructureProblems(blkSaved(drawing, folder)), std::vector<std::string>{});
}

}  // namespace
}  // namespace torv::io::dxf
