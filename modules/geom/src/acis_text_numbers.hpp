#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Numbers at the front of ACIS text, read without the process locale. Like
// the C library's prefix conversions (leading whitespace and a sign allowed,
// reading stops at the first character that does not fit), except that a
// value out of range never throws: integers saturate, doubles become
// infinite (or zero when too small).
namespace torv::geom::acis::detail {

[[nodiscard]] inline bool isSeparator(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
[[nodiscard]] inline bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
[[nodiscard]] inline bool isLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The integer starting at `pos` (advanced past it); false and `pos` unchanged
// when none starts there.
[[nodiscard]] bool leadingInteger(std::string_view text, std::size_t& pos, std::int64_t& value) noexcept;
[[nodiscard]] bool leadingNumber(std::string_view text, std::size_t& pos, double& value) noexcept;

// 0 when the text does not start with a value.
[[nodiscard]] std::int64_t integerOrZero(std::string_view text) noexcept;
[[nodiscard]] double numberOrZero(std::string_view text) noexcept;
[[nodiscard]] std::int32_t clampedToInt32(std::int64_t value) noexcept;

// The run of decimal digits at `pos` (advanced past them), saturating at
// `most` so that an absurd length stops at the text's end.
[[nodiscard]] std::size_t digitsUpTo(std::string_view text, std::size_t& pos, std::size_t most) noexcept;

}  // namespace torv::geom::acis::detail
