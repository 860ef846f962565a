#include "torv/engine/dim_style.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "named_table_impl.hpp"
#include "rounding.hpp"
#include "torv/engine/dim_variables.hpp"

namespace torv::engine {

template class NamedTable<DimStyle>;

namespace {

using Getter = double (*)(const DimStyle&);
using RealSetter = void (*)(DimStyle&, double);
using IntSetter = void (*)(DimStyle&, std::int32_t);

// One row of the variable table: how it reads and which rule sets it.
struct Access {
  std::string_view name;
  int groupCode;
  Getter get;
  RealSetter setReal;  // set for real variables
  IntSetter setInt;  // set for integer variables
};

double flag(bool b) { return b ? 1.0 : 0.0; }

// clang-format off
constexpr Access kAccess[] = {
  {"DIMTXT", 140, [](const DimStyle& s) { return s.textHeight; }, [](DimStyle& s, double v) { s.textHeight = v; }, nullptr},
  {"DIMASZ", 41, [](const DimStyle& s) { return s.arrowSize; }, [](DimStyle& s, double v) { s.arrowSize = v; }, nullptr},
  {"DIMEXO", 42, [](const DimStyle& s) { return s.extGap; }, [](DimStyle& s, double v) { s.extGap = v; }, nullptr},
  {"DIMEXE", 44, [](const DimStyle& s) { return s.extExtension; }, [](DimStyle& s, double v) { s.extExtension = v; }, nullptr},
  {"DIMGAP", 147, [](const DimStyle& s) { return s.textGap; }, [](DimStyle& s, double v) { s.textGap = v; }, nullptr},
  {"DIMDLI", 43, [](const DimStyle& s) { return s.baselineSpacing; }, [](DimStyle& s, double v) { s.baselineSpacing = v; }, nullptr},
  {"DIMLFAC", 144, [](const DimStyle& s) { return s.linearScale; }, [](DimStyle& s, double v) { s.linearScale = v; }, nullptr},
  {"DIMRND", 45, [](const DimStyle& s) { return s.rounding; }, [](DimStyle& s, double v) { s.rounding = v < 0 ? 0 : v; }, nullptr},
  {"DIMDEC", 271, [](const DimStyle& s) { return double(s.decimalPlaces); }, nullptr, [](DimStyle& s, std::int32_t v) { s.decimalPlaces = std::clamp(v, 0, 8); }},
  {"DIMZIN", 78,
   [](const DimStyle& s) { return 8.0 * flag(s.suppressTrailingZeros) + 4.0 * flag(s.suppressLeadingZeros) + s.feetInchSuppression; },
   nullptr,
   [](DimStyle& s, std::int32_t v) {
     s.suppressLeadingZeros = (v & 4) != 0;
     s.suppressTrailingZeros = (v & 8) != 0;
     s.feetInchSuppression = v & ~12;
   }},
  {"DIMSE1", 75, [](const DimStyle& s) { return flag(s.suppressExtLine1); }, nullptr, [](DimStyle& s, std::int32_t v) { s.suppressExtLine1 = v != 0; }},
  {"DIMSE2", 76, [](const DimStyle& s) { return flag(s.suppressExtLine2); }, nullptr, [](DimStyle& s, std::int32_t v) { s.suppressExtLine2 = v != 0; }},
  {"DIMCLRD", 176, [](const DimStyle& s) { return double(s.dimLineColor); }, nullptr, [](DimStyle& s, std::int32_t v) { s.dimLineColor = std::clamp(v, 0, 256); }},
  {"DIMCLRE", 177, [](const DimStyle& s) { return double(s.extLineColor); }, nullptr, [](DimStyle& s, std::int32_t v) { s.extLineColor = std::clamp(v, 0, 256); }},
  {"DIMCLRT", 178, [](const DimStyle& s) { return double(s.textColor); }, nullptr, [](DimStyle& s, std::int32_t v) { s.textColor = std::clamp(v, 0, 256); }},
  {"DIMTAD", 77, [](const DimStyle& s) { return double(s.textVertical); }, nullptr, [](DimStyle& s, std::int32_t v) { s.textVertical = std::clamp(v, 0, 4); }},
  {"DIMTIH", 73, [](const DimStyle& s) { return flag(s.textInsideHorizontal); }, nullptr, [](DimStyle& s, std::int32_t v) { s.textInsideHorizontal = v != 0; }},
  {"DIMJUST", 280, [](const DimStyle& s) { return double(s.textJustify); }, nullptr, [](DimStyle& s, std::int32_t v) { s.textJustify = std::clamp(v, 0, 4); }},
  {"DIMTOL", 71, [](const DimStyle& s) { return flag(s.showTolerance); }, nullptr, [](DimStyle& s, std::int32_t v) { s.setTolerance(v != 0); }},
  {"DIMLIM", 72, [](const DimStyle& s) { return flag(s.showLimits); }, nullptr, [](DimStyle& s, std::int32_t v) { s.setLimits(v != 0); }},
  {"DIMTP", 47, [](const DimStyle& s) { return s.tolerancePlus; }, [](DimStyle& s, double v) { s.tolerancePlus = v; }, nullptr},
  {"DIMTM", 48, [](const DimStyle& s) { return s.toleranceMinus; }, [](DimStyle& s, double v) { s.toleranceMinus = v; }, nullptr},
  {"DIMTDEC", 272, [](const DimStyle& s) { return double(s.toleranceDecimals); }, nullptr, [](DimStyle& s, std::int32_t v) { s.toleranceDecimals = std::clamp(v, 0, 8); }},
  {"DIMALT", 170, [](const DimStyle& s) { return flag(s.altUnits); }, nullptr, [](DimStyle& s, std::int32_t v) { s.altUnits = v != 0; }},
  {"DIMALTF", 143, [](const DimStyle& s) { return s.altFactor; }, [](DimStyle& s, double v) { if (v > 0) s.altFactor = v; }, nullptr},
  {"DIMALTD", 171, [](const DimStyle& s) { return double(s.altDecimals); }, nullptr, [](DimStyle& s, std::int32_t v) { s.altDecimals = std::clamp(v, 0, 8); }},
  {"DIMALTTD", 274, [](const DimStyle& s) { return double(s.altToleranceDecimals); }, nullptr, [](DimStyle& s, std::int32_t v) { s.altToleranceDecimals = std::clamp(v, 0, 8); }},
  {"DIMALTU", 273, [](const DimStyle& s) { return double(s.altFormat); }, nullptr, [](DimStyle& s, std::int32_t v) { s.altFormat = v > 0 ? std::min(v, 8) : 1; }},
  {"DIMTFAC", 146, [](const DimStyle& s) { return s.toleranceTextScale; }, [](DimStyle& s, double v) { if (v > 0) s.toleranceTextScale = v; }, nullptr},
  {"DIMSAH", 173, [](const DimStyle& s) { return flag(s.separateArrowBlocks); }, nullptr, [](DimStyle& s, std::int32_t v) { s.separateArrowBlocks = v != 0; }},
  {"DIMSCALE", 40, [](const DimStyle& s) { return s.scaleFactor; }, [](DimStyle& s, double v) { if (v >= 0) s.scaleFactor = v; }, nullptr},
  {"DIMDLE", 46, [](const DimStyle& s) { return s.dimLineGap; }, [](DimStyle& s, double v) { s.dimLineGap = v; }, nullptr},
  {"DIMCEN", 141, [](const DimStyle& s) { return s.centerMark; }, [](DimStyle& s, double v) { s.centerMark = v; }, nullptr},
  {"DIMTSZ", 142, [](const DimStyle& s) { return s.tickSize; }, [](DimStyle& s, double v) { if (v >= 0) s.tickSize = v; }, nullptr},
  {"DIMATFIT", 289, [](const DimStyle& s) { return double(s.fit); }, nullptr, [](DimStyle& s, std::int32_t v) { s.fit = std::clamp(v, 0, 3); }},
  {"DIMTMOVE", 279, [](const DimStyle& s) { return double(s.textMovement); }, nullptr, [](DimStyle& s, std::int32_t v) { s.textMovement = std::clamp(v, 0, 2); }},
  {"DIMLUNIT", 277, [](const DimStyle& s) { return double(s.linearUnitFormat); }, nullptr, [](DimStyle& s, std::int32_t v) { s.linearUnitFormat = v > 0 ? std::min(v, 6) : 1; }},
  {"DIMFRAC", 276, [](const DimStyle& s) { return double(s.fractionFormat); }, nullptr, [](DimStyle& s, std::int32_t v) { s.fractionFormat = std::clamp(v, 0, 2); }},
  {"DIMAUNIT", 275, [](const DimStyle& s) { return double(s.angularUnitFormat); }, nullptr, [](DimStyle& s, std::int32_t v) { s.angularUnitFormat = std::clamp(v, 0, 4); }},
  {"DIMADEC", 179, [](const DimStyle& s) { return double(s.angularDecimals); }, nullptr, [](DimStyle& s, std::int32_t v) { s.angularDecimals = std::clamp(v, -1, 8); }},
  {"DIMTOH", 74, [](const DimStyle& s) { return flag(s.textOutsideHorizontal); }, nullptr, [](DimStyle& s, std::int32_t v) { s.textOutsideHorizontal = v != 0; }},
  {"DIMTOFL", 172, [](const DimStyle& s) { return flag(s.forceDimLineInside); }, nullptr, [](DimStyle& s, std::int32_t v) { s.forceDimLineInside = v != 0; }},
  {"DIMAZIN", 79, [](const DimStyle& s) { return double(s.angularZeroSuppression); }, nullptr, [](DimStyle& s, std::int32_t v) { s.angularZeroSuppression = std::clamp(v, 0, 3); }},
  {"DIMARCSYM", 90, [](const DimStyle& s) { return double(s.arcSymbol); }, nullptr, [](DimStyle& s, std::int32_t v) { s.arcSymbol = std::clamp(v, 0, 2); }},
  // Taken only within (0, pi/2 + 1e-9].
  {"DIMJOGANG", 50, [](const DimStyle& s) { return s.jogAngle; }, [](DimStyle& s, double v) { if (v > 0 && v <= 1.5707963277948966) s.jogAngle = v; }, nullptr},
  {"DIMUPT", 288, [](const DimStyle& s) { return flag(s.userPositionedText); }, nullptr, [](DimStyle& s, std::int32_t v) { s.userPositionedText = v != 0; }},
  {"DIMTIX", 174, [](const DimStyle& s) { return flag(s.textInsideForced); }, nullptr, [](DimStyle& s, std::int32_t v) { s.textInsideForced = v != 0; }},
  {"DIMSD1", 281, [](const DimStyle& s) { return flag(s.suppressDimLine1); }, nullptr, [](DimStyle& s, std::int32_t v) { s.suppressDimLine1 = v != 0; }},
  {"DIMSD2", 282, [](const DimStyle& s) { return flag(s.suppressDimLine2); }, nullptr, [](DimStyle& s, std::int32_t v) { s.suppressDimLine2 = v != 0; }},
};
// clang-format on
constexpr std::size_t kCount = sizeof kAccess / sizeof kAccess[0];
static_assert(kCount == 49);

const Access* accessOf(std::string_view name) {
  for (const Access& a : kAccess)
    if (a.name == name) return &a;
  return nullptr;
}

std::string DimStyle::*textMember(std::string_view variable) {
  if (variable == "DIMTXSTY") return &DimStyle::textStyle;
  if (variable == "DIMBLK") return &DimStyle::arrowBlock;
  if (variable == "DIMBLK1") return &DimStyle::arrowBlock1;
  if (variable == "DIMBLK2") return &DimStyle::arrowBlock2;
  if (variable == "DIMLDRBLK") return &DimStyle::leaderArrowBlock;
  if (variable == "DIMLTYPE") return &DimStyle::dimLineLinetype;
  if (variable == "DIMLTEX1") return &DimStyle::extLine1Linetype;
  if (variable == "DIMLTEX2") return &DimStyle::extLine2Linetype;
  return nullptr;
}

}  // namespace

std::span<const DimVariableField> dimVariableFields() noexcept {
  static const std::array<DimVariableField, kCount> fields = [] {
    std::array<DimVariableField, kCount> f{};
    for (std::size_t i = 0; i < kCount; ++i) f[i] = {kAccess[i].name, kAccess[i].groupCode, kAccess[i].setReal != nullptr};
    return f;
  }();
  return fields;
}

const DimVariableField* dimVariableField(std::string_view name) noexcept {
  for (const DimVariableField& field : dimVariableFields())
    if (field.name == name) return &field;
  return nullptr;
}

bool isDimTextVariable(std::string_view name) noexcept { return textMember(name) != nullptr; }

double DimStyle::value(std::string_view variable) const {
  const Access* a = accessOf(variable);
  return a ? a->get(*this) : 0.0;
}

void DimStyle::setValue(std::string_view variable, double value) {
  const Access* a = accessOf(variable);
  if (!a) return;
  if (a->setReal) {
    a->setReal(*this, value);
  } else if (auto rounded = roundedInt(value)) {
    a->setInt(*this, *rounded);
  }
}

void DimStyle::setText(std::string_view variable, std::string text) {
  if (auto member = textMember(variable)) this->*member = std::move(text);
}

std::string DimStyle::referenceValue(std::string_view variable) const {
  auto member = textMember(variable);
  return member ? this->*member : std::string();
}

void DimStyle::setTolerance(bool on) {
  showTolerance = on;
  if (on) showLimits = false;
}

void DimStyle::setLimits(bool on) {
  showLimits = on;
  if (on) showTolerance = false;
}

DimStyle withValueOverrides(DimStyle style, const DimValueMap& overrides) {
  for (const auto& [name, value] : overrides) style.setValue(name, value);
  return style;
}

DimStyle withTextOverrides(DimStyle style, const DimTextMap& overrides) {
  for (const auto& [name, text] : overrides) style.setText(name, text);
  return style;
}

DimValueMap valueDifferences(const DimStyle& base, const DimStyle& other) {
  DimValueMap differences;
  for (const Access& a : kAccess) {
    const double was = a.get(base), now = a.get(other);
    if (std::fabs(now - was) > std::max(std::fabs(was), 1.0) * 1e-12) differences.emplace(a.name, now);
  }
  return differences;
}

DimStyleTable::DimStyleTable() {
  add("Standard");
  setCurrentName("Standard");
}

DimStyle DimStyleTable::effectiveCurrent() const {
  const DimStyle* style = current();
  if (!style) {
    DimStyle fresh;
    fresh.name = "Standard";
    return fresh;
  }
  return withTextOverrides(withValueOverrides(*style, valueOverrides), textOverrides);
}

void DimStyleTable::setValueOverrides(const DimValueMap& overrides) {
  const DimStyle* style = current();
  valueOverrides = style ? valueDifferences(*style, withValueOverrides(*style, overrides)) : DimValueMap{};
}

}  // namespace torv::engine
