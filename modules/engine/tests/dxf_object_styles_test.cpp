/*
 * Checks how the OBJECTS section reader turns SUN, SECTION_SETTINGS, MATERIAL, VISUALSTYLE,
 * TABLESTYLE and MLEADERSTYLE objects into records on the read state. Each test writes group-code
 * pairs through the fixture's writer `w` and calls read(), which resets the state, ends the
 * section and parses it. It then looks the records up by handle, or by position for the list-held
 * styles. Several cases show that a group written before an object's subclass marker is not taken
 * as one of its fields.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dxf_objects.hpp"
#include "dxf_objects_reading.hpp"
#include "dxf_sections.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/file_encodings.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfTextWriter;

class DxfSixStyles : public testing::DxfObjectsReading {};

// The first sun takes colour index 3 from group 63 and is packed with -1 as its true colour. The
// second takes the true colour 16711680, which is 0xFF0000, from group 421 and is packed with 7,
// leaving its index at -1. The third gives neither, so it keeps the default Sun colour.
TEST_F(DxfSixStyles, SunColourComesFromIndexOrTrueColour) {
  w.pair(0, "SUN").pair(5, "000C3").pair(40, 9.0).pair(100, "AcDbSun").pair(63, 3).pair(290, 1).pair(92, 1000);
  w.pair(0, "SUN").pair(5, "D1").pair(100, "AcDbSun").pair(421, "16711680");
  w.pair(0, "SUN").pair(5, "d2").pair(100, "AcDbSun");
  const DxfReadState& state = read();
  // The handle is written as "000C3" but looked up as "C3", so leading zeros are dropped for suns.
  const engine::Sun& indexed = state.suns.at("C3");
  EXPECT_EQ(indexed.color, engine::packTrueColor(3, -1));
  EXPECT_EQ(indexed.colorIndex, 3);
  EXPECT_EQ(indexed.intensity, 1.0);  // the 40 came before the marker
  EXPECT_TRUE(indexed.on);
  EXPECT_EQ(indexed.milliseconds, 1000);
  const engine::Sun& red = state.suns.at("D1");
  EXPECT_EQ(red.color, engine::packTrueColor(7, 0xFF0000));
  EXPECT_EQ(red.colorIndex, -1);
  // A lower-case handle "d2" is stored upper-cased as "D2".
  EXPECT_EQ(state.suns.at("D2").color, engine::Sun{}.color);
}

// The first object has no integer after its marker, so it keeps 2. In the second, the 90 of 5
// comes before the marker and is passed over, and only the 1 after it counts. A handle of "0"
// stays "0", while "00A" loses its zeros and becomes "A".
TEST_F(DxfSixStyles, SectionSettingsKeepTheirIntegerOrTwo) {
  w.pair(0, "SECTION_SETTINGS").pair(5, "0").pair(100, "AcDbSectionSettings");
  w.pair(0, "SECTION_SETTINGS").pair(5, "00A").pair(90, 5).pair(100, "AcDbSectionSettings").pair(90, 1);
  const DxfReadState& state = read();
  EXPECT_EQ(state.sectionSettings.at("0"), 2);
  EXPECT_EQ(state.sectionSettings.at("A"), 1);
}

// Once the 1001 application name is seen, every later pair goes to applicationData as a raw group,
// so the group 1 "Not a name" never replaces the name "Brick". The 360 inside the
// {ACAD_XDICTIONARY block becomes the extension dictionary handle.
TEST_F(DxfSixStyles, MaterialApplicationDataStaysOutOfItsProperties) {
  w.pair(0, "MATERIAL").pair(5, "80").pair(102, "{ACAD_XDICTIONARY").pair(360, "81").pair(102, "}");
  w.pair(100, "AcDbMaterial").pair(1, "Brick").pair(2, "Red clay");
  w.pair(1001, "TORV").pair(1000, "note").pair(1, "Not a name");
  const DxfReadState& state = read();
  const MaterialObjectRecord& record = state.materials.at("80");
  EXPECT_EQ(record.material.name, "Brick");
  EXPECT_EQ(record.extensionDictionaryHandle, "81");
  EXPECT_EQ(record.applicationData,
            (std::vector<engine::RawGroup>{{1001, "TORV"}, {1000, "note"}, {1, "Not a name"}}));
}

// Without the AcDbVisualStyle marker, the 2 name is not read, but a record is still made under
// handle "90" with the default name.
TEST_F(DxfSixStyles, VisualStyleWithoutItsMarkerIsTheDefault) {
  w.pair(0, "VISUALSTYLE").pair(5, "90").pair(2, "Shaded");
  w.pair(0, "VISUALSTYLE").pair(5, "91").pair(100, "AcDbVisualStyle").pair(2, "Wire").pair(70, 4);
  const DxfReadState& state = read();
  EXPECT_EQ(state.visualStyles.at("90").style.name, engine::VisualStyle{}.name);
  EXPECT_EQ(state.visualStyles.at("91").style.name, "Wire");
}

// The second TABLESTYLE has no 5 group and is not kept, so the list holds one style. Groups after
// the first 7 belong to cell styles: the later 41 of 9.0 and 70 of 9 leave the margin at 2.5 and
// the flow at 1. The first 280 is not the title flag; the second one is. Only the first three 7s
// fill cellStyles, so "Fourth" with its 62 of 4 leaves cell 2's colour at 3. Border lineweights
// come from the title cell, and the header's 274 of 50 does not replace them. Only the
// TORV_TABLESTYLE application data fills torvReals and torvIntegers; the OTHER 1040 is passed
// over.
TEST_F(DxfSixStyles, TableStyleReadsThreeCellStylesAndItsOwnData) {
  w.pair(0, "TABLESTYLE").pair(5, "A0").pair(3, "Plain").pair(70, 1).pair(40, 1.5).pair(41, 2.5).pair(280, 0);
  w.pair(280, 1).pair(281, 1);
  w.pair(7, "Title").pair(140, 6.0).pair(170, 2).pair(62, 1).pair(63, 7).pair(283, 1).pair(274, 25).pair(275, 30);
  w.pair(41, 9.0).pair(70, 9);
  w.pair(7, "Header").pair(62, 2).pair(274, 50);
  w.pair(7, "Data").pair(62, 3);
  w.pair(7, "Fourth").pair(62, 4);
  w.pair(1001, "TORV_TABLESTYLE").pair(1040, 0.25).pair(1070, 3).pair(1001, "OTHER").pair(1040, 9.0);
  w.pair(0, "TABLESTYLE").pair(3, "no handle");
  const DxfReadState& state = read();
  ASSERT_EQ(state.tableStyles.size(), 1u);
  const TableStyleRecord& style = state.tableStyles[0];
  EXPECT_EQ(style.description, "Plain");
  EXPECT_EQ(style.textStyleName, "Title");
  EXPECT_EQ(style.flowDirection, 1);
  EXPECT_EQ(style.horizontalCellMargin, 1.5);
  EXPECT_EQ(style.verticalCellMargin, 2.5);
  EXPECT_EQ(style.titleSuppressed, 1);
  EXPECT_EQ(style.headerSuppressed, 1);
  EXPECT_EQ(style.cellStyles[0].textStyleName, "Title");
  EXPECT_EQ(style.cellStyles[0].alignment, 2);
  EXPECT_EQ(style.cellStyles[0].fillColor, 7);
  EXPECT_EQ(style.cellStyles[0].fillFlag, 1);
  EXPECT_EQ(style.cellStyles[1].color, 2);
  EXPECT_EQ(style.cellStyles[2].textStyleName, "Data");
  EXPECT_EQ(style.cellStyles[2].color, 3);
  EXPECT_EQ(style.borderLineweights, (std::array<std::int32_t, 2>{25, 30}));
  EXPECT_EQ(style.textHeights, (std::vector<double>{6.0}));
  EXPECT_EQ(style.torvReals, (std::vector<double>{0.25}));
  EXPECT_EQ(style.torvIntegers, (std::vector<std::int32_t>{3}));
}

// Groups without their own field go into otherCodes keyed by code, and the last value wins: the
// two 173s leave "2". The 1070 under the APP application lands there as well. landingGap reads
// -1.0 when no group sets it. hasDefaultText follows the mere presence of a 300 group, even one
// with an empty value, which is why the second style has it and the first does not.
TEST_F(DxfSixStyles, MLeaderStyleKeepsOtherCodesLastValueWins) {
  w.pair(0, "MLEADERSTYLE").pair(5, "B0").pair(3, "Notes").pair(44, 2.5).pair(290, 1).pair(342, "1F");
  w.pair(173, 1).pair(173, 2).pair(1001, "APP").pair(1070, 7);
  w.pair(0, "MLEADERSTYLE").pair(5, "B1").pair(300, "");
  const DxfReadState& state = read();
  ASSERT_EQ(state.mleaderStyles.size(), 2u);
  const MLeaderStyleRecord& style = state.mleaderStyles[0];
  EXPECT_EQ(style.description, "Notes");
  EXPECT_EQ(style.arrowSize, 2.5);
  EXPECT_EQ(style.landingGap, -1.0);
  EXPECT_EQ(style.enableLanding, 1);
  EXPECT_EQ(style.textStyleHandle, "1F");
  EXPECT_FALSE(style.hasDefaultText);
  EXPECT_EQ(style.otherCodes.at(173), "2");
  EXPECT_EQ(style.otherCodes.at(1070), "7");
  EXPECT_TRUE(state.mleaderStyles[1].hasDefaultText);
}

}  // namespace
}  // namespace torv::io::dxf
