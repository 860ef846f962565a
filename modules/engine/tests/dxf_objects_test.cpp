/*
 * Checks how the OBJECTS section reader stores dictionaries, XRECORDs, DICTIONARYVAR, IMAGEDEF,
 * SPATIAL_FILTER and GROUP objects through the shared reading fixture. It also checks the layer
 * filter dictionary lookup, which works on what read() left in the read state. The common rules
 * pinned here are these: an object needs a 5 handle to be kept, a later object with the same
 * handle replaces the earlier one, unknown objects are skipped together with their pairs, and an
 * object cut off by the end of input is still finished.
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

namespace torv::io::dxf {
namespace {

using testing::DxfTextWriter;

class DxfSixObjects : public testing::DxfObjectsReading {};

// Flattens the entries to name and handle pairs so the expectations can be written as brace lists.
std::vector<std::pair<std::string, std::string>> entriesOf(const std::vector<DictionaryEntry>& entries) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const DictionaryEntry& entry : entries) out.emplace_back(entry.name, entry.handle);
  return out;
}

// Each 3 name is paired with the first 350 or 360 handle that follows it, so the second 350 "20"
// is dropped. ACDBDICTIONARYWDFLT is stored as a dictionary, but its 340 and 281 do not make
// entries, so it stays empty.
TEST_F(DxfSixObjects, DictionaryPairsEachNameWithOneHandle) {
  w.pair(0, "DICTIONARY").pair(5, "C").pair(3, "A").pair(350, "1F").pair(350, "20").pair(3, "B").pair(360, "21");
  w.pair(0, "ACDBDICTIONARYWDFLT").pair(5, "D").pair(340, "99").pair(281, 1);
  const DxfReadState& state = read();
  EXPECT_EQ(entriesOf(state.dictionaries.at("C")),
            (std::vector<std::pair<std::string, std::string>>{{"A", "1F"}, {"B", "21"}}));
  EXPECT_TRUE(state.dictionaries.at("D").empty());
}

// Both objects carry handle "0C", so the map holds only the second object's entries, and the key
// keeps its leading zero.
TEST_F(DxfSixObjects, LaterObjectWithTheSameHandleReplacesTheEarlier) {
  w.pair(0, "DICTIONARY").pair(5, "0C").pair(3, "A").pair(350, "1");
  w.pair(0, "DICTIONARY").pair(5, "0C").pair(3, "B").pair(350, "2");
  const DxfReadState& state = read();
  EXPECT_EQ(entriesOf(state.dictionaries.at("0C")), (std::vector<std::pair<std::string, std::string>>{{"B", "2"}}));
  EXPECT_FALSE(state.dictionaries.contains("C"));  // handles stay as written
}

// The stray code 9 pair before any object is skipped, and the proxy object's 3 and 350 pairs do
// not become a dictionary. The DICTIONARYVAR value comes from group 1 and not from group 280.
TEST_F(DxfSixObjects, UnknownObjectsArePassedOverWithTheirPairs) {
  w.pair(9, "stray").pair(0, "ACAD_PROXY_OBJECT").pair(5, "7").pair(3, "X").pair(350, "8");
  w.pair(0, "DICTIONARYVAR").pair(5, "9").pair(280, 0).pair(1, "On");
  const DxfReadState& state = read();
  EXPECT_TRUE(state.dictionaries.empty());
  EXPECT_EQ(state.dictionaryVariables.at("9"), "On");
}

// read(false) writes no section end, so the input stops in the middle of the IMAGEDEF. The 10 and
// 20 groups still give sizeInPixels 640 by 480.
TEST_F(DxfSixObjects, ObjectCutOffByTheEndOfInputIsStillRead) {
  w.pair(0, "IMAGEDEF").pair(5, "A1").pair(1, "site.png").pair(10, 640.0).pair(20, 480.0);
  const DxfReadState& state = read(false);
  const ImageDefinitionRecord& image = state.imageDefinitions.at("A1");
  EXPECT_EQ(image.fileName, "site.png");
  EXPECT_EQ(image.sizeInPixels, (math::Vector2{640, 480}));
}

// The xdictionary block and the 330 before the AcDbXrecord marker are not data. After the marker,
// the first 280 is dropped, and everything later, including a second 280, is kept as raw groups
// holding their written text, such as "1.5". The 360 in the block is stored apart as the extension
// dictionary. There is no clip marker, so no inverted clip is recorded.
TEST_F(DxfSixObjects, XrecordDropsItsFirst280AndKeepsTheRest) {
  w.pair(0, "XRECORD").pair(5, "2F").pair(102, "{ACAD_XDICTIONARY").pair(360, "30").pair(102, "}");
  w.pair(330, "1").pair(100, "AcDbXrecord").pair(280, 1).pair(1, "text").pair(280, 2).pair(40, 1.5);
  const DxfReadState& state = read();
  EXPECT_EQ(state.xrecords.at("2F"),
            (std::vector<engine::RawGroup>{{1, "text"}, {280, "2"}, {40, "1.5"}}));
  EXPECT_EQ(state.xrecordExtensionDictionaries.at("2F"), "30");
  EXPECT_FALSE(state.invertedClips.contains("2F"));
}

// Points written after the ROUNDTRIP marker go to points, and those after the COMPARE marker go to
// comparePoints. The coordinates are written as integers and read back as reals. The raw xrecord
// keeps every group: 2 markers, 6 coordinates for three points and 4 for two points, 12 in all.
TEST_F(DxfSixObjects, XrecordInvertedClipKeepsBothPointListsAndTheData) {
  w.pair(0, "XRECORD").pair(5, "E").pair(100, "AcDbXrecord").pair(102, "ACAD_INVERTEDCLIP_ROUNDTRIP");
  for (int i = 0; i < 3; ++i) w.pair(10, i).pair(20, i + 10);
  w.pair(102, "ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE");
  for (int i = 0; i < 2; ++i) w.pair(10, -i).pair(20, -i - 10);
  w.pair(0, "XRECORD").pair(5, "F").pair(100, "AcDbXrecord").pair(102, "ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE");
  w.pair(10, 1).pair(20, 1);
  const DxfReadState& state = read();
  const InvertedClipRecord& clip = state.invertedClips.at("E");
  EXPECT_EQ(clip.points, (std::vector<math::Vector2>{{0, 10}, {1, 11}, {2, 12}}));
  EXPECT_EQ(clip.comparePoints, (std::vector<math::Vector2>{{0, -10}, {-1, -11}}));
  EXPECT_EQ(state.xrecords.at("E").size(), 12u);  // two markers and ten coordinates
  EXPECT_FALSE(state.invertedClips.contains("F"));  // compare points alone
}

// The first filter's 70 of 2 announces two boundary points, and its 71 of 0 turns clipping off.
// With 72 of 1, the first 40 (value 0) is passed over as the front distance, and the next twelve,
// 1 to 12, make the transform. The second filter has 72 of 0 and only eleven 40 groups, and its
// transform stays at the default.
TEST_F(DxfSixObjects, SpatialFilterTransformSkipsTheFrontClipDistance) {
  w.pair(0, "SPATIAL_FILTER").pair(5, "51").pair(100, "AcDbSpatialFilter").pair(70, 2);
  w.pair(10, 0).pair(20, 0).pair(10, 5).pair(20, 5).pair(71, 0).pair(72, 1);
  for (int i = 0; i < 25; ++i) w.pair(40, i);
  w.pair(0, "SPATIAL_FILTER").pair(5, "52").pair(72, 0);
  for (int i = 0; i < 11; ++i) w.pair(40, i + 100);
  const DxfReadState& state = read();
  const SpatialFilterRecord& front = state.spatialFilters.at("51");
  EXPECT_EQ(front.boundary, (std::vector<math::Vector2>{{0, 0}, {5, 5}}));
  EXPECT_FALSE(front.clipEnabled);
  EXPECT_EQ(front.transform, (std::array<double, 12>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(state.spatialFilters.at("52").transform, SpatialFilterRecord{}.transform);
}

// The 10 and 20 are read into the boundary even without an AcDbSpatialFilter marker. Under
// TORV_XCLIP, only the 1070 of 1 is used, setting torvXclip. The 5, 10, 20 and 71 that follow it
// do not make a filter under "99", do not add a boundary point and do not turn clipping off.
TEST_F(DxfSixObjects, SpatialFilterTakesNothingButItsFlagFromApplicationData) {
  w.pair(0, "SPATIAL_FILTER").pair(5, "60").pair(102, "{ACAD_XDICTIONARY").pair(360, "61").pair(102, "}");
  w.pair(10, 1).pair(20, 2);
  w.pair(1001, "TORV_XCLIP").pair(1070, 1).pair(5, "99").pair(10, 7).pair(20, 8).pair(71, 0);
  const DxfReadState& state = read();
  const SpatialFilterRecord& filter = state.spatialFilters.at("60");
  EXPECT_TRUE(filter.torvXclip);
  EXPECT_TRUE(filter.clipEnabled);
  EXPECT_EQ(filter.boundary, (std::vector<math::Vector2>{{1, 2}}));
  EXPECT_EQ(filter.extensionDictionaryHandle, "61");
  EXPECT_FALSE(state.spatialFilters.contains("99"));
}

// Only 340 values that parse as hexadecimal and fit in 64 bits become members: "zz" fails to parse
// and the 18-digit value is too large. The 71 of 0 makes the group unselectable, and the second
// GROUP, which has no handle, is not kept.
TEST_F(DxfSixObjects, GroupKeepsTheMembersThatReadAsHexadecimal) {
  w.pair(0, "GROUP").pair(5, "70").pair(300, "doors").pair(70, 1).pair(71, 0);
  w.pair(340, "2A").pair(340, "zz").pair(340, "2B").pair(340, "FFFFFFFFFFFFFFFFFF");
  w.pair(0, "GROUP").pair(300, "no handle");
  const DxfReadState& state = read();
  ASSERT_EQ(state.groups.size(), 1u);
  EXPECT_EQ(state.groups[0].handle, "70");
  EXPECT_EQ(state.groups[0].description, "doors");
  EXPECT_FALSE(state.groups[0].selectable);
  EXPECT_EQ(state.groups[0].members, (std::vector<std::uint64_t>{0x2A, 0x2B}));
}

// The lookup returns the handle stored under the layer filter entry of dictionary "A", which is
// "C". "B" is only an entry handle, not a dictionary that was read, so its lookup gives an empty
// string.
TEST_F(DxfSixObjects, LayerFilterDictionaryIsFoundIgnoringCase) {
  w.pair(0, "DICTIONARY").pair(5, "A").pair(3, "Other").pair(360, "B").pair(3, "AcLyDictionary").pair(360, "C");
  read();
  EXPECT_EQ(findLayerFilterDictionary("A"), "C");
  EXPECT_EQ(findLayerFilterDictionary("B"), "");
}

// Each of these object kinds is dropped when it has no 5 group, whatever data it carries.
TEST_F(DxfSixObjects, ObjectsWithoutHandlesLeaveNothing) {
  w.pair(0, "DICTIONARY").pair(3, "A").pair(350, "1");
  w.pair(0, "XRECORD").pair(100, "AcDbXrecord").pair(1, "x");
  w.pair(0, "DICTIONARYVAR").pair(1, "v");
  w.pair(0, "IMAGEDEF").pair(1, "a.png");
  w.pair(0, "SPATIAL_FILTER").pair(10, 1).pair(20, 1);
  const DxfReadState& state = read();
  EXPECT_TRUE(state.dictionaries.empty());
  EXPECT_TRUE(state.xrecords.empty());
  EXPECT_TRUE(state.dictionaryVariables.empty());
  EXPECT_TRUE(state.imageDefinitions.empty());
  EXPECT_TRUE(state.spatialFilters.empty());
}

}  // namespace
}  // namespace torv::io::dxf
