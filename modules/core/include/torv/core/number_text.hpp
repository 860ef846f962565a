#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers as text, always with a period as the decimal mark. These never
// consult the process locale (Qt sets it from the environment), so a design
// written under one locale reads back the same under any other.
namespace torv::core {

// The shortest text that reads back as exactly the same double ("0.1", "1e+300").
[[nodiscard]] std::string numberText(double value);

// Fixed notation with `decimals` digits after the point, like printf's "%.*f".
[[nodiscard]] std::string fixedText(double value, int decimals);

// At most `digits` significant digits, like printf's "%.*g".
[[nodiscard]] std::string generalText(double value, int digits);

[[nodiscard]] std::string integerText(std::int64_t value);

// The whole text as a number in plain or scientific notation; nullopt when
// any character is left over or the text is not a number. "inf" and "nan"
// are read as such; callers that need a finite value check for it.
[[nodiscard]] std::optional<double> parseNumber(std::string_view text);

// The whole text as a decimal integer that fits; nullopt otherwise.
[[nodiscard]] std::optional<std::int64_t> parseInteger(std::string_view text);

}  // namespace torv::core
