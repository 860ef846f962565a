/*
 * Low-level encodings for file writers and readers. It builds group values that are left out when
 * they equal a default, packs a colour index or true colour into one 32-bit value whose top byte
 * tells which form it holds, maps RGB to the nearest palette index, and does Base64 with the
 * standard alphabet and '=' padding. The group helpers only append to the caller's vector.
 */
#include "torv/engine/file_encodings.hpp"

#include <limits>

#include "torv/engine/color.hpp"

namespace torv::engine {
namespace {

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, -1 for every other byte.
int base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

void appendTextGroup(std::vector<GroupValue>& groups, std::int32_t code, std::string text) {
  GroupValue group;
  group.code = code;
  group.text = std::move(text);
  groups.push_back(std::move(group));
}

void appendIntGroup(std::vector<GroupValue>& groups, std::int32_t code, std::int64_t value) {
  GroupValue group;
  group.code = code;
  group.kind = GroupValue::Kind::Integer;
  group.integer = value;
  groups.push_back(std::move(group));
}

void appendIntGroupUnlessDefault(std::vector<GroupValue>& groups, std::int32_t code, std::int64_t value,
                                 std::int64_t fallback) {
  if (value != fallback) appendIntGroup(groups, code, value);
}

void appendRealGroup(std::vector<GroupValue>& groups, std::int32_t code, double value, double fallback) {
  // The comparison is exact, so a value that differs from the fallback only by rounding is still
  // written.
  if (value == fallback) return;
  GroupValue group;
  group.code = code;
  group.kind = GroupValue::Kind::Real;
  group.real = value;
  groups.push_back(std::move(group));
}

std::uint32_t packTrueColor(int colorIndex, std::int64_t trueColor) noexcept {
  // A true colour of 0 or more always wins and keeps its low 24 bits: 0x102030 packs as
  // 0xC2102030. The index cases follow: 0 gives 0xC1, 256 gives 0xC0, 257 gives 0xC8, and any
  // other index packs its low byte under 0xC3.
  if (trueColor >= 0) return 0xC2000000u | static_cast<std::uint32_t>(trueColor & 0xFFFFFF);
  if (colorIndex == 0) return 0xC1000000u;
  if (colorIndex == 256) return 0xC0000000u;
  if (colorIndex == 257) return 0xC8000000u;
  return 0xC3000000u | static_cast<std::uint32_t>(colorIndex & 0xFF);
}

int packedColorToAci(std::uint32_t packed) noexcept {
  // This reverses packTrueColor on the top byte, but a true colour comes back only as its nearest
  // palette index. Any top byte not listed, 0xC3 included, returns the low byte.
  switch (packed >> 24) {
    case 0xC0:
      return 256;
    case 0xC1:
      return 0;
    case 0xC8:
      return 257;
    case 0xC2:
      return nearestAci(static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 8),
                        static_cast<std::uint8_t>(packed));
    default:
      return static_cast<int>(packed & 0xFF);
  }
}

int nearestAci(std::uint8_t red, std::uint8_t green, std::uint8_t blue) noexcept {
  int best = 1;
  int bestDistance = std::numeric_limits<int>::max();
  // Only entries 1 to 255 are searched by squared RGB distance, so index 0 is never returned.
  for (int index = 1; index <= 255; ++index) {
    const Rgb entry = paletteColor(static_cast<std::uint8_t>(index));
    const int dr = entry.red - red, dg = entry.green - green, db = entry.blue - blue;
    const int distance = dr * dr + dg * dg + db * db;
    // Strictly closer only: of equally near entries the lowest index stays.
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  std::string text;
  // Four characters for every started group of three bytes: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Each byte is promoted to int before shifting, so the 24-bit block is built without losing
    // bits.
    const std::uint32_t block = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text += kBase64Alphabet[(block >> shift) & 63];
  }
  const std::size_t left = bytes.size() - i;
  if (left == 0) return text;
  // One byte left gives two characters and "==", two bytes give three characters and "=". For
  // example the single byte 0x4D yields 19 and 16, which is "TQ==".
  const std::uint32_t block = (bytes[i] << 16) | (left == 2 ? bytes[i + 1] << 8 : 0);
  text += kBase64Alphabet[(block >> 18) & 63];
  text += kBase64Alphabet[(block >> 12) & 63];
  text += left == 2 ? kBase64Alphabet[(block >> 6) & 63] : '=';
  text += '=';
  return text;
}

std::vector<std::uint8_t> base64Decode(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t accumulator = 0;
  int waiting = 0;  // bits in the accumulator not yet given out, below 8 between characters
  for (char c : text) {
    const int digit = base64Digit(c);
    // Any byte outside the alphabet, '=' padding and line breaks included, is skipped, so padding
    // is not needed and bad input is never rejected.
    if (digit < 0) continue;
    // At most 7 bits are still waiting before a digit adds 6, so 14 bits are enough to hold them.
    // Decoding "TQ" gives 19 then (19 << 6 | 16) = 1232 with 12 bits waiting, so one byte 1232 >>
    // 4 = 0x4D comes out.
    accumulator = ((accumulator << 6) | static_cast<std::uint32_t>(digit)) & 0x3FFF;
    waiting += 6;
    if (waiting >= 8) {
      waiting -= 8;
      bytes.push_back(static_cast<std::uint8_t>(accumulator >> waiting));
    }
  }
  // Fewer than 8 bits left at the end are dropped, so a trailing partial byte makes no output.
  return bytes;
}

}  // namespace torv::engine
