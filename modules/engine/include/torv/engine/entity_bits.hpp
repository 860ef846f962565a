#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "torv/engine/surface_data.hpp"
#include "torv/math/vector.hpp"

// The DWG bit codes that embedded entities use: bit (B), raw char (RC), raw
// double (RD), bit short (BS), bit long (BL), bit double (BD) and three bit
// doubles (3BD). Bits run from the most significant bit of each byte.
namespace torv::engine {

// Reads an embedded entity's data. Every read stays inside both `bits` and
// the bytes held: a bit beyond either reads as 0 and clears `ok`, as does an
// invalid code.
class EntityBitReader {
 public:
  // Reads the entity's bytes in place: the entity must outlive the reader.
  explicit EntityBitReader(const EmbeddedEntity& entity) noexcept;
  EntityBitReader(EmbeddedEntity&&) = delete;

  [[nodiscard]] bool ok() const noexcept { return ok_; }
  [[nodiscard]] std::size_t position() const noexcept { return position_; }
  // Bits left before the limit.
  [[nodiscard]] std::size_t remaining() const noexcept { return limit_ - position_; }

  [[nodiscard]] unsigned bit() noexcept;
  [[nodiscard]] std::uint8_t rawChar() noexcept;
  [[nodiscard]] double rawDouble() noexcept;
  [[nodiscard]] std::uint16_t bitShort() noexcept;
  [[nodiscard]] std::int32_t bitLong() noexcept;
  [[nodiscard]] double bitDouble() noexcept;
  [[nodiscard]] math::Vector3 bitDouble3() noexcept;

 private:
  [[nodiscard]] unsigned twoBits() noexcept;

  const std::vector<std::uint8_t>& data_;
  std::size_t limit_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

// Appends bit codes to a growing byte vector; new bytes start as zero.
class EntityBitWriter {
 public:
  [[nodiscard]] const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }
  [[nodiscard]] std::size_t bitCount() const noexcept { return bitCount_; }
  // Hands the bytes over, leaving the writer empty.
  [[nodiscard]] std::vector<std::uint8_t> takeBytes() noexcept;

  void bit(unsigned value);
  void rawChar(std::uint8_t value);
  void rawDouble(double value);
  // 0 and 256 take two bits, 1 to 255 ten, anything else eighteen.
  void bitShort(std::uint16_t value);
  // 0 takes two bits, 1 to 255 ten, anything else 34.
  void bitLong(std::int32_t value);
  // 1.0 and +0.0 take two bits; anything else, -0.0 included, 66.
  void bitDouble(double value);
  void bitDouble3(math::Vector3 value);

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t bitCount_ = 0;
};

}  // namespace torv::engine
