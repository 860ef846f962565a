#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "torv/dwg/bit_writer.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/text_escapes.hpp"
#include "torv/dwg/text_fields.hpp"

namespace kdraw::dwg {
namespace {

// A TV field: the length as BS, then the bytes.
BitWriter codePageField(const std::vector<std::uint8_t>& bytes, int length) {
  BitWriter out;
  out.writeBitShort(static_cast<std::uint16_t>(length));
  for (std::uint8_t b : bytes) out.writeBits(b, 8);
  return out;
}

// A TU field: the length as BS, then the units, low byte first.
BitWriter unicodeField(const std::vector<std::uint16_t>& units) {
  BitWriter out;
  out.writeBitShort(static_cast<std::uint16_t>(units.size()));
  for (std::uint16_t u : units) {
    out.writeBits(u & 0xFF, 8);
    out.writeBits(u >> 8, 8);
  }
  return out;
}

std::string readTextOf(const BitWriter& bits) {
  BitReader cursor(bits.bytes.data(), bits.bitCount);
  return readText(cursor);
}

std::string readUnicodeOf(const BitWriter& bits) {
  BitReader cursor(bits.bytes.data(), bits.bitCount);
  return readUnicodeText(cursor);
}

TEST(TextFields, CodePageTextIsWindows1252) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{0x41, 0x00, 0x42}, "AB"},                    // a zero byte is skipped, not the end
      {{0x80}, "\xE2\x82\xAC"},                      // euro sign
      {{0x81}, "\xC2\x81"},                          // undefined position keeps its number
      {{0x9F}, "\xC5\xB8"},                          // U+0178
      {{0xE9}, "\xC3\xA9"},                          // Latin-1
      {{'\\', 'U', '+', '0', '0', 'B', '0'}, "\xC2\xB0"},  // escape expanded
  };
  for (const Case& c : cases)
    EXPECT_EQ(readTextOf(codePageField(c.bytes, static_cast<int>(c.bytes.size()))), c.expected);
}

TEST(TextFields, EmptyOrNegativeLengthReadsOnlyTheLength) {
  for (int length : {0, -3}) {
    BitWriter bits = codePageField({0x41}, length);
    BitReader cursor(bits.bytes.data(), bits.bitCount);
    EXPECT_EQ(readText(cursor), "");
    EXPECT_EQ(cursor.position, bits.bitCount - 8);
  }
}

TEST(TextFields, LengthBeyondTheDataGivesWhatWasThere) {
  EXPECT_EQ(readTextOf(codePageField({0x41, 0x42}, 40)), "AB");
}

TEST(TextFields, UnicodeTextSurrogates) {
  EXPECT_EQ(readUnicodeOf(unicodeField({0xD83D, 'A'})), "\xEF\xBF\xBD");  // the "A" is consumed
  EXPECT_EQ(readUnicodeOf(unicodeField({'x', 0xD83D})), "x\xED\xA0\xBD");  // last unit as its value
  EXPECT_EQ(readUnicodeOf(unicodeField({0xD83D, 0xDE00})), "\xF0\x9F\x98\x80");
  EXPECT_EQ(readUnicodeOf(unicodeField({'a', 0, 0xE9})), "a\xC3\xA9");
  EXPECT_EQ(readUnicodeOf(unicodeField({'\\', 'U', '+', '0', '0', 'B', '0'})), "\\U+00B0");  // no escapes
}

TEST(TextFields, BitDoubleIntoStoresAndReturns) {
  ObjectReader reader;
  reader.data.writeBitDouble(3.25);
  reader.dataCursor = BitReader(reader.data.bytes.data(), reader.data.bitCount);
  double target = 0;
  EXPECT_EQ(readBitDoubleInto(reader, &target), 3.25);
  EXPECT_EQ(target, 3.25);
}

TEST(UnicodeEscapes, Decoding) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"a\\u+00e9b", "a\xC3\xA9" "b"},
      {"\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"},
      {"\\U+D83Dx", "\\U+D83Dx"},       // lone high surrogate copied
      {"\\U+DE00", "\\U+DE00"},         // lone low surrogate copied
      {"\\U+00G0\\U+0041", "\\U+00G0A"},  // a broken escape is copied, the next one still works
      {"end \\U+00", "end \\U+00"},     // too short to be an escape
  };
  for (const Case& c : cases) EXPECT_EQ(decodeUnicodeEscapes(c.text), c.expected) << c.text;
}

TEST(UnicodeEscapes, AppendUtf8Lengths) {
  for (auto [cp, length] : std::vector<std::pair<std::uint32_t, std::size_t>>{
           {0x7F, 1}, {0x80, 2}, {0x7FF, 2}, {0x800, 3}, {0xFFFF, 3}, {0x10000, 4}}) {
    std::string out;
    appendUtf8(out, cp);
    EXPECT_EQ(out.size(), length) << cp;
  }
}

}  // namespace
}  // namespace kdraw::dwg
