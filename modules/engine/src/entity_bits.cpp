/*
 * Reads and writes DWG bit-coded fields, most significant bit first within each byte. The reader
 * never reads past its limit; it clears ok on overrun and on the reserved code 3 of BL and BD,
 * returning 0 in those cases. The writer grows a byte vector one bit at a time.
 */
#include "torv/engine/entity_bits.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace torv::engine {
namespace {

// A negative bit count from a damaged record limits reading to nothing.
std::size_t bitLimitOf(const EmbeddedEntity& entity) noexcept {
  const std::size_t held = entity.data.size() * 8;
  // Checked before the cast, since a negative count cast to size_t would become huge.
  if (entity.bits <= 0) return 0;
  return std::min(held, static_cast<std::size_t>(entity.bits));
}

}  // namespace

EntityBitReader::EntityBitReader(const EmbeddedEntity& entity) noexcept
    : data_(entity.data), limit_(bitLimitOf(entity)) {}

// The two code bits of a BS, BL or BD, the first one high.
unsigned EntityBitReader::twoBits() noexcept {
  const unsigned high = bit();
  return high << 1 | bit();
}

unsigned EntityBitReader::bit() noexcept {
  if (position_ >= limit_) {
    ok_ = false;
    return 0;
  }
  const std::uint8_t byte = data_[position_ / 8];
  // For example, position 10 reads byte 1, shifted right by 5.
  const unsigned value = (byte >> (7 - position_ % 8)) & 1U;
  ++position_;
  return value;
}

std::uint8_t EntityBitReader::rawChar() noexcept {
  unsigned value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 1) | bit();
  return static_cast<std::uint8_t>(value);
}

// Raw multibyte values are little-endian: the first byte read is the lowest.
double EntityBitReader::rawDouble() noexcept {
  std::uint64_t word = 0;
  for (int i = 0; i < 8; ++i) word |= static_cast<std::uint64_t>(rawChar()) << (8 * i);
  return std::bit_cast<double>(word);
}

// BS code 0 reads two bytes, low byte first; code 1 reads one byte; code 2 gives 0; code 3 gives
// 256 without reading further.
std::uint16_t EntityBitReader::bitShort() noexcept {
  const unsigned code = twoBits();
  switch (code) {
    case 0: {
      const unsigned low = rawChar();
      return static_cast<std::uint16_t>(low | static_cast<unsigned>(rawChar()) << 8);
    }
    case 1:
      return rawChar();
    case 2:
      return 0;
    default:
      return 256;
  }
}

std::int32_t EntityBitReader::bitLong() noexcept {
  const unsigned code = twoBits();
  switch (code) {
    case 0: {
      std::uint32_t word = 0;
      for (int i = 0; i < 4; ++i) word |= static_cast<std::uint32_t>(rawChar()) << (8 * i);
      return static_cast<std::int32_t>(word);
    }
    case 1:
      return rawChar();
    case 2:
      return 0;
    default:
      ok_ = false;
      return 0;
  }
}

double EntityBitReader::bitDouble() noexcept {
  const unsigned code = twoBits();
  switch (code) {
    case 0:
      return rawDouble();
    case 1:
      return 1.0;
    case 2:
      return 0.0;
    default:
      ok_ = false;
      return 0.0;
  }
}

math::Vector3 EntityBitReader::bitDouble3() noexcept {
  const double x = bitDouble();
  const double y = bitDouble();
  const double z = bitDouble();
  return {x, y, z};
}

// Resets the bit count so the writer starts empty again once its bytes are moved out.
std::vector<std::uint8_t> EntityBitWriter::takeBytes() noexcept {
  bitCount_ = 0;
  return std::move(bytes_);
}

// A zeroed byte is appended at each byte boundary, and set bits are ORed in from the high end.
void EntityBitWriter::bit(unsigned value) {
  if (bitCount_ % 8 == 0) bytes_.push_back(0);
  if (value & 1U) bytes_.back() |= static_cast<std::uint8_t>(0x80U >> (bitCount_ % 8));
  ++bitCount_;
}

void EntityBitWriter::rawChar(std::uint8_t value) {
  for (int i = 7; i >= 0; --i) bit(value >> i);
}

void EntityBitWriter::rawDouble(double value) {
  const auto word = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) rawChar(static_cast<std::uint8_t>(word >> (8 * i)));
}

// Picks the shortest form: 0 and 256 take 2 bits, 1 to 255 take 10, and others take 18. For
// example, 300 is written as 00, 0x2C, 0x01.
void EntityBitWriter::bitShort(std::uint16_t value) {
  if (value == 0 || value == 256) {
    bit(1);
    bit(value == 256 ? 1 : 0);
  } else if (value < 256) {
    bit(0);
    bit(1);
    rawChar(static_cast<std::uint8_t>(value));
  } else {
    bit(0);
    bit(0);
    rawChar(static_cast<std::uint8_t>(value & 0xFF));
    rawChar(static_cast<std::uint8_t>(value >> 8));
  }
}

// Negative values take the full four-byte form, because only 1 to 255 fit the one-byte form.
void EntityBitWriter::bitLong(std::int32_t value) {
  if (value == 0) {
    bit(1);
    bit(0);
  } else if (value > 0 && value < 256) {
    bit(0);
    bit(1);
    rawChar(static_cast<std::uint8_t>(value));
  } else {
    bit(0);
    bit(0);
    const auto word = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) rawChar(static_cast<std::uint8_t>(word >> (8 * i)));
  }
}

// -0.0 is written raw to keep its sign, because the zero code reads back as +0.0.
void EntityBitWriter::bitDouble(double value) {
  if (value == 1.0) {
    bit(0);
    bit(1);
  } else if (value == 0.0 && !std::signbit(value)) {
    bit(1);
    bit(0);
  } else {
    bit(0);
    bit(0);
    rawDouble(value);
  }
}

void EntityBitWriter::bitDouble3(math::Vector3 value) {
  bitDouble(value.x);
  bitDouble(value.y);
  bitDouble(value.z);
}

}  // namespace torv::engine
