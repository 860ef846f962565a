#include "torv/dwg/field_writers.hpp"

#include <bit>

#include "torv/dwg/bit_writer.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/object_record.hpp"

namespace kdraw::dwg {
namespace {

// A reader takes a TU's count as a signed 16-bit value.
constexpr std::size_t kMaxTextUnits = 0x7FFF;
constexpr std::size_t kMaxEedBytes = 0x7FFF;

bool isHighSurrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

void writeCmColor(ObjectWriter& writer, const CmColor& color) {
  writer.data.writeBitShort(static_cast<std::uint16_t>(color.index));
  writer.data.writeBitLong(color.rgb);
  writer.data.writeBits(color.flags, 8);
  if (color.flags & 1) writeText(writer, color.name);
  if (color.flags & 2) writeText(writer, color.bookName);
}

void writeText(ObjectWriter& writer, const std::vector<std::uint16_t>& units) {
  // Writing more units than the count says would shift every later text of
  // the object; cut instead, and never between the halves of a pair.
  std::size_t count = units.size();
  if (count > kMaxTextUnits) {
    count = kMaxTextUnits;
    if (isHighSurrogate(units[count - 1])) --count;
  }
  writer.strings.writeBitShort(static_cast<std::uint16_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    writer.strings.writeBits(units[i] & 0xFF, 8);
    writer.strings.writeBits(units[i] >> 8, 8);
  }
  writer.stringsUsed = true;
}

void writeExtrusion(BitWriter& out, double x, double y, double z) {
  if (x == 0 && y == 0 && z == 1) {
    out.writeBit(true);
    return;
  }
  out.writeBit(false);
  out.writeBitDouble(x);
  out.writeBitDouble(y);
  out.writeBitDouble(z);
}

void writeThickness(BitWriter& out, double value) {
  if (std::bit_cast<std::uint64_t>(value) == 0) {
    out.writeBit(true);
    return;
  }
  out.writeBit(false);
  out.writeBitDouble(value);
}

void writeDefaultedDouble(BitWriter& out, double value, double defaultValue) {
  const auto v = std::bit_cast<std::uint64_t>(value);
  const auto d = std::bit_cast<std::uint64_t>(defaultValue);
  const auto byteOf = [v](int i) { return (v >> (8 * i)) & 0xFF; };
  if (v == d) {
    out.writeBits(0b00, 2);
  } else if ((v >> 32) == (d >> 32)) {
    out.writeBits(0b01, 2);
    for (int i = 0; i < 4; ++i) out.writeBits(byteOf(i), 8);
  } else if ((v >> 48) == (d >> 48)) {
    out.writeBits(0b10, 2);
    out.writeBits(byteOf(4), 8);
    out.writeBits(byteOf(5), 8);
    for (int i = 0; i < 4; ++i) out.writeBits(byteOf(i), 8);
  } else {
    out.writeBits(0b11, 2);
    out.writeRawDouble(value);
  }
}

void writePoint3(BitWriter& out, const Point3& point) {
  out.writeBitDouble(point.x);
  out.writeBitDouble(point.y);
  out.writeBitDouble(point.z);
}

void writeRawDoublePair(BitWriter& out, double x, double y) {
  out.writeRawDouble(x);
  out.writeRawDouble(y);
}

void writeFixedBytes(BitWriter& out, const std::vector<std::uint8_t>& bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out.writeBits(i < bytes.size() ? bytes[i] : 0, 8);
}

void writeEed(BitWriter& out, const std::vector<DwgEed>& eed) {
  for (const DwgEed& record : eed) {
    // A reader takes the size as a signed 16-bit value, so a larger record
    // would end the list early and shift the fields after it.
    if (record.bytes.empty() || record.bytes.size() > kMaxEedBytes) continue;
    out.writeBitShort(static_cast<std::uint16_t>(record.bytes.size()));
    out.writeHandle(record.appCode, record.appHandle);
    for (std::uint8_t byte : record.bytes) out.writeBits(byte, 8);
  }
  out.writeBitShort(0);
}

}  // namespace kdraw::dwg
