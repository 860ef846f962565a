#pragma once

#include <string>
#include <utility>

namespace torv::engine {

struct DimStyle;

// A dimension's text cut into the parts a stacked tolerance, a pair of
// limits or a stacked fraction needs. Moving leaves the source empty.
struct DimensionText {
  std::string text;
  std::string upper;   // upper limit, plus tolerance or numerator
  std::string lower;   // lower limit, minus tolerance or denominator
  std::string suffix;  // after the stacked part
  char stack = '^';    // '^' limits and tolerances, '/' or '#' fractions

  DimensionText() = default;
  DimensionText(const DimensionText&) = default;
  DimensionText& operator=(const DimensionText&) = default;
  DimensionText(DimensionText&& other) noexcept
      : text(std::exchange(other.text, {})),
        upper(std::exchange(other.upper, {})),
        lower(std::exchange(other.lower, {})),
        suffix(std::exchange(other.suffix, {})),
        stack(other.stack) {}
  DimensionText& operator=(DimensionText&& other) noexcept {
    text = std::exchange(other.text, {});
    upper = std::exchange(other.upper, {});
    lower = std::exchange(other.lower, {});
    suffix = std::exchange(other.suffix, {});
    stack = other.stack;
    return *this;
  }
};

// A length in the style's linear format with `decimals` digits; never "-0".
[[nodiscard]] std::string formatLength(double value, const DimStyle& style, int decimals);
// "+" for zero and above, "-" below, then |x| with the style's tolerance decimals.
[[nodiscard]] std::string signedTolerance(double x, const DimStyle& style);

}  // namespace torv::engine
