/*
 * Tests how the HEADER section is read. Variables written with DxfTextWriter go through
 * readHeaderSection, and each value ends up either on the Drawing or in the calling thread's
 * DxfReadState. The read state persists between reads on the same thread. For that reason
 * dxfHeaderRead resets it before reading, and the fixture resets it again afterwards, so no test
 * sees what another test left behind. The tests cover value units and range checks, which group
 * code is accepted for each name, stray or truncated input, and isolation between threads.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <sstream>
#include <string>
#include <thread>

#include "dxf_sections.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read_state.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfTextWriter;

// Reads the variables as one HEADER section into the drawing, on a fresh
// reader state; the pair left is the section's last.
GroupCodePair dxfHeaderRead(engine::Drawing& drawing, DxfTextWriter& variables) {
  // The state is per thread and outlives a read, so it is cleared first.
  resetReadState();
  // Without the closing ENDSEC the reader would run on to the end of the stream.
  variables.endSection();
  std::istringstream in(variables.text());
  GroupCodePair pair;
  readHeaderSection(in, pair, drawing);
  return pair;
}

class DxfHeader : public ::testing::Test {
 protected:
  // Clears what the test read, so later tests on this thread start empty.
  void TearDown() override { resetReadState(); }
  engine::Drawing drawing;
  DxfTextWriter w;
};

TEST_F(DxfHeader, AnglesAndSizesReachTheDrawingInItsUnits) {
  // $LOFTANG1 is stored in radians in the file and comes out as 90 degrees. $ANGBASE, by contrast,
  // stays at 30.
  w.variable("$LOFTANG1").pair(40, "1.5707963267948966");
  w.variable("$LOFTMAG1").pair(40, 0.5);
  w.variable("$ANGBASE").pair(50, 30.0);
  // A width of 0 and a height of -2 are both rejected, so neither variable is set.
  w.variable("$PSOLWIDTH").pair(40, 0.0);
  w.variable("$PSOLHEIGHT").pair(40, -2.0);
  w.variable("$LTSCALE").pair(40, 2.0).pair(40, 7.0);
  // 260 = 256 + 4, so only the low byte, 4, is kept.
  w.variable("$LUPREC").pair(70, 260);
  w.variable("$INSBASE").pair(10, 1.0).pair(20, 2.0).pair(30, 3.0);
  // $CELWEIGHT comes with the wrong code (70 instead of 370), so nothing is stored.
  w.variable("$CELWEIGHT").pair(70, 35);
  const GroupCodePair last = dxfHeaderRead(drawing, w);
  EXPECT_EQ(last.code, 0);
  EXPECT_EQ(last.value, "ENDSEC");
  EXPECT_NEAR(drawing.realVariable("LOFTANG1"), 90.0, 1e-12);
  EXPECT_DOUBLE_EQ(drawing.realVariable("LOFTMAG1"), 0.5);
  EXPECT_DOUBLE_EQ(drawing.realVariable("ANGBASE"), 30.0);
  EXPECT_FALSE(drawing.hasRealVariable("PSOLWIDTH"));
  EXPECT_FALSE(drawing.hasRealVariable("PSOLHEIGHT"));
  EXPECT_DOUBLE_EQ(drawing.realVariable("LTSCALE"), 2.0);  // the name was cleared by the first value
  EXPECT_EQ(drawing.linearPrecision, 4);
  EXPECT_EQ(drawing.basePoint, (math::Vector2{1, 2}));
  EXPECT_FALSE(drawing.hasVariable("CELWEIGHT"));
}

TEST_F(DxfHeader, LinearPrecisionKeepsTheLowByteUnclamped) {
  const auto before = drawing.modificationCount;
  // 258 keeps its low byte, 2, and the read counts as exactly one modification.
  w.variable("$LUPREC").pair(70, 258);
  dxfHeaderRead(drawing, w);
  EXPECT_EQ(drawing.linearPrecision, 2);
  EXPECT_EQ(drawing.modificationCount, before + 1);
  drawing.setLinearPrecision(200);
  EXPECT_EQ(drawing.linearPrecision, 200);
  const auto after = drawing.modificationCount;
  // Setting the same precision again does not bump the modification count.
  drawing.setLinearPrecision(200);
  EXPECT_EQ(drawing.modificationCount, after);
}

TEST_F(DxfHeader, IntegersAndTextsBySetterOrState) {
  w.variable("$CELWEIGHT").pair(370, 50);
  w.variable("$INSUNITS").pair(70, 6);
  w.variable("$CECOLOR").pair(62, 3);
  w.variable("$CTAB").pair(1, "Layout2");
  w.variable("$UCSBASE").pair(2, "Base");
  w.variable("$CLAYER").pair(8, "Walls");
  w.variable("$TEXTSTYLE").pair(7, "Notes");
  // Unlike $LTSCALE, a repeated value here replaces the earlier one, so "Second" wins.
  w.variable("$DIMSTYLE").pair(2, "First").pair(2, "Second");
  w.variable("$CMATERIAL").pair(347, "4F");
  w.variable("$UCSNAME").pair(2, "Mine");
  w.variable("$UCSORTHOVIEW").pair(70, 3);
  // $ACADVER alone does not mark the maintenance version as seen.
  w.variable("$ACADVER").pair(1, "AC1032");
  dxfHeaderRead(drawing, w);
  const DxfReadState& state = readState();
  EXPECT_EQ(drawing.intVariable("CELWEIGHT"), 50);
  EXPECT_EQ(drawing.intVariable("INSUNITS"), 6);
  EXPECT_EQ(drawing.currentColor, engine::Color::fromIndex(3));
  EXPECT_EQ(drawing.stringVariable("CTAB"), "Layout2");
  EXPECT_EQ(drawing.stringVariable("UCSBASE"), "Base");
  EXPECT_EQ(state.currentLayerName, "Walls");
  EXPECT_EQ(state.currentTextStyleName, "Notes");
  EXPECT_EQ(state.currentDimStyleName, "Second");
  EXPECT_EQ(state.currentMaterialHandle, "4F");
  EXPECT_EQ(state.ucsName, "Mine");
  EXPECT_EQ(state.ucsOrthoView, 3);
  EXPECT_FALSE(state.maintenanceVersionSeen);
}

TEST_F(DxfHeader, CurrentLinetypeIsSetAndKept) {
  w.variable("$CELTYPE").pair(6, "byblock");
  dxfHeaderRead(drawing, w);
  EXPECT_EQ(readState().currentLinetypeName, "byblock");
  EXPECT_EQ(drawing.stringVariable("CELTYPE"), "byblock");
  // The linetype table may store its own spelling of the name, but the state and the variable keep
  // the text exactly as written.
  EXPECT_TRUE(drawing.linetypes.currentName == "ByBlock" || drawing.linetypes.currentName == "byblock");
}

TEST_F(DxfHeader, DimensionVariablesWaitInTheState) {
  const double scaleBefore = drawing.dimVariableValue("DIMSCALE");
  w.variable("$DIMSCALE").pair(40, 2.5);
  w.variable("$DIMTAD").pair(70, 1);
  w.variable("$DIMCLRD").pair(70, 4);  // a dimension variable outside the short list
  w.variable("$DIMTXSTY").pair(7, "Notes");
  w.variable("$DIMBLK").pair(1, "_Dot");
  w.variable("$DIMLTEX1").pair(6, "Hidden");
  w.variable("$ACADMAINTVER").pair(70, 105);
  dxfHeaderRead(drawing, w);
  const DxfReadState& state = readState();
  // Dimension variables are only queued in the state, in file order, so the drawing's DIMSCALE
  // stays as it was. Names read with code 70 are also listed as integers.
  EXPECT_DOUBLE_EQ(drawing.dimVariableValue("DIMSCALE"), scaleBefore);
  using Value = std::pair<std::string, double>;
  EXPECT_EQ(state.headerDimValues, (std::vector<Value>{{"DIMSCALE", 2.5}, {"DIMTAD", 1.0}, {"DIMCLRD", 4.0}}));
  EXPECT_EQ(state.headerDimIntNames, (std::vector<std::string>{"DIMTAD", "DIMCLRD"}));
  using Text = std::pair<std::string, std::string>;
  EXPECT_EQ(state.headerDimTexts,
            (std::vector<Text>{{"DIMTXSTY", "Notes"}, {"DIMBLK", "_Dot"}, {"DIMLTEX1", "Hidden"}}));
  EXPECT_TRUE(state.maintenanceVersionSeen);
}

TEST_F(DxfHeader, PointsOfLimitsAndCoordinateSystems) {
  // With no code 10, x stays 0 while y is taken.
  w.variable("$LIMMIN").pair(20, 5.0);  // no code 10 after the name: x is 0
  w.variable("$LIMMAX").pair(10, 100.0).pair(20, 50.0);
  w.variable("$UCSORG").pair(10, 1.0).pair(20, 2.0).pair(30, 3.0);
  w.variable("$UCSXDIR").pair(10, 0.0).pair(20, 1.0).pair(30, 0.0);
  w.variable("$UCSYDIR").pair(10, -1.0).pair(20, 0.0).pair(30, 0.0);
  // The lowercase suffix "top" still lands in slot 1, while "$UCSORGSIDE" fills none of slots
  // 2..6.
  w.variable("$UCSORGtop").pair(10, 7.0).pair(20, 8.0).pair(30, 9.0);
  w.variable("$UCSORGSIDE").pair(10, 4.0).pair(20, 4.0).pair(30, 4.0);
  dxfHeaderRead(drawing, w);
  const DxfReadState& state = readState();
  EXPECT_EQ(drawing.limitsLower, (math::Vector2{0, 5}));
  EXPECT_EQ(drawing.limitsUpper, (math::Vector2{100, 50}));
  EXPECT_EQ(state.ucsOrigin, (math::Vector3{1, 2, 3}));
  EXPECT_EQ(state.ucsXAxis, (math::Vector3{0, 1, 0}));
  EXPECT_EQ(state.ucsYAxis, (math::Vector3{-1, 0, 0}));
  EXPECT_EQ(drawing.ucsOrthoOrigins[1], (math::Vector3{7, 8, 9}));
  for (int view = 2; view <= 6; ++view) EXPECT_EQ(drawing.ucsOrthoOrigins[view], math::Vector3{}) << view;
}

TEST_F(DxfHeader, StrayPairsAreSkippedAndTheSectionGoesOn) {
  // A pair before any name and a stray SECTION marker are skipped without ending the section.
  w.pair(40, 9.0);  // before any name
  w.pair(0, "SECTION");
  w.variable("$ANGBASE").pair(40, 12.0).pair(50, 15.0);  // code 40 clears the name
  // The code 5 pair is skipped, and the name stays set for the 50 that follows.
  w.variable("$SNAPANG").pair(5, "ignored").pair(50, 20.0);
  dxfHeaderRead(drawing, w);
  EXPECT_FALSE(drawing.hasRealVariable("ANGBASE"));
  EXPECT_DOUBLE_EQ(drawing.realVariable("SNAPANG"), 20.0);
}

TEST_F(DxfHeader, InputEndingInsideTheSectionKeepsWhatWasRead) {
  resetReadState();
  // The stream ends after a code 40 with no value. The layer read before that is kept, and the
  // pair left is the 40.
  std::istringstream in("9\n$CLAYER\n8\nWalls\n9\n$LTSCALE\n40\n");
  GroupCodePair pair;
  readHeaderSection(in, pair, drawing);
  EXPECT_EQ(readState().currentLayerName, "Walls");
  EXPECT_EQ(pair.code, 40);
}

// Each thread reads into its own state, even while another thread reads.
TEST(DxfHeaderThreads, EachThreadKeepsItsOwnState) {
  // 2000 repeats keep each thread reading long enough for the two reads to overlap. The different
  // dimension counts show which state each thread saw.
  auto readLayer = [](const char* layer, int dimensionValues, std::string& seen) {
    engine::Drawing drawing;
    DxfTextWriter w;
    for (int i = 0; i < 2000; ++i) w.variable("$CLAYER").pair(8, layer);
    for (int i = 0; i < dimensionValues; ++i) w.variable("$DIMSCALE").pair(40, 2.0);
    dxfHeaderRead(drawing, w);
    std::this_thread::yield();
    seen = readState().currentLayerName + "/" + std::to_string(readState().headerDimValues.size());
    resetReadState();
  };
  std::string first;
  std::string second;
  std::thread a(readLayer, "A", 0, std::ref(first));
  std::thread b(readLayer, "B", 3, std::ref(second));
  a.join();
  b.join();
  EXPECT_EQ(first, "A/0");
  EXPECT_EQ(second, "B/3");
  // The main thread's state was never touched by the two workers.
  EXPECT_TRUE(readState().currentLayerName.empty());
}

TEST(DxfHeaderNames, DimensionVariableTest) {
  EXPECT_TRUE(isDimensionHeaderVariable("$DIMASZ"));
  EXPECT_TRUE(isDimensionHeaderVariable("$DIMTOFL"));
  EXPECT_TRUE(isDimensionHeaderVariable("$DIMCLRD"));
  // The first character is dropped and the rest is matched case-sensitively against a list that
  // has no DIMBLK.
  EXPECT_TRUE(isDimensionHeaderVariable("XDIMCLRD"));  // only the first character is dropped
  EXPECT_FALSE(isDimensionHeaderVariable("$dimasz"));
  EXPECT_FALSE(isDimensionHeaderVariable("$DIMBLK"));
  EXPECT_FALSE(isDimensionHeaderVariable("$"));
  EXPECT_FALSE(isDimensionHeaderVariable(""));
}

}  // namespace
}  // namespace torv::io::dxf
