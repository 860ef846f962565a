/*
 * Turns values into DXF group lines, each made of a code line (two spaces and the integer)
 * followed by a value line. Strings get control bytes and carets escaped. Reals are written fixed,
 * with 17 significant digits, or shortest, and non-finite reals become zero. Handles and byte runs
 * become upper-case hex.
 */
#include "torv/engine/dxf_write_groups.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "torv/core/number_text.hpp"

namespace torv::io::dxf {
namespace {

std::ostream& writeCode(std::ostream& out, std::int32_t code) {
  return out << "  " << core::integerText(code) << '\n';
}

std::ostream& writeValueLine(std::ostream& out, std::int32_t code, std::string_view value) {
  writeCode(out, code);
  out.write(value.data(), static_cast<std::streamsize>(value.size()));
  return out << '\n';
}

// A text with no point, exponent or "nan"/"inf" letter would read back as an
// integer; ".0" marks it as a real.
std::string withRealMark(std::string text) {
  // Examples: "3" has none of these characters and becomes "3.0", while "1e+20" keeps its form.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

}  // namespace

std::ostream& writeString(std::ostream& out, std::int32_t code, std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A byte below 32 becomes a caret plus the byte plus 64, so a tab (9) becomes "^I". A literal
    // caret becomes "^ " so it cannot be read as the start of such a pair.
    if (byte < 32) {
      escaped += '^';
      escaped += static_cast<char>(byte + 64);
    } else if (c == '^') {
      escaped += "^ ";
    } else {
      escaped += c;
    }
  }
  return writeValueLine(out, code, escaped);
}

std::ostream& writeInt(std::ostream& out, std::int32_t code, std::int32_t value) {
  return writeValueLine(out, code, core::integerText(value));
}

std::ostream& writeDouble(std::ostream& out, std::int32_t code, double value) {
  // Trailing zeros are trimmed after the point. For example, 2.5 gives "2.500000000000", which
  // becomes "2.5". For 3, the last non-zero character is the point itself, so one zero stays and
  // the result is "3.0".
  std::string text = core::fixedText(finiteOrZero(value), 12);
  const auto point = text.find('.');
  if (point != std::string::npos) {
    auto last = text.find_last_not_of('0');
    if (last == point) ++last;  // keep one digit after the point
    text.erase(last + 1);
  }
  return writeValueLine(out, code, text);
}

std::ostream& writeDoubleG17(std::ostream& out, std::int32_t code, double value) {
  return writeValueLine(out, code, withRealMark(core::generalText(finiteOrZero(value), 17)));
}

std::ostream& writeDoubleShortest(std::ostream& out, std::int32_t code, double value) {
  return writeValueLine(out, code, withRealMark(core::numberText(finiteOrZero(value))));
}

std::string handleToHex(std::uint64_t handle) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  do {
    // Nibbles are prepended low first, so 255 gives "FF". The do-while makes 0 give "0" rather
    // than an empty string.
    text.insert(text.begin(), kDigits[handle & 0xF]);
    handle >>= 4;
  } while (handle != 0);
  return text;
}

std::string bytesToHex(const std::vector<std::uint8_t>& bytes, std::size_t start, std::size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // A start at or past the end gives an empty string, and count is clipped to the bytes left. For
  // example, start 2 and count 10 on five bytes writes bytes 2 to 4 as six hex digits.
  if (start >= bytes.size()) return text;
  const std::size_t end = start + std::min(count, bytes.size() - start);
  text.reserve(2 * (end - start));
  for (std::size_t i = start; i < end; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

}  // namespace torv::io::dxf
