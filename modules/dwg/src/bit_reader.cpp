/*
 * Implements BitReader's primitives on top of takeBits, so a read past the end yields zero bits
 * and stops at the size instead of failing. The compressed codes BS, BL and BD read a two-bit
 * prefix that picks either a payload or a fixed value. Multi-byte raw values are stored low byte
 * first; they are gathered most significant first, then byte-swapped.
 */
#include "torv/dwg/bit_reader.hpp"

#include <bit>

#include "bit_access.hpp"

namespace kdraw::dwg {

using detail::takeBits;

std::uint8_t BitReader::readBit() { return static_cast<std::uint8_t>(takeBits(*this, 1)); }

std::uint8_t BitReader::readBitPair() { return static_cast<std::uint8_t>(takeBits(*this, 2)); }

std::uint8_t BitReader::readRawChar() { return static_cast<std::uint8_t>(takeBits(*this, 8)); }

// The first stream byte lands highest and the swap moves it lowest. For example, the bytes 01 02
// 03 04 gather as 0x01020304 and return 0x04030201.
std::uint32_t BitReader::readRawLong() { return __builtin_bswap32(static_cast<std::uint32_t>(takeBits(*this, 32))); }

// The prefix 00 means a full 16-bit value, 01 one unsigned byte, 10 zero and 11 the constant 256.
std::uint16_t BitReader::readBitShort() {
  switch (readBitPair()) {
    case 0: {
      const auto bytes = static_cast<std::uint16_t>(takeBits(*this, 16));  // low byte came first
      return static_cast<std::uint16_t>((bytes >> 8) | (bytes << 8));
    }
    case 1: return readRawChar();
    case 2: return 0;
    default: return 256;
  }
}

std::uint32_t BitReader::readBitLong() {
  switch (readBitPair()) {
    case 0: return readRawLong();
    case 1: return readRawChar();
    default: return 0;  // unlike BS, code 11 is zero here
  }
}

double BitReader::readBitDouble() {
  switch (readBitPair()) {
    case 0: return readRawDouble();
    case 1: return 1.0;
    default: return 0.0;
  }
}

double BitReader::readRawDouble() { return std::bit_cast<double>(__builtin_bswap64(takeBits(*this, 64))); }

std::uint32_t BitReader::readModularChar() { return static_cast<std::uint32_t>(detail::readModularCharWide(*this)); }

HandleRef BitReader::readHandle() {
  unsigned byteCount = 0;
  return detail::readHandleCounted(*this, byteCount);
}

namespace detail {

// Each byte adds 7 bits, lowest group first, and a clear high bit ends the value. For example,
// 0x81 0x01 gives 1 + (1 << 7) = 129.
std::uint64_t readModularCharWide(BitReader& r) noexcept {
  std::uint64_t value = 0;
  for (unsigned group = 0; group < 5; ++group) {
    const auto byte = static_cast<unsigned>(takeBits(r, 8));
    value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * group);
    if ((byte & 0x80) == 0) break;
  }
  return value;
}

// The layout is a 4-bit code, then a 4-bit byte count, then that many value bytes, most
// significant first.
HandleRef readHandleCounted(BitReader& r, unsigned& byteCount) noexcept {
  HandleRef handle;
  handle.code = static_cast<std::uint8_t>(takeBits(r, 4));
  byteCount = static_cast<unsigned>(takeBits(r, 4));
  // A count above 8 cannot name a 64-bit handle; the leading bytes shift out
  // and the caller decides what such a reference means.
  for (unsigned i = 0; i < byteCount; ++i) handle.value = (handle.value << 8) | takeBits(r, 8);
  return handle;
}

}  // namespace detail
}  // namespace kdraw::dwg
