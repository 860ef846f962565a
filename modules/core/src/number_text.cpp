#include "torv/core/number_text.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace torv::core {
namespace {

// Large enough for any double in fixed notation with up to 340 decimals
// (the integer part of 1.8e308 has 309 digits).
constexpr std::size_t kFixedBuffer = 720;

// to_chars writes "inf", "-inf", "nan" and "-nan"; keep that spelling but
// never print a sign on NaN, which has no meaningful one.
std::string tidyNonFinite(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

}  // namespace

std::string numberText(double value) {
  if (!std::isfinite(value)) return tidyNonFinite(value);
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string fixedText(double value, int decimals) {
  if (!std::isfinite(value)) return tidyNonFinite(value);
  if (decimals < 0) decimals = 0;
  if (decimals > 340) decimals = 340;
  char buffer[kFixedBuffer];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string generalText(double value, int digits) {
  if (!std::isfinite(value)) return tidyNonFinite(value);
  if (digits < 1) digits = 1;
  if (digits > 17) digits = 17;
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string integerText(std::int64_t value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::optional<double> parseNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // Out of range means the text is a number too large or too small for a
  // double: report it as not readable rather than as a clamped value.
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(text.data(), last, value);
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}

}  // namespace torv::core
