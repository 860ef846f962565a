#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "torv/engine/dxf_pairs.hpp"

namespace torv::io::dxf {
namespace {

// White space as the C locale classifies it; file numbers never depend on
// the process locale.
bool isNumberSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text from its first character that is not white space, with one "+"
// dropped; "+-1" holds no number.
std::string_view numberStart(std::string_view text) noexcept {
  std::size_t i = 0;
  while (i < text.size() && isNumberSpace(text[i])) ++i;
  text.remove_prefix(i);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return {};
  }
  return text;
}

bool isHexDigit(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::int32_t toInt(std::string_view text) noexcept {
  text = numberStart(text);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  return error == std::errc{} ? value : 0;
}

double toReal(std::string_view text) noexcept {
  text = numberStart(text);
  bool negative = false;
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') {
    negative = true;
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return 0;
  }
  double value = 0;
  std::from_chars_result result{};
  // A hexadecimal real ("0x1p3") reads as such, the "0x" being a prefix.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') &&
      (isHexDigit(digits[2]) || (digits[2] == '.' && digits.size() > 3 && isHexDigit(digits[3])))) {
    result = std::from_chars(digits.data() + 2, digits.data() + digits.size(), value, std::chars_format::hex);
  } else {
    result = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  }
  if (result.ec != std::errc{} || !std::isfinite(value)) return 0;
  return negative ? -value : value;
}

}  // namespace torv::io::dxf
