/*
 * Encodes bytes as standard Base64 text with "=" padding. Each full group of three bytes becomes
 * four alphabet characters, and a tail of one or two bytes is padded out to four.
 */
#include "torv/mcp/base64.hpp"

#include <cstdint>

namespace torv::kest::headless {

std::string base64Encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  const auto byteAt = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
    text += kAlphabet[group >> 18 & 63];
    text += kAlphabet[group >> 12 & 63];
    text += kAlphabet[group >> 6 & 63];
    text += kAlphabet[group & 63];
  }
  const std::size_t left = bytes.size() - i;
  if (left == 0) return text;
  // Example: a one-byte tail 0x41 gives the group 0x410000, whose top two sixes are 16 and 16, so
  // the text ends "QQ==".
  const std::uint32_t group = byteAt(i) << 16 | (left == 2 ? byteAt(i + 1) << 8 : 0);
  text += kAlphabet[group >> 18 & 63];
  text += kAlphabet[group >> 12 & 63];
  text += left == 2 ? kAlphabet[group >> 6 & 63] : '=';
  text += '=';
  return text;
}

}  // namespace torv::kest::headless
