/*
 * Tests the visual-style property table. defaultVisualStyleProps fills the list up to 58 entries.
 * parseVisualStyleProps reads xrecord items, where a code-102 marker names a property and the next
 * item gives its value, op or colour. writeVisualStyleProps emits items of the same form, and the
 * round-trip test feeds them back through the parser. colorIndexOf turns a packed colour into a
 * colour index by its top byte, searching the palette for packed RGB values. parseDxfVisualStyle
 * reads DXF groups: the groups before 291 are header, then each property is closed by a 176 group.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/dxf_group.hpp"
#include "torv/dwg/visual_style.hpp"

namespace kdraw {
namespace {

// A code-102 marker. Its text decides which property, op or colour part the next item sets.
xrecord::Item markerItem(const std::string& text) {
  xrecord::Item item;
  item.code = 102;
  item.text = text;
  return item;
}

// The item carries an integer, a real and a text at once. The tests rely on the parser taking only
// the field that fits the marked property.
xrecord::Item valueItem(std::int32_t code, std::int64_t integer, double x = 0, std::string text = {}) {
  xrecord::Item item;
  item.code = code;
  item.integer = integer;
  item.x = x;
  item.text = std::move(text);
  return item;
}

// A fresh style whose 58 properties all hold their defaults.
VisualStyle completed() {
  VisualStyle style;
  defaultVisualStyleProps(style);
  return style;
}

// Each default entry takes its kind from visualStylePropKind, which gives kind 0 for any number
// outside 0 to 57.
TEST(VisualStyleProps, DefaultsCompleteTheListTo58) {
  const VisualStyle style = completed();
  ASSERT_EQ(style.properties.size(), 58u);
  for (int n = 0; n < 58; ++n) EXPECT_EQ(style.properties[n].kind, visualStylePropKind(n)) << n;
  EXPECT_EQ(style.properties[54].text, "strokes_ogs.tif");
  EXPECT_EQ(style.properties[51].op, 0);
  EXPECT_EQ(style.properties[52].op, 0);
  EXPECT_EQ(style.properties[50].op, 1);
  EXPECT_EQ(style.properties[29].intValue, 1);
  EXPECT_EQ(style.properties[37].intValue, 50);
  EXPECT_EQ(style.properties[39].realValue, 1.0);
  EXPECT_EQ(style.properties[41].colorIndex, 18);
  // Black packed as RGB, stored with index 18, which is the same index colorIndexOf finds for
  // 0xC2000000.
  EXPECT_EQ(style.properties[41].color, 0xC2000000u);
  EXPECT_EQ(style.properties[44].color, 0xC20000FFu);
  EXPECT_EQ(style.properties[51].colorIndex, 256);
  // Here the stored index is -1 rather than an index computed from the colour.
  EXPECT_EQ(style.properties[10].color, 0xC0000000u);
  EXPECT_EQ(style.properties[10].colorIndex, -1);
  EXPECT_EQ(visualStylePropKind(58), 0);
  EXPECT_EQ(visualStylePropKind(-1), 0);
}

// Only missing entries are filled. Indexes 0 to 29 keep their 99 and 30 onward get defaults,
// including the ops of 51 and 52.
TEST(VisualStyleProps, ExistingPropertiesStay) {
  VisualStyle style;
  style.properties.resize(30);
  for (auto& p : style.properties) p.intValue = 99;
  defaultVisualStyleProps(style);
  ASSERT_EQ(style.properties.size(), 58u);
  EXPECT_EQ(style.properties[29].intValue, 99);
  EXPECT_EQ(style.properties[30].intValue, 1);  // the default of 30
  EXPECT_EQ(style.properties[51].op, 0);
  EXPECT_EQ(style.properties[52].op, 0);
}

TEST(VisualStyleProps, MarkersSetValuesAndOps) {
  VisualStyle style;
  // An item before the first marker is dropped. PropOpN sets property N's op from the next item,
  // and PropN sets its value.
  parseVisualStyleProps(style, {
                                   valueItem(90, 7),  // before any marker: ignored
                                   markerItem("RTVSPost2010PropOp37"), valueItem(70, 4),
                                   markerItem("RTVSPost2010Prop37"), valueItem(90, 12),
                                   markerItem("RTVSPost2010Prop38"), valueItem(140, 0, 2.5),
                                   markerItem("RTVSPost2010Prop54"), valueItem(1, 0, 0, "pencil.tif"),
                                   markerItem("RTVSPost2010Prop45"), valueItem(280, 1),
                               });
  // Parsing also completes the list to 58 entries.
  ASSERT_EQ(style.properties.size(), 58u);
  EXPECT_EQ(style.properties[37].op, 4);
  EXPECT_EQ(style.properties[37].intValue, 12);
  EXPECT_EQ(style.properties[38].realValue, 2.5);
  EXPECT_EQ(style.properties[54].text, "pencil.tif");
  EXPECT_EQ(style.properties[45].intValue, 1);
}

// The ColorIndex item sets colorIndex. An RGB item of -16777216 makes the colour index-based, 0xC3
// followed by index 3. The RGB 0x336699 packs as 0xC2336699.
TEST(VisualStyleProps, ColourMarkersPackIndexOrRgb) {
  const struct {
    std::int64_t rgbItem;
    std::uint32_t color;
  } cases[] = {{-16777216, 0xC3000003}, {0x336699, 0xC2336699}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rgbItem);
    VisualStyle style;
    parseVisualStyleProps(style, {
                                     markerItem("RTVSPost2010Prop41ColorIndex"), valueItem(90, 3),
                                     markerItem("RTVSPost2010Prop41ColorRGB"), valueItem(90, c.rgbItem),
                                 });
    EXPECT_EQ(style.properties[41].color, c.color);
    EXPECT_EQ(style.properties[41].colorIndex, 3);
  }
}

// None of these markers may set anything. Property 12 and property 58 fall outside the range,
// PropX40 has no number, the long number overflows, and the last marker has another prefix.
// Property 40 must therefore stay 0.
TEST(VisualStyleProps, MarkersOutsideTheRoundTripRangeAreIgnored) {
  VisualStyle style;
  parseVisualStyleProps(style, {
                                   markerItem("RTVSPost2010Prop12"), valueItem(90, 5),
                                   markerItem("RTVSPost2010Prop58"), valueItem(90, 5),
                                   markerItem("RTVSPost2010PropX40"), valueItem(90, 5),
                                   markerItem("RTVSPost2010Prop99999999999999999999"), valueItem(90, 5),
                                   markerItem("OtherPost2010Prop40"), valueItem(90, 5),
                               });
  EXPECT_EQ(style.properties[12].intValue, 0);
  EXPECT_EQ(style.properties[40].intValue, 0);
  ASSERT_EQ(style.properties.size(), 58u);
}

TEST(VisualStyleProps, WrittenItemsParseBackToTheSameProperties) {
  VisualStyle style = completed();
  style.properties[37].intValue = -8;
  style.properties[37].op = 3;
  style.properties[39].realValue = 0.125;
  style.properties[41].color = 0xC2336699;
  style.properties[41].colorIndex = 150;
  style.properties[44].color = 0xC3000009;
  style.properties[45].intValue = 1;
  style.properties[54].text = "wobble.tif";
  const std::vector<xrecord::Item> items = writeVisualStyleProps(style);
  // Properties 28 to 57 are written. The 27 non-colour properties give 4 items each, and the 3
  // colours give 6 each: 108 + 18 = 126.
  EXPECT_EQ(items.size(), 27 * 4 + 3 * 6u);  // colours carry an index and an RGB item

  VisualStyle back;
  parseVisualStyleProps(back, items);
  // Only 28 to 57 are compared, the range the writer emits.
  for (int n = 28; n <= 57; ++n) {
    SCOPED_TRACE(n);
    const VisualStyleProp& a = style.properties[n];
    const VisualStyleProp& b = back.properties[n];
    EXPECT_EQ(a.intValue, b.intValue);
    EXPECT_EQ(a.realValue, b.realValue);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.op, b.op);
    EXPECT_EQ(a.color, b.color);
  }
  // Property 41's written index 150 survives the round trip. Property 44 has no index of its own
  // here, and parsing 0xC3000009 gives index 9 from its low byte.
  EXPECT_EQ(back.properties[41].colorIndex, 150);
  EXPECT_EQ(back.properties[44].colorIndex, 9);
}

// A colour index of -1 makes the writer compute the nearest index. Blue 0xC20000FF becomes index 5
// with RGB item 255. Property 51, at index 256, is written with the RGB item -16777216, which the
// parser reads back as index-based.
TEST(VisualStyleProps, RgbColourWithoutIndexWritesTheNearestIndex) {
  VisualStyle style = completed();  // property 44 is the RGB colour 0xC20000FF
  style.properties[44].colorIndex = -1;
  const std::vector<xrecord::Item> items = writeVisualStyleProps(style);
  // Returns the item after the given marker. A missing marker fails the test and yields an empty
  // item.
  const auto at = [&](const std::string& marker) {
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
      if (items[i].code == 102 && items[i].text == marker) return items[i + 1];
    ADD_FAILURE() << marker;
    return xrecord::Item{};
  };
  EXPECT_EQ(at("RTVSPost2010Prop44ColorIndex").integer, 5);
  EXPECT_EQ(at("RTVSPost2010Prop44ColorRGB").integer, 255);
  EXPECT_EQ(at("RTVSPost2010Prop51ColorIndex").integer, 256);
  EXPECT_EQ(at("RTVSPost2010Prop51ColorRGB").integer, -16777216);
  EXPECT_EQ(at("RTVSPost2010PropOp51").code, 70);
  EXPECT_EQ(at("RTVSPost2010PropOp51").integer, 0);
  EXPECT_EQ(at("RTVSPost2010Prop28").code, 280);
  EXPECT_EQ(at("RTVSPost2010Prop39").code, 140);
  EXPECT_EQ(at("RTVSPost2010Prop39").x, 1.0);
  EXPECT_EQ(at("RTVSPost2010Prop54").code, 1);
}

// Top byte 0xC0 gives 256, 0xC1 gives 0, 0xC8 gives 257, and 0xC3 or an unlisted byte such as 0x12
// gives the low byte. 0xC2 searches the palette for the nearest RGB, and the lowest index wins a
// tie.
TEST(ColorIndexOf, ByTopByte) {
  const struct {
    std::uint32_t packed;
    std::int32_t index;
  } cases[] = {
      {0xC0000000, 256}, {0xC1000000, 0},  {0xC8000000, 257}, {0xC3000007, 7},
      {0xC30000FF, 255}, {0x12345678, 0x78},
      {0xC2FE0000, 1},   // nearest to red
      {0xC2FFFFFF, 7},   // white is 7 and 255: the first wins
      {0xC2000000, 18},  // black: the darkest red shade, as the default of property 41 says
  };
  for (const auto& c : cases) EXPECT_EQ(colorIndexOf(c.packed), c.index) << std::hex << c.packed;
}

// Each RGB listed for these indexes must find that same index rather than a neighbour.
TEST(ColorIndexOf, PaletteColoursFindTheirOwnIndex) {
  const struct {
    std::uint32_t rgb;
    std::int32_t index;
  } cases[] = {
      {0x808080, 8},   {0xC0C0C0, 9},   {0xFF7F7F, 11},  {0xA50000, 12},  {0xA55252, 13},  {0x7F0000, 14},
      {0x7F3F3F, 15},  {0x4C0000, 16},  {0x4C2626, 17},  {0x260000, 18},  {0x261313, 19},  {0xFF3F00, 20},
      {0xFF9F7F, 21},  {0xA52900, 22},  {0xA56752, 23},  {0x7F1F00, 24},  {0x7F4F3F, 25},  {0x4C1300, 26},
      {0x4C2F26, 27},  {0x260900, 28},  {0x261713, 29},  {0xFFFF7F, 51},  {0x7FFFFF, 131}, {0x333333, 250},
      {0x505050, 251}, {0x696969, 252}, {0x828282, 253}, {0xBEBEBE, 254},
      // The ring's hue landmarks equal the first colours, which win the tie.
      {0xFFFF00, 2},   {0x00FF00, 3},   {0x00FFFF, 4},   {0x0000FF, 5},   {0xFF00FF, 6},
  };
  for (const auto& c : cases) EXPECT_EQ(colorIndexOf(0xC2000000 | c.rgb), c.index) << std::hex << c.rgb;
}

// Turns code and text pairs into groups through makeDxfGroup.
std::vector<DxfGroup> groupsOf(std::initializer_list<std::pair<std::int32_t, const char*>> pairs) {
  std::vector<DxfGroup> groups;
  for (const auto& [code, text] : pairs) groups.push_back(makeDxfGroup(code, text));
  return groups;
}

// The first 70 gives the type, leading spaces included, and later header 70s are ignored. With a
// count present, value177 ends at 2, not the 177 group's 3. 291 "1" sets internalUseOnly and
// starts the properties, and the next 70 is the count. Each 176 closes a property and its number
// becomes the op. A bad integer reads 0 and an out-of-range real reads 0.0. Although the count is
// 58, the list ends at the last 176, giving 11 properties.
TEST(DxfVisualStyle, HeaderThenPropertiesClosedBy176) {
  bool noCount = true;
  const VisualStyle style = parseDxfVisualStyle(groupsOf({
                                                    {2, "Conceptual"},
                                                    {70, "     5"},  // type, written right-aligned
                                                    {177, "3"},
                                                    {70, "9"},  // a later 70 of the header: ignored
                                                    {291, "1"},
                                                    {70, "58"},  // the property count
                                                    {90, "12"}, {176, "1"},     // 0 integer
                                                    {90, "x"}, {176, "2"},      // 1 integer that does not parse
                                                    {176, "0"},                 // 2 without a value
                                                    {90, "4"}, {176, "1"},      // 3
                                                    {40, "0.75"}, {176, "1"},   // 4 real
                                                    {40, "1e999"}, {176, "1"},  // 5 real out of range
                                                    {62, "5"}, {420, "3368601"}, {176, "1"},  // 6 colour with RGB
                                                    {90, "1"}, {176, "1"}, {90, "1"}, {176, "1"},  // 7, 8
                                                    {62, "256"}, {176, "1"},  // 9 colour by index
                                                    {62, "1"}, {176, "1"},    // 10 colour, ends the list
                                                    {62, "3"},                // after the last 176: ignored
                                                }),
                                                &noCount);
  EXPECT_FALSE(noCount);
  EXPECT_EQ(style.name, "Conceptual");
  EXPECT_EQ(style.type, 5);
  EXPECT_EQ(style.value177, 2);
  EXPECT_TRUE(style.internalUseOnly);
  ASSERT_EQ(style.properties.size(), 11u);
  EXPECT_EQ(style.properties[0].intValue, 12);
  EXPECT_EQ(style.properties[1].intValue, 0);
  EXPECT_EQ(style.properties[1].op, 2);
  EXPECT_EQ(style.properties[2].op, 0);
  EXPECT_EQ(style.properties[4].realValue, 0.75);
  EXPECT_EQ(style.properties[5].realValue, 0.0);
  EXPECT_EQ(style.properties[6].colorIndex, 5);
  // Index 5 with RGB 3368601 packs as 0xC2336699, while index 256 alone gives 0xC0000000 and index
  // 1 gives 0xC3000001.
  EXPECT_EQ(style.properties[6].color, 0xC2336699u);
  EXPECT_EQ(style.properties[9].color, 0xC0000000u);
  EXPECT_EQ(style.properties[9].colorIndex, 256);
  EXPECT_EQ(style.properties[10].color, 0xC3000001u);
}

// With no count after 291, the 177 value 3 is kept and noCount is set. 291 "0" leaves
// internalUseOnly false.
TEST(DxfVisualStyle, MissingCountKeeps177AndSetsTheFlag) {
  bool noCount = false;
  const VisualStyle style = parseDxfVisualStyle(groupsOf({{177, "3"}, {291, "0"}, {90, "1"}, {176, "1"}}), &noCount);
  EXPECT_TRUE(noCount);
  EXPECT_EQ(style.value177, 3);
  EXPECT_FALSE(style.internalUseOnly);
  EXPECT_EQ(style.properties.size(), 1u);
}

// Without a 291 group nothing is a property, and noCount is set. An empty group list leaves
// value177 at its default of 2.
TEST(DxfVisualStyle, Without291EveryGroupIsHeader) {
  bool noCount = false;
  const VisualStyle style = parseDxfVisualStyle(groupsOf({{2, "A"}, {90, "1"}, {176, "1"}}), &noCount);
  EXPECT_TRUE(style.properties.empty());
  EXPECT_TRUE(noCount);
  EXPECT_EQ(parseDxfVisualStyle({}).value177, 2);
}

// Sixty properties are given but only 58 kept. Property 57 has kind 1, so its 90 group text "57"
// lands in realValue as 57.0.
TEST(DxfVisualStyle, ListIsCutAt58) {
  std::vector<DxfGroup> groups = groupsOf({{291, "0"}, {70, "60"}});
  for (int i = 0; i < 60; ++i) {
    groups.push_back(makeDxfGroup(90, std::to_string(i)));
    groups.push_back(makeDxfGroup(176, "1"));
  }
  const VisualStyle style = parseDxfVisualStyle(groups);
  ASSERT_EQ(style.properties.size(), 58u);
  EXPECT_EQ(style.properties[57].kind, 1);
  EXPECT_EQ(style.properties[57].realValue, 57.0);
}

// makeDxfGroup keeps the code and text and zeroes integer and real. degreesToRadians(180) equals π
// to double precision.
TEST(DxfGroups, MadeWithZeroedReaderMembers) {
  const DxfGroup group = makeDxfGroup(8, "Walls");
  EXPECT_EQ(group.code, 8);
  EXPECT_EQ(group.text, "Walls");
  EXPECT_EQ(group.integer, 0);
  EXPECT_EQ(group.real, 0.0);
  EXPECT_DOUBLE_EQ(degreesToRadians(180), 3.141592653589793);
}

}  // namespace
}  // namespace kdraw
