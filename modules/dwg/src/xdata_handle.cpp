/*
 * Parses the text of a 1005 item as a hexadecimal handle, or gives no value.
 */
#include "xdata_handle.hpp"

namespace kdraw::detail {

std::optional<std::uint64_t> xdataHandleOf(const std::string& text) {
  std::uint64_t value = 0;
  bool anyDigit = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t') continue;
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // The test runs before each shift, so a seventeenth significant digit is refused. Leading
    // zeros keep the value at 0, so they may be any number.
    if (value >> 60 != 0) return std::nullopt;
    value = value << 4 | digit;
    anyDigit = true;
  }
  if (!anyDigit) return std::nullopt;
  return value;
}

}  // namespace kdraw::detail
