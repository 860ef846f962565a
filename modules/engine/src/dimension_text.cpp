/*
 * Builds the displayed text of dimension entities from their measured value and the effective
 * dimension style. measurement derives the raw value from the defining points by subType, and
 * scaledMeasurement scales and rounds it. numberText, toleranceText and alternateText format it,
 * and displayText combines them with the user override. textContent gives the same content split
 * into main, upper and lower parts for stacked tolerances and limits, and otherwise falls back to
 * displayText.
 */
#include "torv/engine/dimension_text.hpp"

#include <algorithm>
#include <cmath>

#include "plane_math.hpp"
#include "torv/core/number_text.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/dimension.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

constexpr const char* kDiameterSign = "\xE2\x88\x85";  // U+2205
constexpr const char* kTolerancePlusMinus = "\xC2\xB1";     // U+00B1

// Halves away from zero, as the rounding of dimension values goes.
double roundedTo(double value, double step) {
  // A non-positive or NaN step leaves the value unrounded; e.g. 2.37 with step 0.5 gives
  // 0.5·round(4.74) = 2.5.
  if (!(step > 0)) return value;
  return step * std::round(value / step);
}

std::string signedToleranceText(double x, const std::string& magnitude) { return (x < 0 ? "-" : "+") + magnitude; }

}  // namespace

// Zero gets a plus sign; the magnitude uses toleranceDecimals.
std::string signedTolerance(double x, const DimStyle& style) {
  return std::string(x < 0 ? "-" : "+") + formatLength(std::fabs(x), style, style.toleranceDecimals);
}

double DimensionEntity::measurement() const {
  switch (subType) {
    // Distance from def1 to def2 projected onto the dimension line's direction.
    case 0: {
      const Vector2 d = lineDirection();
      return std::fabs(math::dot(def2, d) - math::dot(def1, d));
    }
    case 1:
    case 2: return (def1 - def2).length();
    // Angle between the lines def1→def2 and def3→def4, or 0 if either line is degenerate; the
    // cosine is clamped against rounding past ±1.
    case 3: {
      const Vector2 a = def2 - def1, b = def4 - def3;
      if (a.length() < 1e-12 || b.length() < 1e-12) return 0;
      return std::acos(clampTo(math::dot(a, b) / (a.length() * b.length()), -1.0, 1.0));
    }
    // Twice the distance from def1 to def2.
    case 4: return 2 * (def1 - def2).length();
    // The y difference def1 − def3 when def1→def2 runs mostly horizontally, else the x difference;
    // a tie takes x, and the sign is kept.
    case 5:
      return std::fabs(def2.x - def1.x) > std::fabs(def2.y - def1.y) ? def1.y - def3.y : def1.x - def3.x;
    // Arc length: the angle from def2 to def3 about def1, times the radius.
    case 6: {
      const double r = (def1 - def2).length();
      if (r < 1e-12) return 0;
      double s = raisedToNonNegative(angleOf(def3 - def1) - angleOf(def2 - def1));
      if (s > 2 * kPi) s -= 2 * kPi;
      return s * r;
    }
    default: return 0;
  }
}

double DimensionEntity::scaledMeasurement(const DimStyle& style) const {
  return roundedTo(measurement() * style.linearScale, style.rounding);
}

std::string DimensionEntity::textPrefix() const {
  if (subType == 2) return "R";
  if (subType == 4) return kDiameterSign;
  return {};
}

// With no style table or effective style, falls back to defaultText. Overrides and angular
// dimensions get the number only, without tolerances or alternate units.
std::string DimensionEntity::displayText(const DimStyleTable* styles) const {
  DimStyle storage;
  const DimStyle* style = styles != nullptr ? effectiveStyle(*styles, storage) : nullptr;
  if (style == nullptr) return defaultText();
  const std::string shown = withUserText(numberText(*style, nullptr));
  if (!textOverride.empty() || subType == 3) return shown;
  const std::string main = style->showTolerance || style->showLimits ? toleranceText(*style) : shown;
  if (!style->altUnits) return main;
  return main + " [" + alternateText(*style) + "]";
}

// Two decimals, scale 1 and no rounding.
std::string DimensionEntity::defaultText() const { return withUserText(plainNumberText(2, false, false, 1, 0)); }

// Angles use angularDecimals unless it is negative, then decimalPlaces. For lengths, the prefix
// also goes into parts->before, but only when a fraction numerator was produced.
std::string DimensionEntity::numberText(const DimStyle& style, FractionParts* parts) const {
  if (subType == 3) {
    if (parts != nullptr) *parts = FractionParts{};
    const int decimals = style.angularDecimals >= 0 ? style.angularDecimals : style.decimalPlaces;
    return formatAngle(measurement(), style.angularUnitFormat, decimals, style.angularZeroSuppression);
  }
  const std::string prefix = textPrefix();
  const std::string number = formatLength(scaledMeasurement(style), style, style.decimalPlaces, parts);
  if (parts != nullptr && !parts->numerator.empty()) parts->before.insert(0, prefix);
  return prefix + number;
}

// An override shorter than two characters cannot hold "<>" and is returned as is; e.g. override
// "<> TYP" with number "12.5" gives "12.5 TYP".
std::string DimensionEntity::withUserText(const std::string& number) const {
  if (textOverride.empty()) return number;
  std::string text = textOverride;
  if (text.size() < 2) return text;
  // The search goes on after the inserted number, so a "<>" inside it stays.
  for (std::size_t at = text.find("<>"); at != std::string::npos; at = text.find("<>", at + number.size())) {
    text.replace(at, 2, number);
  }
  return text;
}

std::string DimensionEntity::toleranceText(const DimStyle& style) const {
  const double v = scaledMeasurement(style);
  const std::string p = textPrefix();
  auto fmt = [&](double x, int decimals) { return formatLength(x, style, decimals); };
  // Limits show value + plus over value − minus, both with decimalPlaces.
  if (style.showLimits) {
    return p + fmt(v + style.tolerancePlus, style.decimalPlaces) + "/" +
           fmt(v - style.toleranceMinus, style.decimalPlaces);
  }
  const std::string main = p + fmt(v, style.decimalPlaces);
  const int d = style.toleranceDecimals;
  if (std::fabs(style.tolerancePlus - style.toleranceMinus) < 1e-12) {
    return main + kTolerancePlusMinus + fmt(style.tolerancePlus, d);
  }
  // Asymmetric tolerances carry their own signs: plus 0.1 and minus 0.2 give "+0.1" and "-0.2",
  // while a negative toleranceMinus shows with a plus sign.
  return main + " " + signedToleranceText(style.tolerancePlus, fmt(std::fabs(style.tolerancePlus), d)) + "/" +
         signedToleranceText(-style.toleranceMinus, fmt(std::fabs(style.toleranceMinus), d));
}

std::string DimensionEntity::alternateText(const DimStyle& style) const {
  // A non-positive altFactor falls back to 25.4, and the tolerances are multiplied by the factor
  // as well as the value.
  const double f = style.altFactor > 0 ? style.altFactor : 25.4;
  const double t = f * scaledMeasurement(style);
  const double up = f * style.tolerancePlus, down = f * style.toleranceMinus;
  const int u = style.altFormat;
  auto fmt = [&](double x, int decimals) {
    // altFormat 1 and 3 to 7 go through formatAlternate, with 6 and 7 passed on as 4 and 5; other
    // values use plain decimals.
    if (u == 1 || (u >= 3 && u <= 7)) return formatAlternate(x, u == 6 ? 4 : (u == 7 ? 5 : u), decimals);
    return formatDecimal(x, decimals, style.suppressLeadingZeros, style.suppressTrailingZeros, false);
  };
  if (style.showLimits) return fmt(t + up, style.altDecimals) + "/" + fmt(t - down, style.altDecimals);
  const std::string main = fmt(t, style.altDecimals);
  // Alternate text carries tolerances only when showTolerance is set, since limits returned
  // earlier.
  if (!style.showTolerance) return main;
  const int d = style.altToleranceDecimals;
  if (std::fabs(up - down) < 1e-12) return main + kTolerancePlusMinus + fmt(up, d);
  return main + " " + signedToleranceText(up, fmt(std::fabs(up), d)) + "/" + signedToleranceText(-down, fmt(std::fabs(down), d));
}

std::string DimensionEntity::plainNumberText(int decimals, bool noLeadingZero, bool noTrailingZeros, double factor,
                                             double step) const {
  // Angles convert from radians to degrees and get one decimal and a degree sign.
  if (subType == 3) return core::fixedText(measurement() * 57.29577951308232, 1) + "\xC2\xB0";
  const double v = roundedTo(measurement() * factor, step);
  return textPrefix() + formatDecimal(v, decimals, noLeadingZero, noTrailingZeros, false);
}

// Only limits and asymmetric tolerances are split. For limits, text holds just the prefix; for
// tolerances, it holds the prefixed value, and upper and lower hold the stacked parts. The split
// form carries no alternate units, and every other case returns the whole displayText in text.
DimensionText DimensionEntity::textContent(const DimStyleTable& styles) const {
  DimStyle storage;
  const DimStyle* style = effectiveStyle(styles, storage);
  DimensionText parts;
  const bool tol = style != nullptr && style->showTolerance;
  const bool lim = style != nullptr && style->showLimits;
  const bool symmetric = tol && std::fabs(style->tolerancePlus - style->toleranceMinus) < 1e-12;
  if (style == nullptr || !textOverride.empty() || subType == 3 || (!tol && !lim) || symmetric) {
    parts.text = displayText(&styles);
    return parts;
  }
  const double v = scaledMeasurement(*style);
  const std::string prefix = textPrefix();
  if (lim) {
    parts.text = prefix;
    parts.upper = formatLength(v + style->tolerancePlus, *style, style->decimalPlaces);
    parts.lower = formatLength(v - style->toleranceMinus, *style, style->decimalPlaces);
  } else {
    parts.text = prefix + formatLength(v, *style, style->decimalPlaces);
    parts.upper = signedTolerance(style->tolerancePlus, *style);
    parts.lower = signedTolerance(-style->toleranceMinus, *style);
  }
  return parts;
}

// Falls back to the midpoint of jogCenter and def2 when no jog point is set.
Vector2 DimensionEntity::jogPosition() const { return jogPoint ? *jogPoint : (jogCenter + def2) * 0.5; }

}  // namespace torv::engine
