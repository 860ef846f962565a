/*
 * Reads counted strings from a bit stream. readText takes single bytes, maps them through
 * Windows-1252 to UTF-8 and then expands \U+ escapes. readUnicodeText takes little-endian 16-bit
 * units and joins surrogate pairs. In both, the count comes from a bit short, and a count of zero
 * or below gives an empty text.
 */
#include "torv/dwg/text_fields.hpp"

#include <cstdint>

#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/text_escapes.hpp"

namespace kdraw::dwg {
namespace {

// Windows-1252 from 0x80 to 0x9F; its five undefined positions keep their
// own number.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::uint32_t windows1252(std::uint8_t byte) {
  // Only bytes 0x80 to 0x9F go through the table; every other byte is its own code point.
  return byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : byte;
}

std::uint16_t readUnit(BitReader& cursor) {
  const std::uint16_t low = cursor.readRawChar();
  // The low byte comes first.
  return static_cast<std::uint16_t>(low | (cursor.readRawChar() << 8));
}

}  // namespace

std::string readText(BitReader& cursor) {
  const auto n = static_cast<std::int16_t>(cursor.readBitShort());
  if (n <= 0) return {};
  std::string text;
  for (std::int16_t i = 0; i < n; ++i) {
    const std::uint8_t byte = cursor.readRawChar();
    if (byte != 0) appendUtf8(text, windows1252(byte));  // a zero byte does not end the text
  }
  return decodeUnicodeEscapes(text);
}

std::string readUnicodeText(BitReader& cursor) {
  const auto n = static_cast<std::int16_t>(cursor.readBitShort());
  if (n <= 0) return {};
  std::string text;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint16_t unit = readUnit(cursor);
    if (unit == 0) continue;
    // A high surrogate that is the last unit is written on its own, and a lone low surrogate also
    // goes through unchanged. Unlike readText, no escapes are expanded here.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n) {
      const std::uint16_t next = readUnit(cursor);
      ++i;  // the unit after a high surrogate is consumed whatever it is
      if (next >= 0xDC00 && next <= 0xDFFF)
        appendUtf8(text, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) + (next - 0xDC00));
      else
        appendUtf8(text, 0xFFFD);
      continue;
    }
    appendUtf8(text, unit);
  }
  return text;
}

// Stores the next bit double through target and also returns it.
double readBitDoubleInto(ObjectReader& reader, double* target) {
  const double value = reader.dataCursor.readBitDouble();
  *target = value;
  return value;
}

}  // namespace kdraw::dwg
