#pragma once

#include <cstdint>

#include "torv/dwg/bit_reader.hpp"

// Bit-level helpers shared by the cursor, the bit buffer and the record codecs.
namespace kdraw::dwg::detail {

// n bits (at most 64) from bit `first` of the bytes, most significant first.
// The caller guarantees that they lie inside the buffer.
inline std::uint64_t gatherBits(const std::uint8_t* data, std::uint64_t first, unsigned n) noexcept {
  std::uint64_t value = 0;
  while (n > 0) {
    const unsigned offset = static_cast<unsigned>(first & 7);
    const unsigned avail = 8 - offset;
    const unsigned take = n < avail ? n : avail;
    const unsigned byte = data[first >> 3];
    value = (value << take) | ((byte >> (avail - take)) & ((1u << take) - 1));
    first += take;
    n -= take;
  }
  return value;
}

// Reads k bits (at most 64) under the cursor's rule: bits at or past the
// size are zeros placed after the bits that were there, and the position
// stops at the size.
inline std::uint64_t takeBits(BitReader& r, unsigned k) noexcept {
  if (r.position >= r.size) {
    r.position = r.size;
    return 0;
  }
  const std::uint64_t left = r.size - r.position;
  if (left >= k) {
    const std::uint64_t value = gatherBits(r.data, r.position, k);
    r.position += k;
    return value;
  }
  const unsigned present = static_cast<unsigned>(left);  // at least 1, so the shift stays below 64
  const std::uint64_t value = gatherBits(r.data, r.position, present) << (k - present);
  r.position = r.size;
  return value;
}

// MC without the cut to 32 bits: five groups carry up to 35 bits, which the
// record framing must see to refuse an impossible size.
std::uint64_t readModularCharWide(BitReader& r) noexcept;

// H, also telling how many value bytes the reference claimed (0 to 15).
HandleRef readHandleCounted(BitReader& r, unsigned& byteCount) noexcept;

// MS: up to four little-endian words of 15 value bits, lowest first, summed
// in 64 bits so that no claimed size wraps before it is tested.
inline std::uint64_t readModularShortWide(BitReader& cursor) {
  std::uint64_t value = 0;
  for (unsigned word = 0; word < 4; ++word) {
    const unsigned low = cursor.readRawChar();
    const unsigned high = cursor.readRawChar();
    const unsigned bits = high * 256 + low;
    value |= static_cast<std::uint64_t>(bits & 0x7FFF) << (15 * word);
    if ((bits & 0x8000) == 0) break;
  }
  return value;
}

}  // namespace kdraw::dwg::detail
