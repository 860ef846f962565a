#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace torv::io::dxf::testing {

// A bit-coded record built bit by bit, most significant bit of each byte
// first, so that each test spells out its record field by field.
class DxfBitRecord {
 public:
  DxfBitRecord& bits(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) push(((value >> i) & 1u) != 0);
    return *this;
  }
  // Raw bytes, least significant first.
  DxfBitRecord& raw(std::uint64_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) bits(static_cast<std::uint32_t>((value >> (8 * i)) & 0xFF), 8);
    return *this;
  }
  DxfBitRecord& rawDouble(double value) { return raw(std::bit_cast<std::uint64_t>(value), 8); }
  // A bit-double: 01 for 1.0, 10 for 0.0, else 00 and the raw double.
  DxfBitRecord& bitDouble(double value) {
    if (value == 1.0) return bits(0b01, 2);
    if (value == 0.0) return bits(0b10, 2);
    return bits(0b00, 2).rawDouble(value);
  }
  DxfBitRecord& vector(double x, double y, double z) { return bitDouble(x).bitDouble(y).bitDouble(z); }

  [[nodiscard]] std::int32_t bitCount() const { return count_; }
  [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // The bytes as the hexadecimal text of a 310 pair.
  [[nodiscard]] std::string hex() const {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes_) {
      text += kDigits[byte >> 4];
      text += kDigits[byte & 0xF];
    }
    return text;
  }

 private:
  void push(bool bit) {
    if (count_ % 8 == 0) bytes_.push_back(0);
    if (bit) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> (count_ % 8));
    ++count_;
  }
  std::vector<std::uint8_t> bytes_;
  std::int32_t count_ = 0;
};

}  // namespace torv::io::dxf::testing
