#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "torv/engine/raw_group.hpp"

namespace torv::engine {

// One group as a writer builds it; only the field the kind names counts.
struct GroupValue {
  enum class Kind : std::uint8_t { Text = 0, Integer = 1, Real = 2 };

  std::int32_t code = 0;
  Kind kind = Kind::Text;
  std::string text;
  std::int64_t integer = 0;
  double real = 0;
};

// Group lists as the writers build them.
void appendTextGroup(std::vector<GroupValue>& groups, std::int32_t code, std::string text);
void appendIntGroup(std::vector<GroupValue>& groups, std::int32_t code, std::int64_t value);
void appendIntGroupUnlessDefault(std::vector<GroupValue>& groups, std::int32_t code, std::int64_t value,
                                 std::int64_t fallback);
// A NaN is always added: it equals no default.
void appendRealGroup(std::vector<GroupValue>& groups, std::int32_t code, double value, double fallback);

// Packed colours: the top byte says what the low 24 bits hold (0xC0 by
// layer, 0xC1 by block, 0xC2 true colour 0xRRGGBB, 0xC3 an index in the low
// byte, 0xC8 none). A true colour that is not negative wins over the index;
// otherwise index 0 is by block, 256 by layer and 257 none.
[[nodiscard]] std::uint32_t packTrueColor(int colorIndex, std::int64_t trueColor) noexcept;
// 256 by layer, 0 by block, 257 none, a true colour's nearest index, else
// the low byte.
[[nodiscard]] int packedColorToAci(std::uint32_t packed) noexcept;
// The palette index 1 to 255 nearest in RGB; the lowest of equally near ones.
[[nodiscard]] int nearestAci(std::uint8_t red, std::uint8_t green, std::uint8_t blue) noexcept;

// Standard base64 with "=" padding and no line breaks.
[[nodiscard]] std::string base64Encode(std::span<const std::uint8_t> bytes);
// Skips every character outside the alphabet and drops leftover bits; never
// fails.
[[nodiscard]] std::vector<std::uint8_t> base64Decode(std::string_view text);

}  // namespace torv::engine
