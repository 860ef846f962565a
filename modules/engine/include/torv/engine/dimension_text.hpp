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

// A stacked fraction cut out of a formatted length, for a painter that
// stacks it: '/' a horizontal bar, '#' a diagonal one.
struct FractionParts {
  std::string before;
  std::string numerator;
  std::string denominator;
  std::string after;
  char stack = '/';
};

// A length in the style's DIMLUNIT, DIMZIN and DIMFRAC with `decimals`
// digits; `parts`, when given, receives a fraction to stack.
[[nodiscard]] std::string formatLength(double value, const DimStyle& style, int decimals,
                                       FractionParts* parts = nullptr);
// `unit` as DIMLUNIT; `zin` as DIMZIN; `frac` as DIMFRAC. Feet and inches
// units read the value in inches.
[[nodiscard]] std::string formatLinear(double value, int unit, int decimals, int zin, int frac,
                                       FractionParts* parts = nullptr);
// Decimals clamped to 0..8; a negative zero loses its sign.
[[nodiscard]] std::string formatDecimal(double value, int decimals, bool noLeadingZero, bool noTrailingZeros,
                                        bool thousands);
// `unit` as DIMAUNIT, `azin` as DIMAZIN.
[[nodiscard]] std::string formatAngle(double radians, int unit, int decimals, int azin);
// `unit` as DIMALTU, 6 and 7 already folded into 4 and 5.
[[nodiscard]] std::string formatAlternate(double value, int unit, int decimals);
// A value of 0 or more as whole and 1/2^decimals parts: "2 1/2", "3/8", "0".
[[nodiscard]] std::string formatFraction(double value, int decimals);
// Halves away from zero, with a relative allowance of 1e-9 for values that
// land just below a half through binary fractions.
[[nodiscard]] double roundTo(double value, int decimals);
// Fixed notation with decimals clamped to 0..8.
[[nodiscard]] std::string fixedText(double value, int decimals);
// "+" for zero and above, "-" below, then |x| with the style's tolerance decimals.
[[nodiscard]] std::string signedTolerance(double x, const DimStyle& style);

}  // namespace torv::engine
