#pragma once

#include <optional>
#include <string_view>
#include <utility>

// Numbers in option values, read the way the C library's conversions read
// them in the C locale, whatever the process locale is.
namespace torv::kest::headless {

// "<width>x<height>": blanks may precede either number, each is a signed
// decimal int, and nothing may follow the height.
[[nodiscard]] std::optional<std::pair<int, int>> readSize(std::string_view text);
// A signed decimal int at the start after blanks; what follows is ignored.
// None without digits or beyond the int range.
[[nodiscard]] std::optional<int> leadingInt(std::string_view text);
// A finite decimal number at the start after blanks, in plain or exponent
// form; what follows is ignored. None without one or beyond the double's range.
[[nodiscard]] std::optional<double> leadingNumber(std::string_view text);

}  // namespace torv::kest::headless
