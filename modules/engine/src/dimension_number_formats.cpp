// The number formats of dimension texts: decimal, scientific, feet and
// inches, fractions, angles and alternate units.
//
// Every integer step (feet, fraction counts, minutes) goes through an int64;
// a value at 2^53 or beyond has no exact integer steps any more, and one that
// is not finite has none at all, so both are written in the decimal form.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "plane_math.hpp"
#include "torv/core/number_text.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/dimension_text.hpp"

namespace torv::engine {
namespace {

constexpr const char* kFormatDegree = "\xC2\xB0";  // U+00B0
constexpr double kFormatDegreesPerRadian = 57.29577951308232;
constexpr double kFormatWholeLimit = 9007199254740992.0;  // 2^53

// Caps decimals at 8, so 1 << decimals never exceeds 256 in the stepped formats.
int clampedFormatDecimals(int decimals) { return std::clamp(decimals, 0, 8); }

// NaN and infinities count as beyond, as do magnitudes of 2^53 or more.
bool beyondWholeFormatSteps(double magnitude) { return !std::isfinite(magnitude) || magnitude >= kFormatWholeLimit; }

// The double overload truncates toward zero through int64.
std::string wholeNumberText(double value) { return core::integerText(static_cast<std::int64_t>(value)); }
std::string wholeNumberText(std::int64_t value) { return core::integerText(value); }

// Tells a rounded text with any non-zero digit from one that reads as zero, such as "-0.00".
bool hasNonZeroFormatDigit(const std::string& text) { return text.find_first_of("123456789") != std::string::npos; }

// Mantissa with `decimals` digits, "E", the exponent's sign and at least
// two exponent digits.
std::string scientificText(double magnitude, int decimals) {
  double mantissa = 0;
  int exponent = 0;
  if (magnitude > 0) {
    // 12345 with 2 decimals gives exponent 4 and mantissa 1.2345, rounded to 1.23: "1.23E+04".
    // 0.005 gives "5.00E-03", and zero stays "0.00E+00".
    exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    mantissa = roundTo(magnitude / std::pow(10.0, exponent), decimals);
    // Rounding can reach 10, e.g. 9.996 to 2 decimals; it becomes 1.00 with the exponent raised by
    // one.
    if (mantissa >= 10) {
      mantissa /= 10;
      exponent += 1;
    }
  }
  std::string digits = core::integerText(std::abs(exponent));
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return core::fixedText(mantissa, decimals) + "E" + (exponent < 0 ? "-" : "+") + digits;
}

struct FormatFeetInchFlags {
  bool showZeroFeet = false;
  bool showZeroInches = false;
};

FormatFeetInchFlags formatFeetInchFlags(int zin) {
  // Only the low two bits matter: 0 shows neither zero feet nor zero inches, 1 shows both, 2 only
  // zero feet and 3 only zero inches.
  const int bits = zin & 3;
  return {bits == 1 || bits == 2, bits == 1 || bits == 3};
}

std::string engineeringText(double magnitude, int decimals, bool leading, bool trailing, FormatFeetInchFlags flags) {
  const double length = roundTo(magnitude, decimals);
  // Magnitudes are inches. 150.5 with 1 decimal gives 12 feet and 6.5 inches: "12'-6.5\"". The
  // small nudge keeps an exact multiple of 12 from flooring one foot short.
  double feet = std::floor(length / 12 + 1e-12);
  double inches = roundTo(length - 12 * feet, decimals);
  // Rounding the remainder can land on 12; it carries into the feet.
  if (inches >= 12) {
    inches -= 12;
    feet += 1;
  }
  const bool showFeet = feet != 0 || flags.showZeroFeet;
  // Inches are shown whenever the feet are hidden, so zero prints as inches alone.
  const bool showInches = inches != 0 || flags.showZeroInches || !showFeet;
  std::string text;
  if (showFeet) text += wholeNumberText(feet) + "'" + (showInches ? "-" : "");
  if (showInches) text += formatDecimal(inches, decimals, leading, trailing, false) + "\"";
  return text;
}

// Architectural (feet, inches and fractions) when `withFeet`, else a plain
// fraction. The sign is the caller's; `parts` gets the text around it.
std::string fractionalText(double magnitude, int decimals, bool withFeet, int frac, FormatFeetInchFlags flags,
                           const std::string& sign, FractionParts* parts) {
  // The value is counted in 1/2^decimals steps. 27.375 with decimals 4 gives k 438 in sixteenths,
  // 2 feet, rest 54 and 3 whole inches. The numerator 6 reduces to 3/8, giving "2'-3 3/8\"".
  std::int64_t c = std::int64_t{1} << decimals;
  const double scaled = static_cast<double>(c) * magnitude;
  // The relative 1e-9 nudge pushes halves that floating point left just short upward.
  const auto k = static_cast<std::int64_t>(std::floor(scaled + 0.5 + std::max(scaled, 1.0) * 1e-9));
  const std::int64_t feet = withFeet ? k / (12 * c) : 0;
  const std::int64_t rest = k - 12 * c * feet;
  const std::int64_t wholeInches = rest / c;
  std::int64_t num = rest % c;
  // Halving the numerator and denominator together reduces the fraction; c stays a power of two.
  while (num > 0 && num % 2 == 0) {
    num /= 2;
    c /= 2;
  }
  const bool showFeet = withFeet && (feet != 0 || flags.showZeroFeet);
  const bool showInches = showFeet ? (flags.showZeroInches || rest != 0) : true;
  const std::string mark = withFeet ? "\"" : "";
  std::string text = sign;
  if (showFeet) text += wholeNumberText(feet) + "'" + (showInches ? "-" : "");
  if (!showInches) return text;
  if (num == 0) return text + wholeNumberText(wholeInches) + mark;
  const std::string w = wholeInches != 0 || showFeet ? wholeNumberText(wholeInches) : std::string();
  // With frac other than 2, the caller also gets the stacked pieces. The sign and whole part go in
  // before, and frac 1 stacks with '#' and any other value with '/'.
  if (parts != nullptr && frac != 2) {
    parts->before = text + w;
    parts->numerator = wholeNumberText(num);
    parts->denominator = wholeNumberText(c);
    parts->after = mark;
    parts->stack = frac == 1 ? '#' : '/';
  }
  return text + w + (w.empty() ? "" : " ") + wholeNumberText(num) + "/" + wholeNumberText(c) + mark;
}

std::string degreesMinutesSeconds(double degrees, int decimals) {
  if (decimals == 0) return core::fixedText(roundTo(degrees, 0), 0) + kFormatDegree;
  // Decimals 1 or 2 give degrees and whole minutes, rounded through a count of minutes.
  if (decimals <= 2) {
    const auto minutes = static_cast<std::int64_t>(roundTo(degrees * 60, 0));
    return wholeNumberText(minutes / 60) + kFormatDegree + wholeNumberText(minutes % 60) + "'";
  }
  // From 3 decimals on, seconds are added, with decimals − 4 digits from 5 on. 12.5125° with 4
  // decimals gives 45045 seconds, split as 12°30'45".
  const int p = decimals < 5 ? 0 : decimals - 4;
  double s = roundTo(degrees * 3600, p);
  const double d = std::floor(s / 3600 + 1e-12);
  s -= 3600 * d;
  const double m = std::floor(s / 60 + 1e-12);
  const double seconds = roundTo(s - 60 * m, p);
  return wholeNumberText(d) + kFormatDegree + wholeNumberText(m) + "'" + core::fixedText(seconds, p) + "\"";
}

}  // namespace

double roundTo(double value, int decimals) {
  const double a = std::pow(10.0, decimals);
  const double b = std::fabs(value) * a;
  // Rounds half away from zero, with a nudge of 1e-9 of the scaled magnitude. 2.675 to 2 decimals
  // scales to just under 267.5, and the nudge lifts it to 268, giving 2.68. copysign keeps the
  // sign, including that of −0.0.
  const double c = std::floor(b + 0.5 + std::max(b, 1.0) * 1e-9);
  return std::copysign(c / a, value);
}

std::string fixedText(double value, int decimals) { return core::fixedText(value, clampedFormatDecimals(decimals)); }

std::string formatDecimal(double value, int decimals, bool noLeadingZero, bool noTrailingZeros, bool thousands) {
  decimals = clampedFormatDecimals(decimals);
  std::string s = core::fixedText(roundTo(value, decimals), decimals);
  // A negative zero loses its sign; "-inf" keeps it.
  if (!s.empty() && s.front() == '-' && std::isfinite(value) && !hasNonZeroFormatDigit(s)) s.erase(0, 1);
  if (noTrailingZeros && s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (noLeadingZero) {
    // With both flags, 0.500 becomes "0.5" and then ".5"; "-0.5" becomes "-.5".
    if (s.size() >= 2 && s.compare(0, 2, "0.") == 0) s.erase(0, 1);
    else if (s.size() >= 3 && s.compare(0, 3, "-0.") == 0) s.erase(1, 1);
  }
  if (thousands) {
    const std::size_t point = s.find('.');
    std::size_t i = point == std::string::npos ? s.size() : point;
    // Commas go in every three digits left of the point. "1234567.50" becomes "1,234,567.50"; a
    // leading minus raises the limit to 4, so "-123" gets no comma.
    const std::size_t least = !s.empty() && s.front() == '-' ? 4 : 3;
    while (i > least) {
      s.insert(i - 3, 1, ',');
      i -= 3;
    }
  }
  return s;
}

std::string formatLinear(double value, int unit, int decimals, int zin, int frac, FractionParts* parts) {
  // parts is cleared first, so it stays empty unless a fraction fills it.
  if (parts != nullptr) *parts = FractionParts{};
  decimals = clampedFormatDecimals(decimals);
  const bool leading = (zin & 4) != 0, trailing = (zin & 8) != 0;
  const std::string sign = value < 0 ? "-" : "";
  const double b = std::fabs(value);
  const FormatFeetInchFlags flags = formatFeetInchFlags(zin);
  const bool stepped = unit == 3 || unit == 4 || unit == 5;
  // Unit 3 counts whole feet from the value itself; units 4 and 5 count 1/2^decimals steps. With 8
  // decimals, a fraction falls back to decimal from 2^45 inches on.
  const double steps = unit == 3 ? b : b * static_cast<double>(std::int64_t{1} << decimals);
  if ((stepped && beyondWholeFormatSteps(steps)) || !std::isfinite(b)) {
    return formatDecimal(value, decimals, leading, trailing, false);
  }
  switch (unit) {
    // Units 1, 3 and 6 get the sign added here; units 4 and 5 pass it into fractionalText so the
    // stacked parts carry it too.
    case 1: return sign + scientificText(b, decimals);
    case 3: return sign + engineeringText(b, decimals, leading, trailing, flags);
    case 4: return fractionalText(b, decimals, true, frac, flags, sign, parts);
    case 5: return fractionalText(b, decimals, false, frac, flags, sign, parts);
    case 6: return sign + formatDecimal(b, decimals, leading, trailing, true);
    default: return formatDecimal(value, decimals, leading, trailing, false);
  }
}

std::string formatLength(double value, const DimStyle& style, int decimals, FractionParts* parts) {
  // The DIMZIN value supplies the zero-suppression bits that formatLinear reads: 1 and 2 for feet
  // and inches, 4 and 8 for leading and trailing zeros.
  return formatLinear(value, style.linearUnitFormat, decimals, static_cast<int>(style.value("DIMZIN")),
                      style.fractionFormat, parts);
}

std::string formatAngle(double radians, int unit, int decimals, int azin) {
  decimals = clampedFormatDecimals(decimals);
  const double degrees = radians * kFormatDegreesPerRadian;
  const bool leading = (azin & 1) != 0, trailing = (azin & 2) != 0;
  // Units 1 and 4 fall back to decimal degrees when the count of seconds reaches 2^53. Unit 2
  // writes grads (200 per π) and unit 3 radians; here bits 1 and 2 of azin suppress zeros.
  switch (unit) {
    case 1:
    case 4:
      if (beyondWholeFormatSteps(std::fabs(degrees) * 3600)) break;
      return degreesMinutesSeconds(degrees, decimals);
    case 2: return formatDecimal(radians * 200 / kPi, decimals, leading, trailing, false) + "g";
    case 3: return formatDecimal(radians, decimals, leading, trailing, false) + "r";
    default: break;
  }
  return formatDecimal(degrees, decimals, leading, trailing, false) + kFormatDegree;
}

std::string formatFraction(double value, int decimals) {
  decimals = clampedFormatDecimals(decimals);
  std::int64_t c = std::int64_t{1} << decimals;
  if (beyondWholeFormatSteps(static_cast<double>(c) * value)) return formatDecimal(value, decimals, false, false, false);
  // 2.75 with 2 decimals gives k 11 quarters, so whole part 2 and numerator 3: "2 3/4". 0.5
  // reduces to "1/2" with no whole part, and 3 gives "3".
  const std::int64_t k = std::llround(static_cast<double>(c) * value);
  std::int64_t num = k % c;
  const std::int64_t wholePart = k / c;
  while (num > 0 && num % 2 == 0 && c % 2 == 0) {
    num /= 2;
    c /= 2;
  }
  std::string text;
  if (wholePart != 0 || num == 0) text = wholeNumberText(wholePart);
  if (num == 0) return text;
  if (!text.empty()) text += " ";
  return text + wholeNumberText(num) + "/" + wholeNumberText(c);
}

std::string formatAlternate(double value, int unit, int decimals) {
  decimals = clampedFormatDecimals(decimals);
  const double b = std::fabs(value);
  const double c = static_cast<double>(std::int64_t{1} << decimals);
  const bool stepped = unit == 3 || unit == 4 || unit == 5;
  if ((stepped && beyondWholeFormatSteps(unit == 3 ? b : c * b)) || !std::isfinite(b)) {
    return formatDecimal(value, decimals, false, false, false);
  }
  std::string text;
  if (unit == 1) {
    text = scientificText(b, decimals);
  } else if (unit == 3) {
    // Feet are floored and the inches written with fixed decimals. If the text rounds to 12, as
    // 23.999 to "12.00" does, it becomes "0.00" and the feet go up by one, giving "2'-0.00\"".
    double feet = std::floor(b / 12);
    std::string inches = fixedText(b - 12 * feet, decimals);
    if (core::parseNumber(inches).value_or(0) >= 12) {
      inches = fixedText(0, decimals);
      feet += 1;
    }
    text = wholeNumberText(feet) + "'-" + inches + "\"";
  } else if (unit == 4) {
    const auto steps = static_cast<std::int64_t>(c);
    // The value is rounded to whole steps once, so the feet and the fractional inches come from
    // the same count.
    const std::int64_t k = std::llround(c * b);
    const std::int64_t feet = k / (12 * steps);
    text = wholeNumberText(feet) + "'-" + formatFraction(static_cast<double>(k - 12 * steps * feet) / c, decimals) + "\"";
  } else if (unit == 5) {
    text = formatFraction(b, decimals);
  } else {
    text = fixedText(b, decimals);
  }
  // The minus is added only when the text has a non-zero digit, so −0.001 with 2 decimals reads
  // "0.00".
  if (value < 0 && hasNonZeroFormatDigit(text)) text.insert(0, 1, '-');
  return text;
}

}  // namespace torv::engine
