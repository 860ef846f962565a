/*
 * Tests the DXF readers for ATTDEF and ATTRIB entities and the group handler that all entities
 * share. Input is DXF text built from code and value pairs and read by a DxfPairReader over a
 * string stream. An entity reader stops before a code 0 pair, so the reader still yields that pair
 * next. The common-group tests feed pairs one at a time to readDxfCommonGroup on a LineEntity,
 * covering handles, colours, material handles and extended data grouped by application.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "torv/dwg/dxf_attributes.hpp"
#include "torv/dwg/dxf_entity_groups.hpp"
#include "torv/dwg/simple_entities.hpp"

namespace kdraw {
namespace {

// DXF text of the pairs, each code and value on a line of its own.
std::string dxfPairText(std::initializer_list<std::pair<int, const char*>> pairs) {
  std::string text;
  // {{8, "L1"}, {2, "TAG"}} gives "8\nL1\n2\nTAG\n".
  for (const auto& [code, value] : pairs) text += std::to_string(code) + "\n" + value + "\n";
  return text;
}

// The entity read from the text and the pair the reader gives next.
template <class Read>
auto readEntityThenNext(const std::string& text, Read read, DxfPair& nextPair, bool& hasNext) {
  // The stream and reader live only for this call, and nextPair and hasNext report what the read
  // left unconsumed.
  std::istringstream in(text);
  DxfPairReader reader(in);
  auto entity = read(reader);
  // Reads one more pair, so a reader that stopped before a code 0 pair leaves that pair here.
  hasNext = reader.next(nextPair);
  return entity;
}

TEST(DxfAttDef, ReadsItsGroupsUpToTheNextEntityWhichTheReaderGivesNext) {
  DxfPair next;
  bool hasNext = false;
  const auto attdef = readEntityThenNext(
      dxfPairText({{8, "L1"}, {2, "TAG"}, {3, "Prompt"}, {1, "VAL"}, {0, "SEQEND"}, {8, "after"}}), readDxfAttDef,
      next, hasNext);
  // The layer stays L1: the code 8 pair after SEQEND never reaches the ATTDEF.
  EXPECT_EQ(attdef->layer, "L1");
  EXPECT_EQ(attdef->tag, "TAG");
  EXPECT_EQ(attdef->prompt, "Prompt");
  EXPECT_EQ(attdef->value, "VAL");
  ASSERT_TRUE(hasNext);
  EXPECT_EQ(next.code, 0);
  EXPECT_EQ(next.value, "SEQEND");
}

TEST(DxfAttrib, IgnoresThePrompt) {
  DxfPair next;
  bool hasNext = false;
  const auto attrib = readEntityThenNext(
      dxfPairText({{8, "L1"}, {2, "TAG"}, {3, "Prompt"}, {1, "VAL"}, {0, "SEQEND"}}), readDxfAttrib, next, hasNext);
  EXPECT_EQ(attrib->tag, "TAG");
  EXPECT_EQ(attrib->value, "VAL");
  // With no code 7 group, the style is Standard.
  EXPECT_EQ(attrib->style, "Standard");
  ASSERT_TRUE(hasNext);
  EXPECT_EQ(next.value, "SEQEND");
}

// Every group of the attribute classes, and codes that are none of theirs.
const std::string kEveryAttributeGroup = dxfPairText({
    {100, "AcDbText"}, {1, "M8"},   {2, "SIZE"},   {7, "Tags"},   {10, "1"},   {20, "2"},   {30, "3"},
    {11, "4"},         {21, "5"},   {31, "6"},     {40, "2.5"},   {41, "0.8"}, {50, "90"},  {51, "15"},
    {70, "9"},         {71, "2"},   {72, "4"},     {73, "5"},     {74, "2"},   {210, "0"},  {220, "-1"},
    {230, "0"},        {280, "1"},  {330, "1F"},   {101, "Embedded Object"},
});

template <class Attribute>
void expectEveryAttributeGroup(const Attribute& e) {
  EXPECT_EQ(e.value, "M8");
  EXPECT_EQ(e.tag, "SIZE");
  EXPECT_EQ(e.style, "Tags");
  // Each point folds into x + 10y + 100z, so (1, 2, 3) gives 321 and (4, 5, 6) gives 654.
  EXPECT_EQ(e.insertionPoint.x + 10 * e.insertionPoint.y + 100 * e.insertionPoint.z, 321);
  EXPECT_EQ(e.alignmentPoint.x + 10 * e.alignmentPoint.y + 100 * e.alignmentPoint.z, 654);
  EXPECT_EQ(e.height, 2.5);
  EXPECT_EQ(e.widthFactor, 0.8);
  EXPECT_EQ(e.rotation, 90);
  EXPECT_EQ(e.oblique, 15);
  EXPECT_EQ(e.flags, 9);
  EXPECT_EQ(e.generationFlags, 2);
  EXPECT_EQ(e.horizontalAlignment, 4);
  EXPECT_EQ(e.fieldLength, 5);
  EXPECT_EQ(e.verticalAlignment, 2);
  EXPECT_EQ(e.normal.x, 0);
  EXPECT_EQ(e.normal.y, -1);
  EXPECT_EQ(e.normal.z, 0);
  EXPECT_TRUE(e.lockPosition);
  // The 330 group does not set the handle, which stays 0, and the 101 marker adds no xdata.
  EXPECT_EQ(e.handle, 0u);
  EXPECT_TRUE(e.xdata.empty());
}

TEST(DxfAttDef, ReadsEveryAttributeGroupAndEndsWithTheInput) {
  std::istringstream in(kEveryAttributeGroup);
  DxfPairReader reader(in);
  const auto attdef = readDxfAttDef(reader);
  expectEveryAttributeGroup(*attdef);
  DxfPair pair;
  // Every pair, including the 100, 330 and 101 groups, was consumed.
  EXPECT_FALSE(reader.next(pair));
}

TEST(DxfAttrib, ReadsEveryAttributeGroupAndEndsWithTheInput) {
  std::istringstream in(kEveryAttributeGroup);
  DxfPairReader reader(in);
  const auto attrib = readDxfAttrib(reader);
  expectEveryAttributeGroup(*attrib);
  DxfPair pair;
  EXPECT_FALSE(reader.next(pair));
}

TEST(DxfAttrib, AGroupCodeLineThatIsNoNumberEndsTheEntityWithWhatWasRead) {
  // "not a code" is no integer, so reading fails there and the 1/VAL pair is never reached.
  std::istringstream in("2\nTAG\nnot a code\n1\nVAL\n");
  DxfPairReader reader(in);
  const auto attrib = readDxfAttrib(reader);
  EXPECT_EQ(attrib->tag, "TAG");
  EXPECT_EQ(attrib->value, "");
  // The reader keeps the message of the failed std::stoi conversion.
  EXPECT_EQ(reader.failure(), "invalid stoi argument");
}

// The common groups, applied to a line entity one pair at a time.
LineEntity commonGroupsOf(std::initializer_list<std::pair<int, const char*>> pairs) {
  LineEntity line;
  for (const auto& [code, value] : pairs) EXPECT_TRUE(readDxfCommonGroup(line, {code, value})) << code;
  return line;
}

TEST(DxfCommonGroup, TakesTheSharedGroupsAndLeavesTheOthers) {
  const LineEntity line = commonGroupsOf(
      {{5, "1A"}, {8, "Walls"}, {6, "Dashed"}, {39, "0.5"}, {48, "2"}, {67, "1"}, {370, "35"}, {62, "3"}});
  // Handle text is hexadecimal: "1A" is 26.
  EXPECT_EQ(line.handle, 0x1Au);
  EXPECT_EQ(line.layer, "Walls");
  EXPECT_EQ(line.linetype, "Dashed");
  EXPECT_EQ(line.thickness, 0.5);
  EXPECT_EQ(line.linetypeScale, 2);
  EXPECT_TRUE(line.paperSpace);
  EXPECT_EQ(line.lineweight, 35);
  EXPECT_EQ(line.colorIndex, 3);

  LineEntity other;
  // Codes outside the common set are refused.
  for (const int code : {0, 1, 10, 100, 102, 330, 360, 60, 440, 1072, 999})
    EXPECT_FALSE(readDxfCommonGroup(other, {code, "1"})) << code;
  // A handle that is not hex is still accepted but gives 0, and 67 "0" leaves paperSpace false.
  EXPECT_EQ(commonGroupsOf({{5, "xyz"}}).handle, 0u);
  EXPECT_FALSE(commonGroupsOf({{67, "0"}}).paperSpace);
}

TEST(DxfCommonGroup, TheLaterOfAnIndexAndATrueColourWins) {
  const std::array<std::uint8_t, 4> none{0, 0, 0, 0};
  // A 62 read later clears the true colour to four zero bytes.
  LineEntity line = commonGroupsOf({{420, "16711680"}, {62, "5"}});
  EXPECT_EQ(line.colorIndex, 5);
  EXPECT_EQ(line.trueColor, none);

  // A 420 read later resets the index to 0 and stores flag byte 1 then red, green and blue:
  // 16711680 is 0xFF0000.
  line = commonGroupsOf({{62, "5"}, {420, "16711680"}});
  EXPECT_EQ(line.colorIndex, 0);
  EXPECT_EQ(line.trueColor, (std::array<std::uint8_t, 4>{1, 255, 0, 0}));

  line = commonGroupsOf({{420, "1193046"}});  // 0x123456
  EXPECT_EQ(line.trueColor, (std::array<std::uint8_t, 4>{1, 0x12, 0x34, 0x56}));
}

TEST(DxfCommonGroup, AMaterialHandleIsKeptMarkedUntilTheReaderNamesIt) {
  // The value is byte 0x01 followed by the handle text.
  EXPECT_EQ(commonGroupsOf({{347, "2F"}}).material, std::string("\x01" "2F"));
}

TEST(DxfCommonGroup, ExtendedDataGoesToTheLastApplication) {
  // The 1000 before any 1001 has no application and is dropped, and the second 1001 starts a new
  // entry even though the name repeats.
  const LineEntity line = commonGroupsOf({
      {1000, "dropped"},
      {1001, "QUORVANE"},
      {1000, "note"},
      {1010, "1"},
      {1020, "2"},
      {1030, "3"},
      {1020, "9"},  // completes the point again
      {1040, "2.5"},
      {1030, "7"},  // no point to complete
      {1070, "7"},
      {1071, "70000"},
      {1004, "0aFFzz"},
      {1005, "1F"},
      {1002, "{"},
      {1001, "QUORVANE"},
      {1000, "second"},
  });
  ASSERT_EQ(line.xdata.size(), 2u);
  EXPECT_EQ(line.xdata[0].appName, "QUORVANE");
  const std::vector<XdataItem>& items = line.xdata[0].items;
  // Eight items: note, the point, the real, two integers, binary, handle and the brace; 1020 and
  // 1030 only fill the point before them and add no item.
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items[0].code, 1000);
  EXPECT_EQ(items[0].text, "note");
  EXPECT_EQ(items[1].code, 1010);
  EXPECT_EQ(items[1].x, 1);
  // y is 9 because the later 1020 overwrites it.
  EXPECT_EQ(items[1].y, 9);
  EXPECT_EQ(items[1].z, 3);
  EXPECT_EQ(items[2].real, 2.5);
  // The 1030 after the real is not applied to it and adds nothing.
  EXPECT_EQ(items[2].z, 0);
  EXPECT_EQ(items[3].integer, 7);
  EXPECT_EQ(items[4].integer, 70000);
  // In "0aFFzz" the pairs 0a and FF decode, and zz ends the item.
  EXPECT_EQ(items[5].binary, (std::vector<std::uint8_t>{0x0A, 0xFF}));
  EXPECT_EQ(items[6].code, 1005);
  EXPECT_EQ(items[6].text, "1F");
  EXPECT_EQ(items[7].text, "{");
  ASSERT_EQ(line.xdata[1].items.size(), 1u);
  EXPECT_EQ(line.xdata[1].items[0].text, "second");
}

TEST(DxfCommonGroup, ABinaryItemStopsAtItsFirstBadPairAndDropsALoneDigit) {
  // "0102g3" gives 01 02 and stops at g3, "ABC" gives AB and drops C, and "" still adds an empty
  // item.
  const LineEntity line = commonGroupsOf({{1001, "A"}, {1004, "0102g3"}, {1004, "ABC"}, {1004, ""}});
  const std::vector<XdataItem>& items = line.xdata[0].items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].binary, (std::vector<std::uint8_t>{0x01, 0x02}));
  EXPECT_EQ(items[1].binary, (std::vector<std::uint8_t>{0xAB}));
  EXPECT_TRUE(items[2].binary.empty());
}

TEST(DxfAttDef, CommonGroupsComeBeforeTheAttributeGroups) {
  // Through readDxfAttDef, the 420 after the 62 wins, the 1070 goes to APP, and a 6 after the
  // xdata still sets the linetype.
  std::istringstream in(dxfPairText({{5, "2B"}, {62, "1"}, {420, "255"}, {1001, "APP"}, {1070, "3"}, {6, "Center"}}));
  DxfPairReader reader(in);
  const auto attdef = readDxfAttDef(reader);
  EXPECT_EQ(attdef->handle, 0x2Bu);
  EXPECT_EQ(attdef->colorIndex, 0);
  // 255 is 0x0000FF, so only blue is set.
  EXPECT_EQ(attdef->trueColor, (std::array<std::uint8_t, 4>{1, 0, 0, 255}));
  EXPECT_EQ(attdef->linetype, "Center");
  ASSERT_EQ(attdef->xdata.size(), 1u);
  EXPECT_EQ(attdef->xdata[0].items.at(0).integer, 3);
}

}  // namespace
}  // namespace kdraw
