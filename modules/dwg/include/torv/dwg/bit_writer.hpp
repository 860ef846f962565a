#pragma once

#include <cstdint>
#include <vector>

namespace kdraw::dwg {

// A growable bit buffer: bits are set in place, most significant bit of a
// byte first, and the buffer grows by whole zero bytes, so bits past
// `bitCount` are always zero. Copying copies the bytes and the count.
struct BitWriter {
  std::vector<std::uint8_t> bytes;
  std::uint64_t bitCount = 0;

  void writeBit(bool bit);
  // The low n bits of the value (n up to 64), most significant first.
  void writeBits(std::uint64_t value, unsigned n);
  void writeBitShort(std::uint16_t value);  // BS
  void writeBitLong(std::uint32_t value);   // BL
  void writeBitDouble(double value);        // BD: only +0.0 takes the short zero form
  void writeRawDouble(double value);        // RD: eight bytes, lowest first
  // H: the code's low 4 bits, the number of significant bytes of the value
  // (0 for 0), then those bytes, most significant first.
  void writeHandle(std::uint8_t code, std::uint64_t value);

  void appendBits(const BitWriter& other);
  // Bits first .. first + count - 1 of a byte array, numbered from the top
  // bit of its first byte.
  void appendBitRange(const std::uint8_t* source, std::uint64_t first, std::uint64_t count);
};

}  // namespace kdraw::dwg
