/*
 * Reads option numbers by scanning a string_view with an index that the static helpers move
 * forward. skipBlanks and skipDigits only advance the index. intAt parses a signed int with
 * from_chars and moves the index only when it succeeds. numberLength measures a plain or exponent
 * decimal without converting it. readSize and leadingInt are built on intAt, and leadingNumber
 * hands the span that numberLength finds to core::parseNumber.
 */
#include "option_numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "torv/core/number_text.hpp"

namespace torv::kest::headless {
namespace {

// The C locale's white space.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

void skipBlanks(std::string_view text, std::size_t& at) {
  while (at < text.size() && isBlank(text[at])) ++at;
}

std::size_t skipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && isDigit(text[at])) ++at;
  return at;
}

// A signed int from `at` on, moving `at` past it.
std::optional<int> intAt(std::string_view text, std::size_t& at) {
  std::size_t start = at;
  // digits is the first index after an optional sign; when start is already at the end, the bool
  // adds 0.
  std::size_t digits = start + (start < text.size() && (text[start] == '+' || text[start] == '-'));
  const std::size_t end = skipDigits(text, digits);
  // With no digit after the sign, as in "", "-" or "+x", it fails and leaves at where it was.
  if (end == digits) return std::nullopt;
  // from_chars takes "-" but not "+".
  if (text[start] == '+') start += 1;
  int value = 0;
  const auto [stop, error] = std::from_chars(text.data() + start, text.data() + end, value);
  // An out-of-range value such as "99999999999" gives errc::result_out_of_range, so the result is
  // none and at stays put.
  if (error != std::errc() || stop != text.data() + end) return std::nullopt;
  at = end;
  return value;
}

// The length of the longest decimal number in plain or exponent form at the
// start of `text`; 0 when there is none.
std::size_t numberLength(std::string_view text) {
  std::size_t at = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  const std::size_t whole = skipDigits(text, at);
  std::size_t end = whole;
  if (end < text.size() && text[end] == '.') end = skipDigits(text, end + 1);
  // Refuses "" and a lone "." (one character, with no whole digits), while "5." and ".5" both
  // measure 2.
  if (end - at == 0 || (end - at == 1 && whole == at)) return 0;  // no digit at all
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t e = end + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    const std::size_t digits = skipDigits(text, e);
    // An exponent with no digits is not part of the number, so "2e" and "2e+" both measure 1.
    if (digits > e) end = digits;
  }
  return end;
}

}  // namespace

std::optional<std::pair<int, int>> readSize(std::string_view text) {
  std::size_t at = 0;
  skipBlanks(text, at);
  const std::optional<int> width = intAt(text, at);
  // The x must follow the width directly: "10x 5" reads (10, 5), but "10 x5" is none because a
  // blank stands where the x should be.
  if (!width || at >= text.size() || text[at] != 'x') return std::nullopt;
  at += 1;
  skipBlanks(text, at);
  const std::optional<int> height = intAt(text, at);
  // Any trailing text, even one blank, makes the whole size none.
  if (!height || at != text.size()) return std::nullopt;
  return std::pair{*width, *height};
}

std::optional<int> leadingInt(std::string_view text) {
  std::size_t at = 0;
  skipBlanks(text, at);
  return intAt(text, at);
}

std::optional<double> leadingNumber(std::string_view text) {
  std::size_t at = 0;
  skipBlanks(text, at);
  text.remove_prefix(at);
  const std::size_t length = numberLength(text);
  if (length == 0) return std::nullopt;
  std::string_view number = text.substr(0, length);
  // numberLength accepted a leading '+', but it is removed so that parseNumber sees at most a '-'
  // sign.
  if (number.front() == '+') number.remove_prefix(1);
  const std::optional<double> value = core::parseNumber(number);
  // If parseNumber gives infinity or NaN, the result is none rather than that value.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

}  // namespace torv::kest::headless
