/*
 * Gives today's local date as four-digit year, two-digit month and two-digit day joined by
 * hyphens, for example "2024-03-07". It builds the digits itself so that the locale cannot change
 * them. It returns an empty string when the local time cannot be obtained.
 */
#include <ctime>
#include <string>

#include "torv/drawing/annotation_refresh.hpp"

namespace torv::kest::drawing {
namespace {

// Digits by hand: strftime and streams would follow the locale.
void appendDigits(std::string& out, int value, int width) {
  std::string digits(static_cast<std::size_t>(width), '0');
  // Fills from the right, leaving zeros in front. For example, 7 at width 2 gives "07". A zero
  // value gives all zeros, and only the low `width` digits of a longer value are kept.
  for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10) {
    digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
  }
  out += digits;
}

}  // namespace

std::string todayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r writes into the caller's struct, so no shared static buffer is involved.
  if (localtime_r(&now, &local) == nullptr) return {};
  std::string out;
  appendDigits(out, local.tm_year + 1900, 4);
  out += '-';
  appendDigits(out, local.tm_mon + 1, 2);
  out += '-';
  appendDigits(out, local.tm_mday, 2);
  return out;
}

}  // namespace torv::kest::drawing
