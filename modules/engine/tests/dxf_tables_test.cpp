/*
 * Tests how the DXF reader turns TABLES section records into drawing state: layers, linetypes,
 * text styles, the active viewport, named views, UCSs, application ids, block records and
 * dimension styles. Most tests append group-code pairs to the fixture writer `w` and load them
 * through `load`, which wraps them in a TABLES section and a file end, then inspect the resulting
 * `engine::Drawing`. Tests that need several sections, a HEADER or an early EOF build the whole
 * text themselves and use `loadWhole` or a fresh drawing. The block-record and dimension-style
 * tests call the table readers directly and inspect the per-load reader state, resetting it before
 * and after so that no other test sees what they read.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <set>
#include <sstream>
#include <string>

#include "dxf_text_writer.hpp"
#include "torv/engine/drawing.hpp"
#include "dxf_tables.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_read_state.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfTextWriter;

// Loads the pairs written into `w` as one TABLES section and a file end.
class DxfTables : public ::testing::Test {
 protected:
  // Builds SECTION/TABLES, then the caller's pairs, then ENDSEC and EOF. The caller writes its own
  // TABLE ... ENDTAB pairs, so several tables can share one section. An ASSERT inside a void
  // helper only leaves the helper, so the calling test still runs its checks after a failed load.
  void load(DxfTextWriter& tables) {
    DxfTextWriter file;
    file.section("TABLES");
    std::string text = file.text() + tables.text();
    text += DxfTextWriter().endSection().endOfFile().text();
    std::istringstream in(text);
    // The length passed is the assembled text's size in bytes, and no options are given; an empty
    // returned string means the load succeeded.
    ASSERT_EQ(loadDxfStream(drawing, in, text.size(), {}), "");
  }
  // For texts that already hold every section and the EOF pair; nothing is added around them.
  void loadWhole(const DxfTextWriter& whole) {
    std::istringstream in(whole.text());
    ASSERT_EQ(loadDxfStream(drawing, in, whole.text().size(), {}), "");
  }
  // Opens a table with its handle pair.
  DxfTextWriter& table(const char* name) { return w.pair(0, "TABLE").pair(2, name).pair(5, "1"); }
  // Target of every `load` and `loadWhole`. It starts as a new Drawing, which already holds a
  // Continuous linetype, as the ByBlock test's unchanged record count shows.
  engine::Drawing drawing;
  // Shared pair buffer: `table` and each test append to it, and `load(w)` reads everything written
  // so far, so tables written one after another land in the same TABLES section.
  DxfTextWriter w;
};

// ---- layers

TEST_F(DxfTables, LayerRecordBecomesALayer) {
  // This table has no handle pair and carries a 70 entry count before its first record; the reader
  // accepts both.
  w.pair(0, "TABLE").pair(2, "LAYER").pair(70, 1).pair(0, "LAYER").pair(2, "A").pair(62, 1).pair(0, "ENDTAB");
  load(w);
  const engine::Layer* a = drawing.layers.findByName("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->color, engine::Color::fromIndex(1));
  EXPECT_TRUE(a->on);
  EXPECT_EQ(a->lineweight, -1);  // by layer, not the new-layer default
  // The record names neither a linetype nor a plot style, so these come from the new layer's
  // defaults.
  EXPECT_EQ(a->linetype, "Continuous");
  EXPECT_EQ(a->plotStyleName, "Normal");
}

TEST_F(DxfTables, FirstLayerRightAfterTheTableNameIsRead) {
  // The first record follows the table name directly, with no 5 or 70 pair between them.
  w.pair(0, "TABLE").pair(2, "LAYER").pair(0, "LAYER").pair(2, "A").pair(62, 3).pair(0, "ENDTAB");
  load(w);
  ASSERT_NE(drawing.layers.findByName("A"), nullptr);
  EXPECT_EQ(drawing.layers.findByName("A")->color.index, 3);
}

TEST_F(DxfTables, LayerColourCases) {
  struct Case {
    const char* name;
    int index;
    int trueColour;  // -1: none written
    engine::Color colour;
    bool on;
  };
  // A negative index marks the layer off and its magnitude gives the colour, so -5 gives index 5,
  // off. Index 0 and index 256 give colour 7. The lowest int, whose magnitude does not fit in an
  // int, is still off and falls back to 7. A 420 true colour replaces the index: 255 gives RGB 0,
  // 0, 255.
  const Case cases[] = {
      {"Off", -5, -1, engine::Color::fromIndex(5), false},
      {"True", 1, 255, engine::Color::fromRgb(0, 0, 255), true},
      {"Zero", 0, -1, engine::Color::fromIndex(7), true},
      {"Big", 256, -1, engine::Color::fromIndex(7), true},
      {"Lowest", -2147483647 - 1, -1, engine::Color::fromIndex(7), false},
  };
  table("LAYER");
  // All five records go into one LAYER table; the 420 pair is written only for the case that
  // carries a true colour.
  for (const Case& c : cases) {
    w.pair(0, "LAYER").pair(2, c.name).pair(62, c.index);
    if (c.trueColour >= 0) w.pair(420, c.trueColour);
  }
  w.pair(0, "ENDTAB");
  load(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::Layer* layer = drawing.layers.findByName(c.name);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->color, c.colour);
    EXPECT_EQ(layer->on, c.on);
  }
}

TEST_F(DxfTables, LayerPropertiesAndHandles) {
  // 70 5 sets both frozen and locked, 290 0 clears plottable, 370 gives the lineweight and the 440
  // value reads as transparency 60. The 347 pair has no checked effect, and the 390 handle text
  // becomes the plot style name.
  table("LAYER")
      .pair(0, "LAYER")
      .pair(5, "0A")
      .pair(2, "Doors")
      .pair(6, "DASHED")
      .pair(70, 5)
      .pair(290, 0)
      .pair(370, 35)
      .pair(440, 33554534)
      .pair(347, "1F")
      .pair(390, "2B")
      .pair(4, "door leaves")
      .pair(0, "ENDTAB");
  load(w);
  const engine::Layer* doors = drawing.layers.findByName("Doors");
  ASSERT_NE(doors, nullptr);
  EXPECT_TRUE(doors->frozen);
  EXPECT_TRUE(doors->locked);
  EXPECT_FALSE(doors->plottable);
  EXPECT_EQ(doors->lineweight, 35);
  EXPECT_EQ(doors->transparency, 60);
  EXPECT_EQ(doors->linetype, "DASHED");
  EXPECT_EQ(doors->description, "door leaves");
  EXPECT_EQ(doors->plotStyleName, "2B");
}

TEST_F(DxfTables, LayerApplicationData) {
  // Application data counts only under the names shown. Under AcAecLayerStandard the second 1000
  // string, not the empty first one, becomes the description, and under ACCMTRANSPARENCY the 1071
  // value sets the transparency. The same pairs under another application name change nothing. A
  // 440 value of its own gives Half transparency 50.
  table("LAYER")
      .pair(0, "LAYER")
      .pair(2, "Aec")
      .pair(1001, "AcAecLayerStandard")
      .pair(1000, "")
      .pair(1000, "from the application")
      .pair(1001, "ACCMTRANSPARENCY")
      .pair(1071, 33554534)
      .pair(0, "LAYER")
      .pair(2, "Other")
      .pair(1001, "SomeoneElse")
      .pair(1000, "")
      .pair(1000, "not a description")
      .pair(1071, 33554534)
      .pair(0, "LAYER")
      .pair(2, "Half")
      .pair(440, 33554559)
      .pair(0, "ENDTAB");
  load(w);
  EXPECT_EQ(drawing.layers.findByName("Aec")->description, "from the application");
  EXPECT_EQ(drawing.layers.findByName("Aec")->transparency, 60);
  EXPECT_EQ(drawing.layers.findByName("Other")->description, "");
  EXPECT_EQ(drawing.layers.findByName("Other")->transparency, 0);
  EXPECT_EQ(drawing.layers.findByName("Half")->transparency, 50);
}

TEST_F(DxfTables, SecondRecordOfALayerUpdatesItInPlace) {
  // Layer names match without regard to case: the WALLS record updates Walls in place, keeping the
  // first spelling and the description it does not restate while taking colour 4. The record named
  // 0 updates layer 0 in the same way.
  table("LAYER")
      .pair(0, "LAYER")
      .pair(2, "Walls")
      .pair(62, 2)
      .pair(4, "kept")
      .pair(0, "LAYER")
      .pair(2, "WALLS")
      .pair(62, 4)
      .pair(0, "LAYER")
      .pair(2, "0")
      .pair(62, 6)
      .pair(0, "ENDTAB");
  load(w);
  // Two layers in all shows that WALLS made no third one.
  ASSERT_EQ(drawing.layers.records.size(), 2u);
  const engine::Layer* walls = drawing.layers.findByName("walls");
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->name, "Walls");
  EXPECT_EQ(walls->color.index, 4);
  EXPECT_EQ(walls->description, "kept");
  EXPECT_EQ(drawing.layers.findByName("0")->color.index, 6);
}

TEST_F(DxfTables, NamelessLayerRecordCarriesIntoTheNext) {
  // The first LAYER record has no name pair, so it makes no layer. Its 70 flag stays pending and
  // lands on B, whose own 62 replaces the carried colour 3.
  table("LAYER").pair(0, "LAYER").pair(62, 3).pair(70, 1).pair(0, "LAYER").pair(2, "B").pair(62, 5).pair(0, "ENDTAB");
  load(w);
  const engine::Layer* b = drawing.layers.findByName("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->color.index, 5);
  EXPECT_TRUE(b->frozen);
}

// A table left open by a missing ENDTAB, or a LAYER table closed by ENDSEC,
// must not swallow the sections after it.
TEST_F(DxfTables, OpenTablesEndAtTheSectionEnd) {
  // Each table name gets its own text and a fresh drawing. The first section ends with ENDSEC
  // while its table is still open, and the LAYER record in the second section must still be read.
  for (const char* name : {"LAYER", "LTYPE", "STYLE", "UNKNOWN"}) {
    SCOPED_TRACE(name);
    engine::Drawing fresh;
    DxfTextWriter whole;
    whole.section("TABLES").pair(0, "TABLE").pair(2, name).pair(5, "1").endSection();
    whole.section("TABLES").pair(0, "TABLE").pair(2, "LAYER").pair(5, "2");
    whole.pair(0, "LAYER").pair(2, "Later").pair(0, "ENDTAB").endSection().endOfFile();
    std::istringstream in(whole.text());
    ASSERT_EQ(loadDxfStream(fresh, in, whole.text().size(), {}), "");
    EXPECT_NE(fresh.layers.findByName("Later"), nullptr);
  }
}

TEST_F(DxfTables, TableEndedByEndOfFileEndsTheLoad) {
  DxfTextWriter whole;
  // EOF cuts the STYLE table and its section short. The record read so far is kept, and the pairs
  // written after EOF leave no layer behind.
  whole.section("TABLES").pair(0, "TABLE").pair(2, "STYLE").pair(0, "STYLE").pair(2, "Notes").endOfFile();
  whole.section("TABLES").pair(0, "TABLE").pair(2, "LAYER").pair(0, "LAYER").pair(2, "After").pair(0, "ENDTAB");
  loadWhole(whole);
  EXPECT_NE(drawing.textStyles.findByName("Notes"), nullptr);
  EXPECT_EQ(drawing.layers.findByName("After"), nullptr);
}

TEST_F(DxfTables, TableNamesAreComparedExactly) {
  // A lowercase table name is not LAYER, so its record Lower is passed over; reading resumes after
  // its ENDTAB, and the correctly named table that follows is read.
  w.pair(0, "TABLE").pair(2, "layer").pair(70, 1).pair(0, "LAYER").pair(2, "Lower").pair(0, "ENDTAB");
  table("LAYER").pair(0, "LAYER").pair(2, "Upper").pair(0, "ENDTAB");
  load(w);
  EXPECT_EQ(drawing.layers.findByName("Lower"), nullptr);
  EXPECT_NE(drawing.layers.findByName("Upper"), nullptr);
}

TEST_F(DxfTables, TablePairWithoutANameIsPassedOver) {
  // The TABLE pair is followed by 70 instead of a name pair, so that table's records are skipped
  // up to its ENDTAB.
  w.pair(0, "TABLE").pair(70, 1).pair(0, "LAYER").pair(2, "Lost").pair(0, "ENDTAB");
  table("LAYER").pair(0, "LAYER").pair(2, "Found").pair(0, "ENDTAB");
  load(w);
  EXPECT_EQ(drawing.layers.findByName("Lost"), nullptr);
  EXPECT_NE(drawing.layers.findByName("Found"), nullptr);
}

// ---- linetypes

TEST_F(DxfTables, SimpleLinetypeHasDashesAndNoElements) {
  // Group 40 says 9, but the stored patternLength is 0.75, the sum of the dash magnitudes 0.5 and
  // 0.25. The 3 pair becomes the description.
  table("LTYPE")
      .pair(0, "LTYPE")
      .pair(5, "14")
      .pair(2, "Hidden2")
      .pair(3, "__ __")
      .pair(73, 2)
      .pair(40, 9.0)
      .pair(49, 0.5)
      .pair(49, -0.25)
      .pair(0, "ENDTAB");
  load(w);
  // Looked up as HIDDEN2: linetype names match without regard to case.
  const engine::Linetype* hidden = drawing.linetypes.findByName("HIDDEN2");
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->pattern, (std::vector<double>{0.5, -0.25}));
  EXPECT_DOUBLE_EQ(hidden->patternLength, 0.75);
  EXPECT_TRUE(hidden->elements.empty());
  EXPECT_EQ(hidden->description, "__ __");
}

TEST_F(DxfTables, ComplexLinetypeElementsGetTheirStyles) {
  // The STYLE handles 11 and 3C let the linetype's 340 pairs resolve. 11 names Standard, while 3C
  // has no name and flag 1, so its file ltypeshp.shx serves as the element style and is listed
  // among the shape files.
  table("STYLE")
      .pair(0, "STYLE")
      .pair(5, "11")
      .pair(2, "Standard")
      .pair(0, "STYLE")
      .pair(5, "3C")
      .pair(70, 1)
      .pair(3, "ltypeshp.shx")
      .pair(0, "ENDTAB");
  // Gas has three dashes: the first carries text element data, the second none, and the third
  // shape 132 in 3C's file. Dangling's 340 names a handle that no STYLE record has, so its element
  // style stays empty.
  table("LTYPE")
      .pair(0, "LTYPE")
      .pair(2, "Gas")
      .pair(74, 2)  // before the first dash: ignored
      .pair(340, "3C")
      .pair(49, 0.5)
      .pair(74, 2)
      .pair(75, 0)
      .pair(340, "11")
      .pair(46, 0.1)
      .pair(50, 0.0)
      .pair(44, -0.1)
      .pair(45, -0.05)
      .pair(9, "GAS")
      .pair(49, -0.25)
      .pair(49, 0.0)
      .pair(74, 4)
      .pair(75, 132)
      .pair(340, "3C")
      .pair(0, "LTYPE")
      .pair(2, "Dangling")
      .pair(49, 1.0)
      .pair(74, 2)
      .pair(340, "99")
      .pair(0, "ENDTAB");
  load(w);
  const engine::Linetype* gas = drawing.linetypes.findByName("Gas");
  ASSERT_NE(gas, nullptr);
  ASSERT_EQ(gas->elements.size(), 3u);
  const engine::LinetypeElement& text = gas->elements[0];
  EXPECT_EQ(text.flags, 2);
  EXPECT_EQ(text.style, "Standard");
  EXPECT_DOUBLE_EQ(text.scale, 0.1);
  EXPECT_DOUBLE_EQ(text.x, -0.1);
  EXPECT_DOUBLE_EQ(text.y, -0.05);
  EXPECT_EQ(text.text, "GAS");
  EXPECT_EQ(gas->elements[1].flags, 0);
  // The middle dash had no 74 pair of its own, yet it still gets an element with flags 0, scale 1
  // and no style.
  EXPECT_DOUBLE_EQ(gas->elements[1].scale, 1.0);
  EXPECT_EQ(gas->elements[1].style, "");
  EXPECT_EQ(gas->elements[2].style, "ltypeshp.shx");
  EXPECT_EQ(gas->elements[2].shape, 132);
  EXPECT_EQ(drawing.linetypes.findByName("Dangling")->elements[0].style, "");
  EXPECT_EQ(drawing.shapeFiles, (std::vector<std::string>{"ltypeshp.shx"}));
}

TEST_F(DxfTables, ByBlockAndByLayerRecordsDefineNothing) {
  const std::size_t before = drawing.linetypes.records.size();
  // ByBlock and BYLAYER, matched without regard to case, add nothing. The Continuous record
  // updates the linetype the drawing already holds, so the record count is unchanged while the
  // description changes.
  table("LTYPE")
      .pair(0, "LTYPE")
      .pair(5, "14")
      .pair(2, "ByBlock")
      .pair(0, "LTYPE")
      .pair(5, "15")
      .pair(2, "BYLAYER")
      .pair(0, "LTYPE")
      .pair(2, "Continuous")
      .pair(3, "Solid line, mine")
      .pair(0, "ENDTAB");
  load(w);
  EXPECT_EQ(drawing.linetypes.records.size(), before);
  EXPECT_EQ(drawing.linetypes.findByName("ByBlock"), nullptr);
  EXPECT_EQ(drawing.linetypes.findByName("Continuous")->description, "Solid line, mine");
}

// ---- text styles

TEST_F(DxfTables, TextStyleFlagsAndValues) {
  // Mirrored's 71 6 sets backward and upside down but not vertical. Its 50 is stored as 15 with no
  // conversion, and 3 and 4 set the two font files. Upright's 70 4 sets vertical and keeps the
  // defaults txt.shx and width 1. Shapes' 70 9 marks a shape file; a nameless record with flag 1
  // names the same file, and the shape-file list ends up holding it once.
  table("STYLE")
      .pair(0, "STYLE")
      .pair(2, "Mirrored")
      .pair(71, 6)
      .pair(50, 15.0)
      .pair(40, 2.5)
      .pair(41, 0.8)
      .pair(3, "romans.shx")
      .pair(4, "bigfont.shx")
      .pair(0, "STYLE")
      .pair(2, "Upright")
      .pair(70, 4)
      .pair(0, "STYLE")
      .pair(2, "Shapes")
      .pair(70, 9)
      .pair(3, "symbols.shx")
      .pair(0, "STYLE")
      .pair(70, 1)
      .pair(3, "symbols.shx")
      .pair(0, "STYLE")
      .pair(2, "Standard")
      .pair(3, "simplex.shx")
      .pair(0, "ENDTAB");
  load(w);
  const engine::TextStyle* mirrored = drawing.textStyles.findByName("Mirrored");
  ASSERT_NE(mirrored, nullptr);
  EXPECT_TRUE(mirrored->backward);
  EXPECT_TRUE(mirrored->upsideDown);
  EXPECT_FALSE(mirrored->vertical);
  EXPECT_DOUBLE_EQ(mirrored->obliqueAngle, 15.0);
  EXPECT_DOUBLE_EQ(mirrored->height, 2.5);
  EXPECT_DOUBLE_EQ(mirrored->widthFactor, 0.8);
  EXPECT_EQ(mirrored->fontFile, "romans.shx");
  EXPECT_EQ(mirrored->bigFontFile, "bigfont.shx");
  const engine::TextStyle* upright = drawing.textStyles.findByName("Upright");
  EXPECT_TRUE(upright->vertical);
  EXPECT_EQ(upright->fontFile, "txt.shx");
  EXPECT_DOUBLE_EQ(upright->widthFactor, 1.0);
  const engine::TextStyle* shapes = drawing.textStyles.findByName("Shapes");
  EXPECT_FALSE(shapes->vertical);  // 9 AND 7 keeps only the shape-file flag
  EXPECT_EQ(drawing.shapeFiles, (std::vector<std::string>{"symbols.shx"}));
  EXPECT_EQ(drawing.textStyles.findByName("Standard")->fontFile, "simplex.shx");
}

// ---- viewports, views, UCS, application ids, block records

TEST_F(DxfTables, OnlyTheFirstActiveViewportApplies) {
  // Only the first active record counts. The second, named *Active, would move the snap base to x
  // 7 and the height to 99 if it applied. 51 is given in degrees and stored as a twist in radians,
  // 90 becoming pi/2; 71 9 yields viewMode 1, UCSFOLLOW 1 and PERSPECTIVE 1; 42 sets LENSLENGTH,
  // and 65 0 sets UCSVP.
  table("VPORT")
      .pair(0, "VPORT")
      .pair(2, "*ACTIVE")
      .pair(13, 1.0)
      .pair(23, 2.0)
      .pair(50, 30.0)
      .pair(40, 10.0)
      .pair(41, 1.5)
      .pair(51, 90.0)
      .pair(71, 9)
      .pair(42, 35.0)
      .pair(65, 0)
      .pair(348, "4E")
      .pair(361, "5F")
      .pair(0, "VPORT")
      .pair(2, "*Active")
      .pair(13, 7.0)
      .pair(40, 99.0)
      .pair(0, "ENDTAB");
  load(w);
  EXPECT_EQ(drawing.snapBase, (math::Vector2{1, 2}));
  EXPECT_DOUBLE_EQ(drawing.realVariable("SNAPANG"), 30.0);
  ASSERT_TRUE(drawing.activeView.has_value());
  EXPECT_DOUBLE_EQ(drawing.activeView->height, 10.0);
  EXPECT_DOUBLE_EQ(drawing.activeView->aspect, 1.5);
  EXPECT_NEAR(drawing.activeView->twist, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(drawing.activeView->viewMode, 1);
  EXPECT_EQ(drawing.intVariable("UCSFOLLOW"), 1);
  EXPECT_EQ(drawing.intVariable("PERSPECTIVE"), 1);
  EXPECT_DOUBLE_EQ(drawing.realVariable("LENSLENGTH"), 35.0);
  EXPECT_EQ(drawing.intVariable("UCSVP"), 0);
}

TEST_F(DxfTables, ActiveViewportWithoutHeightSetsNoView) {
  // The preset values show which variables the record below leaves alone.
  drawing.setIntVariable("UCSVP", 1);
  drawing.setIntVariable("PERSPECTIVE", 0);
  drawing.setRealVariable("LENSLENGTH", 50.0);
  // Without a 40 height there is no active view, and perspective, lens length and UCSVP keep their
  // preset values even though 71 and 42 are given. The snap base and UCSFOLLOW are still set.
  table("VPORT")
      .pair(0, "VPORT")
      .pair(2, "*Active")
      .pair(13, 3.0)
      .pair(23, 4.0)
      .pair(71, 9)
      .pair(42, 35.0)
      .pair(0, "ENDTAB");
  load(w);
  EXPECT_EQ(drawing.snapBase, (math::Vector2{3, 4}));
  EXPECT_EQ(drawing.intVariable("UCSFOLLOW"), 1);
  EXPECT_FALSE(drawing.activeView.has_value());
  EXPECT_EQ(drawing.intVariable("PERSPECTIVE"), 0);
  EXPECT_DOUBLE_EQ(drawing.realVariable("LENSLENGTH"), 50.0);
  EXPECT_EQ(drawing.intVariable("UCSVP"), 1);
}

TEST_F(DxfTables, NamedViews) {
  // Each view differs in one point. Paper has 70 1 and is not kept. Front has 70 0 and both sizes
  // and is kept. Thin lacks 41 and is not kept.
  table("VIEW")
      .pair(0, "VIEW")
      .pair(2, "Paper")
      .pair(70, 1)
      .pair(40, 10.0)
      .pair(41, 20.0)
      .pair(0, "VIEW")
      .pair(2, "Front")
      .pair(70, 0)
      .pair(40, 10.0)
      .pair(41, 20.0)
      .pair(0, "VIEW")
      .pair(2, "Thin")
      .pair(40, 10.0)
      .pair(0, "ENDTAB");
  load(w);
  EXPECT_EQ(drawing.namedViews.count("Paper"), 0u);
  EXPECT_EQ(drawing.namedViews.count("Front"), 1u);
  EXPECT_EQ(drawing.namedViews.count("Thin"), 0u);
}

TEST_F(DxfTables, UcsAxesAreNormalised) {
  // Tilted's x axis, 2, 0, 0 from group 11, normalises to 1, 0, 0, and 146 gives elevation 5. The
  // nameless last record adds no UCS, so only two names remain from four records.
  table("UCS")
      .pair(0, "UCS")
      .pair(2, "Tilted")
      .pair(10, 1.0)
      .pair(11, 2.0)
      .pair(22, 0.0)
      .pair(146, 5.0)
      .pair(0, "UCS")
      .pair(2, "Flat")
      .pair(11, 0.0)
      .pair(0, "UCS")
      .pair(2, "Flat")
      .pair(11, 0.0)
      .pair(22, 0.0)
      .pair(0, "UCS")
      .pair(11, 3.0)
      .pair(0, "ENDTAB");
  load(w);
  ASSERT_EQ(drawing.ucsList.size(), 2u);
  const engine::Ucs& tilted = drawing.ucsList.at("Tilted");
  EXPECT_EQ(tilted.xAxis, (math::Vector3{1, 0, 0}));
  EXPECT_EQ(tilted.yAxis, (math::Vector3{0, 0, 0}));  // too short to normalise
  EXPECT_EQ(tilted.origin, (math::Vector3{1, 0, 0}));
  EXPECT_DOUBLE_EQ(tilted.elevation, 5.0);
  // The second record of a name replaces the first.
  EXPECT_EQ(drawing.ucsList.at("Flat").yAxis, (math::Vector3{0, 0, 0}));
}

TEST_F(DxfTables, ApplicationIdsAndBlockRecordsFeedTheLoad) {
  // Application ids are kept as written, lowercase torv_dim included. Only TORV_DIM in capitals
  // marks the program's own file, as the dimension style tests below compare.
  table("APPID").pair(0, "APPID").pair(2, "torv_dim").pair(0, "APPID").pair(2, "ACAD").pair(0, "ENDTAB");
  table("DIMSTYLE").pair(0, "DIMSTYLE").pair(2, "Lower").pair(0, "ENDTAB");
  load(w);
  EXPECT_EQ(drawing.appIds.count("torv_dim"), 1u);
  EXPECT_EQ(drawing.appIds.count("ACAD"), 1u);
  // Lower case is another application: the style gets other files' values.
  EXPECT_EQ(drawing.dimStyles.findByName("Lower")->toleranceDecimals, 4);
}

TEST_F(DxfTables, BlockRecordsAreKeptForTheBlocks) {
  // The reader state lives for one load, so the records are read directly.
  resetReadState();
  DxfTextWriter records;
  // The first record binds handle 1F to *Model_Space, stores 70 4 as its units and stores the flag
  // pair -1, 1, with 281's value second. The second record has a handle but no name, so it maps
  // nothing.
  records.pair(0, "BLOCK_RECORD")
      .pair(5, "1F")
      .pair(2, "*Model_Space")
      .pair(70, 4)
      .pair(281, 1)
      .pair(0, "BLOCK_RECORD")
      .pair(5, "20")
      .pair(0, "ENDTAB");
  std::istringstream in(records.text());
  GroupCodePair pair;
  // Called with an empty pair while the stream sits at the first record; it stops with `pair`
  // holding the ENDTAB that ended the table.
  EXPECT_TRUE(readBlockRecordTable(drawing, in, pair));
  EXPECT_EQ(pair.value, "ENDTAB");
  // Holds what this call alone read, because the state was reset just before.
  const DxfReadState& state = readState();
  EXPECT_EQ(state.blockRecordUnits.at("*Model_Space"), 4);
  EXPECT_EQ(state.blockRecordFlags.at("*Model_Space"), (std::pair<std::int32_t, std::int32_t>{-1, 1}));
  EXPECT_EQ(state.blockNamesByHandle.at("1F"), "*Model_Space");
  EXPECT_EQ(state.blockNamesByHandle.count("20"), 0u);
  // Cleared again so that the state read here does not reach other tests.
  resetReadState();
}

// ---- dimension styles

TEST_F(DxfTables, DimStyleStartValuesOfAnotherProgramsFile) {
  // With no TORV_DIM application id, the style starts from the values other programs' files use,
  // and the 70 pair changes none of them. The jog angle is held in radians, pi/4.
  table("DIMSTYLE").pair(0, "DIMSTYLE").pair(2, "Standard").pair(70, 0).pair(0, "ENDTAB");
  load(w);
  const engine::DimStyle* s = drawing.dimStyles.findByName("Standard");
  ASSERT_NE(s, nullptr);
  EXPECT_DOUBLE_EQ(s->scaleFactor, 1.0);
  EXPECT_DOUBLE_EQ(s->arrowSize, 0.18);
  EXPECT_DOUBLE_EQ(s->extGap, 0.0625);
  EXPECT_DOUBLE_EQ(s->extExtension, 0.18);
  EXPECT_DOUBLE_EQ(s->textHeight, 0.18);
  EXPECT_DOUBLE_EQ(s->textGap, 0.09);
  EXPECT_DOUBLE_EQ(s->centerMark, 0.09);
  EXPECT_DOUBLE_EQ(s->baselineSpacing, 0.38);
  EXPECT_EQ(s->decimalPlaces, 4);
  EXPECT_EQ(s->toleranceDecimals, 4);
  EXPECT_TRUE(s->textInsideHorizontal);
  EXPECT_TRUE(s->textOutsideHorizontal);
  EXPECT_EQ(s->fit, 3);
  EXPECT_EQ(s->linearUnitFormat, 2);
  EXPECT_DOUBLE_EQ(s->altFactor, 25.4);
  EXPECT_NEAR(s->jogAngle, std::numbers::pi / 4, 1e-12);
}

TEST_F(DxfTables, DimStyleStartValuesOfTheProgramsOwnFile) {
  // A TORV_DIM application id switches the start values: tolerance decimals drop to 2, and inside
  // text is no longer horizontal.
  table("APPID").pair(0, "APPID").pair(2, "TORV_DIM").pair(0, "ENDTAB");
  table("DIMSTYLE").pair(0, "DIMSTYLE").pair(2, "Standard").pair(0, "ENDTAB");
  load(w);
  const engine::DimStyle* s = drawing.dimStyles.findByName("Standard");
  EXPECT_EQ(s->toleranceDecimals, 2);
  EXPECT_FALSE(s->textInsideHorizontal);
}

TEST_F(DxfTables, OwnApplicationWithAMaintenanceVersionIsAnotherFile) {
  DxfTextWriter whole;
  // A $ACADMAINTVER in the HEADER makes even a file with TORV_DIM take the other programs' start
  // values, with tolerance decimals 4.
  whole.section("HEADER").variable("$ACADMAINTVER").pair(70, 20).endSection();
  whole.section("TABLES").pair(0, "TABLE").pair(2, "APPID").pair(0, "APPID").pair(2, "TORV_DIM").pair(0, "ENDTAB");
  whole.pair(0, "TABLE").pair(2, "DIMSTYLE").pair(0, "DIMSTYLE").pair(2, "Standard").pair(0, "ENDTAB");
  whole.endSection().endOfFile();
  loadWhole(whole);
  EXPECT_EQ(drawing.dimStyles.findByName("Standard")->toleranceDecimals, 4);
}

TEST_F(DxfTables, DimStyleValuesAndRules) {
  table("STYLE").pair(0, "STYLE").pair(5, "11").pair(2, "Notes").pair(0, "ENDTAB");
  // Iso sets both 71 and 72; limits win and tolerance is cleared, while Plain's 71 alone shows the
  // tolerance. 50 90 becomes a jog angle of pi/2 radians. 78 12 suppresses leading and trailing
  // zeros, and 78 3 neither. The values 143 0, 146 -1 and 77 -1 leave the defaults in place, while
  // Plain's 77 0 is taken. 340 resolves through STYLE handle 11 to Notes, and the unknown handle
  // 77 is kept as the style text.
  table("DIMSTYLE")
      .pair(0, "DIMSTYLE")
      .pair(2, "Iso")
      .pair(71, 1)
      .pair(72, 1)
      .pair(50, 90.0)
      .pair(78, 12)
      .pair(271, 12)
      .pair(176, 300)
      .pair(143, 0.0)
      .pair(146, -1.0)
      .pair(77, -1)
      .pair(340, "11")
      .pair(0, "DIMSTYLE")
      .pair(2, "Plain")
      .pair(71, 1)
      .pair(78, 3)
      .pair(340, "77")
      .pair(77, 0)
      .pair(0, "ENDTAB");
  load(w);
  const engine::DimStyle* iso = drawing.dimStyles.findByName("Iso");
  ASSERT_NE(iso, nullptr);
  EXPECT_TRUE(iso->showLimits);
  EXPECT_FALSE(iso->showTolerance);
  EXPECT_NEAR(iso->jogAngle, std::numbers::pi / 2, 1e-12);
  EXPECT_TRUE(iso->suppressLeadingZeros);
  EXPECT_TRUE(iso->suppressTrailingZeros);
  EXPECT_EQ(iso->decimalPlaces, 12);  // stored as written
  EXPECT_EQ(iso->dimLineColor, 300);
  const engine::DimStyle defaults;
  EXPECT_DOUBLE_EQ(iso->altFactor, defaults.altFactor);
  EXPECT_DOUBLE_EQ(iso->toleranceTextScale, defaults.toleranceTextScale);
  EXPECT_EQ(iso->textVertical, defaults.textVertical);
  EXPECT_EQ(iso->textStyle, "Notes");
  const engine::DimStyle* plain = drawing.dimStyles.findByName("Plain");
  EXPECT_TRUE(plain->showTolerance);
  EXPECT_FALSE(plain->showLimits);
  EXPECT_FALSE(plain->suppressLeadingZeros);
  EXPECT_FALSE(plain->suppressTrailingZeros);
  EXPECT_EQ(plain->textStyle, "77");  // no STYLE record has that handle
  EXPECT_EQ(plain->textVertical, 0);
}

TEST_F(DxfTables, DimStyleReferencesWaitForTheirStep) {
  resetReadState();
  DxfTextWriter records;
  // 342 is queued as written. A 1005 handle under ACAD_DSTYLE_DIM_LINETYPE is queued as code 345,
  // even after a 1070 value, and one under the lowercase ext2 linetype name is queued as 347. The
  // one under OTHER is dropped. The nameless second record adds no name.
  records.pair(0, "DIMSTYLE")
      .pair(2, "Arch")
      .pair(342, "2A")
      .pair(1001, "ACAD_DSTYLE_DIM_LINETYPE")
      .pair(1070, 380)
      .pair(1005, "3B")
      .pair(1001, "acad_dstyle_dim_ext2_linetype")
      .pair(1005, "3C")
      .pair(1001, "OTHER")
      .pair(1005, "3D")
      .pair(0, "DIMSTYLE")
      .pair(0, "ENDTAB");
  std::istringstream in(records.text());
  GroupCodePair pair;
  EXPECT_TRUE(readDimStyleTable(drawing, in, pair));
  const DxfReadState& state = readState();
  // References wait in read order, each tagged with the style name as written.
  ASSERT_EQ(state.pendingDimStyleReferences.size(), 3u);
  const std::pair<std::int32_t, const char*> expected[] = {{342, "2A"}, {345, "3B"}, {347, "3C"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(state.pendingDimStyleReferences[i].code, expected[i].first);
    EXPECT_EQ(state.pendingDimStyleReferences[i].handle, expected[i].second);
    EXPECT_EQ(state.pendingDimStyleReferences[i].dimStyleName, "Arch");
  }
  // The names read are stored lowercased, so Arch becomes arch.
  EXPECT_EQ(state.dimStyleNamesRead, (std::set<std::string>{"arch"}));
  resetReadState();
}

}  // namespace
}  // namespace torv::io::dxf
