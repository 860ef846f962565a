/*
 * Unit tests of the DXF object writers: each writes to a string stream, and the output is read
 * back as code and value pairs. moreGroupsOf splits the text into those pairs and moreValues picks
 * out the values of one code, so most checks look at one group code at a time; a few compare whole
 * records. The tests also pin the helpers that choose dictionary names for images and scales.
 * Others cover the helper that turns a clip boundary into the inverted shape, with its frame and
 * bridge.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dxf_write_more_objects.hpp"
#include "torv/engine/annotation_scale.hpp"
#include "torv/engine/drawing_records.hpp"

namespace torv::io::dxf {
namespace {

using MoreGroups = std::vector<std::pair<int, std::string>>;

// Reads the text two lines at a time, code then value; std::stoi skips leading spaces, so padded
// codes parse. A trailing code line with no value is dropped.
MoreGroups moreGroupsOf(const std::string& text) {
  MoreGroups groups;
  std::istringstream in(text);
  std::string code;
  std::string value;
  while (std::getline(in, code) && std::getline(in, value)) groups.emplace_back(std::stoi(code), value);
  return groups;
}

// Values of one group code in the order written; empty when the code never occurs.
std::vector<std::string> moreValues(const MoreGroups& groups, int code) {
  std::vector<std::string> values;
  for (const auto& [c, value] : groups) {
    if (c == code) values.push_back(value);
  }
  return values;
}

TEST(DxfWriteMoreObjects, GroupFlagsAndMembers) {
  engine::Group starred;
  starred.name = "*G1";
  starred.description = "doors";
  std::ostringstream out;
  // The leading star gives flag 70 the value 1, the default selectable gives 71 the value 1, and
  // each member handle becomes a 340 group in order. The owner D is written twice, in the reactor
  // list and as owner.
  writeGroupObject(out, starred, "3C", "D", {"2A", "2B"});
  const MoreGroups groups = moreGroupsOf(out.str());
  EXPECT_EQ(groups, (MoreGroups{{0, "GROUP"}, {5, "3C"}, {102, "{ACAD_REACTORS"}, {330, "D"}, {102, "}"},
                                {330, "D"}, {100, "AcDbGroup"}, {300, "doors"}, {70, "1"}, {71, "1"},
                                {340, "2A"}, {340, "2B"}}));
  engine::Group plain;
  plain.name = "G";
  plain.selectable = false;
  std::ostringstream erased;
  // A name without a star and selectable off give 0 for both flags; an empty member list writes no
  // 340 group.
  writeGroupObject(erased, plain, "3D", "D", {});
  const MoreGroups plainGroups = moreGroupsOf(erased.str());
  EXPECT_EQ(moreValues(plainGroups, 70), (std::vector<std::string>{"0"}));
  EXPECT_EQ(moreValues(plainGroups, 71), (std::vector<std::string>{"0"}));
  EXPECT_TRUE(moreValues(plainGroups, 340).empty());
}

TEST(DxfWriteMoreObjects, ImageNamesFollowTheFileStems) {
  // Names are file stems made unique in order: the second plan becomes plan_2, and the empty path
  // falls back to image. The stem plan_2 is then already taken and becomes plan_2_2, a bare .png
  // keeps .png as its stem, and only the last extension of archive.tar.gz is dropped.
  EXPECT_EQ(imageDictionaryNames({"C:/img/plan.png", "D:/other/plan.png", "", "x/plan_2.tif", "a/.png",
                                  "b/archive.tar.gz"}),
            (std::vector<std::string>{"plan", "plan_2", "image", "plan_2_2", ".png", "archive.tar"}));
}

TEST(DxfWriteMoreObjects, ScaleNamesRunFromA0ThroughZ9ThenCount) {
  // For the first 260 indices the name is a letter and a digit: index / 10 picks A to Z and index
  // % 10 the digit (10 gives B0, 259 gives Z9). Beyond that the name is Z followed by index - 250,
  // so 260 gives Z10 and 1000 gives Z750.
  const std::pair<std::size_t, std::string> cases[] = {{0, "A0"}, {9, "A9"}, {10, "B0"}, {259, "Z9"},
                                                       {260, "Z10"}, {1000, "Z750"}};
  for (const auto& [index, name] : cases) EXPECT_EQ(scaleDictionaryName(index), name) << index;
}

TEST(DxfWriteMoreObjects, OnlyTheExactOneToOneScaleIsMarked) {
  // Both scales have the same numbers; only the name spelled exactly 1:1 sets group 290, and 1 : 1
  // with spaces is written with 0.
  for (const auto& [name, mark] : {std::pair<std::string, std::string>{"1:1", "1"}, {"1 : 1", "0"}}) {
    std::ostringstream out;
    writeScaleObject(out, engine::AnnotationScale{name, 1, 2}, "40", "3F");
    const MoreGroups groups = moreGroupsOf(out.str());
    EXPECT_EQ(moreValues(groups, 290), (std::vector<std::string>{mark})) << name;
    EXPECT_EQ(moreValues(groups, 300), (std::vector<std::string>{name}));
    // The scale's second number, 2, is written as group 141 with a decimal point.
    EXPECT_EQ(moreValues(groups, 141), (std::vector<std::string>{"2.0"}));
  }
}

TEST(DxfWriteMoreObjects, ImageDefinitionListsEveryReactor) {
  std::ostringstream out;
  writeImageDefinitionObject(out, "50", "4F", {"51", "52", "53"}, "C:/img/plan.png", 1, 1);
  const MoreGroups groups = moreGroupsOf(out.str());
  // The first nine groups: the owner 4F leads the reactor list, each reactor handle follows in the
  // given order, and the owner is repeated once the list closes.
  const MoreGroups head(groups.begin(), groups.begin() + 9);
  EXPECT_EQ(head, (MoreGroups{{0, "IMAGEDEF"}, {5, "50"}, {102, "{ACAD_REACTORS"}, {330, "4F"}, {330, "51"},
                              {330, "52"}, {330, "53"}, {102, "}"}, {330, "4F"}}));
  // The last two arguments, both 1, come out as groups 10 and 20 in decimal form.
  EXPECT_EQ(moreValues(groups, 10), (std::vector<std::string>{"1.0"}));
  EXPECT_EQ(moreValues(groups, 20), (std::vector<std::string>{"1.0"}));
  std::ostringstream reactor;
  writeImageReactorObject(reactor, "51", "2A");
  // The image reactor names the handle given, 2A, twice: once in its reactor list and once as
  // owner.
  EXPECT_EQ(moreValues(moreGroupsOf(reactor.str()), 330), (std::vector<std::string>{"2A", "2A"}));
}

TEST(DxfWriteMoreObjects, SunColourTakesTheStoredIndexOfATrueColour) {
  struct Case {
    std::uint32_t color;
    std::int32_t index;
    std::vector<std::string> aci;
    std::vector<std::string> rgb;
  };
  // In the first case the stored index 7 is written as 63, though with no stored index (-1) the
  // same colour gives 1, as the second case shows. Only these two colours also get a 421 group,
  // holding the value's low 24 bits (0xFF0000 is 16711680). The other four cases write group 63
  // alone.
  const Case cases[] = {
      {0xC2FF0000, 7, {"7"}, {"16711680"}},
      {0xC2FF0000, -1, {"1"}, {"16711680"}},
      {0xC0000000, -1, {"256"}, {}},
      {0xC1000000, 3, {"0"}, {}},
      {0xC3000005, -1, {"5"}, {}},
      {0xC8000000, -1, {"257"}, {}},
  };
  for (const Case& c : cases) {
    engine::Sun sun;
    sun.color = c.color;
    sun.colorIndex = c.index;
    sun.intensity = 0.1;
    std::ostringstream out;
    writeSunObject(out, sun, "60", "29");
    const MoreGroups groups = moreGroupsOf(out.str());
    EXPECT_EQ(moreValues(groups, 63), c.aci) << std::hex << c.color;
    EXPECT_EQ(moreValues(groups, 421), c.rgb) << std::hex << c.color;
    EXPECT_EQ(moreValues(groups, 330), (std::vector<std::string>{"29"}));
    // Doubles are written with 17 significant digits, so 0.1 shows its full binary value and reads
    // back as the same double.
    EXPECT_EQ(moreValues(groups, 40), (std::vector<std::string>{"0.10000000000000001"}));
  }
}

TEST(DxfWriteMoreObjects, SectionObjects) {
  std::ostringstream out;
  // The manager takes the owner C both in its reactor list and as owner. The settings record has
  // no reactor list and writes the count passed, 4, as group 90.
  writeSectionManagerObject(out, "70", "C");
  writeSectionSettingsObject(out, "71", "2E", 4);
  EXPECT_EQ(moreGroupsOf(out.str()),
            (MoreGroups{{0, "SECTION_MANAGER"}, {5, "70"}, {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"},
                        {330, "C"}, {100, "AcDbSectionManager"}, {70, "1"}, {0, "SECTION_SETTINGS"}, {5, "71"},
                        {330, "2E"}, {100, "AcDbSectionSettings"}, {90, "4"}, {91, "0"}}));
}

TEST(DxfWriteMoreObjects, InvertedClipOfASquareHoleBridgesFromItsFrame) {
  // Clockwise, so it is turned round first.
  const std::vector<math::Vector2> hole{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  math::Bounds2 extents;
  extents.add(math::Vector2{-10, -10});
  extents.add(math::Vector2{30, 10});
  const std::vector<math::Vector2> result = invertedClipBoundary(hole, extents);
  // Turned round it runs (10,0) (10,10) (0,10) (0,0); (10,0) is the first
  // lowest point whose predecessor is lowest too, so the cut starts there.
  ASSERT_EQ(result.size(), 11u);
  // The frame: x from -12 to 32, y from -12 to 12 (5 % of 40 is 2).
  const math::Vector2 vertex{10, 0};
  // The bridge starts just off the chosen vertex, moved 5e-6 of the way along the edge towards
  // (0,0), giving (9.99995, 0). It drops to the frame bottom, runs round the frame and comes back
  // along the bottom to (10,-12). It then goes up to the vertex and round the hole to (0,0), which
  // closes on the starting edge.
  const math::Vector2 start = vertex + (math::Vector2{0, 0} - vertex) * 5e-6;
  const std::vector<math::Vector2> expected{start,    {start.x, -12}, {-12, -12}, {-12, 12}, {32, 12}, {32, -12},
                                            {10, -12}, {10, 0},       {10, 10},   {0, 10},   {0, 0}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(result[i].x, expected[i].x) << i;
    EXPECT_EQ(result[i].y, expected[i].y) << i;
  }
}

TEST(DxfWriteMoreObjects, ABridgeFromALoneLowestPointMovesLeft) {
  // Already counter-clockwise (twice its signed area is 11), so it is not turned round; its lowest
  // point (0,0) has a predecessor, (1,3), that is not lowest.
  const std::vector<math::Vector2> triangle{{4, 1}, {1, 3}, {0, 0}};
  // Even with empty bounds the result adds seven points to the triangle's three, as many as the
  // square case adds.
  const std::vector<math::Vector2> result = invertedClipBoundary(triangle, math::Bounds2{});
  ASSERT_EQ(result.size(), 10u);
  EXPECT_EQ(result[0].x, 4);
  EXPECT_EQ(result[1].x, 1);
  // The bridge point lies left of (0,0) by 5e-6 times √10, the length of the edge from (1,3) into
  // it.
  EXPECT_EQ(result[2].x, -5e-6 * std::sqrt(10.0));
  EXPECT_EQ(result[2].y, 0);
  EXPECT_EQ(result[8].x, 0);
  // The list ends back at the lowest vertex, (0,0).
  EXPECT_EQ(result[9].x, 0);
  EXPECT_EQ(result[9].y, 0);
}

TEST(DxfWriteMoreObjects, TwoPointClipsAreRectangles) {
  const std::vector<math::Vector2> corners{{0, 0}, {4, 2}};
  // Two points stand for opposite corners, so inverting them gives 11 points like the square hole;
  // a single point comes back as one point.
  EXPECT_EQ(invertedClipBoundary(corners, math::Bounds2{}).size(), 11u);
  EXPECT_EQ(invertedClipBoundary({{1, 1}}, math::Bounds2{}).size(), 1u);

  ClipFilterWrite clip;
  clip.referenceHandle = "2A";
  clip.handles = {"80", "81", "82"};
  clip.boundary = corners;
  std::ostringstream out;
  writeClipFilterObjects(out, clip);
  const MoreGroups groups = moreGroupsOf(out.str());
  // A plain two-point clip is written as its two points (70 is 2, x values 0.0 and 4.0), not as a
  // rectangle.
  EXPECT_EQ(moreValues(groups, 70), (std::vector<std::string>{"2"}));
  EXPECT_EQ(moreValues(groups, 10), (std::vector<std::string>{"0.0", "4.0"}));
  // The first handle appears under no 360 group; each later handle is listed under 360.
  EXPECT_EQ(moreValues(groups, 360), (std::vector<std::string>{"81", "82"}));
  EXPECT_EQ(moreValues(groups, 40).size(), 24u);
  // The owner chain: 2A owns the first record, and 80 and 81 each appear twice, in a reactor list
  // and as an owner.
  EXPECT_EQ(moreValues(groups, 330), (std::vector<std::string>{"2A", "80", "80", "81", "81"}));
}

TEST(DxfWriteMoreObjects, InvertedClipKeepsBothBoundariesInItsRecord) {
  ClipFilterWrite clip;
  clip.referenceHandle = "2A";
  clip.handles = {"80", "81", "82", "83", "84"};
  clip.boundary = {{0, 0}, {4, 2}};
  clip.inverted = true;
  clip.enabled = false;
  std::ostringstream out;
  writeClipFilterObjects(out, clip);
  const MoreGroups groups = moreGroupsOf(out.str());
  // Inverted, the clip is written as the 11 points of the framed shape (70 is 11), and enabled off
  // gives 71 = 0. Two more handles are taken, four in all under 360.
  EXPECT_EQ(moreValues(groups, 70), (std::vector<std::string>{"11"}));
  EXPECT_EQ(moreValues(groups, 71), (std::vector<std::string>{"0"}));
  EXPECT_EQ(moreValues(groups, 360), (std::vector<std::string>{"81", "82", "83", "84"}));
  // Besides the reactor and extension-dictionary lists, two 102 groups name the round-trip record
  // that keeps both boundaries.
  EXPECT_EQ(moreValues(groups, 102),
            (std::vector<std::string>{"{ACAD_REACTORS", "}", "{ACAD_XDICTIONARY", "}", "{ACAD_REACTORS", "}",
                                      "{ACAD_REACTORS", "}", "ACAD_INVERTEDCLIP_ROUNDTRIP",
                                      "ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE"}));
  // The record: the two stored points, then the eleven written.
  EXPECT_EQ(moreValues(groups, 30).size(), 13u);
}

}  // namespace
}  // namespace torv::io::dxf
