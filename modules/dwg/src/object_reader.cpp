/*
 * Holds an object record's data and handle bit buffers, with data, string and handle cursors over
 * them. The constructor finds where the data ends and where the string stream lies, from the flag
 * and size stored at the end of the data. The read helpers then advance the matching cursor, and
 * malformed marks a handle or byte count the stream cannot hold. consumedExactly checks afterwards
 * that every cursor stopped at its end. Because the cursors point into the reader's own buffers,
 * every copy and move rebinds them with pointCursors.
 */
#include "torv/dwg/object_reader.hpp"

#include <bit>
#include <cstring>

#include "bit_access.hpp"
#include "torv/dwg/object_record.hpp"

namespace kdraw::dwg {
namespace {

// Caps how many records readEed collects.
constexpr std::size_t kMaxEedRecords = 4096;

// 16 bits from a bit position that may lie before the start of the data,
// where bits read as zero; the first byte is the low one (RS).
std::uint32_t rawShortAt(const BitWriter& bits, std::int64_t first) {
  std::uint32_t value = 0;
  for (int i = 0; i < 16; ++i) {
    const std::int64_t at = first + i;
    unsigned bit = 0;
    if (at >= 0 && static_cast<std::uint64_t>(at) < bits.bytes.size() * 8)
      bit = (bits.bytes[static_cast<std::size_t>(at >> 3)] >> (7 - (at & 7))) & 1;
    value = (value << 1) | bit;
  }
  // Bits are gathered high bit first, then the two bytes are swapped so the first byte is the low
  // one: bytes 0x34, 0x12 give 0x1234.
  return (value >> 8) | ((value & 0xFF) << 8);
}

bool bitAt(const BitWriter& bits, std::uint64_t at) {
  return at < bits.bytes.size() * 8 && ((bits.bytes[static_cast<std::size_t>(at >> 3)] >> (7 - (at & 7))) & 1);
}

// BD: 00 a raw double, 01 one, 10 and 11 zero.
double readBitDouble(BitReader& cursor) {
  switch (cursor.readBitPair()) {
    case 0: return cursor.readRawDouble();
    case 1: return 1.0;
    default: return 0.0;
  }
}

}  // namespace

ObjectReader::ObjectReader(const ObjectRecord& record, bool isR2013OrLater_)
    : data(record.data), handles(record.handles), handleBits(record.handles.bitCount), isR2013OrLater(isR2013OrLater_) {
  pointCursors();
  const std::uint64_t n = data.bitCount;
  if (n == 0) return;
  // The last data bit says whether a string stream precedes it; its size
  // sits just before the flag, 16 bits or 32 when the size needs them.
  const std::uint64_t flagAt = n - 1;
  // Without a string stream the data must end just before the flag bit, so both ends start there.
  dataEnd = stringEnd = flagAt;
  if (!bitAt(data, flagAt) || flagAt <= 15) return;
  const auto signedN = static_cast<std::int64_t>(n);
  // The low word fills the 16 bits that end just before the flag. For example, n 1000 with the
  // flag set and low 64 gives stringEnd 983 and dataEnd 919, where the string cursor starts.
  const std::uint32_t low = rawShortAt(data, signedN - 17);
  std::uint64_t stringBits = low;
  std::uint64_t fieldBits = 16;
  if (low & 0x8000) {
    const std::uint32_t high = rawShortAt(data, signedN - 33);
    // When the low word's high bit is set, the word before it adds high * 32768 to the low 15
    // bits.
    stringBits = static_cast<std::uint64_t>(high) * 32768 + (low & 0x7FFF);
    fieldBits = 32;
  }
  if (flagAt < stringBits + fieldBits) return;  // a size that does not fit: no string stream
  stringEnd = flagAt - fieldBits;
  dataEnd = stringEnd - stringBits;
  stringCursor.position = dataEnd;
}

ObjectReader::ObjectReader(const ObjectReader& other)
    : data(other.data),
      handles(other.handles),
      dataCursor(other.dataCursor),
      stringCursor(other.stringCursor),
      handleCursor(other.handleCursor),
      dataEnd(other.dataEnd),
      stringEnd(other.stringEnd),
      handleBits(other.handleBits),
      isR2013OrLater(other.isR2013OrLater),
      malformed(other.malformed) {
  // The copied cursors still point into the other reader's buffers, so they are rebound to this
  // reader's copies.
  pointCursors();
}

ObjectReader::ObjectReader(ObjectReader&& other) noexcept
    : data(std::move(other.data)),
      handles(std::move(other.handles)),
      dataCursor(other.dataCursor),
      stringCursor(other.stringCursor),
      handleCursor(other.handleCursor),
      dataEnd(other.dataEnd),
      stringEnd(other.stringEnd),
      handleBits(other.handleBits),
      isR2013OrLater(other.isR2013OrLater),
      malformed(other.malformed) {
  pointCursors();
  // The other reader's buffers were moved out, so its cursors are rebound and clamped to whatever
  // it now holds.
  other.pointCursors();
}

ObjectReader& ObjectReader::operator=(const ObjectReader& other) {
  // Copies into a temporary and move-assigns it, which rebinds the cursors.
  if (this != &other) *this = ObjectReader(other);
  return *this;
}

ObjectReader& ObjectReader::operator=(ObjectReader&& other) noexcept {
  if (this == &other) return *this;
  data = std::move(other.data);
  handles = std::move(other.handles);
  dataCursor = other.dataCursor;
  stringCursor = other.stringCursor;
  handleCursor = other.handleCursor;
  dataEnd = other.dataEnd;
  stringEnd = other.stringEnd;
  handleBits = other.handleBits;
  isR2013OrLater = other.isR2013OrLater;
  malformed = other.malformed;
  pointCursors();
  other.pointCursors();
  return *this;
}

// Keeps each cursor's position but bases it on this reader's own bytes; the
// string cursor reads the data bytes.
void ObjectReader::pointCursors() noexcept {
  const std::uint64_t dataSize = static_cast<std::uint64_t>(data.bytes.size()) * 8;
  dataCursor.data = stringCursor.data = data.bytes.data();
  dataCursor.size = stringCursor.size = dataSize;
  handleCursor.data = handles.bytes.data();
  handleCursor.size = static_cast<std::uint64_t>(handles.bytes.size()) * 8;
  if (dataCursor.position > dataSize) dataCursor.position = dataSize;
  if (stringCursor.position > dataSize) stringCursor.position = dataSize;
  if (handleCursor.position > handleCursor.size) handleCursor.position = handleCursor.size;
}

// Returns true only when nothing is malformed, the data cursor sits at dataEnd, the string cursor
// sits at stringEnd when a string stream exists, and fewer than 8 handle bits remain, all of them
// set. For example, with handleBits 45 and the cursor at 40, bits 40 to 44 must all be 1.
bool ObjectReader::consumedExactly() const {
  if (malformed || dataCursor.position != dataEnd) return false;
  if (dataEnd != stringEnd && stringCursor.position != stringEnd) return false;
  const std::uint64_t at = handleCursor.position;
  if (at > handleBits || handleBits - at >= 8) return false;
  for (std::uint64_t bit = at; bit < handleBits; ++bit)
    if (!bitAt(handles, bit)) return false;
  return true;
}

HandleRef ObjectReader::readHandle() {
  unsigned byteCount = 0;
  const HandleRef handle = detail::readHandleCounted(handleCursor, byteCount);
  // A handle longer than 8 bytes marks the reader malformed but is still returned.
  if (byteCount > 8) malformed = true;
  return handle;
}

HandleRef ObjectReader::readDataHandle() {
  unsigned byteCount = 0;
  const HandleRef handle = detail::readHandleCounted(dataCursor, byteCount);
  if (byteCount > 8) malformed = true;
  return handle;
}

void ObjectReader::readCmColor(CmColor& color) {
  color.index = static_cast<std::int16_t>(dataCursor.readBitShort());
  color.rgb = dataCursor.readBitLong();
  color.flags = dataCursor.readRawChar();
  // The names are cleared so a colour without the flag bits carries none over from an earlier
  // read.
  color.name.clear();
  color.bookName.clear();
  if (color.flags & 1) readStringStreamText(color.name);
  if (color.flags & 2) readStringStreamText(color.bookName);
}

void ObjectReader::readStringStreamText(std::vector<std::uint16_t>& units) {
  units.clear();
  // The count is a signed short, so zero or a negative count gives empty text. Each unit is two
  // raw bytes, low first.
  const auto count = static_cast<std::int16_t>(stringCursor.readBitShort());
  if (count <= 0) return;
  units.reserve(static_cast<std::size_t>(count));  // at most 32767 units
  for (std::int16_t i = 0; i < count; ++i) {
    const unsigned low = stringCursor.readRawChar();
    const unsigned high = stringCursor.readRawChar();
    units.push_back(static_cast<std::uint16_t>(low | (high << 8)));
  }
}

Point3 ObjectReader::readPoint3() {
  Point3 point;
  point.x = readBitDouble(dataCursor);
  point.y = readBitDouble(dataCursor);
  point.z = readBitDouble(dataCursor);
  return point;
}

std::array<double, 2> ObjectReader::readRawDoublePair() {
  const double x = dataCursor.readRawDouble();
  const double y = dataCursor.readRawDouble();
  return {x, y};
}

void ObjectReader::readBytes(std::vector<std::uint8_t>& bytes, std::size_t n) {
  bytes.clear();
  const std::uint64_t left = dataCursor.position < dataCursor.size ? dataCursor.size - dataCursor.position : 0;
  if (n > left / 8) {  // more than the stream holds: reserve nothing
    malformed = true;
    return;
  }
  bytes.resize(n);
  // On a byte boundary the bytes are copied directly; otherwise each byte is assembled from 8
  // bits.
  if ((dataCursor.position & 7) == 0) {
    if (n != 0) std::memcpy(bytes.data(), dataCursor.data + (dataCursor.position >> 3), n);
    dataCursor.position += static_cast<std::uint64_t>(n) * 8;
    return;
  }
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(detail::takeBits(dataCursor, 8));
}

// Stops at a non-positive size, after 4096 records, or once malformed is set after a record's
// bytes are read. A record whose bytes do not fit is not kept, and malformed stays set.
void ObjectReader::readEed(std::vector<DwgEed>& eed) {
  eed.clear();
  while (eed.size() < kMaxEedRecords) {
    const auto size = static_cast<std::int16_t>(dataCursor.readBitShort());
    if (size <= 0) return;
    DwgEed record;
    const HandleRef app = readDataHandle();
    record.appCode = app.code;
    record.appHandle = app.value;
    readBytes(record.bytes, static_cast<std::size_t>(size));
    if (malformed) return;
    eed.push_back(std::move(record));
  }
}

}  // namespace kdraw::dwg
