/*
 * Checks the conversion between packed 32-bit colour values and Color, and the readers of a colour
 * field. A field holds an index, a value and flags, and its name and book name come either from
 * the data stream or from a separate string stream. The last test covers the bare R2000 form and
 * the numbers readDimColor gives for each colour method.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drawing_builder.hpp"
#include "torv/dwg/color_values.hpp"
#include "torv/dwg/utf16.hpp"

namespace kdraw::dwg {
namespace color_test {

// Writes a colour field in the order the field readers consume it: BS index, BL packed value, then
// an 8-bit flags byte.
void writeField(BitWriter& out, std::int16_t index, std::uint32_t value, std::uint8_t flags) {
  out.writeBitShort(static_cast<std::uint16_t>(index));
  out.writeBitLong(value);
  out.writeBits(flags, 8);
}

TEST(ColorValue, DecodesByMethodAndEncodesBack) {
  bool none = true;
  const Color rgb = decodeColorValue(0xC2FF8000, &none);
  EXPECT_FALSE(none);
  EXPECT_EQ(rgb.index, 0);
  EXPECT_EQ(rgb.hasRgb, 1);
  EXPECT_EQ(rgb.red, 255);
  EXPECT_EQ(rgb.green, 128);
  EXPECT_EQ(rgb.blue, 0);
  EXPECT_EQ(encodeColorValue(rgb, false), 0xC2FF8000u);

  const struct {
    std::uint32_t value;
    std::int32_t index;
    bool none;
    std::uint32_t encoded;  // of the decoded colour
  } cases[] = {
      {0xC0000000, 256, false, 0xC0000000}, {0xC1000000, 0, false, 0xC1000000},
      {0xC3000007, 7, false, 0xC3000007},   {0xC30012FF, 255, false, 0xC30000FF},
      {0xC8000000, 0, true, 0xC1000000},    {0x12345678, 0, false, 0xC1000000},
  };
  // 0xC30012FF keeps only its low byte as index 255, so it encodes back as 0xC30000FF. An unknown
  // top byte such as 0x12 decodes to index 0 and re-encodes as 0xC1000000.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const Color color = decodeColorValue(c.value, &none);
    EXPECT_EQ(color.index, c.index);
    EXPECT_EQ(color.hasRgb, 0);
    EXPECT_EQ(none, c.none);
    EXPECT_EQ(encodeColorValue(color, false), c.encoded);
  }
  EXPECT_EQ(decodeColorValue(0xC8000000).index, 0);  // without a flag the "none" is lost
  // The none flag overrides the colour, so an empty Color encodes as 0xC8000000, while index 0
  // without the flag gives 0xC1000000.
  EXPECT_EQ(encodeColorValue(Color{}, true), 0xC8000000u);
  EXPECT_EQ(encodeColorValue(Color{0}, false), 0xC1000000u);
}

TEST(ColorField, NamesFollowInTheObjectsTextForm) {
  // R2004: two TV names in the data stream, then the next field.
  BitWriter bits;
  // With flags 3 the reader consumes two texts after the field; the trailing BL 77 checks that it
  // stops just past the second name.
  writeField(bits, 5, 0xC2102030, 3);
  testing::writeCodePageText(bits, "Red");
  testing::writeCodePageText(bits, "Book");
  bits.writeBitLong(77);
  BitReader data(bits.bytes.data(), bits.bitCount);
  bool none = true;
  const Color color = readColor(data, TextSource{true, &data, nullptr}, &none);
  EXPECT_EQ(color.hasRgb, 1);
  EXPECT_EQ(color.red, 0x10);
  EXPECT_FALSE(none);
  EXPECT_EQ(data.readBitLong(), 77u);

  // R2007 on: the names come from the string stream.
  BitWriter strings;
  testing::writeUnicodeText(strings, "Red");
  testing::writeUnicodeText(strings, "Book");
  BitWriter fieldBits;
  writeField(fieldBits, 5, 0xC3000009, 3);
  BitReader fieldData(fieldBits.bytes.data(), fieldBits.bitCount);
  BitReader stringData(strings.bytes.data(), strings.bitCount);
  // Here the field bits hold no names: both come from the string reader, which must be consumed to
  // its end.
  const ColorField field = readColorField(fieldData, &stringData);
  EXPECT_EQ(field.index, 5);
  EXPECT_EQ(field.rgb, 0xC3000009u);
  EXPECT_EQ(field.flags, 3);
  EXPECT_EQ(utf16ToUtf8(field.name), "Red");
  EXPECT_EQ(utf16ToUtf8(field.bookName), "Book");
  EXPECT_EQ(stringData.position, stringData.size);

  BitReader again(fieldBits.bytes.data(), fieldBits.bitCount);
  // Without a string stream the names stay empty, and the field reader still ends exactly at the
  // field's last bit.
  const ColorField withoutStream = readColorField(again, nullptr);
  EXPECT_TRUE(withoutStream.name.empty());
  EXPECT_EQ(again.position, fieldBits.bitCount);
}

TEST(ColorField, ReleaseFormsAndDimensionStyleNumbers) {
  BitWriter r2000;
  r2000.writeBitShort(static_cast<std::uint16_t>(-5));
  r2000.writeBitShort(static_cast<std::uint16_t>(-5));
  BitReader data(r2000.bytes.data(), r2000.bitCount);
  const TextSource texts{true, &data, nullptr};
  // The R2000 form is a bare BS, so -5 comes back as a signed index, and readDimColor with false
  // reads the same form as a number.
  EXPECT_EQ(readColorForRelease(data, DwgVersion::R2000, texts).index, -5);
  EXPECT_EQ(readDimColor(data, false, texts), -5.0);

  const struct {
    std::uint32_t value;
    double number;
  } cases[] = {{0xC0000000, 256}, {0xC1000000, 0}, {0xC2102030, 0x1102030}, {0xC3000011, 17}, {0xC8000000, 0}};
  // With true, readDimColor reads the full field: C0 gives 256, C1 and C8 give 0, C3 gives its
  // index, and RGB 0x102030 gives 0x1102030, the colour plus 0x1000000, above every index number.
  for (const auto& c : cases) {
    BitWriter bits;
    writeField(bits, 1, c.value, 0);
    BitReader field(bits.bytes.data(), bits.bitCount);
    EXPECT_EQ(readDimColor(field, true, TextSource{true, &field, nullptr}), c.number) << c.value;
  }
  BitWriter later;
  writeField(later, 1, 0xC3000004, 0);
  BitReader field(later.bytes.data(), later.bitCount);
  // From R2004 the release form is the full field, so index 4 comes from the low byte of
  // 0xC3000004.
  EXPECT_EQ(readColorForRelease(field, DwgVersion::R2004, TextSource{true, &field, nullptr}).index, 4);
}

}  // namespace color_test
}  // namespace kdraw::dwg
