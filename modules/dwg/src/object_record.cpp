/*
 * Decodes and encodes the framed object records of an objects stream: a modular-short body size in
 * bytes, a modular-char count of handle bits, a bit body holding the two-bit type form, the type,
 * the data bits and the trailing handle bits, then a little-endian CRC-16 over everything before
 * it. decodeObjectRecord splits the record at a byte offset into data and handle bit streams and
 * checks its CRC. serializeObjectRecord rebuilds the same framing from those streams.
 * finishObjectRecord turns an ObjectWriter's streams into a record ready for serializing, folding
 * the R2007 string stream into the data.
 */
#include "torv/dwg/object_record.hpp"

#include <array>

#include "bit_access.hpp"
#include "torv/dwg/bit_reader.hpp"

namespace kdraw::dwg {
namespace {

// The decoder and the encoder both start the CRC from this seed, so records written here check out
// when read back.
constexpr std::uint16_t kRecordCrcSeed = 0xC0C1;

// Sizes of 2^31 bytes and more are impossible in an objects stream; refusing
// them keeps every offset below in range.
constexpr std::uint64_t kSizeLimit = std::uint64_t{1} << 31;

// Builds at compile time the 256-entry table for the byte-at-a-time loop in crc16: each entry is
// its byte run through eight steps of shifting right, XORing 0xA001 whenever the bit shifted out
// was 1.
constexpr std::array<std::uint16_t, 256> makeCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned reg = byte;
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 1) ? (reg >> 1) ^ 0xA001 : reg >> 1;
    table[byte] = static_cast<std::uint16_t>(reg);
  }
  return table;
}
constexpr auto kCrcTable = makeCrcTable();

// Form 0 stores the type in one byte, and form 1 stores it as one byte offset by 0x1F0, so byte 4
// gives 500. Forms 2 and 3 store two bytes, low byte first.
std::int32_t readTypeOfForm(BitReader& cursor, unsigned form) {
  if (form == 0) return cursor.readRawChar();
  if (form == 1) return cursor.readRawChar() + 0x1F0;
  const unsigned low = cursor.readRawChar();
  const unsigned high = cursor.readRawChar();
  return static_cast<std::int32_t>(low + 256 * high);
}

void appendLittleEndian16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void writeRawShort(BitWriter& out, std::uint32_t value) {
  out.writeBits(value & 0xFF, 8);
  out.writeBits((value >> 8) & 0xFF, 8);
}

}  // namespace

// Each byte is XORed into the register's low byte to pick a table entry, which is then XORed with
// the register shifted right by eight; a length of zero returns the seed unchanged.
std::uint16_t crc16(const std::uint8_t* bytes, std::size_t length, std::uint16_t seed) noexcept {
  unsigned reg = seed;
  for (std::size_t i = 0; i < length; ++i) reg = (reg >> 8) ^ kCrcTable[(reg ^ bytes[i]) & 0xFF];
  return static_cast<std::uint16_t>(reg);
}

// On any framing failure the record comes back as default-constructed, with neither bit stream
// filled and no CRC compared.
ObjectRecord decodeObjectRecord(const std::uint8_t* bytes, std::size_t length, std::size_t offset) {
  ObjectRecord record;
  if (bytes == nullptr || offset >= length) return record;
  BitReader cursor(bytes, static_cast<std::uint64_t>(length) * 8);
  cursor.position = static_cast<std::uint64_t>(offset) * 8;

  const std::uint64_t size = detail::readModularShortWide(cursor);
  const std::uint64_t handleBits = detail::readModularCharWide(cursor);
  // A zero size, a size of 2^31 or more, or a handle bit count wider than 32 bits ends the decode.
  if (size == 0 || size >= kSizeLimit || handleBits > 0xFFFFFFFFu) return record;
  const std::uint64_t bodyStart = cursor.position;
  // The body plus its two CRC bytes must lie inside the buffer, and the handle bits cannot exceed
  // the body's bits.
  if (bodyStart / 8 + size + 2 > length || handleBits > 8 * size) return record;

  record.typeForm = cursor.readBitPair();
  record.type = readTypeOfForm(cursor, record.typeForm);
  const std::uint64_t bodyEnd = bodyStart + 8 * size;
  // The handle stream is the last handleBits bits of the body, so it is located by counting back
  // from the body's end.
  const std::uint64_t handleStart = bodyEnd - handleBits;
  if (handleStart < cursor.position) return record;  // the handle stream would overlap the type

  record.data.appendBitRange(bytes, cursor.position, handleStart - cursor.position);
  record.handles.appendBitRange(bytes, handleStart, handleBits);
  // The CRC sits in the two bytes after the body and covers the record from its size field, at
  // offset, up to them.
  const std::size_t crcAt = static_cast<std::size_t>(bodyEnd / 8);
  const unsigned stored = bytes[crcAt] | (bytes[crcAt + 1] << 8);
  record.crcOk = stored == crc16(bytes + offset, crcAt - offset, kRecordCrcSeed);
  return record;
}

std::vector<std::uint8_t> serializeObjectRecord(const ObjectRecord& record) {
  // The form's two bits decide how the type is written, so the same two bits
  // decide how many type bytes follow.
  const unsigned form = record.typeForm & 3;
  const auto type = static_cast<std::uint32_t>(record.type);
  BitWriter body;
  body.writeBits(form, 2);
  if (form == 0) {
    body.writeBits(type & 0xFF, 8);
  } else if (form == 1) {
    body.writeBits((type + 16) & 0xFF, 8);  // type - 0x1F0 for types 496 to 751
  } else {
    body.writeBits(type & 0xFF, 8);
    body.writeBits((type >> 8) & 0xFF, 8);
  }
  body.appendBits(record.data);
  body.appendBits(record.handles);
  std::uint64_t handleBits = record.handles.bitCount;
  // Padding bits of 1 fill the last byte and are counted as handle bits, so a decoder counting
  // handleBits back from the body's end lands exactly where the handles begin.
  while (body.bitCount % 8 != 0) {
    body.writeBit(true);
    ++handleBits;
  }

  std::vector<std::uint8_t> out;
  out.reserve(body.bytes.size() + 12);
  // The size goes out in 15-bit groups, low first, as 16-bit words; every word but the last has
  // its top bit set, so 0x9000 bytes give the words 0x9000 and 0x0001.
  std::uint64_t size = body.bitCount / 8;
  while (size > 0x7FFF) {
    appendLittleEndian16(out, static_cast<std::uint32_t>((size & 0x7FFF) | 0x8000));
    size >>= 15;
  }
  appendLittleEndian16(out, static_cast<std::uint32_t>(size));
  // The handle bit count goes out in 7-bit groups, low first, with bit 7 set on every byte but the
  // last: 300 gives 0xAC, then 0x02.
  while (handleBits >= 128) {
    out.push_back(static_cast<std::uint8_t>(0x80 | (handleBits & 0x7F)));
    handleBits >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(handleBits));
  out.insert(out.end(), body.bytes.begin(), body.bytes.end());
  // The CRC covers the size fields and the body written just before it.
  appendLittleEndian16(out, crc16(out.data(), out.size(), kRecordCrcSeed));
  return out;
}

ObjectRecord finishObjectRecord(const ObjectWriter& writer, std::int32_t type, std::uint8_t typeForm,
                                bool r2007Layout) {
  ObjectRecord record;
  record.crcOk = true;
  record.type = type;
  record.typeForm = typeForm;
  record.data = writer.data;
  // In the R2007 layout the data stream ends with the string stream, then its bit length, then a
  // flag bit that says whether strings were used.
  if (r2007Layout) {
    if (writer.stringsUsed) {
      record.data.appendBits(writer.strings);
      const std::uint64_t stringBits = writer.strings.bitCount;
      // Lengths below 0x8000 take one raw short. Larger ones take the bits above bit 15 first,
      // then the low 15 bits with 0x8000 set, so 70000 gives 2 and then 37232.
      if (stringBits < 0x8000) {
        writeRawShort(record.data, static_cast<std::uint32_t>(stringBits));
      } else {
        writeRawShort(record.data, static_cast<std::uint32_t>((stringBits >> 15) & 0xFFFF));
        writeRawShort(record.data, static_cast<std::uint32_t>((stringBits & 0x7FFF) | 0x8000));
      }
      record.data.writeBit(true);
    } else {
      record.data.writeBit(false);
    }
  }
  record.handles = writer.handles;
  return record;
}

}  // namespace kdraw::dwg
