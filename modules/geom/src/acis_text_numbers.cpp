/*
 * Implements the header's locale-free prefix readers on std::from_chars. numberStart skips C
 * whitespace and one '+', which from_chars does not accept, and the conversion runs from there. On
 * a range error, integers saturate by the text's sign. Doubles ask overflows whether the text's
 * decimal exponent makes the value too large or too small.
 */
#include "acis_text_numbers.hpp"

#include <charconv>
#include <limits>

namespace torv::geom::acis::detail {
namespace {

bool isCSpace(char c) noexcept { return isSeparator(c) || c == '\f' || c == '\v'; }

// Where the number proper starts: after whitespace and a "+" (which the
// locale-free conversions do not take), or npos when a sign is doubled.
std::size_t numberStart(std::string_view text, std::size_t pos) noexcept {
  while (pos < text.size() && isCSpace(text[pos])) ++pos;
  if (pos < text.size() && text[pos] == '+') {
    ++pos;
    // A '+' directly followed by '-' is no number; npos is past the text, so both readers fail.
    if (pos < text.size() && text[pos] == '-') return std::string_view::npos;
  }
  return pos;
}

// Whether an out-of-range decimal text is too large rather than too small:
// its decimal exponent, counting the digits before the point, is positive.
bool overflows(std::string_view number) noexcept {
  // The exponent e puts the value in [10^(e-1), 10^e): "123.4e5" gives 3 + 5 = 8, so it is large;
  // "0.001e-400" gives -2 - 400, so it is small.
  std::int64_t exponent = 0;
  bool seenDigit = false;
  bool afterPoint = false;
  std::size_t i = 0;
  if (i < number.size() && number[i] == '-') ++i;
  for (; i < number.size(); ++i) {
    const char c = number[i];
    if (c == '.') {
      afterPoint = true;
    } else if (isDigit(c)) {
      if (c != '0') seenDigit = true;
      // Leading zeros before the first nonzero digit do not count, so "0012" gives 2.
      if (!afterPoint && seenDigit) ++exponent;
      if (afterPoint && !seenDigit) --exponent;
    } else {
      break;
    }
  }
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    std::int64_t power = 0;
    std::size_t at = i + 1;
    if (leadingInteger(number, at, power)) {
      // Both parts are far inside 64 bits: the digit run of one token and a
      // saturated power.
      if (power > 0 && exponent > std::numeric_limits<std::int64_t>::max() - power) return true;
      if (power < 0 && exponent < std::numeric_limits<std::int64_t>::min() - power) return false;
      exponent += power;
    }
  }
  return exponent > 0;
}

}  // namespace

bool leadingInteger(std::string_view text, std::size_t& pos, std::int64_t& value) noexcept {
  const std::size_t start = numberStart(text, pos);
  if (start >= text.size()) return false;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  std::int64_t read = 0;
  const auto [ptr, ec] = std::from_chars(first, last, read);
  if (ec == std::errc::invalid_argument) return false;
  // from_chars still leaves ptr past every digit here, so pos skips the whole number;
  // "-99999999999999999999" reads as the int64 minimum.
  if (ec == std::errc::result_out_of_range)
    read = *first == '-' ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  value = read;
  pos = static_cast<std::size_t>(ptr - text.data());
  return true;
}

bool leadingNumber(std::string_view text, std::size_t& pos, double& value) noexcept {
  const std::size_t start = numberStart(text, pos);
  if (start >= text.size()) return false;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  double read = 0;
  // The general format takes fixed and exponent forms but not hexadecimal.
  const auto [ptr, ec] = std::from_chars(first, last, read, std::chars_format::general);
  if (ec == std::errc::invalid_argument) return false;
  if (ec == std::errc::result_out_of_range) {
    const bool negative = *first == '-';
    const std::string_view number(first, static_cast<std::size_t>(ptr - first));
    // "1e400" becomes infinity and "-1e-400" becomes negative zero.
    const double magnitude = overflows(number) ? std::numeric_limits<double>::infinity() : 0.0;
    read = negative ? -magnitude : magnitude;
  }
  value = read;
  pos = static_cast<std::size_t>(ptr - text.data());
  return true;
}

std::int64_t integerOrZero(std::string_view text) noexcept {
  std::size_t pos = 0;
  std::int64_t value = 0;
  // The advanced position is dropped; text like "abc" or "+-1" gives 0.
  return leadingInteger(text, pos, value) ? value : 0;
}

double numberOrZero(std::string_view text) noexcept {
  std::size_t pos = 0;
  double value = 0;
  return leadingNumber(text, pos, value) ? value : 0;
}

std::int32_t clampedToInt32(std::int64_t value) noexcept {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::size_t digitsUpTo(std::string_view text, std::size_t& pos, std::size_t most) noexcept {
  std::size_t value = 0;
  for (; pos < text.size() && isDigit(text[pos]); ++pos) {
    const std::size_t digit = static_cast<std::size_t>(text[pos] - '0');
    // Stops growing at `most`: with most 100, "999" reads 9, then 99, then 100, and further digits
    // keep 100 while pos still moves past them.
    value = value > (most - digit) / 10 ? most : value * 10 + digit;
  }
  return value;
}

}  // namespace torv::geom::acis::detail
