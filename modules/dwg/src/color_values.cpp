/*
 * Translates the packed 32-bit colour values of the R2004 and later forms into Color records and
 * back, and reads colour fields from a bit stream. The top byte of a value picks the method and
 * the low bytes carry an index or an RGB triple. readColor and readDimColor both go through the
 * reader that skips the colour and book names, while readColorField keeps those names as UTF-16
 * text. A release of R2000 stores only a signed index, which readColorForRelease reads directly.
 */
#include "torv/dwg/color_values.hpp"

#include "torv/dwg/text_fields.hpp"
#include "torv/dwg/utf16.hpp"

namespace kdraw::dwg {
namespace {

// The R2004 form: BS colour number, BL value, RC flags and the names the
// flags announce. The names go nowhere.
std::uint32_t readColorValueDroppingNames(BitReader& data, const TextSource& texts) {
  // The BS colour number is read only to move past it; the value returned is the BL that follows.
  data.readBitShort();
  const std::uint32_t value = data.readBitLong();
  const std::uint8_t flags = data.readRawChar();
  // The names must still be read so that the cursor ends after the record: bit 1 announces the
  // colour name and bit 2 the book name.
  if (flags & 1) (void)readObjectText(texts);
  if (flags & 2) (void)readObjectText(texts);
  return value;
}

}  // namespace

Color decodeColorValue(std::uint32_t value, bool* none) {
  if (none) *none = false;
  Color color;
  color.index = 0;
  // The top byte is the method. Example: 0xC2FF8000 gives hasRgb with red 255, green 128 and blue
  // 0, and 0xC3000007 gives index 7.
  switch (value >> 24) {
    case 0xC0: color.index = 256; break;
    case 0xC2:
      color.hasRgb = 1;
      color.red = static_cast<std::uint8_t>(value >> 16);
      color.green = static_cast<std::uint8_t>(value >> 8);
      color.blue = static_cast<std::uint8_t>(value);
      break;
    case 0xC3: color.index = static_cast<std::int32_t>(value & 0xFF); break;
    case 0xC8:
      // The 0xC8 method shows only through *none; the returned colour keeps index 0.
      if (none) *none = true;
      break;
    default: break;  // 0xC1 by block, and methods the format does not use
  }
  return color;
}

std::uint32_t encodeColorValue(const Color& color, bool none) {
  // none wins over anything color holds, and hasRgb wins over the index below.
  if (none) return 0xC8000000u;
  if (color.hasRgb)
    return 0xC2000000u | std::uint32_t{color.red} << 16 | std::uint32_t{color.green} << 8 | color.blue;
  if (color.index == 256) return 0xC0000000u;
  // Index 0 is written as the 0xC1 method; any other index keeps only its low byte, so 300 becomes
  // 0xC300002C.
  if (color.index == 0) return 0xC1000000u;
  return 0xC3000000u | (static_cast<std::uint32_t>(color.index) & 0xFF);
}

Color readColor(BitReader& data, const TextSource& texts, bool* none) {
  return decodeColorValue(readColorValueDroppingNames(data, texts), none);
}

Color readColorForRelease(BitReader& data, DwgVersion version, const TextSource& texts) {
  // Only R2000 takes the bare index path; every other release goes through the R2004 form.
  if (version != DwgVersion::R2000) return readColor(data, texts);
  Color color;
  color.index = static_cast<std::int16_t>(data.readBitShort());
  return color;
}

ColorField readColorField(BitReader& data, BitReader* strings) {
  ColorField field;
  field.index = static_cast<std::int16_t>(data.readBitShort());
  field.rgb = data.readBitLong();
  field.flags = data.readRawChar();
  if (field.flags & 1) field.name = readTextUtf16(strings);
  if (field.flags & 2) field.bookName = readTextUtf16(strings);
  return field;
}

double readDimColor(BitReader& data, bool r2004Form, const TextSource& texts) {
  if (!r2004Form) return static_cast<std::int16_t>(data.readBitShort());
  const std::uint32_t value = readColorValueDroppingNames(data, texts);
  switch (value >> 24) {
    case 0xC0: return 256;
    case 0xC1: return 0;
    // RGB results are tagged with bit 24 so they stay apart from indexes 0 to 256: 0xC2FF8000
    // gives 0x1FF8000.
    case 0xC2: return (value & 0xFFFFFF) | 0x1000000;
    // 0xC3 and any other method, 0xC8 included, give the low byte.
    default: return value & 0xFF;
  }
}

std::vector<std::uint16_t> readTextUtf16(BitReader* strings) {
  if (strings == nullptr) return {};
  return utf8ToUtf16(readUnicodeText(*strings));
}

}  // namespace kdraw::dwg
