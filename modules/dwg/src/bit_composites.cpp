#include <bit>

#include "torv/dwg/bit_reader.hpp"

namespace kdraw::dwg {

Point3 BitReader::read3BitDouble() {
  Point3 point;
  point.x = readBitDouble();
  point.y = readBitDouble();
  point.z = readBitDouble();
  return point;
}

// 00 keeps the default; 01 replaces its low four bytes; 10 replaces bytes 4
// and 5, then the low four (the top two stay); 11 is a raw double. Bytes
// come lowest first.
double BitReader::readBitDoubleDefault(double fallback) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(fallback);
  const auto bytesAt = [this](unsigned count) {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i) value |= std::uint64_t{readRawChar()} << (8 * i);
    return value;
  };
  switch (readBitPair()) {
    case 0: return fallback;
    case 1: bits = (bits & ~std::uint64_t{0xFFFFFFFF}) | bytesAt(4); break;
    case 2: {
      const std::uint64_t middle = bytesAt(2);
      const std::uint64_t low = bytesAt(4);
      bits = (bits & 0xFFFF000000000000u) | middle << 32 | low;
      break;
    }
    default: return readRawDouble();
  }
  return std::bit_cast<double>(bits);
}

Point3 BitReader::readBitExtrusion() {
  if (readBit()) return Point3{0.0, 0.0, 1.0};
  return read3BitDouble();
}

double BitReader::readBitThickness() { return readBit() ? 0.0 : readBitDouble(); }

}  // namespace kdraw::dwg
