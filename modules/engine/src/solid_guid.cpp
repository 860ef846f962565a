#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "torv/engine/solid3d.hpp"

namespace torv::engine {
namespace {

// Each thread draws from its own generator, so no lock is needed; it is
// seeded on first use from two 32-bit draws of the platform's random device
// (the first is the low half of the seed).
std::mt19937_64& guidGenerator() {
  thread_local std::mt19937_64 generator = [] {
    std::random_device device;
    const std::uint64_t low = device();
    const std::uint64_t high = device();
    return std::mt19937_64(low | high << 32);
  }();
  return generator;
}

}  // namespace

std::string newGuidText() {
  std::mt19937_64& generator = guidGenerator();
  std::array<std::uint8_t, 16> bytes{};
  for (int half = 0; half < 2; ++half) {
    const std::uint64_t word = generator();
    for (int i = 0; i < 8; ++i) bytes[8 * half + i] = static_cast<std::uint8_t>(word >> (8 * i));
  }
  // A random UUID of version 4, variant 1.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char digits[] = "0123456789abcdef";
  std::string text = "{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(digits[bytes[i] >> 4]);
    text.push_back(digits[bytes[i] & 0xF]);
  }
  text.push_back('}');
  return text;
}

}  // namespace torv::engine
