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

// Halves away from zero, as the rounding of dimension values goes.
double roundedTo(double value, double step) {
  if (!(step > 0)) return value;
  return step * std::round(value / step);
}

std::string withoutNegativeZero(std::string text) {
  if (text.size() > 1 && text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string angleText(double radians, int decimals) {
  return withoutNegativeZero(core::fixedText(radians * 57.29577951308232, decimals)) + "\xC2\xB0";
}

// The override with its "<>" standing for the number; the number alone
// when there is no override.
std::string withUserText(const std::string& override, const std::string& number) {
  if (override.empty()) return number;
  const auto at = override.find("<>");
  if (at == std::string::npos) return override;
  return override.substr(0, at) + number + override.substr(at + 2);
}

std::string dimensionNumber(const DimensionEntity& dimension, const DimStyle& style, bool withStyle) {
  if (dimension.subType == 3) {
    return withStyle ? angleText(dimension.measurement(), std::max(style.angularDecimals, 0))
                     : angleText(dimension.measurement(), 1);
  }
  return dimension.textPrefix() + formatLength(dimension.scaledMeasurement(style), style, style.decimalPlaces);
}

}  // namespace

std::string formatLength(double value, const DimStyle&, int decimals) {
  if (!std::isfinite(value)) return core::fixedText(value, 0);
  return withoutNegativeZero(core::fixedText(value, std::clamp(decimals, 0, 8)));
}

std::string signedTolerance(double x, const DimStyle& style) {
  return std::string(x < 0 ? "-" : "+") + formatLength(std::fabs(x), style, style.toleranceDecimals);
}

double DimensionEntity::measurement() const {
  switch (subType) {
    case 0: {
      const Vector2 d = lineDirection();
      return std::fabs(math::dot(def2, d) - math::dot(def1, d));
    }
    case 1:
    case 2: return (def1 - def2).length();
    case 3: {
      const Vector2 a = def2 - def1, b = def4 - def3;
      if (a.length() < 1e-12 || b.length() < 1e-12) return 0;
      return std::acos(clampTo(math::dot(a, b) / (a.length() * b.length()), -1.0, 1.0));
    }
    case 4: return 2 * (def1 - def2).length();
    case 5:
      return std::fabs(def2.x - def1.x) > std::fabs(def2.y - def1.y) ? def1.y - def3.y : def1.x - def3.x;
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

std::string DimensionEntity::displayText(const DimStyleTable* styles) const {
  DimStyle storage;
  const DimStyle* style = styles != nullptr ? effectiveStyle(*styles, storage) : nullptr;
  if (style == nullptr) {
    const DimStyle defaults;
    return withUserText(textOverride, dimensionNumber(*this, defaults, false));
  }
  return withUserText(textOverride, dimensionNumber(*this, *style, true));
}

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

Vector2 DimensionEntity::jogPosition() const { return jogPoint ? *jogPoint : (jogCenter + def2) * 0.5; }

}  // namespace torv::engine
