#pragma once

#include <cstdint>

#include "torv/dwg/basic_types.hpp"

namespace kdraw::dwg {

// A handle reference (H) as read: the reference code and the handle value.
struct HandleRef {
  std::uint8_t code = 0;  // 0 to 15
  std::uint64_t value = 0;
};

// A read cursor over bytes it does not own, taking bits from the most
// significant bit of each byte first. Reads never fail and never leave the
// buffer: bits at or past `size` read as zero and the position stops at
// `size`. Callers may set the members directly, for example to start
// inside a buffer; decoders detect truncation afterwards by positions.
struct BitReader {
  const std::uint8_t* data = nullptr;
  std::uint64_t size = 0;      // in bits
  std::uint64_t position = 0;  // next bit to read

  BitReader() = default;
  BitReader(const std::uint8_t* bytes, std::uint64_t sizeInBits) : data(bytes), size(sizeInBits) {}

  std::uint8_t readBit();                // B: 0 or 1
  std::uint8_t readBitPair();            // BB: the first bit is the high bit
  std::uint8_t readRawChar();            // RC
  std::uint32_t readRawLong();           // RL: four bytes, lowest first
  std::uint16_t readBitShort();          // BS
  std::uint32_t readBitLong();           // BL
  double readBitDouble();                // BD
  double readRawDouble();                // RD: eight bytes, lowest first
  std::uint32_t readModularChar();       // MC: unsigned, at most five bytes
  HandleRef readHandle();                // H

  // The composite fields of entities.
  Point3 read3BitDouble();                       // 3BD: x, y, z
  double readBitDoubleDefault(double fallback);  // DD: the default's bytes replaced as the code says
  Point3 readBitExtrusion();                     // BE: 1 is (0, 0, 1), 0 three BD
  double readBitThickness();                     // BT: 1 is 0.0, 0 one BD
};

}  // namespace kdraw::dwg
