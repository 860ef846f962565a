/*
 * Tests the encoding and decoding of xdata bytes. It covers round trips of a mixed item list in
 * Unicode and ANSI mode, the exact bytes each value kind produces, the splitting and cutting of
 * long binary data and text, and truncated or unknown input. It also tests the big-endian 64-bit
 * helpers, the group-code kind table and the conversion between xrecord items and group-code
 * values. The helpers build items and compare decoded lists field by field, comparing doubles by
 * their bit patterns.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "torv/dwg/group_codes.hpp"
#include "torv/dwg/xdata.hpp"

namespace kdraw::dwg {
namespace {

using testing::bytesOf;

// Sets only the code and text; every other field keeps its default, and expectSameItems compares
// those too, so decoding must also leave them at their defaults.
XdataItem textItem(std::int32_t code, std::string text) {
  XdataItem item;
  item.code = code;
  item.text = std::move(text);
  return item;
}

XdataItem integerItem(std::int32_t code, std::int32_t value) {
  XdataItem item;
  item.code = code;
  item.integer = value;
  return item;
}

// Every kind of value, the way an application's data may hold them.
std::vector<XdataItem> everyKind() {
  std::vector<XdataItem> items;
  // Non-ASCII text with a four-byte UTF-8 sequence; the round trip expects it back unchanged in
  // both text modes.
  items.push_back(textItem(1000, "Tür \xF0\x9F\x98\x80"));
  items.push_back(textItem(1002, "{"));
  // A layer name, mapped to handle 0x2A and back only when the round-trip test supplies both
  // lookups.
  items.push_back(textItem(1003, "Walls"));
  XdataItem binary;
  binary.code = 1004;
  binary.binary = bytesOf({0, 1, 0xFF});
  items.push_back(binary);
  items.push_back(textItem(1005, "1F4"));
  XdataItem point;
  point.code = 1011;
  point.x = 1.5;
  point.y = -2;
  // A huge z checks that a coordinate comes back bit for bit.
  point.z = 1e300;
  items.push_back(point);
  XdataItem real;
  real.code = 1041;
  real.real = 0.25;
  items.push_back(real);
  items.push_back(integerItem(1070, -3));
  // -70000 does not fit in 16 bits, so code 1071 must carry 32 bits, while 1070 carries the 16-bit
  // -3.
  items.push_back(integerItem(1071, -70000));
  items.push_back(textItem(1002, "}"));
  return items;
}

// Sizes are asserted first so that b[i] stays in range; doubles are compared as raw bits, so -0
// and 0 would differ.
void expectSameItems(const std::vector<XdataItem>& a, const std::vector<XdataItem>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].code, b[i].code);
    EXPECT_EQ(a[i].text, b[i].text);
    EXPECT_EQ(a[i].binary, b[i].binary);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a[i].x), std::bit_cast<std::uint64_t>(b[i].x));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a[i].y), std::bit_cast<std::uint64_t>(b[i].y));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a[i].z), std::bit_cast<std::uint64_t>(b[i].z));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a[i].real), std::bit_cast<std::uint64_t>(b[i].real));
    EXPECT_EQ(a[i].integer, b[i].integer);
  }
}

TEST(Xdata, EveryKindRoundTripsWithLayerLookups) {
  XdataEncodeContext encode;
  // Any other name gives handle 0, and any other handle gives empty text.
  encode.layerHandle = [](const std::string& name) -> std::uint64_t { return name == "Walls" ? 0x2A : 0; };
  XdataDecodeContext decode;
  decode.layerName = [](std::uint64_t handle) -> std::string { return handle == 0x2A ? "Walls" : ""; };
  for (bool unicode : {true, false}) {
    SCOPED_TRACE(unicode);
    const std::vector<std::uint8_t> bytes = encodeXdataItems(everyKind(), unicode, encode);
    expectSameItems(decodeXdataItems(bytes, unicode, decode), everyKind());
  }
}

TEST(Xdata, ValueLayouts) {
  const XdataEncodeContext none;
  const auto encodeOne = [&](const XdataItem& item, bool unicode) { return encodeXdataItems({item}, unicode, none); };
  // A handle is the code byte 5 and then eight big-endian bytes of the parsed hex value, here
  // 0x1A.
  EXPECT_EQ(encodeOne(textItem(1005, "1A"), true), bytesOf({5, 0, 0, 0, 0, 0, 0, 0, 0x1A}));
  EXPECT_EQ(decodeXdataItems(bytesOf({5, 0, 0, 0, 0, 0, 0, 0, 0x1A}), true, {}).at(0).text, "1A");
  // Hex parsing accepts lower case and stops at the first other character: "1aZ9" gives 0x1A.
  EXPECT_EQ(encodeOne(textItem(1005, "1aZ9"), true), bytesOf({5, 0, 0, 0, 0, 0, 0, 0, 0x1A}));  // stops at Z
  EXPECT_EQ(encodeOne(textItem(1005, ""), true), bytesOf({5, 0, 0, 0, 0, 0, 0, 0, 0}));
  // A control string writes byte 2 and then 0 for any text other than "}", which writes 1.
  EXPECT_EQ(encodeOne(textItem(1002, "{"), true), bytesOf({2, 0}));
  EXPECT_EQ(encodeOne(textItem(1002, "x"), true), bytesOf({2, 0}));
  EXPECT_EQ(encodeOne(textItem(1002, "}"), true), bytesOf({2, 1}));
  // Without a layerHandle lookup, a layer is written as handle 0.
  EXPECT_EQ(encodeOne(textItem(1003, "Walls"), true), bytesOf({3, 0, 0, 0, 0, 0, 0, 0, 0}));  // no lookup
  // Unicode text is code 0, a little-endian 16-bit unit count, then 16-bit little-endian units;
  // the two UTF-8 bytes become one unit.
  EXPECT_EQ(encodeOne(textItem(1000, "\xC3\xA9"), true), bytesOf({0, 1, 0, 0xE9, 0}));
  // ANSI text is code 0, a length byte, two further bytes, then the raw bytes.
  EXPECT_EQ(encodeOne(textItem(1000, "ab"), false), bytesOf({0, 2, 30, 0, 'a', 'b'}));
  // Code 1070 keeps only the low 16 bits: 0x12345 is written as 0x2345, little-endian.
  EXPECT_EQ(encodeOne(integerItem(1070, 0x12345), true), bytesOf({70, 0x45, 0x23}));
  EXPECT_EQ(encodeOne(integerItem(1071, -2), true), bytesOf({71, 0xFE, 0xFF, 0xFF, 0xFF}));
  // Codes 1001 and 1006 produce no bytes at all.
  EXPECT_TRUE(encodeOne(textItem(1001, "APP"), true).empty());
  EXPECT_TRUE(encodeOne(textItem(1006, "x"), true).empty());
}

TEST(Xdata, HandleTextIsUpperCaseHexWithoutLeadingZeros) {
  const XdataDecodeContext none;
  // Reads 0x0ABC, then 0, then layer handle 7; the decode context has no layerName lookup.
  const auto items = decodeXdataItems(bytesOf({5, 0, 0, 0, 0, 0, 0, 0x0A, 0xBC,  //
                                               5, 0, 0, 0, 0, 0, 0, 0, 0,        //
                                               3, 0, 0, 0, 0, 0, 0, 0, 7}),     // a layer without a lookup
                                      true, none);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, "ABC");
  EXPECT_EQ(items[1].text, "0");
  EXPECT_EQ(items[2].code, 1003);
  EXPECT_EQ(items[2].text, "");
}

TEST(Xdata, BinaryIsCutIntoChunksOf255) {
  XdataItem item;
  item.code = 1004;
  // 600 bytes split into chunks of 255, 255 and 90, each chunk behind a code byte 4 and a length
  // byte: 6 + 600 bytes in all.
  item.binary.assign(600, 0x5A);
  const std::vector<std::uint8_t> bytes = encodeXdataItems({item}, true, {});
  ASSERT_EQ(bytes.size(), 3 * 2 + 600u);
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(bytes[1], 255);
  EXPECT_EQ(bytes[2 + 255], 4);
  EXPECT_EQ(bytes[3 + 255], 255);
  EXPECT_EQ(bytes[4 + 510], 4);
  EXPECT_EQ(bytes[5 + 510], 90);
  const auto items = decodeXdataItems(bytes, true, {});
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].binary.size(), 90u);

  item.binary.clear();
  // Empty binary data still writes one chunk, with length 0.
  EXPECT_EQ(encodeXdataItems({item}, true, {}), bytesOf({4, 0}));  // one empty chunk
}

TEST(Xdata, LongTextsAreCut) {
  const std::string longText(70000, 'x');
  // Unicode text stops at 65535 units: 3 header bytes plus 2 per unit. ANSI text stops at 255
  // bytes behind a 4-byte header.
  const std::vector<std::uint8_t> unicode = encodeXdataItems({textItem(1000, longText)}, true, {});
  EXPECT_EQ(unicode.size(), 3 + 2 * 65535u);
  EXPECT_EQ(decodeXdataItems(unicode, true, {})[0].text.size(), 65535u);
  const std::vector<std::uint8_t> ansi = encodeXdataItems({textItem(1000, longText)}, false, {});
  EXPECT_EQ(ansi.size(), 4 + 255u);
  EXPECT_EQ(decodeXdataItems(ansi, false, {})[0].text, std::string(255, 'x'));
}

TEST(Xdata, RecordCutInsideItsLastItemGivesTheEarlierItems) {
  // `at` is each item's start in `full`; cuts run from at + 1 to at + size - 1, strictly inside
  // the item.
  const std::vector<std::uint8_t> full = encodeXdataItems(everyKind(), true, {});
  // Cut anywhere inside each item: only the items wholly before the cut come back.
  std::size_t itemsBefore = 0;
  std::size_t at = 0;
  for (const XdataItem& item : everyKind()) {
    const std::size_t size = encodeXdataItems({item}, true, {}).size();
    for (std::size_t cut = at + 1; cut < at + size; ++cut) {
      SCOPED_TRACE(cut);
      const std::vector<std::uint8_t> shorter(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_EQ(decodeXdataItems(shorter, true, {}).size(), itemsBefore);
    }
    at += size;
    ++itemsBefore;
  }
  // Checks that the sizes of the items encoded alone add up to the whole encoding.
  EXPECT_EQ(at, full.size());
}

TEST(Xdata, UnknownItemByteEndsDecoding) {
  // The first three bytes form the integer 1; the following byte 1 is not decoded as an item, so
  // decoding stops and the later 70 2 0 is dropped.
  const auto items = decodeXdataItems(bytesOf({70, 1, 0, 1, 70, 2, 0}), true, {});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].integer, 1);
}

TEST(BigEndian64, ReadsAndAppendsMostSignificantFirst) {
  std::vector<std::uint8_t> bytes;
  appendBigEndian64(bytes, 0x0102030405060708);
  EXPECT_EQ(bytes, bytesOf({1, 2, 3, 4, 5, 6, 7, 8}));
  std::size_t position = 0;
  EXPECT_EQ(readBigEndian64(bytes, position), 0x0102030405060708u);
  EXPECT_EQ(position, 8u);
  position = 5;
  // From position 5 it reads 6, 7 and 8, fills the three bytes past the end with zeros, and still
  // advances by 8.
  EXPECT_EQ(readBigEndian64(bytes, position), 0x0607080000000000u);  // past the end reads zeros
  EXPECT_EQ(position, 13u);
}

TEST(GroupCodeKind, RangesOfTheTable) {
  // Each pair names a code and its expected kind; most codes sit at the edge of a range, and codes
  // in gaps such as -1, 80 and 1072 give 10.
  const struct {
    std::int32_t code;
    int kind;
  } cases[] = {
      {-1, 10},  {0, 0},     {5, 8},     {9, 0},     {10, 1},    {39, 1},    {40, 2},    {59, 2},    {60, 4},
      {79, 4},   {80, 10},   {90, 5},    {99, 5},    {100, 0},   {102, 0},   {103, 10},  {105, 8},   {109, 10},
      {110, 2},  {149, 2},   {150, 10},  {160, 6},   {169, 6},   {170, 4},   {180, 10},  {209, 10},  {210, 2},
      {239, 2},  {240, 10},  {270, 4},   {280, 3},   {289, 3},   {290, 7},   {299, 7},   {300, 0},   {310, 9},
      {319, 9},  {320, 8},   {369, 8},   {370, 4},   {389, 4},   {390, 8},   {399, 8},   {400, 4},   {410, 0},
      {420, 5},  {430, 0},   {440, 5},   {459, 5},   {460, 2},   {470, 0},   {480, 8},   {481, 8},   {482, 10},
      {998, 10}, {999, 0},   {1000, 0},  {1003, 0},  {1004, 9},  {1005, 8},  {1009, 0},  {1010, 1},  {1013, 1},
      {1014, 2}, {1059, 2},  {1060, 4},  {1070, 4},  {1071, 5},  {1072, 10},
  };
  // Streaming the code makes a failure name the case.
  for (const auto& c : cases) EXPECT_EQ(groupCodeKind(c.code), c.kind) << c.code;
}

TEST(XrecordItems, HandleItemsAreLeftOutOnTheWayBack) {
  std::vector<xrecord::Item> items;
  // fromXrecordItems drops codes 5, 330 and 1005, keeping 1000 and 40 in their order.
  for (std::int32_t code : {5, 330, 1000, 1005, 40}) {
    xrecord::Item item;
    item.code = code;
    item.text = std::to_string(code);
    item.handle = 0x99;
    items.push_back(item);
  }
  const std::vector<GroupCodeValue> values = fromXrecordItems(items);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].code, 1000);
  EXPECT_EQ(values[0].text, "1000");
  EXPECT_EQ(values[1].code, 40);

  // Given in the order code, text, three coordinates, integer, as the checks below read them back;
  // toXrecordItems sets the handle to 0.
  const GroupCodeValue value{42, "x", 1, 2, 3, -5};
  const std::vector<xrecord::Item> back = toXrecordItems({value});
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].code, 42);
  EXPECT_EQ(back[0].text, "x");
  EXPECT_EQ(back[0].z, 3);
  EXPECT_EQ(back[0].integer, -5);
  EXPECT_EQ(back[0].handle, 0u);
}

}  // namespace
}  // namespace kdraw::dwg
