/*
 * Tests of how the DXF writer emits entities that carry text. They cover MTEXT text chunks,
 * columns and backgrounds, attribute definitions, and block references with their ATTRIB and
 * SEQEND records. They also cover tables, leader style overrides and the program's own
 * extended-data records. Helpers turn written DXF text into (group code, value) pairs.
 * textRecordsWritten writes one entity to a string, textRecordsOfType slices a saved file into
 * records of one type, and textRecordValues and textRecordValueAfter query those pairs. Tests that
 * need the drawing's tables install a WriterContext for their scope through TextRecordsWriter.
 * Whole-file tests save into a temporary folder and read the text back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "temp_folder.hpp"
#include "dxf_read_back.hpp"
#include "dxf_write_entity_records.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/attribute_definition.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/mtext_layout.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/text_metrics.hpp"

namespace torv::io::dxf {
namespace {

namespace fs = std::filesystem;

using TextRecordGroups = std::vector<std::pair<int, std::string>>;

// Each group takes two lines, the code then the value, and reading stops at the first pair that
// cannot be completed, so a trailing lone code line is dropped. std::stoi throws on a code line
// that is not a number, which ends the test with an exception. Value lines keep any surrounding
// spaces because getline does not trim.
TextRecordGroups textRecordGroupsOf(const std::string& text) {
  TextRecordGroups groups;
  std::istringstream in(text);
  std::string code;
  std::string value;
  while (std::getline(in, code) && std::getline(in, value)) groups.emplace_back(std::stoi(code), value);
  return groups;
}

// Collects every value written under the code, in written order and with duplicates. The result is
// empty when the code is absent, so callers that take .front() rely on at least one group being
// there.
std::vector<std::string> textRecordValues(const TextRecordGroups& groups, int code) {
  std::vector<std::string> values;
  for (const auto& [c, v] : groups) {
    if (c == code) values.push_back(v);
  }
  return values;
}

// Writes just the one entity, with no file or drawing involved, and parses the output. Tests that
// need the drawing's style or handle tables make a WriterContext current first with
// TextRecordsWriter.
TextRecordGroups textRecordsWritten(const engine::Entity& entity) {
  std::ostringstream out;
  writeEntity(out, entity);
  return textRecordGroupsOf(out.str());
}

// Every record of the type in a whole file, each from its group 0 on.
std::vector<TextRecordGroups> textRecordsOfType(const std::string& fileText, const std::string& type) {
  std::vector<TextRecordGroups> records;
  bool inside = false;
  for (const auto& group : textRecordGroupsOf(fileText)) {
    // A group 0 starts a record, and its type decides whether the groups that follow are
    // collected. Groups before the first group 0, and those in records of other types, are
    // dropped.
    if (group.first == 0) {
      inside = group.second == type;
      if (inside) records.emplace_back();
    }
    // records.back() always exists here, because inside only becomes true right after an
    // emplace_back.
    if (inside) records.back().push_back(group);
  }
  return records;
}

// The value right after the first group (code, value); empty when none.
std::string textRecordValueAfter(const TextRecordGroups& groups, std::pair<int, std::string> group) {
  // The bound i + 1 < size stays valid for an empty list and makes sure a following group exists,
  // so a match on the last group gives the empty string. Code and value compare as text, so {1070,
  // "47"} matches only that exact string.
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i] == group) return groups[i + 1].second;
  }
  return {};
}

// Makes the given context current for the writer while the object lives, and restores the previous
// one when it is destroyed. Copies are deleted so the restore runs exactly once. Scopes must
// therefore end in reverse order of creation.
class TextRecordsWriter {
 public:
  explicit TextRecordsWriter(WriterContext& context) : before_(setCurrentWriter(&context)) {}
  TextRecordsWriter(const TextRecordsWriter&) = delete;
  TextRecordsWriter& operator=(const TextRecordsWriter&) = delete;
  ~TextRecordsWriter() { setCurrentWriter(before_); }

 private:
  // Whatever setCurrentWriter returned at construction; the destructor puts it back.
  WriterContext* before_;
};

using TextRecordsFolder = testing::TempFolder;

// ---- MTEXT ----

TEST(DxfWriteMText, TextIsCutIntoChunksOf250Bytes) {
  // Full 250-byte pieces go out as code 3 and the remainder as one final code 1. For 600 bytes
  // that gives 250, 250 and then 100. When the length is an exact multiple, the last full piece
  // becomes the code 1 group instead of a trailing empty one: 500 bytes gives one code 3 and one
  // code 1 of 250 each. Empty text still writes one empty code 1.
  struct Case {
    std::size_t bytes;
    std::vector<int> codes;
    std::vector<std::size_t> sizes;
  };
  const std::vector<Case> cases = {
      {600, {3, 3, 1}, {250, 250, 100}},
      {500, {3, 1}, {250, 250}},
      {250, {1}, {250}},
      {0, {1}, {0}},
  };
  for (const Case& c : cases) {
    engine::MTextEntity mtext({0, 0}, 10, 2, std::string(c.bytes, 'x'));
    std::vector<int> codes;
    std::vector<std::size_t> sizes;
    for (const auto& [code, value] : textRecordsWritten(mtext)) {
      if (code == 1 || code == 3) {
        codes.push_back(code);
        sizes.push_back(value.size());
      }
    }
    EXPECT_EQ(codes, c.codes) << c.bytes;
    EXPECT_EQ(sizes, c.sizes) << c.bytes;
  }
}

TEST(DxfWriteMText, ChunksCutAtBytesEvenInsideACharacter) {
  // 249 ASCII bytes and a two-byte character straddle the first cut.
  engine::MTextEntity mtext({0, 0}, 10, 2, std::string(249, 'a') + "\xC3\xA9" + std::string(10, 'b'));
  const TextRecordGroups groups = textRecordsWritten(mtext);
  ASSERT_EQ(textRecordValues(groups, 3).size(), 1U);
  // The cut falls after byte 250 even though this splits the two-byte character. Its lead byte
  // closes the code 3 group and its second byte opens the code 1 group.
  EXPECT_EQ(textRecordValues(groups, 3).front(), std::string(249, 'a') + "\xC3");
  EXPECT_EQ(textRecordValues(groups, 1).front(), "\xA9" + std::string(10, 'b'));
}

// Adds a four-paragraph MTEXT to the drawing and returns a reference into it, which is valid as
// long as the drawing holds the entity. Among the column settings, the 2 gives the two records
// seen below, 50 is each column's width (group 41) and 5 the gap added between columns.
engine::MTextEntity& textRecordsTwoColumns(engine::Drawing& drawing) {
  auto* mtext = static_cast<engine::MTextEntity*>(drawing.addEntity(std::make_unique<engine::MTextEntity>(
      math::Vector2{10, 20}, 105, 2.5, "First line\\PSecond line\\PThird line\\PFourth line")));
  // A rotation of acos(-1)/2 = pi/2 makes the text run along +y, which is why later columns shift
  // in y rather than in x.
  mtext->rotation = std::acos(-1.0) / 2;
  mtext->definedHeight = 8;
  mtext->columns = {1, 2, 50, 5, false, false, {}};
  return *mtext;
}

// Saved to a file, a column set is written as one MTEXT record per column, each with its own
// handle.
TEST(DxfWriteMText, StaticColumnsAreWrittenOneRecordEach) {
  TextRecordsFolder folder;
  engine::Drawing drawing;
  textRecordsTwoColumns(drawing);
  ASSERT_EQ(saveDxf(drawing, folder.path() / "columns.dxf"), "");
  const auto records = textRecordsOfType(testing::dxfReadBackFileText(folder.path() / "columns.dxf"), "MTEXT");
  ASSERT_EQ(records.size(), 2U);
  // The second column lies 50 + 5 further along the text's direction (+y).
  EXPECT_EQ(textRecordValues(records[0], 10), std::vector<std::string>{"10.0"});
  EXPECT_EQ(textRecordValues(records[0], 20), std::vector<std::string>{"20.0"});
  EXPECT_NEAR(std::stod(textRecordValues(records[1], 10).front()), 10, 1e-9);
  // The origin moves along the text direction by width plus gap: 20 + 50 + 5 = 75, while x stays
  // 10.
  EXPECT_NEAR(std::stod(textRecordValues(records[1], 20).front()), 75, 1e-9);
  for (const auto& record : records) EXPECT_EQ(textRecordValues(record, 41), std::vector<std::string>{"50.0"});
  const std::string second = textRecordValues(records[1], 5).front();
  // In the first record, the group following 1070 47 holds 2, and that record alone lists the
  // second record's handle under 1005. The second record still carries ACAD extended data.
  EXPECT_EQ(textRecordValueAfter(records[0], {1070, "47"}), "2");
  EXPECT_EQ(textRecordValues(records[0], 1005), std::vector<std::string>{second});
  EXPECT_TRUE(textRecordValues(records[1], 1005).empty());
  EXPECT_EQ(textRecordValues(records[1], 1001), std::vector<std::string>{"ACAD"});
  // Joining the two code 1 texts gives back the original string exactly, so nothing is lost or
  // added where the text is split between the columns.
  EXPECT_EQ(textRecordValues(records[0], 1).front() + textRecordValues(records[1], 1).front(),
            "First line\\PSecond line\\PThird line\\PFourth line");
}

// dxfReadBackProblems saves and reloads the drawing. An empty list means no problems were
// reported, both for the split two-column text and for a plain text with a colour group, line
// spacing 1.5 and attachment 5.
TEST(DxfWriteMText, ColumnsReadBackAsOneText) {
  TextRecordsFolder folder;
  engine::Drawing drawing;
  textRecordsTwoColumns(drawing);
  auto* plain = static_cast<engine::MTextEntity*>(drawing.addEntity(
      std::make_unique<engine::MTextEntity>(math::Vector2{1, 2}, 30, 2, "{\\C1;Red} and \\Pplain")));
  plain->lineSpacingFactor = 1.5;
  plain->attachment = 5;
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

TEST(DxfWriteMText, ExportForDwgKeepsOneRecordWithItsColumnsEmbedded) {
  TextRecordsFolder folder;
  engine::Drawing drawing;
  // In the plain writer, flag 16 writes no background groups (see the last case of
  // BackgroundColourGroups); the DWG-targeted export still writes one.
  textRecordsTwoColumns(drawing).bgFlags = 16;
  ASSERT_EQ(saveDxfForDwg(drawing, folder.path() / "dwg.dxf"), "");
  const auto records = textRecordsOfType(testing::dxfReadBackFileText(folder.path() / "dwg.dxf"), "MTEXT");
  ASSERT_EQ(records.size(), 1U);
  const auto embedded = std::find(records[0].begin(), records[0].end(), std::pair<int, std::string>{101, "Embedded Object"});
  ASSERT_NE(embedded, records[0].end());
  // The direction (0, 1), the insertion, reference width and defined
  // height twice, then the column settings; a frame is not carried in a
  // DWG export's extended data, so nothing follows.
  const TextRecordGroups expected = {{101, "Embedded Object"}, {70, "1"}, {10, "0.0"}, {20, "1.0"}, {30, "0.0"},
                                     {11, "10.0"}, {21, "20.0"}, {31, "0.0"}, {40, "105.0"}, {41, "8.0"},
                                     {42, "105.0"}, {43, "8.0"}, {71, "1"}, {72, "2"}, {44, "50.0"}, {45, "5.0"},
                                     {73, "0"}, {74, "0"}};
  // Everything from the marker to the end of the record is compared, so any group added after 74
  // would fail this.
  EXPECT_EQ(TextRecordGroups(embedded, records[0].end()), expected);
  // The export draws the background colour for any background.
  EXPECT_EQ(textRecordValues(records[0], 63), std::vector<std::string>{"1"});
}

// Only the four background codes are kept, in written order, so both presence and order are
// checked. By-layer writes 63 256, by-block writes 63 0, and an RGB colour writes 63 7 plus 421
// with 1*65536 + 2*256 + 3 = 66051. Flag 16 writes none of them, and each written case ends with
// 45 1.5 and 441 0.
TEST(DxfWriteMText, BackgroundColourGroups) {
  struct Case {
    std::int32_t flags;
    engine::Color colour;
    TextRecordGroups expected;
  };
  const std::vector<Case> cases = {
      {1, engine::Color::byLayer(), {{63, "256"}, {45, "1.5"}, {441, "0"}}},
      {2, engine::Color::byBlock(), {{63, "0"}, {45, "1.5"}, {441, "0"}}},
      {1, engine::Color::fromRgb(1, 2, 3), {{63, "7"}, {421, "66051"}, {45, "1.5"}, {441, "0"}}},
      {16, engine::Color::fromIndex(3), {}},
  };
  for (const Case& c : cases) {
    engine::MTextEntity mtext({0, 0}, 10, 2, "x");
    mtext.bgFlags = c.flags;
    mtext.bgColor = c.colour;
    TextRecordGroups background;
    for (const auto& group : textRecordsWritten(mtext)) {
      if (group.first == 63 || group.first == 421 || group.first == 45 || group.first == 441) background.push_back(group);
    }
    EXPECT_EQ(background, c.expected) << c.flags;
  }
}

// A default run gives no codes. Each property that is set adds its code in a fixed order: font
// with its b and i flags, then C, H with an x suffix, W, Q, T, A, and finally L and K, which take
// no semicolon.
TEST(DxfWriteMText, RunCodes) {
  engine::MTextRun plain;
  EXPECT_EQ(mtextRunCodes(plain), "");
  engine::MTextRun run;
  run.fontName = "Arial";
  run.bold = true;
  run.color = 1;
  run.heightFactor = 1.5;
  run.widthFactor = 0.8;
  run.oblique = 15;
  run.tracking = 1.25;
  run.verticalAlign = 2;
  run.underline = true;
  run.strikeThrough = true;
  EXPECT_EQ(mtextRunCodes(run), "\\fArial|b1|i0;\\C1;\\H1.5x;\\W0.8;\\Q15;\\T1.25;\\A2;\\L\\K");
}

TEST(DxfWriteMText, ColumnTextsSplitRunsWhereTheColumnsBegin) {
  engine::MTextLayout layout;
  layout.runs.resize(4);
  layout.runs[0].text = "one {two}";
  layout.runs[1].isBreak = true;
  layout.runs[2].text = "three four";
  layout.runs[2].color = 5;
  layout.runs[3].stackKind = 1;
  layout.runs[3].stackTop = "1";
  layout.runs[3].stackBottom = "2";
  layout.lineStarts = {{0, 0}, {2, 0}, {2, 6}};
  layout.lineColumns = {0, 0, 1};
  layout.columnCount = 3;
  const std::vector<std::string> expected = {"one \\{two\\}\\P{\\C5;three }", "{\\C5;four}\\S1^2;", ""};
  EXPECT_EQ(mtextColumnTexts(layout), expected);
}

// Each length is multiplied by the factor 2 that is passed in: width 20 becomes 40, gap 4 becomes
// 8, and the per-column heights 30 and 40 become 60 and 80.
TEST(DxfWriteMText, LayoutTakesTheColumnSettings) {
  engine::MTextEntity mtext({0, 0}, 10, 2, "x");
  mtext.definedHeight = -1;
  mtext.columns = {2, 1, 20, 4, false, false, {30, 40}};
  engine::MTextLayoutParams params;
  mtextColumnLayoutSettings(mtext, params, 2);
  EXPECT_EQ(params.columnWidth, 40);
  EXPECT_EQ(params.columnGutter, 8);
  EXPECT_EQ(params.columnHeight, 0);
  EXPECT_EQ(params.columnHeights, (std::vector<double>{60, 80}));
  EXPECT_EQ(params.columnCount, 1);
  EXPECT_TRUE(params.dynamicColumns);
  // With a width of 0 the params are left as they were, so columnWidth keeps its default of 0.
  mtext.columns.width = 0;
  engine::MTextLayoutParams untouched;
  mtextColumnLayoutSettings(mtext, untouched, 2);
  EXPECT_EQ(untouched.columnWidth, 0);
}

// Later columns get the settings between the begin and end markers, with the per-column heights 30
// and 40 written as reals after their count. The list for the first column is five items longer,
// and item expected.size() + 3 carries the handle "2A" under 1005.
TEST(DxfWriteMText, DynamicColumnHeightsInTheColumnData) {
  engine::MTextColumns columns{2, 2, 20, 4, false, true, {30, 40}};
  const std::vector<engine::XdataValue> later = mtextColumnXdata(columns, {"2A"}, false);
  const std::vector<engine::XdataValue> expected = {
      {1000, std::string("ACAD_MTEXT_COLUMN_INFO_BEGIN")},
      {1070, 75}, {1070, 2}, {1070, 79}, {1070, 0}, {1070, 76}, {1070, 2}, {1070, 78}, {1070, 1},
      {1070, 48}, {1040, 20.0}, {1070, 49}, {1040, 4.0}, {1070, 50}, {1070, 2}, {1040, 30.0}, {1040, 40.0},
      {1000, std::string("ACAD_MTEXT_COLUMN_INFO_END")}};
  EXPECT_EQ(later, expected);
  const std::vector<engine::XdataValue> first = mtextColumnXdata(columns, {"2A"}, true);
  ASSERT_EQ(first.size(), expected.size() + 5);
  EXPECT_EQ(first[expected.size() + 3], (engine::XdataValue{1005, std::string("2A")}));
}

// ---- ATTDEF, INSERT, ATTRIB ----

TEST(DxfWriteInsert, AttributeWidthFollowsTheReferenceScale) {
  engine::BlockReferenceEntity reference;
  reference.setBlockName("TAG");
  reference.scaleX = 2;
  reference.scaleY = 1;
  engine::BlockAttribute attribute;
  attribute.tag = "NO";
  attribute.value = "12";
  attribute.widthFactor = 0.8;
  attribute.oblique = 0.2;
  reference.addAttribute(attribute);
  // Writing the single INSERT already emits its ATTRIB records, so the attribute is found in the
  // output of one writeEntity call.
  const auto attribs = textRecordsOfType(
      [&] {
        std::ostringstream out;
        writeEntity(out, reference);
        return out.str();
      }(),
      "ATTRIB");
  ASSERT_EQ(attribs.size(), 1U);
  EXPECT_NEAR(std::stod(textRecordValues(attribs[0], 41).front()), 1.6, 1e-12);
  EXPECT_NEAR(std::stod(textRecordValues(attribs[0], 51).front()), std::atan(2 * std::tan(0.2)) * 180 / std::acos(-1.0),
              1e-9);
}

TEST(DxfWriteInsert, AttributesFollowTheInsertAndEndWithASequenceEnd) {
  TextRecordsFolder folder;
  engine::Drawing drawing;
  auto* reference = static_cast<engine::BlockReferenceEntity*>(
      drawing.addEntity(std::make_unique<engine::BlockReferenceEntity>()));
  reference->setBlockName("DOOR");
  reference->insertion = {10, 5};
  reference->rotation = std::acos(-1.0);
  reference->layer = "Doors";
  reference->setDynParamValue(2, 1.5);
  engine::BlockAttribute attribute;
  attribute.tag = "W";
  attribute.value = "900";
  attribute.position = {1, 0};
  attribute.hAlign = 1;
  attribute.rotation = -std::acos(-1.0) / 2;
  attribute.layer = "";
  reference->addAttribute(attribute);
  ASSERT_EQ(saveDxf(drawing, folder.path() / "insert.dxf"), "");
  const std::string text = testing::dxfReadBackFileText(folder.path() / "insert.dxf");
  const auto inserts = textRecordsOfType(text, "INSERT");
  ASSERT_EQ(inserts.size(), 1U);
  const std::string handle = textRecordValues(inserts[0], 5).front();
  // Group 66 = 1 marks that attributes follow. TORV_DYNBLOCK extended data appears because a
  // dynamic parameter value was set.
  EXPECT_EQ(textRecordValues(inserts[0], 66), std::vector<std::string>{"1"});
  EXPECT_EQ(textRecordValues(inserts[0], 1001), std::vector<std::string>{"TORV_DYNBLOCK"});
  const auto attribs = textRecordsOfType(text, "ATTRIB");
  ASSERT_EQ(attribs.size(), 1U);
  // The ATTRIB and the SEQEND both name the INSERT's handle as owner under 330.
  EXPECT_EQ(textRecordValues(attribs[0], 330), std::vector<std::string>{handle});
  // The attribute's empty layer is written as "0", while the SEQEND takes the INSERT's own layer.
  EXPECT_EQ(textRecordValues(attribs[0], 8), std::vector<std::string>{"0"});
  // Turned half round about the insertion, the attribute's point is (9, 5);
  // its angle -90 + 180 degrees.
  EXPECT_EQ(textRecordValues(attribs[0], 11), std::vector<std::string>{"9.0"});
  EXPECT_EQ(textRecordValues(attribs[0], 50), std::vector<std::string>{"90.0"});
  EXPECT_EQ(textRecordValues(attribs[0], 280), (std::vector<std::string>{"0", "0"}));
  const auto ends = textRecordsOfType(text, "SEQEND");
  ASSERT_EQ(ends.size(), 1U);
  EXPECT_EQ(textRecordValues(ends[0], 330), std::vector<std::string>{handle});
  EXPECT_EQ(textRecordValues(ends[0], 8), std::vector<std::string>{"Doors"});
}

TEST(DxfWriteInsert, ReferencesAndDefinitionsReadBack) {
  TextRecordsFolder folder;
  engine::Drawing drawing;
  auto* reference = static_cast<engine::BlockReferenceEntity*>(
      drawing.addEntity(std::make_unique<engine::BlockReferenceEntity>()));
  reference->setBlockName("WINDOW");
  reference->insertion = {3, 4};
  reference->scaleX = 2;
  reference->scaleY = 0.5;
  reference->rotation = 0.25;
  engine::BlockAttribute attribute;
  attribute.tag = "SIZE";
  attribute.value = "1200 x 900";
  attribute.position = {1, 2};
  attribute.textHeight = 3;
  attribute.invisible = true;
  attribute.color = engine::Color::fromRgb(10, 20, 30);
  // The reader gives every attribute its overrides; the defaults are left out.
  attribute.widthFactor = 1.0;
  attribute.oblique = 0.0;
  reference->addAttribute(attribute);
  auto* array = static_cast<engine::BlockReferenceEntity*>(
      drawing.addEntity(std::make_unique<engine::BlockReferenceEntity>()));
  array->setBlockName("BOLT");
  array->setArray(2, 3, 10, 20);
  auto* definition = static_cast<engine::AttributeDefinitionEntity*>(
      drawing.addEntity(std::make_unique<engine::AttributeDefinitionEntity>()));
  definition->tag = "PART";
  definition->setPrompt("Part number?");
  definition->setDefaultValue("P-1");
  definition->position = {7, 8};
  definition->verify = true;
  definition->invisible = true;
  definition->widthFactor = 1.0;
  definition->oblique = 0.0;
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

// Flags 70 = 10 are constant (2) plus preset (8). Vertical alignment 1 goes out under 74, and the
// default horizontal alignment writes no 72.
TEST(DxfWriteInsert, DefinitionFlagsAndJustification) {
  engine::AttributeDefinitionEntity definition;
  definition.tag = "T";
  definition.setDefaultValue("abc");
  definition.position = {5, 5};
  definition.textHeight = 2;
  definition.vAlign = 1;
  definition.constant = true;
  definition.preset = true;
  definition.setTextStyle("Notes");
  const TextRecordGroups groups = textRecordsWritten(definition);
  EXPECT_EQ(textRecordValues(groups, 70), std::vector<std::string>{"10"});
  EXPECT_EQ(textRecordValues(groups, 74), std::vector<std::string>{"1"});
  EXPECT_TRUE(textRecordValues(groups, 72).empty());
  // Bottom-justified: the first point a third of the height up; the style
  // name goes out as stored.
  EXPECT_NEAR(std::stod(textRecordValues(groups, 20).front()), 5 + 2.0 / 3, 1e-9);
  EXPECT_EQ(textRecordValues(groups, 21), std::vector<std::string>{"5.0"});
  EXPECT_EQ(textRecordValues(groups, 7), std::vector<std::string>{"Notes"});
}

// ---- ACAD_TABLE ----

TEST(DxfWriteTable, LongCellTextIsCutInBothForms) {
  engine::TableEntity table({0, 0}, 1, 2, 5, 20);
  table.setCellText(0, 0, std::string(600, 'c'));
  const TextRecordGroups groups = textRecordsWritten(table);
  std::vector<int> codes;
  for (const auto& [code, value] : groups) {
    if (code == 1 || code == 2 || code == 302 || code == 303) codes.push_back(code);
  }
  // The second cell is empty: 1 and 302 with nothing.
  EXPECT_EQ(codes, (std::vector<int>{2, 2, 1, 303, 303, 302, 1, 302}));
  EXPECT_EQ(textRecordValues(groups, 91).front(), "1");
  EXPECT_EQ(textRecordValues(groups, 92).front(), "2");
}

// Row styles follow the row kind: a title row, a header row, then data rows. Because the table
// style has a title, row 0 is the title row.
TEST(DxfWriteTable, CellStylesAndHeights) {
  engine::Drawing drawing;
  engine::TableStyle* style = drawing.tableStyles.findByName("Standard");
  ASSERT_NE(style, nullptr);
  style->hasTitle = true;
  style->rows[0].textStyle = "Title";
  style->rows[1].textStyle = "Header";
  style->rows[2].textStyle = "Data";
  for (const char* name : {"Title", "Header", "Data", "Own"}) ASSERT_TRUE(drawing.textStyles.add(name));
  WriterContext context(drawing);
  const TextRecordsWriter scope(context);
  engine::TableEntity table({0, 0}, 4, 1, 5, 20);
  // "own" is written as the drawing's "Own", so the style name is resolved through the drawing's
  // text styles, which is why a WriterContext is current.
  table.setCellTextStyle(3, 0, "own");
  // Row heights: row 0's 0 falls back to the table's 2, row 1 gets 4, and rows 2 and 3, which are
  // beyond the list, use 2.
  table.setRowTextHeights({0, 4});
  table.textHeight = 2;
  const TextRecordGroups groups = textRecordsWritten(table);
  EXPECT_EQ(textRecordValues(groups, 7), (std::vector<std::string>{"Title", "Header", "Data", "Own"}));
  EXPECT_EQ(textRecordValues(groups, 140), (std::vector<std::string>{"2.0", "4.0", "2.0", "2.0"}));
}

// The read-back covers a merged cell, text longer than one 250-byte chunk, a cell alignment and a
// fixed row height.
TEST(DxfWriteTable, TablesReadBack) {
  TextRecordsFolder folder;
  engine::Drawing drawing;
  auto* table = static_cast<engine::TableEntity*>(
      drawing.addEntity(std::make_unique<engine::TableEntity>(math::Vector2{5, 50}, 3, 2, 8, 30)));
  table->setCellText(0, 0, "Title");
  table->setCellText(1, 1, std::string(300, 'w'));
  table->setCellAlignment(2, 0, 1);
  table->mergeCells(0, 0, 1, 2);
  table->setRowHeight(2, 12);
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

// ---- Leader overrides ----

TEST(DxfWriteEntities, LeaderArrowOverrides) {
  struct Case {
    const char* name;
    double dimScale;
    std::string styleArrow;
    double arrowSize;
    std::string arrowBlock;
    std::vector<engine::XdataValue> expected;  // empty: none
  };
  const engine::XdataValue begin{1000, std::string("DSTYLE")};
  const engine::XdataValue open{1002, std::string("{")};
  const engine::XdataValue close{1002, std::string("}")};
  const std::vector<Case> cases = {
      {"same arrow", 2, "", 5, "", {}},
      {"larger arrow", 2, "", 10, "", {begin, open, {1070, 41}, {1040, 5.0}, close}},
      {"_DOT under DOT", 1, "DOT", 2.5, "_DOT", {}},
      {"default by name", 1, "", 2.5, "CLOSEDFILLED", {}},
      {"Dot found as _Dot", 1, "", 2.5, "Dot", {begin, open, {1070, 341}, {1005, std::string("5D")}, close}},
      {"found under neither", 1, "", 2.5, "Missing", {}},
  };
  for (const Case& c : cases) {
    engine::Drawing drawing;
    engine::DimStyle* standard = drawing.dimStyles.findByName("Standard");
    ASSERT_NE(standard, nullptr);
    standard->arrowSize = 2.5;
    standard->scaleFactor = c.dimScale;
    standard->setLeaderArrowBlock(c.styleArrow);
    WriterContext context(drawing);
    context.blockRecordHandles["_Dot"] = "5D";
    const TextRecordsWriter scope(context);
    engine::LeaderEntity leader({{0, 0}, {5, 5}}, "");
    leader.arrowSize = c.arrowSize;
    leader.arrowBlock = c.arrowBlock;
    const auto items = leaderStyleOverrides(leader);
    EXPECT_EQ(items.value_or(std::vector<engine::XdataValue>{}), c.expected) << c.name;
    // With no difference the result is an empty optional rather than an empty list.
    EXPECT_EQ(items.has_value(), !c.expected.empty()) << c.name;
  }
}

// With the current style name missing from the table, the size is compared against 0.18. Setting
// it to 0.36 writes an override with the size unchanged.
TEST(DxfWriteEntities, LeaderWithoutTheCurrentStyleComparesWithTheDefaultSize) {
  engine::Drawing drawing;
  drawing.dimStyles.currentName = "Gone";
  WriterContext context(drawing);
  const TextRecordsWriter scope(context);
  engine::LeaderEntity leader({{0, 0}, {5, 5}}, "");
  leader.arrowSize = 0.18;
  EXPECT_FALSE(leaderStyleOverrides(leader));
  leader.arrowSize = 0.36;
  const auto items = leaderStyleOverrides(leader);
  ASSERT_TRUE(items);
  EXPECT_EQ((*items)[3], (engine::XdataValue{1040, 0.36}));
}

// ---- The program's own records ----

TEST(DxfWriteEntities, SolidFrameRecordFromItsData) {
  engine::Solid3DEntity solid;
  solid.sat = {"700 0 1 0", "body $-1 -1 $-1 $-1 $1 #",
               "transform $-1 -1 0 1 0 -1 0 0 0 0 1 5 6 7 2 rotate no_reflect no_shear #",
               "face $-1 -1 # edge $-1 -1 # vertex $-1 -1 # point $-1 -1 1 -2 3 # point $-1 -1 -4 5 0 #",
               "End-of-ACIS-data"};
  std::ostringstream out;
  writeXdata(out, solid);
  // Without a TORV_PRIMITIVE record, no frame is written either.
  EXPECT_EQ(out.str(), "");  // no procedural record: nothing to keep in step
  solid.setXdata("TORV_PRIMITIVE", {{1070, std::int32_t{1}}});
  std::ostringstream framed;
  writeXdata(framed, solid);
  const TextRecordGroups groups = textRecordGroupsOf(framed.str());
  // The frame record comes before the primitive record it accompanies. It is built from the SAT
  // transform and points, giving 18 reals and three 1071 values.
  EXPECT_EQ(textRecordValues(groups, 1001), (std::vector<std::string>{"TORV_ACISFRAME", "TORV_PRIMITIVE"}));
  const std::vector<std::string> reals = {"0.0", "-2.0", "0.0", "5.0", "2.0", "0.0", "0.0", "6.0", "0.0",
                                          "0.0", "2.0",  "7.0", "-4.0", "-2.0", "0.0", "1.0", "5.0", "3.0"};
  EXPECT_EQ(textRecordValues(groups, 1040), reals);
  EXPECT_EQ(textRecordValues(groups, 1071), (std::vector<std::string>{"1", "1", "1"}));
  solid.hasHistory = true;
  std::ostringstream history;
  writeXdata(history, solid);
  // Once the solid has history, neither the frame nor the primitive record is written.
  EXPECT_EQ(textRecordValues(textRecordGroupsOf(history.str()), 1001), std::vector<std::string>{});
}

// Each helper returns the application name paired with its list of items.
TEST(DxfWriteEntities, RegionLoopAndLeaderTextRecords) {
  const auto loop = regionLoopXdata(1, 3);
  EXPECT_EQ(loop.first, "TORV_REGION");
  EXPECT_EQ(loop.second, (std::vector<engine::XdataValue>{{1070, 1}, {1070, 3}}));
  const auto leaderText = leaderTextXdata();
  EXPECT_EQ(leaderText.first, "TORV_LEADERTEXT");
  EXPECT_EQ(leaderText.second, (std::vector<engine::XdataValue>{{1000, std::string("LEADER")}}));
}

}  // namespace
}  // namespace torv::io::dxf
