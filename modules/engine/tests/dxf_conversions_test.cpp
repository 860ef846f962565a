/*
 * Checks the DXF conversion helpers: transparency percent to and from group values, true colours,
 * reading reals, ints and colours from a group map, orthographic view names, dictionary and
 * XRECORD lookup through the shared read state, and trimming groups at the surface part. It also
 * checks engine calls the reader relies on: dropping table cell styles that repeat their row's
 * style, storing named views from VIEW records, folding dimension style overrides, row heights,
 * GUIDs and handle maps. The dictionary fixture fills the global read state in SetUp and clears it
 * in TearDown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "torv/engine/dim_style.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/dxf_view_record.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/table_entity.hpp"

namespace torv::io::dxf {
namespace {

TEST(DxfConversions, TransparencyPercentFromEveryForm) {
  // Values with the 0x2000000 bit take the low byte as alpha: 0xFF gives 0, 0x7F gives 50, 0xE6
  // gives 10 and 0 gives the top of 90. Without that bit 0x1000000 gives 0, plain 45 and 120 give
  // 45 and 90, and -5 gives 0.
  const std::pair<std::int32_t, int> cases[] = {
      {0x20000FF, 0}, {0x2000000, 90}, {0x200007F, 50}, {0x1000000, 0}, {45, 45}, {120, 90}, {-5, 0}, {0x20000E6, 10}};
  for (const auto& [value, percent] : cases) EXPECT_EQ(transparencyPercent(value), percent) << value;
}

TEST(DxfConversions, TransparencyValueCarriesTheAlphaFlag) {
  // Every result carries 0x2000000; the percent is clamped, so -10 acts as 0 and 200 as 100, and
  // 90 gives alpha 0x1A.
  const std::pair<int, std::int32_t> cases[] = {{0, 0x20000FF}, {90, 0x200001A}, {100, 0x2000000}, {-10, 0x20000FF}, {200, 0x2000000}};
  for (const auto& [percent, value] : cases) EXPECT_EQ(transparencyValue(percent), value) << percent;
  // From 0 to 90 the two conversions undo each other.
  for (int percent = 0; percent <= 90; ++percent) EXPECT_EQ(transparencyPercent(transparencyValue(percent)), percent);
}

TEST(DxfConversions, TrueColoursAndTheirRgb) {
  const engine::Color colour = colourFromRgb(0x123456);
  EXPECT_EQ(colour, engine::Color::fromRgb(0x12, 0x34, 0x56));
  // A true colour keeps index 7 alongside its RGB.
  EXPECT_EQ(colour.index, 7);
  EXPECT_EQ(rgbOf(colour), 0x123456);
  // Only the low 24 bits are kept.
  EXPECT_EQ(rgbOf(colourFromRgb(0x7F00FF01)), 0x00FF01);
}

TEST(DxfConversions, GroupValuesByCode) {
  // Values are parsed from text: a leading blank and a trailing unit still give 2.5, a plus sign
  // is accepted, and junk in 67 reads as by block.
  const GroupCodeMap groups = {{40, " 2.5mm"}, {70, "12"}, {62, "3221225472"}, {63, "3254779904"},
                               {64, "3271557125"}, {65, "256"}, {66, "-1023410171"}, {67, "junk"}, {68, "+3271557125"}};
  EXPECT_DOUBLE_EQ(groupReal(groups, 40), 2.5);
  EXPECT_EQ(groupInt(groups, 70), 12);
  EXPECT_EQ(groupColour(groups, 62), engine::Color::byLayer());
  EXPECT_EQ(groupColour(groups, 63), engine::Color::fromRgb(0, 0, 0));
  // 3271557125 and -1023410171 share their low 32 bits, so codes 64, 66 and 68 read alike.
  EXPECT_EQ(groupColour(groups, 64), engine::Color::fromIndex(5));
  EXPECT_EQ(groupColour(groups, 65), engine::Color::byBlock());
  EXPECT_EQ(groupColour(groups, 66), engine::Color::fromIndex(5));  // the low 32 bits of a negative value
  EXPECT_EQ(groupColour(groups, 67), engine::Color::byBlock());
  EXPECT_EQ(groupColour(groups, 68), engine::Color::fromIndex(5));
  // A code missing from the map throws out_of_range in each reader.
  EXPECT_THROW((void)groupInt(groups, 1), std::out_of_range);
  EXPECT_THROW((void)groupReal(groups, 1), std::out_of_range);
  EXPECT_THROW((void)groupColour(groups, 1), std::out_of_range);
}

TEST(DxfConversions, OrthographicViewNamesBothWays) {
  const char* names[] = {"", "*TOP*", "*BOTTOM*", "*FRONT*", "*BACK*", "*LEFT*", "*RIGHT*", ""};
  // Codes 1 to 6 name a view; 0 and 7 give an empty name.
  for (int code = 0; code <= 7; ++code) EXPECT_EQ(orthoViewName(code), names[code]) << code;
  // The reverse compares whole names without the stars, ignoring case; anything else gives 0.
  EXPECT_EQ(orthoViewCode("top"), 1);
  EXPECT_EQ(orthoViewCode("Bottom"), 2);
  EXPECT_EQ(orthoViewCode("RIGHT"), 6);
  EXPECT_EQ(orthoViewCode("SIDE"), 0);
  EXPECT_EQ(orthoViewCode("TOPS"), 0);
  EXPECT_EQ(orthoViewCode(""), 0);
  // Only ASCII letters are raised; the byte 0xE9 passes unchanged.
  EXPECT_EQ(upperCased("abc\xe9z"), "ABC\xe9Z");
}

class DxfConversionsDictionaries : public ::testing::Test {
 protected:
  void SetUp() override {
    resetReadState();
    DxfReadState& state = readState();
    // Root "C" names "GROUPS" -> "D"; "D" also lists a nested "E" that holds
    // a "GROUPS" entry of its own, which must not count.
    state.dictionaries["C"] = {{"OTHER", "X1"}, {"acad_group", "D"}};
    state.dictionaries["D"] = {{"first", "X1"}, {"missing", "X9"}, {"nested", "E"}, {"second", "X2"}};
    state.dictionaries["E"] = {{"SECRET", "F"}};
    state.dictionaries["F"] = {};
    state.xrecords["X1"] = {{1, "one"}, {70, "1"}};
    state.xrecords["X2"] = {{1, "two"}};
  }
  void TearDown() override { resetReadState(); }
  // Handles that appear as dictionary entries; a dictionary not listed here, only C, is a root.
  const std::set<std::string> entryHandles{"D", "E", "F", "X1", "X2", "X9"};
};

TEST_F(DxfConversionsDictionaries, NamedDictionaryOnlyAmongRoots) {
  // The search ignores case and goes only through root C, whose acad_group entry points to D.
  const auto* found = findNamedDictionary(entryHandles, "ACAD_GROUP");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, &readState().dictionaries.at("D"));
  // SECRET lives in E, which is itself an entry of D and so not a root.
  EXPECT_EQ(findNamedDictionary(entryHandles, "SECRET"), nullptr);
  EXPECT_EQ(findNamedDictionary(entryHandles, "OTHER"), nullptr);  // names an XRECORD
}

TEST_F(DxfConversionsDictionaries, XrecordsOfADictionaryInItsOrder) {
  // Only entries whose handle is an XRECORD come back: the missing X9 and the nested dictionary E
  // are skipped.
  const auto records = dictionaryXrecords("D");
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[0].first, "first");
  EXPECT_EQ(records[0].second, (std::vector<engine::RawGroup>{{1, "one"}, {70, "1"}}));
  EXPECT_EQ(records[1].first, "second");
  EXPECT_TRUE(dictionaryXrecords("").empty());
  // An empty handle, or one that is not a dictionary, gives nothing.
  EXPECT_TRUE(dictionaryXrecords("X1").empty());
}

TEST(DxfConversions, GroupsBeforeTheSurfacePart) {
  const std::vector<engine::RawGroup> groups = {{0, "SURFACE"}, {100, "AcDbSurfaces"}, {48, "2"}, {100, "AcDbSurface"}, {71, "6"}};
  // Groups up to, not including, the exact marker AcDbSurface; AcDbSurfaces does not match.
  EXPECT_EQ(groupsBeforeSurface(groups), (std::vector<engine::RawGroup>(groups.begin(), groups.begin() + 3)));
  const std::vector<engine::RawGroup> plain = {{0, "SURFACE"}, {48, "2"}};
  // Without the marker every group is kept.
  EXPECT_EQ(groupsBeforeSurface(plain), plain);
}

TEST(DxfConversions, TableCellStylesThatRepeatTheRowStyleAreDropped) {
  engine::Drawing drawing;
  engine::TableStyle* style = drawing.tableStyles.add("Framed");
  ASSERT_NE(style, nullptr);
  style->hasTitle = true;
  style->hasHeader = true;
  style->rows[0].textStyle = "Data";
  style->rows[1].textStyle = "Head";
  style->rows[2].textStyle = "Title";
  // Three rows and two columns; the fifth argument is the starting row height, as
  // RowHeightOnlyInsideTheTable shows with its 5.
  engine::TableEntity table({0, 0}, 3, 2, 5, 20);
  // Style names match regardless of case.
  table.setStyleName("framed");
  table.cells[0][0].textStyle = "TITLE";
  table.cells[0][1].textStyle = "Head";
  table.cells[1][0].textStyle = "head";
  table.cells[1][1].textStyle = "Title";
  table.cells[2][0].textStyle = "data";
  table.cells[2][1].textStyle = "Data2";
  // With a title, row 0 is compared to rows[2], row 1 to rows[1] and row 2 to rows[0]; a cell
  // style equal in any case is cleared, others are kept.
  normaliseTableCellStyles(drawing, table);
  EXPECT_EQ(table.cells[0][0].textStyle, "");
  EXPECT_EQ(table.cells[0][1].textStyle, "Head");
  EXPECT_EQ(table.cells[1][0].textStyle, "");
  EXPECT_EQ(table.cells[1][1].textStyle, "Title");
  EXPECT_EQ(table.cells[2][0].textStyle, "");
  EXPECT_EQ(table.cells[2][1].textStyle, "Data2");

  // Without a title the header is row 0; a missing style means "Standard".
  style->hasTitle = false;
  table.cells[0][0].textStyle = "head";
  table.cells[1][0].textStyle = "DATA";
  normaliseTableCellStyles(drawing, table);
  EXPECT_EQ(table.cells[0][0].textStyle, "");
  EXPECT_EQ(table.cells[1][0].textStyle, "");
  // With no such style every cell is compared to Standard.
  table.setStyleName("Gone");
  table.cells[0][0].textStyle = "standard";
  table.cells[1][0].textStyle = "Data";
  normaliseTableCellStyles(drawing, table);
  EXPECT_EQ(table.cells[0][0].textStyle, "");
  EXPECT_EQ(table.cells[1][0].textStyle, "Data");
}

// A VIEW record with centre (1, 2), target (10, 20, 0) and a 4 by 2 view.
ViewTableRecord dxfConversionsView(math::Vector3 direction) {
  ViewTableRecord record;
  record.centre = {1, 2};
  record.target = {10, 20, 0};
  record.direction = direction;
  record.width = 4;
  record.height = 2;
  return record;
}

TEST(DxfConversionsNamedView, PlanViewCentreIsTakenFromTheTarget) {
  engine::Drawing drawing;
  ASSERT_TRUE(drawing.putNamedView("Plan", dxfConversionsView({0, 0, -1})));
  const engine::SavedView& plan = drawing.namedViews.at("Plan");
  // For a view along the Z axis the centre is the target plus the record's centre, (11, 22), and
  // up is Y.
  EXPECT_DOUBLE_EQ(plan.centerX, 11);
  EXPECT_DOUBLE_EQ(plan.centerY, 22);
  EXPECT_EQ(plan.orientation.upHint, (math::Vector3{0, 1, 0}));
  EXPECT_DOUBLE_EQ(plan.zoom, 375);
  EXPECT_EQ(plan.orientation.viewDirection, (math::Vector3{0, 0, -1}));
  EXPECT_DOUBLE_EQ(plan.width, 4);
  EXPECT_DOUBLE_EQ(plan.height, 2);

  ASSERT_TRUE(drawing.putNamedView("Side", dxfConversionsView({1, 0, 0})));
  const engine::SavedView& side = drawing.namedViews.at("Side");
  // For a side direction the centre stays the record's own and up is Z.
  EXPECT_DOUBLE_EQ(side.centerX, 1);
  EXPECT_DOUBLE_EQ(side.centerY, 2);
  EXPECT_EQ(side.orientation.upHint, (math::Vector3{0, 0, 1}));
}

TEST(DxfConversionsNamedView, ModeFlagsLensAndRefusals) {
  engine::Drawing drawing;
  ViewTableRecord record = dxfConversionsView({0, 3, 4});
  // With these flags perspective and front clipping are on, while back clipping and front clip at
  // the eye are off.
  record.viewMode = 1 | 2 | 16;
  record.lensLength = 0;
  ASSERT_TRUE(drawing.putNamedView("Eye", record));
  const engine::ViewOrientation& eye = drawing.namedViews.at("Eye").orientation;
  EXPECT_TRUE(eye.perspective);
  // The distance is the length of the direction (0, 3, 4).
  EXPECT_DOUBLE_EQ(eye.distance, 5);
  EXPECT_TRUE(eye.frontClipOn);
  EXPECT_FALSE(eye.backClipOn);
  EXPECT_FALSE(eye.frontClipAtEye);
  // A lens length of 0 is replaced by 50.
  EXPECT_DOUBLE_EQ(eye.lensLength, 50);

  const auto before = drawing.modificationCount;
  // Putting an identical view succeeds without counting a modification.
  EXPECT_TRUE(drawing.putNamedView("Eye", record));
  EXPECT_EQ(drawing.modificationCount, before);
  record.height = 0;
  // A zero height or an empty name is refused and adds nothing.
  EXPECT_FALSE(drawing.putNamedView("Flat", record));
  record.height = 2;
  EXPECT_FALSE(drawing.putNamedView("", record));
  EXPECT_EQ(drawing.namedViews.size(), 1U);
  EXPECT_EQ(drawing.modificationCount, before);
}

TEST(DxfConversionsEngine, DimensionStyleOverridesFoldIntoTheStyle) {
  engine::DimStyleTable table;
  table.valueOverrides["DIMASZ"] = 7.0;
  table.textOverrides["DIMBLK"] = "_Dot";
  // The style with overrides applied, taken before folding, to compare with afterwards.
  const engine::DimStyle expected = table.effectiveCurrent();
  // Folding writes the overrides into the current style, Standard, and empties both override maps.
  ASSERT_TRUE(table.applyOverrides());
  EXPECT_TRUE(table.valueOverrides.empty());
  EXPECT_TRUE(table.textOverrides.empty());
  EXPECT_DOUBLE_EQ(table.current()->arrowSize, 7.0);
  EXPECT_EQ(table.current()->arrowSize, expected.arrowSize);
  EXPECT_EQ(table.current()->name, "Standard");

  table.setCurrentName("Gone");
  table.valueOverrides["DIMASZ"] = 9.0;
  // With the current style missing, folding fails and keeps the overrides.
  EXPECT_FALSE(table.applyOverrides());
  EXPECT_EQ(table.valueOverrides.size(), 1U);
}

TEST(DxfConversionsEngine, RowHeightOnlyInsideTheTable) {
  engine::TableEntity table({0, 0}, 2, 1, 5, 20);
  table.setRowHeight(1, 8);
  // Indices -1 and 2 lie outside the two rows and are ignored.
  table.setRowHeight(-1, 9);
  table.setRowHeight(2, 9);
  EXPECT_EQ(table.rowHeights, (std::vector<double>{5, 8}));
}

TEST(DxfConversionsEngine, GuidIsGivenBack) {
  engine::Solid3DEntity solid;
  solid.setGuid("{00000000-0000-4000-8000-000000000001}");
  EXPECT_EQ(solid.guid, "{00000000-0000-4000-8000-000000000001}");
}

TEST(DxfConversionsEngine, ForgettingAHandleDropsBothDirections) {
  engine::Drawing drawing;
  drawing.handles.add(0x2A, 5);
  drawing.handles.add(0x2B, 6);
  // Removes id 5 from both maps; the unknown id 99 changes nothing.
  drawing.forgetHandle(5);
  drawing.forgetHandle(99);
  EXPECT_FALSE(drawing.handles.handleById.contains(5));
  EXPECT_FALSE(drawing.handles.idByHandle.contains(0x2A));
  EXPECT_EQ(drawing.handles.idByHandle.at(0x2B), 6U);
  EXPECT_EQ(drawing.handles.handleById.at(6), 0x2BU);
}

}  // namespace
}  // namespace torv::io::dxf
