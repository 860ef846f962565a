/*
 * BitWriter appends bits most significant first. bitCount is the write position, and bytes grow
 * one zeroed byte at a time, so values are ORed into place. The encoders choose the prefixes that
 * BitReader decodes, taking the short forms for 0, 256, small values and 1.0. appendBits and
 * appendBitRange copy bit runs from another buffer at any alignment.
 */
#include "torv/dwg/bit_writer.hpp"

#include <bit>

#include "bit_access.hpp"

namespace kdraw::dwg {

void BitWriter::writeBit(bool bit) { writeBits(bit ? 1 : 0, 1); }

// Relies on the bytes past bitCount being zero. For example, at bitCount 5 a 6-bit value puts its
// top 3 bits in the current byte and the rest at the top of a new one.
void BitWriter::writeBits(std::uint64_t value, unsigned n) {
  if (n > 64) n = 64;  // wider fields do not exist; this keeps the shifts defined
  while (n > 0) {
    if ((bitCount >> 3) >= bytes.size()) bytes.push_back(0);
    const unsigned freeBits = 8 - static_cast<unsigned>(bitCount & 7);
    const unsigned take = n < freeBits ? n : freeBits;
    const unsigned chunk = static_cast<unsigned>(value >> (n - take)) & ((1u << take) - 1);
    bytes[bitCount >> 3] |= static_cast<std::uint8_t>(chunk << (freeBits - take));
    bitCount += take;
    n -= take;
  }
}

// Values 1 to 255 take 10 bits, 0 and 256 take 2, and any other value takes 18.
void BitWriter::writeBitShort(std::uint16_t value) {
  if (value == 0) {
    writeBits(0b10, 2);
  } else if (value == 256) {
    writeBits(0b11, 2);
  } else if (value < 256) {
    writeBits(0b01, 2);
    writeBits(value, 8);
  } else {
    writeBits(0b00, 2);
    writeBits(static_cast<std::uint16_t>((value >> 8) | (value << 8)), 16);  // low byte first
  }
}

void BitWriter::writeBitLong(std::uint32_t value) {
  if (value == 0) {
    writeBits(0b10, 2);
  } else if (value < 256) {
    writeBits(0b01, 2);
    writeBits(value, 8);
  } else {
    writeBits(0b00, 2);
    writeBits(__builtin_bswap32(value), 32);
  }
}

void BitWriter::writeBitDouble(double value) {
  // Testing the bit pattern sends -0.0, which compares equal to 0, through the raw path, so its
  // sign survives.
  if (std::bit_cast<std::uint64_t>(value) == 0) {
    writeBits(0b10, 2);
  } else if (value == 1.0) {
    writeBits(0b01, 2);
  } else {
    writeBits(0b00, 2);
    writeRawDouble(value);
  }
}

void BitWriter::writeRawDouble(double value) { writeBits(__builtin_bswap64(std::bit_cast<std::uint64_t>(value)), 64); }

// Uses the fewest bytes that hold the value. For example, 0x1A3 writes a count of 2, and 0 writes
// a count of 0 with no value bytes.
void BitWriter::writeHandle(std::uint8_t code, std::uint64_t value) {
  unsigned byteCount = 0;
  for (std::uint64_t rest = value; rest != 0; rest >>= 8) ++byteCount;
  writeBits(code & 0xF, 4);
  writeBits(byteCount, 4);
  writeBits(value, 8 * byteCount);
}

void BitWriter::appendBits(const BitWriter& other) {
  // A buffer appended to itself is copied first, because writing would grow the very bytes being
  // read.
  if (&other == this) {
    const BitWriter copy = other;
    appendBits(copy);
    return;
  }
  const std::uint64_t held = static_cast<std::uint64_t>(other.bytes.size()) * 8;
  // Copies no more bits than the source bytes actually hold.
  appendBitRange(other.bytes.data(), 0, other.bitCount < held ? other.bitCount : held);
}

void BitWriter::appendBitRange(const std::uint8_t* source, std::uint64_t first, std::uint64_t count) {
  if (count == 0) return;
  // Byte-aligned on both sides: copy whole bytes, then the tail bit by bit.
  if ((first & 7) == 0 && (bitCount & 7) == 0 && bytes.size() * 8 == bitCount) {
    const std::uint64_t whole = count >> 3;
    bytes.insert(bytes.end(), source + (first >> 3), source + (first >> 3) + whole);
    bitCount += whole * 8;
    first += whole * 8;
    count -= whole * 8;
  }
  while (count > 0) {
    const unsigned take = count < 56 ? static_cast<unsigned>(count) : 56;
    writeBits(detail::gatherBits(source, first, take), take);
    first += take;
    count -= take;
  }
}

}  // namespace kdraw::dwg
