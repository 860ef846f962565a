/*
 * Converts between UTF-8 strings and vectors of 16-bit units. utf8ToUtf16 reads lead bytes up to
 * 0xF7 and writes code points above 0xFFFF as surrogate pairs. utf16ToUtf8 joins pairs back, turns
 * lone surrogates into U+FFFD and stops at the first zero unit.
 */
#include "torv/dwg/utf16.hpp"

#include "torv/dwg/text_escapes.hpp"

namespace kdraw::dwg {
namespace {

constexpr std::uint16_t kReplacementUnit = 0x3F;          // "?"
constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

void appendCodePoint(std::vector<std::uint16_t>& units, std::uint32_t c) {
  if (c < 0x10000) {
    units.push_back(static_cast<std::uint16_t>(c));
    return;
  }
  // Lead bytes up to 0xF7 reach 0x1FFFFF; the units are kept to 16 bits.
  units.push_back(static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
  units.push_back(static_cast<std::uint16_t>(0xDC00 + (c & 0x3FF)));
}

}  // namespace

std::vector<std::uint16_t> utf8ToUtf16(const std::string& text) {
  std::vector<std::uint16_t> units;
  units.reserve(text.size());
  const std::size_t n = text.size();
  const auto at = [&](std::size_t i) -> std::uint32_t { return static_cast<unsigned char>(text[i]); };
  std::size_t i = 0;
  while (i < n) {
    const std::uint32_t b = at(i);
    const std::size_t left = n - i - 1;  // bytes after the lead byte
    // Continuation bytes are not checked; only their low six bits are used, so C3 A9 gives (3 <<
    // 6) | 0x29 = 0xE9.
    if (b < 0x80) {
      appendCodePoint(units, b);
      i += 1;
    } else if (b >= 0xC0 && b <= 0xDF && left >= 1) {
      appendCodePoint(units, ((b & 0x1F) << 6) | (at(i + 1) & 0x3F));
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && left >= 2) {
      appendCodePoint(units, ((b & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F));
      i += 3;
    } else if (b >= 0xF0 && b <= 0xF7 && left >= 3) {
      appendCodePoint(units, ((b & 0x07) << 18) | ((at(i + 1) & 0x3F) << 12) | ((at(i + 2) & 0x3F) << 6) |
                                 (at(i + 3) & 0x3F));
      i += 4;
    } else {
      units.push_back(kReplacementUnit);
      i += 1;
    }
  }
  return units;
}

std::string utf16ToUtf8(const std::vector<std::uint16_t>& units) {
  std::string out;
  out.reserve(units.size());
  // A zero unit ends the text even when more units follow it in the vector.
  for (std::size_t i = 0; i < units.size() && units[i] != 0; ++i) {
    const std::uint32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // The pair 0xD83D, 0xDE00 gives 0x3D * 1024 + 0x200 + 0x10000 = 0x1F600.
      appendUtf8(out, (unit - 0xD800) * 1024 + (units[i + 1] - 0xDC00) + 0x10000);
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // A lone surrogate has no UTF-8 form; the library promises UTF-8.
      appendUtf8(out, kReplacementCharacter);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace kdraw::dwg
