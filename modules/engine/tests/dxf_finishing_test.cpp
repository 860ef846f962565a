/*
 * Tests the finishing stage of the DXF reader and some writer helpers. FinishingLoad builds whole
 * files as group-code pairs with DxfTextWriter, loads them through loadDxfStream and checks the
 * resulting Drawing. FinishingStep fills the global reader state from readState() by hand and
 * calls one resolving step directly. That reader state is shared across tests, so each fixture
 * resets it in TearDown, and FinishingStep also resets it in SetUp. The free-standing tests drive
 * colour, xdata, MText column, dynamic-block, ACIS frame, matrix and writer helpers on objects
 * built in memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_finishing.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_finishing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/dxf_writer_context.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/procedural_records.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfTextWriter;

// Whole files written pair by pair and read through the stream entry.
class FinishingLoad : public ::testing::Test {
 protected:
  // The load leaves its records in the global reader state; resetting it here keeps the next test
  // from inheriting them.
  void TearDown() override { resetReadState(); }

  // Streams the text through the same entry a real file uses, passing the text length as the size.
  // Tests treat an empty returned string as a clean load.
  std::string load() {
    // Appended before the text is taken, so the stream ends with its terminator.
    w.endOfFile();
    std::istringstream in(w.text());
    return loadDxfStream(drawing, in, w.text().size(), {});
  }
  // Opens a table; callers add records and close it with their own ENDTAB pair.
  DxfTextWriter& table(std::string_view name) { return w.pair(0, "TABLE").pair(2, name); }
  DxfTextWriter& layer(std::string_view handle, std::string_view name) {
    // Writes a complete layer record with its handle, subclass marker, name, flags 0 and colour 7.
    return w.pair(0, "LAYER").pair(5, handle).pair(100, "AcDbLayerTableRecord").pair(2, name).pair(70, 0).pair(62, 7);
  }

  // Receives everything the load produces; each test starts with a fresh default drawing.
  engine::Drawing drawing;
  // Accumulates the pairs in order; load() reads its text exactly once.
  DxfTextWriter w;
};

// $CLAYER says "walls" in lower case while the table defines "Walls". The current layer is
// expected to take the table's spelling, so the header name is matched without regard to case but
// stored as defined.
TEST_F(FinishingLoad, CurrentLayerTakesTheTablesSpelling) {
  w.section("HEADER").variable("$CLAYER").pair(8, "walls").endSection();
  w.section("TABLES");
  table("LAYER");
  layer("10", "Walls").pair(0, "ENDTAB").endSection();
  ASSERT_EQ(load(), "");
  EXPECT_EQ(drawing.layers.currentName, "Walls");
}

// The APPID record named TORV_DIM marks the file as this program's own. With it present, the
// header $DIMSCALE of 2 is expected on both styles, not only on the current one.
TEST_F(FinishingLoad, ProgramsOwnFileGivesDimscaleToEveryStyle) {
  w.section("HEADER").variable("$DIMSCALE").pair(40, 2.0).endSection();
  w.section("TABLES");
  table("APPID").pair(0, "APPID").pair(5, "12").pair(2, "TORV_DIM").pair(70, 0).pair(0, "ENDTAB");
  table("DIMSTYLE");
  w.pair(0, "DIMSTYLE").pair(105, "20").pair(2, "Standard").pair(70, 0);
  w.pair(0, "DIMSTYLE").pair(105, "21").pair(2, "Other").pair(70, 0).pair(0, "ENDTAB").endSection();
  ASSERT_EQ(load(), "");
  EXPECT_DOUBLE_EQ(drawing.dimStyles.findByName("Standard")->value("DIMSCALE"), 2.0);
  EXPECT_DOUBLE_EQ(drawing.dimStyles.findByName("Other")->value("DIMSCALE"), 2.0);
}

// No DIMSTYLE table exists, so $DIMSTYLE and $DIMASZ must produce a Standard style whose own arrow
// size is 5. The override list is expected to stay empty.
TEST_F(FinishingLoad, HeaderValuesBecomeTheOwnValuesOfAStyleTheFileDidNotDefine) {
  w.section("HEADER").variable("$DIMSTYLE").pair(2, "Standard").variable("$DIMASZ").pair(40, 5.0);
  w.endSection();
  ASSERT_EQ(load(), "");
  EXPECT_DOUBLE_EQ(drawing.dimStyles.findByName("Standard")->value("DIMASZ"), 5.0);
  EXPECT_TRUE(drawing.dimStyles.valueOverrides.empty());
}

// $UCSORTHOVIEW of 3 is expected to name the current UCS "*FRONT*" and keep 3 as its base type.
// The origin still comes from $UCSORG.
TEST_F(FinishingLoad, OrthographicViewNamesTheCurrentUcs) {
  w.section("HEADER").variable("$UCSORG").pair(10, 1.0).pair(20, 2.0).pair(30, 3.0);
  w.variable("$UCSORTHOVIEW").pair(70, 3).endSection();
  ASSERT_EQ(load(), "");
  const engine::Ucs ucs = drawing.currentUcs();
  EXPECT_EQ(ucs.name, "*FRONT*");
  EXPECT_EQ(ucs.baseType, 3);
  EXPECT_EQ(ucs.origin, (math::Vector3{1, 2, 3}));
}

// An XRECORD whose group 1 reads "DWGPROPS COOKIE" carries drawing properties. Groups 2, 4 and 7
// are expected to land in title, author and keywords.
TEST_F(FinishingLoad, DrawingPropertiesComeFromTheCookieRecord) {
  w.section("OBJECTS").pair(0, "XRECORD").pair(5, "40").pair(100, "AcDbXrecord").pair(280, 1);
  w.pair(2, "Plan").pair(4, "Ann").pair(1, "DWGPROPS COOKIE").pair(7, "site").endSection();
  ASSERT_EQ(load(), "");
  EXPECT_EQ(drawing.title, "Plan");
  EXPECT_EQ(drawing.author, "Ann");
  EXPECT_EQ(drawing.keywords, "site");
}

// One case appends groups after the layer pointer of a saved state and gives the on, plottable and
// colour values expected for layer A.
struct FinishingLayerStateCase {
  const char* name;
  std::vector<std::pair<int, int>> groups;  // after the 330 of layer "A"
  bool on;
  bool plottable;
  int colourIndex;
};

// Combines the loading fixture with the case parameter, so each case gets a fresh drawing and
// writer.
class FinishingLayerState : public FinishingLoad, public ::testing::WithParamInterface<FinishingLayerStateCase> {};

// Builds the chain ACAD_LAYERSTATES → D1 → XRECORD E1, whose 330 points at layer A's handle 10.
// The case's groups follow that pointer and set A's saved properties.
TEST_P(FinishingLayerState, GroupsSetTheSavedProperties) {
  w.section("TABLES");
  table("LAYER");
  layer("10", "A").pair(0, "ENDTAB").endSection();
  w.section("OBJECTS");
  w.pair(0, "DICTIONARY").pair(5, "C").pair(3, "ACAD_LAYERSTATES").pair(350, "D1");
  w.pair(0, "DICTIONARY").pair(5, "D1").pair(3, "Saved").pair(350, "E1");
  // With this 91 value the test expects no mask entry for "Saved", unlike the 4096 + 3 case
  // further down.
  w.pair(0, "XRECORD").pair(5, "E1").pair(100, "AcDbXrecord").pair(280, 1).pair(91, 2047).pair(330, "10");
  for (const auto& [code, value] : GetParam().groups) w.pair(code, value);
  w.endSection();
  ASSERT_EQ(load(), "");
  const engine::LayerProperties& a = drawing.layerStates.at("Saved").at("A");
  EXPECT_EQ(a.on, GetParam().on);
  EXPECT_EQ(a.plottable, GetParam().plottable);
  EXPECT_EQ(a.color, engine::Color::fromIndex(static_cast<std::uint8_t>(GetParam().colourIndex)));
  EXPECT_FALSE(drawing.layerStateMasks.contains("Saved"));
}

// Flags 0 give on but not plottable, and flags 9 give off but plottable. Colour -5 is expected as
// index 5, and 256 is out of range, so the layer keeps 7.
INSTANTIATE_TEST_SUITE_P(Cases, FinishingLayerState,
                         ::testing::Values(FinishingLayerStateCase{"flagsZero", {{90, 0}}, true, false, 7},
                                           FinishingLayerStateCase{"offPlottable", {{90, 9}}, false, true, 7},
                                           FinishingLayerStateCase{"negativeColour", {{62, -5}}, true, true, 5},
                                           FinishingLayerStateCase{"colourOutOfRange", {{62, 256}}, true, true, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// A state present before loading is replaced by the file's. The lowercase dictionary key shows the
// name is matched without regard to case. The 330 points at handle 77, which no layer has, so
// nothing is stored for it, yet the 91 of 4096 + 3 still keeps a mask of 3.
TEST_F(FinishingLoad, LayerStateReplacesTheDrawingsStateAndKeepsItsMask) {
  drawing.setLayerStateLayer("Saved", "Old", {});
  w.section("OBJECTS");
  w.pair(0, "DICTIONARY").pair(5, "C").pair(3, "acad_layerstates").pair(350, "D1");
  w.pair(0, "DICTIONARY").pair(5, "D1").pair(3, "Saved").pair(350, "E1");
  w.pair(0, "XRECORD").pair(5, "E1").pair(100, "AcDbXrecord").pair(280, 1).pair(91, 4096 + 3).pair(330, "77");
  w.pair(90, 1).endSection();
  ASSERT_EQ(load(), "");
  EXPECT_TRUE(drawing.layerStates.at("Saved").empty());  // the unknown layer stores nothing
  EXPECT_EQ(drawing.layerStateMask("Saved"), 3);
}

// Filters hang under ACLYDICTIONARY from the root dictionary. Each filter record's extension
// dictionary leads through its own ACLYDICTIONARY to nested filters, which is how Kids becomes a
// child of Top.
TEST_F(FinishingLoad, LayerFiltersFormATreeFromTheRootDictionary) {
  w.section("TABLES");
  table("LAYER");
  layer("10", "A").pair(0, "ENDTAB").endSection();
  w.section("OBJECTS");
  w.pair(0, "DICTIONARY").pair(5, "X").pair(3, "ACLYDICTIONARY").pair(360, "F0");
  w.pair(0, "DICTIONARY").pair(5, "F0").pair(3, "*A1").pair(350, "R1");
  w.pair(0, "XRECORD").pair(5, "R1").pair(102, "{ACAD_XDICTIONARY").pair(360, "X1").pair(102, "}");
  w.pair(100, "AcDbXrecord").pair(280, 1).pair(1, "AcLyLayerFilter").pair(90, 1).pair(300, "Top");
  w.pair(301, "NAME==\"A*\"");
  w.pair(0, "DICTIONARY").pair(5, "X1").pair(3, "ACLYDICTIONARY").pair(360, "F1");
  // The nested dictionary lists itself as well: it is read once.
  w.pair(0, "DICTIONARY").pair(5, "F1").pair(3, "*A1").pair(350, "R2").pair(3, "*A2").pair(350, "F1");
  w.pair(0, "XRECORD").pair(5, "R2").pair(102, "{ACAD_XDICTIONARY").pair(360, "X2").pair(102, "}");
  // A group filter whose 330 is layer A's handle, so its member list is expected to hold "A".
  w.pair(100, "AcDbXrecord").pair(280, 1).pair(1, "AcLyLayerGroup").pair(90, 1).pair(300, "Kids").pair(330, "10");
  // X2 leads back to F1, closing a loop. The count below requires each dictionary to be read only
  // once.
  w.pair(0, "DICTIONARY").pair(5, "X2").pair(3, "ACLYDICTIONARY").pair(360, "F1");
  w.endSection();
  ASSERT_EQ(load(), "");
  // Exactly two filters, although F1 is listed inside itself and reached from two extension
  // dictionaries.
  ASSERT_EQ(drawing.layerFilters.filters.size(), 2U);
  const engine::LayerFilter* top = drawing.layerFilters.find("Top");
  const engine::LayerFilter* kids = drawing.layerFilters.find("Kids");
  ASSERT_NE(top, nullptr);
  ASSERT_NE(kids, nullptr);
  EXPECT_EQ(top->expression, "NAME==\"A*\"");
  EXPECT_EQ(top->parent, "");
  EXPECT_EQ(kids->kind, engine::LayerFilter::Kind::Group);
  EXPECT_EQ(kids->parent, "Top");
  EXPECT_EQ(kids->members, (std::vector<std::string>{"A"}));
}

// The line carries 67 = 1, so it is loaded into a layout rather than model space, and the group
// must still resolve its 340 there. G2 is absent from the ACAD_GROUP dictionary D and is expected
// to be dropped, which leaves one group.
TEST_F(FinishingLoad, NamedGroupKeepsAMemberMovedIntoALayout) {
  w.section("ENTITIES").pair(0, "LINE").pair(5, "A0").pair(67, 1).pair(8, "0");
  w.pair(10, 0.0).pair(20, 0.0).pair(11, 1.0).pair(21, 1.0).endSection();
  w.section("OBJECTS");
  w.pair(0, "DICTIONARY").pair(5, "C").pair(3, "ACAD_GROUP").pair(350, "D");
  w.pair(0, "DICTIONARY").pair(5, "D").pair(3, "Doors").pair(350, "G1");
  w.pair(0, "GROUP").pair(5, "G1").pair(100, "AcDbGroup").pair(300, "all doors").pair(71, 1).pair(340, "A0");
  w.pair(0, "GROUP").pair(5, "G2").pair(100, "AcDbGroup").pair(300, "nameless").pair(340, "A0");
  w.endSection();
  ASSERT_EQ(load(), "");
  ASSERT_EQ(drawing.groups.groups.size(), 1U);
  const engine::Group* group = drawing.groups.find("Doors");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->description, "all doors");
  ASSERT_EQ(group->members.size(), 1U);
  // The member handle is looked up among layout entities, not model space.
  EXPECT_NE(engine::findLayoutEntity(drawing.layouts, group->members[0]), nullptr);
}

// Handle 14 names the ByBlock linetype and is expected to become an empty name, while 15 resolves
// to Dashed. The 342 handle 99 matches no block and leaves the arrow block empty.
TEST_F(FinishingLoad, DimensionStyleLinetypesResolveAndByBlockIsEmpty) {
  w.section("TABLES");
  table("LTYPE").pair(0, "LTYPE").pair(5, "14").pair(2, "ByBlock").pair(70, 0);
  w.pair(0, "LTYPE").pair(5, "15").pair(2, "Dashed").pair(70, 0).pair(0, "ENDTAB");
  table("DIMSTYLE").pair(0, "DIMSTYLE").pair(105, "20").pair(2, "Standard").pair(70, 0);
  w.pair(345, "14").pair(346, "15").pair(342, "99").pair(0, "ENDTAB").endSection();
  // Set before loading so the test can see the file's ByBlock value replace it.
  drawing.dimStyles.findByName("Standard")->setDimLineLinetype("Center");
  ASSERT_EQ(load(), "");
  const engine::DimStyle* style = drawing.dimStyles.findByName("Standard");
  EXPECT_EQ(style->dimLineLinetype, "");
  EXPECT_EQ(style->extLine1Linetype, "Dashed");
  EXPECT_EQ(style->arrowBlock, "");  // a handle of no block leaves it
}

// The single scale group gives 2 for y, and the absent x and z become 1. Content type 3 is
// rejected and 2 is kept. Of the two zero reals, the text height keeps its default 2.5 while the
// landing gap takes 0.
TEST_F(FinishingLoad, MultileaderStyleScaleFillsTheAbsentAxesWithOne) {
  w.section("OBJECTS").pair(0, "MLEADERSTYLE").pair(5, "70").pair(100, "AcDbMLeaderStyle").pair(3, "Tags");
  w.pair(49, 2.0).pair(170, 3).pair(45, 0.0).pair(42, 0.0).endSection();
  ASSERT_EQ(load(), "");
  const engine::MLeaderStyle* style = drawing.mleaderStyles.findByName("Tags");
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->blockScale, (math::Vector3{1, 2, 1}));
  EXPECT_EQ(style->contentType, 2);  // 3 is no content type
  EXPECT_DOUBLE_EQ(style->textHeight, 2.5);  // 0 keeps the default
  EXPECT_DOUBLE_EQ(style->landingGap, 0.0);  // 0 is taken
}

// The material list is replaced, not merged, so the leftover entry disappears. The name comes from
// the dictionary key "Steel 2", not from the record's own group 1 "Steel".
TEST_F(FinishingLoad, MaterialsAreExactlyTheFilesUnderTheirEntryNames) {
  drawing.materials.push_back(engine::Material{.name = "Left over"});
  w.section("OBJECTS");
  w.pair(0, "DICTIONARY").pair(5, "C").pair(3, "ACAD_MATERIAL").pair(350, "M");
  w.pair(0, "DICTIONARY").pair(5, "M").pair(3, "Steel 2").pair(350, "0M1");
  w.pair(0, "MATERIAL").pair(5, "0M1").pair(100, "AcDbMaterial").pair(1, "Steel").endSection();
  ASSERT_EQ(load(), "");
  ASSERT_EQ(drawing.materials.size(), 1U);
  EXPECT_EQ(drawing.materials[0].name, "Steel 2");
}

// Even with no ACAD_MATERIAL dictionary in the file, materials present before loading are cleared.
TEST_F(FinishingLoad, NoMaterialDictionaryLeavesNoMaterials) {
  drawing.materials.push_back(engine::Material{.name = "Left over"});
  ASSERT_EQ(load(), "");
  EXPECT_TRUE(drawing.materials.empty());
}

// The $CTAB text written to the header and the layout name expected to be current afterwards.
struct FinishingCtabCase {
  const char* ctab;
  const char* current;
};

class FinishingCtab : public FinishingLoad, public ::testing::WithParamInterface<FinishingCtabCase> {};

// ensureLayouts makes Layout1 current. $CTAB moves the current layout only when it names an
// existing layout, matched without regard to case, so "layout2" selects Layout2. "model", "Model"
// and the unknown "Sheet9" leave Layout1.
TEST_P(FinishingCtab, NamesTheCurrentLayoutOnlyWhenALayoutHasThatName) {
  drawing.ensureLayouts();
  ASSERT_EQ(drawing.layouts.currentName, "Layout1");
  w.section("HEADER").variable("$CTAB").pair(1, GetParam().ctab).endSection();
  ASSERT_EQ(load(), "");
  EXPECT_EQ(drawing.layouts.currentName, GetParam().current);
}

INSTANTIATE_TEST_SUITE_P(Cases, FinishingCtab,
                         ::testing::Values(FinishingCtabCase{"model", "Layout1"}, FinishingCtabCase{"Model", "Layout1"},
                                           FinishingCtabCase{"layout2", "Layout2"},
                                           FinishingCtabCase{"Sheet9", "Layout1"}));

// Blocks A and B insert each other, forming a cycle. The load must still finish, resolve the
// model-space reference to its block and give non-empty bounds.
TEST_F(FinishingLoad, BlocksInsertingEachOtherLoadAndGiveBounds) {
  w.section("BLOCKS");
  w.pair(0, "BLOCK").pair(8, "0").pair(2, "A").pair(70, 0).pair(10, 0.0).pair(20, 0.0);
  w.pair(0, "INSERT").pair(8, "0").pair(2, "B").pair(10, 1.0).pair(20, 0.0);
  w.pair(0, "LINE").pair(8, "0").pair(10, 0.0).pair(20, 0.0).pair(11, 1.0).pair(21, 1.0).pair(0, "ENDBLK");
  w.pair(0, "BLOCK").pair(8, "0").pair(2, "B").pair(70, 0).pair(10, 0.0).pair(20, 0.0);
  w.pair(0, "INSERT").pair(8, "0").pair(2, "A").pair(10, 1.0).pair(20, 0.0).pair(0, "ENDBLK").endSection();
  w.section("ENTITIES").pair(0, "INSERT").pair(8, "0").pair(2, "A").pair(10, 0.0).pair(20, 0.0).endSection();
  ASSERT_EQ(load(), "");
  ASSERT_EQ(drawing.entities().size(), 1U);
  // The cast is valid because the only model-space entity written is the INSERT.
  const auto& reference = static_cast<const engine::BlockReferenceEntity&>(*drawing.entities()[0]);
  ASSERT_NE(reference.block, nullptr);
  EXPECT_FALSE(drawing.entities()[0]->bounds().isEmpty());
}

// The steps on a drawing and reader state prepared by hand.
class FinishingStep : public ::testing::Test {
 protected:
  // State is filled by hand here, so it must start empty as well as being cleared afterwards.
  void SetUp() override { resetReadState(); }
  void TearDown() override { resetReadState(); }
  engine::Drawing drawing;
  // A reference to the global state that the resolve functions read and consume.
  DxfReadState& state = readState();
};

// Three text heights and the given number of program integers, all set to 1. The test shows that
// the integer count alone decides how the heights map.
TableStyleRecord finishingTableStyle(std::size_t integers) {
  TableStyleRecord record;
  record.handle = "T1";
  record.description = "Rows";
  record.textHeights = {2.5, 4.0, 6.0};
  record.torvIntegers.assign(integers, 1);
  return record;
}

// With two integers the heights map to text, header and title as 2.5, 4 and 6. Resolving also
// records the handle-to-name entry T1 → Rows.
TEST_F(FinishingStep, TwoTableStyleIntegersPutTheHeaderBeforeTheTitle) {
  state.tableStyles = {finishingTableStyle(2)};
  resolveTableStyles(drawing);
  const engine::TableStyle* two = drawing.tableStyles.findByName("Rows");
  ASSERT_NE(two, nullptr);
  EXPECT_DOUBLE_EQ(two->textHeight, 2.5);
  EXPECT_DOUBLE_EQ(two->headerTextHeight, 4.0);
  EXPECT_DOUBLE_EQ(two->titleTextHeight, 6.0);
  EXPECT_EQ(state.tableStyleNamesByHandle.at("T1"), "Rows");

  // With four integers the title gets 4 and the header 6, the reverse of the two-integer order.
  state.tableStyles = {finishingTableStyle(4)};
  resolveTableStyles(drawing);
  const engine::TableStyle* four = drawing.tableStyles.findByName("Rows");
  EXPECT_DOUBLE_EQ(four->titleTextHeight, 4.0);
  EXPECT_DOUBLE_EQ(four->headerTextHeight, 6.0);
}

// The pending entry pairs the leader's id with handle FF, which names no multileader style. The
// style name falls back to Standard over the name set earlier, and the pending list is consumed.
TEST_F(FinishingStep, MultileaderWithAnUnknownStyleHandleUsesStandard) {
  auto leader = std::make_unique<engine::MLeaderEntity>();
  leader->setStyleName("Kept?");
  const std::uint64_t id = drawing.addEntity(std::move(leader))->id;
  state.pendingMLeaderStyles = {{id, "FF"}};
  resolveMLeaderReferences(drawing);
  EXPECT_EQ(static_cast<const engine::MLeaderEntity*>(drawing.entityById(id))->styleName, "Standard");
  EXPECT_TRUE(state.pendingMLeaderStyles.empty());
}

// Items arrive as 102 name markers, each followed by a 90 value. Index 5 followed by the given RGB
// value is expected to pack into 0xC3000005 with index 5. Property 27's value is not applied.
TEST(FinishingRoundTrip, ColourIndexThenOpaqueRgbPacksTheIndex) {
  engine::VisualStyle style;
  applyVisualStyleRoundTrip(style, {{102, "RTVSPost2010Prop30ColorIndex"},
                                    {90, "5"},
                                    {102, "RTVSPost2010Prop30ColorRGB"},
                                    {90, "-16777216"},
                                    {102, "RTVSPost2010Prop27"},
                                    {90, "3"}});
  // The style ends up with its full property array although it started default-constructed.
  ASSERT_EQ(style.properties.size(), engine::VisualStyle::kPropertyCount);
  EXPECT_EQ(style.properties[30].color, 0xC3000005U);
  EXPECT_EQ(style.properties[30].colorIndex, 5);
  engine::VisualStyle defaults;
  defaults.fillDefaults();
  EXPECT_EQ(style.properties[27].intValue, defaults.properties[27].intValue);  // 27 is out of reach
}

// Pure red gives 1, grey 128 gives 8 and white gives 7. ByLayer maps to 256 and ByBlock to 0.
// colourFromAci returns 42 unchanged through the round trip and turns -3 and 257 into ByBlock.
TEST(FinishingColour, AciOfColourTakesTheNearestLowestPaletteEntry) {
  EXPECT_EQ(aciOfColour(engine::Color::fromRgb(255, 0, 0)), 1);
  EXPECT_EQ(aciOfColour(engine::Color::fromRgb(128, 128, 128)), 8);
  EXPECT_EQ(aciOfColour(engine::Color::fromRgb(255, 255, 255)), 7);
  EXPECT_EQ(aciOfColour(engine::Color::byLayer()), 256);
  EXPECT_EQ(aciOfColour(engine::Color::byBlock()), 0);
  EXPECT_EQ(aciOfColour(colourFromAci(42)), 42);
  EXPECT_EQ(colourFromAci(-3).method, engine::ColorMethod::ByBlock);
  EXPECT_EQ(colourFromAci(257).method, engine::ColorMethod::ByBlock);
}

// Key and value each become a 1070 integer item, key first.
TEST(FinishingXdata, KeyValuePairIsTwoIntegerItems) {
  std::vector<engine::XdataValue> items;
  appendXdataKeyValue(items, 75, 2);
  EXPECT_EQ(items, (std::vector<engine::XdataValue>{{1070, 75}, {1070, 2}}));
}

// An MText added to model space with the "ACAD" items given.
engine::MTextEntity* finishingAddMText(engine::Drawing& drawing, std::string text, std::vector<engine::XdataValue> acad = {}) {
  auto mtext = std::make_unique<engine::MTextEntity>(math::Vector2{0, 0}, 5.0, 2.5, std::move(text));
  // Empty items add no ACAD entry at all, so plain entities stay without one.
  if (!acad.empty()) mtext->setXdata("ACAD", std::move(acad));
  // The cast is valid because the stored entity was just built as an MText.
  return static_cast<engine::MTextEntity*>(drawing.addEntity(std::move(mtext)));
}

// Entity handles are written in upper-case hexadecimal without a prefix, the form the xdata
// references in these tests use.
std::string finishingHex(std::uint64_t handle) {
  std::ostringstream out;
  out << std::uppercase << std::hex << handle;
  return out.str();
}

// The first MText lists second and third by 1005 handle. Applying the data appends their text to
// the first, removes them from model space and drops the consumed ACAD xdata. The expected width 3
// × 10 + 2 × 1.5 = 33 counts 48's value per column and 49's per gap between columns.
TEST(FinishingMText, ContinuationColumnsJoinIntoTheFirstAndLeave) {
  engine::Drawing drawing;
  // Second is added before first, so the joined order "onetwothree" can only come from the handle
  // list.
  engine::MTextEntity* second = finishingAddMText(drawing, "two");
  engine::MTextEntity* first = finishingAddMText(drawing, "one");
  engine::MTextEntity* third = finishingAddMText(drawing, "three");
  const std::uint64_t firstId = first->id;
  std::vector<engine::XdataValue> acad{{1000, std::string("ACAD_MTEXT_COLUMN_INFO_BEGIN")}};
  appendXdataKeyValue(acad, 75, 2);
  appendXdataKeyValue(acad, 76, 3);
  acad.push_back({1070, 48});
  acad.push_back({1040, 10.0});
  acad.push_back({1070, 49});
  acad.push_back({1040, 1.5});
  acad.push_back({1000, std::string("ACAD_MTEXT_COLUMN_INFO_END")});
  acad.push_back({1000, std::string("ACAD_MTEXT_COLUMNS_BEGIN")});
  acad.push_back({1005, finishingHex(second->handle)});
  acad.push_back({1005, finishingHex(third->handle)});
  acad.push_back({1000, std::string("ACAD_MTEXT_COLUMNS_END")});
  first->setXdata("ACAD", std::move(acad));
  applyAcadMTextData(drawing);
  ASSERT_EQ(drawing.entities().size(), 1U);
  const auto& kept = static_cast<const engine::MTextEntity&>(*drawing.entities()[0]);
  EXPECT_EQ(kept.id, firstId);
  EXPECT_EQ(kept.content, "onetwothree");
  EXPECT_DOUBLE_EQ(kept.width, 3 * 10.0 + 2 * 1.5);
  EXPECT_EQ(kept.columns.count, 3);
  EXPECT_EQ(kept.xdataMap(), nullptr);
}

// An ACAD entry unrelated to MText stays untouched. The border block's key 46 with 2.0 sets
// background flag 16 and scale 2, and the line it names stays, so three entities remain.
TEST(FinishingMText, OtherAcadEntriesStayAndABorderOnALineKeepsTheLine) {
  engine::Drawing drawing;
  const std::vector<engine::XdataValue> other{{1000, std::string("SOMETHING")}, {1070, 3}};
  engine::MTextEntity* plain = finishingAddMText(drawing, "plain", other);
  engine::Entity* line = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 1}));
  engine::MTextEntity* framed = finishingAddMText(drawing, "framed",
                                         {{1000, std::string("ACAD_MTEXT_TEXT_BORDERS_BEGIN")},
                                          {1070, 46},
                                          {1040, 2.0},
                                          {1070, 5},
                                          {1000, finishingHex(line->handle)},
                                          {1000, std::string("ACAD_MTEXT_TEXT_BORDERS_END")}});
  applyAcadMTextData(drawing);
  EXPECT_EQ(*plain->xdata("ACAD"), other);
  EXPECT_EQ(framed->bgFlags & 16, 16);
  EXPECT_DOUBLE_EQ(framed->bgScale, 2.0);
  EXPECT_EQ(drawing.entities().size(), 3U);
}

// Key 50 gives a count, and that many 1040 heights follow. The first 50 with count 2 reads 5 and
// 6, and key 76 sets the column count to 2. The second 50 claims 9 heights, but only 7.0 remains,
// so reading stops at the end of the items.
TEST(FinishingMText, ColumnHeightsFollowTheirCountAndAreSkipped) {
  std::vector<engine::XdataValue> items{{1000, std::string("ACAD_MTEXT_COLUMN_INFO_BEGIN")}, {1070, 50}, {1070, 2},
                                        {1040, 5.0}, {1040, 6.0}};
  appendXdataKeyValue(items, 76, 2);
  items.push_back({1070, 50});
  items.push_back({1070, 9});
  items.push_back({1040, 7.0});
  const MTextColumnsData columns = readMTextColumns(items);
  EXPECT_TRUE(columns.found);
  EXPECT_EQ(columns.count, 2);
  EXPECT_EQ(columns.heights, (std::vector<double>{5.0, 6.0, 7.0}));  // the last count runs past the end
}

// The continuation handles name second, which is in the same layout, and an MText inside block B.
// Only the layout one is merged and removed, and the block keeps its entity.
TEST(FinishingMText, LayoutContinuationLeavesTheLayoutButNotAnotherBlock) {
  engine::Drawing drawing;
  drawing.ensureLayouts();
  engine::Layout& layout = *drawing.layouts.records.begin()->second;
  auto make = [&drawing](std::string text) {
    auto mtext = std::make_unique<engine::MTextEntity>(math::Vector2{0, 0}, 5.0, 2.5, std::move(text));
    // Handles come from the drawing, so they exist before the entities are placed and can be
    // written into xdata.
    mtext->handle = drawing.nextHandle();
    return mtext;
  };
  auto elsewhere = make("block text");
  const std::string elsewhereHandle = finishingHex(elsewhere->handle);
  engine::Block* block = drawing.blocks.add("B");
  block->addEntity(std::move(elsewhere));
  auto first = make("a");
  auto second = make("b");
  first->setXdata("ACAD", {{1000, std::string("ACAD_MTEXT_COLUMNS_BEGIN")},
                           {1005, finishingHex(second->handle)},
                           {1005, elsewhereHandle},
                           {1000, std::string("ACAD_MTEXT_COLUMNS_END")},
                           {1000, std::string("ACAD_MTEXT_COLUMN_INFO_BEGIN")},
                           {1000, std::string("ACAD_MTEXT_COLUMN_INFO_END")}});
  layout.add(std::move(first));
  layout.add(std::move(second));
  applyAcadMTextData(drawing);
  ASSERT_EQ(layout.entities().size(), 1U);
  EXPECT_EQ(static_cast<const engine::MTextEntity&>(*layout.entities()[0]).content, "ab");
  EXPECT_EQ(block->entities.size(), 1U);
}

TEST(FinishingAppData, DynamicBlockItemsSetParametersFlipsAndVisibility) {
  engine::BlockReferenceEntity reference;
  reference.setXdata("TORV_DYNBLOCK", {{1000, std::string("Open")},
                                       {1000, std::string("P3")},
                                       {1040, 1.5},
                                       {1000, std::string("F2")},
                                       {1070, 1},
                                       {1000, std::string("P1000001")},
                                       {1040, 2.0},
                                       {1000, std::string("P100000012")},
                                       {1040, 4.0}});
  reference.setXdata("TORV_ANNOTATIVE", {{1070, 1}});
  applyTorvAppData(reference, {});
  EXPECT_EQ(reference.activeVisibilityState, "Open");
  EXPECT_EQ(reference.dynParamValues, (std::map<std::int32_t, double>{{3, 1.5}, {1000001, 2.0}}));
  EXPECT_EQ(reference.dynFlipValues, (std::map<std::int32_t, bool>{{2, true}}));
  EXPECT_TRUE(reference.annotative);
  EXPECT_EQ(reference.xdataMap(), nullptr);
}

// "P3" is followed by a string rather than a 1040, so it becomes the visibility state and no
// parameter is set. The later "x" does not replace it.
TEST(FinishingAppData, ParameterTextWithoutItsValueNamesTheVisibilityState) {
  engine::BlockReferenceEntity reference;
  reference.setXdata("TORV_DYNBLOCK", {{1000, std::string("P3")}, {1000, std::string("x")}});
  applyTorvAppData(reference, {});
  EXPECT_EQ(reference.activeVisibilityState, "P3");
  EXPECT_TRUE(reference.dynParamValues.empty());
}

// A solid carrying a primitive record and a frame record of the given
// reals, with a fingerprint to compare against.
class FinishingAcisFrame : public ::testing::Test {
 protected:
  // A 2 × 2 × 2 box record and the fingerprint of a matching body: 6 faces, 12 edges, 8 vertices,
  // bounds (0,0,0) to (2,2,2).
  void SetUp() override {
    engine::PrimitiveRecord box;
    box.kindName = "Box";
    box.parameters = {{"Length", 2.0}, {"Width", 2.0}, {"Height", 2.0}};
    solid.setPrimitiveRecord(box);
    fingerprint.valid = true;
    fingerprint.faces = 6;
    fingerprint.edges = 12;
    fingerprint.vertices = 8;
    fingerprint.minimum = {0, 0, 0};
    fingerprint.maximum = {2, 2, 2};
  }
  // The eighteen reals and four counts as stored in a frame record. The counts 6, 12 and 8 equal
  // the fingerprint's faces, edges and vertices.
  std::vector<double> frame{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 2, 2};
  std::vector<std::int32_t> counts{1, 6, 12, 8};
  engine::BlockReferenceEntity solid;  // any entity holds the records
  // The tests change single fields of this fingerprint to choose between moving, dropping and
  // keeping the records.
  AcisFingerprint fingerprint;
};

// The fingerprint's frame is a translation of 5 along x. Since the shape still matches, the
// primitive origin follows to x = 5.
TEST_F(FinishingAcisFrame, AMovedBodyMovesTheRecords) {
  fingerprint.frame = math::Matrix4::translation({5, 0, 0});
  applyAcisFrameRecord(solid, frame, counts, fingerprint);
  ASSERT_TRUE(solid.primitiveRecord().has_value());
  EXPECT_NEAR(solid.primitiveRecord()->origin.x, 5.0, 1e-9);
}

// A maximum off by 0.001 means the body no longer matches the recorded box, so the procedural
// records are dropped.
TEST_F(FinishingAcisFrame, AChangedBoxDropsTheRecords) {
  fingerprint.maximum = {2, 2, 2.001};
  applyAcisFrameRecord(solid, frame, counts, fingerprint);
  EXPECT_FALSE(solid.hasProceduralRecord());
}

// The maximum 9 would not match, yet a record one real short keeps the records, and so does an
// invalid fingerprint.
TEST_F(FinishingAcisFrame, AShortRecordOrNoFingerprintKeepsTheRecords) {
  fingerprint.maximum = {9, 9, 9};
  std::vector<double> shortFrame(frame.begin(), frame.end() - 1);
  applyAcisFrameRecord(solid, shortFrame, counts, fingerprint);
  EXPECT_TRUE(solid.hasProceduralRecord());
  fingerprint.valid = false;
  applyAcisFrameRecord(solid, frame, counts, fingerprint);
  EXPECT_TRUE(solid.hasProceduralRecord());
}

// The frame record compared with what the solid's own ACIS data say: a body
// moved 5 along x since the record was written carries its box along.
TEST(FinishingAcisFrameOfData, TheModelsTransformMovesTheRecords) {
  // checkAcisFrame takes the body from the solid's own ACIS lines. The transform's translation of
  // 5 along x moves the box origin there, and the frame xdata is consumed.
  engine::Solid3DEntity solid;
  solid.setAcisData({}, {"700 0 1 0", "body $-1 -1 $-1 $-1 $1 #",
                         "transform $-1 -1 1 0 0 0 1 0 0 0 1 5 0 0 1 no_rotate no_reflect no_shear #",
                         "End-of-ACIS-data"},
                    1);
  engine::PrimitiveRecord box;
  box.kindName = "Box";
  box.parameters = {{"Length", 2.0}, {"Width", 2.0}, {"Height", 2.0}};
  solid.setPrimitiveRecord(box);
  std::vector<engine::XdataValue> record;
  // Eighteen 1040 reals come first, then four 1071 integers, in that order.
  for (double v : {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}) record.push_back({1040, v});
  for (std::int32_t n : {1, 0, 0, 0}) record.push_back({1071, n});
  solid.setXdata("TORV_ACISFRAME", std::move(record));
  checkAcisFrame(solid);
  EXPECT_EQ(solid.xdata("TORV_ACISFRAME"), nullptr);
  ASSERT_TRUE(solid.primitiveRecord().has_value());
  EXPECT_NEAR(solid.primitiveRecord()->origin.x, 5.0, 1e-9);
}

// Data without a body tell nothing: the records stay as written.
TEST(FinishingAcisFrameOfData, DataWithoutABodyKeepTheRecords) {
  // Only a point record is present, so there is no body to compare. Even a record with bounds of 9
  // leaves the origin at 0.
  engine::Solid3DEntity solid;
  solid.setAcisData({}, {"700 0 1 0", "point $-1 -1 1 1 1 #", "End-of-ACIS-data"}, 1);
  engine::PrimitiveRecord box;
  box.kindName = "Box";
  box.parameters = {{"Length", 2.0}, {"Width", 2.0}, {"Height", 2.0}};
  solid.setPrimitiveRecord(box);
  std::vector<engine::XdataValue> record;
  for (double v : {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 9, 9, 9}) record.push_back({1040, v});
  for (std::int32_t n : {1, 6, 12, 8}) record.push_back({1071, n});
  solid.setXdata("TORV_ACISFRAME", std::move(record));
  checkAcisFrame(solid);
  ASSERT_TRUE(solid.primitiveRecord().has_value());
  EXPECT_NEAR(solid.primitiveRecord()->origin.x, 0.0, 1e-9);
}

// Each of the 16 entries is compared with identity within the tolerance. An entry 1e-10 off
// passes, 1e-8 off fails, and NaN must fail.
TEST(FinishingMatrix, IdentityWithinTheToleranceAndNeverWithNaN) {
  std::array<double, 16> m = math::Matrix4::identity().m;
  EXPECT_TRUE(isIdentityMatrix(m, 1e-9));
  m[12] = 1e-10;
  EXPECT_TRUE(isIdentityMatrix(m, 1e-9));
  m[0] = 1 + 1e-8;
  EXPECT_FALSE(isIdentityMatrix(m, 1e-9));
  m[0] = std::nan("");
  EXPECT_FALSE(isIdentityMatrix(m, 1e-9));
}

TEST(FinishingShared, PointTransformAndPolylineVertex) {
  // A row-major matrix with its translation at indices 3 and 7: (1,1) maps to (1 + 3, 1 + 4) =
  // (4,5).
  const std::array<double, 16> rows{1, 0, 0, 3, 0, 1, 0, 4, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(transformPoint2(rows, {1, 1}), (math::Vector2{4, 5}));
  engine::PolylineEntity polyline({{0, 0}}, false);
  // The new vertex takes bulge 0.5, and the width arrays grow with zeros, so all per-vertex arrays
  // keep the same length.
  polyline.appendVertex({1, 0}, 0.5);
  EXPECT_EQ(polyline.vertices.size(), 2U);
  EXPECT_EQ(polyline.bulges, (std::vector<double>{0, 0.5}));
  EXPECT_EQ(polyline.endWidths, (std::vector<double>{0, 0}));
}

// Code 13 writes x under 13, y under 23 and the entity's elevation 2 under 33. Each code is
// right-aligned in four characters.
TEST(FinishingWriter, PointAtElevationWritesTheEntitysElevation) {
  engine::BlockReferenceEntity entity;
  entity.elevation = 2;
  std::ostringstream out;
  writePointAtElevation({out, entity}, 13, {4, 5});
  EXPECT_EQ(out.str(), "  13\n4.0\n  23\n5.0\n  33\n2.0\n");
}

// Handles 5 and 6 are reserved, so numbering starts at 7. Child's parent "a" matches A without
// regard to case. Depth first, A takes 7 and its child 8, then A's extension dictionary 9 and
// nested dictionary A (hex), and B gets hex B.
TEST(FinishingWriter, LayerFiltersTakeHandlesDepthFirst) {
  engine::Drawing drawing;
  drawing.layerFilters.add("A", false);
  drawing.layerFilters.add("B", false);
  drawing.layerFilters.add("Child", false)->setParent("a");
  WriterContext context(drawing);
  context.nextHandle = 5;
  context.reservedHandles = {5, 6};
  const std::vector<LayerFilterNode> nodes = numberLayerFilters(context, nullptr, 0);
  ASSERT_EQ(nodes.size(), 2U);
  EXPECT_EQ(nodes[0].handle, "7");
  ASSERT_EQ(nodes[0].children.size(), 1U);
  EXPECT_EQ(nodes[0].children[0].handle, "8");
  EXPECT_EQ(nodes[0].extensionDictionaryHandle, "9");
  EXPECT_EQ(nodes[0].nestedDictionaryHandle, "A");
  EXPECT_EQ(nodes[1].handle, "B");
  EXPECT_TRUE(nodes[1].children.empty());
}

// A chain of 40 filters, each the child of the previous one. Numbering stops descending at depth
// 32, so the walk below counts 32 steps.
TEST(FinishingWriter, DeepFilterTreeStopsNumberingAtDepth32) {
  engine::Drawing drawing;
  drawing.layerFilters.add("F0", false);
  for (int i = 1; i < 40; ++i) drawing.layerFilters.add("F" + std::to_string(i), false)->setParent("F" + std::to_string(i - 1));
  WriterContext context(drawing);
  std::vector<LayerFilterNode> level = numberLayerFilters(context, nullptr, 0);
  int depth = 0;
  while (!level.empty() && !level[0].children.empty()) {
    // Copies the children before assigning, because level owns the vector being read.
    level = std::vector<LayerFilterNode>(level[0].children);
    ++depth;
  }
  EXPECT_EQ(depth, 32);
}

}  // namespace
}  // namespace torv::io::dxf
