/*
 * Dimension-style variables are read and written by name through a table of member pointers, each
 * with a rule for how a set value is taken. Text variables go through a separate name-to-member
 * lookup. The same table feeds the public field list and the comparison that turns a style into
 * override values. DimStyleTable stores overrides only as differences from its current style and
 * applies them in effectiveCurrent.
 */
#include "torv/engine/dim_style.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "named_table_impl.hpp"
#include "rounding.hpp"
#include "torv/engine/dim_variables.hpp"

namespace torv::engine {

// NamedTable<DimStyle> is instantiated explicitly here from the template code in
// named_table_impl.hpp.
template class NamedTable<DimStyle>;

namespace {

// How a variable's value reaches its field. Integer rules see the value
// already rounded.
enum class Rule : std::uint8_t {
  // The real rules must stay first: isRealRule counts every enumerator up to jogAngle as real, so
  // a real rule placed after it would be written as an integer.
  given,            // real, stored as given
  negativeIsZero,   // real
  onlyPositive,     // real, taken only when above 0
  onlyNotNegative,  // real, taken only when 0 or above
  jogAngle,         // real, taken only within (0, pi/2 + 1e-9]
  clamped,          // integer, clamped to low..high
  atLeastOne,       // integer, above 0 clamped to at most high, else 1
  flag,             // integer, non-zero is true
  tolerance,        // flag; true clears the limits
  limits,           // flag; true clears the tolerance
  zeroSuppression,  // DIMZIN: 4 and 8 are flags, the rest is kept
};

// One row of the variable table: its field and its set rule.
struct Access {
  std::string_view name;
  int groupCode = 0;
  Rule rule = Rule::given;
  // Each row sets exactly one of real, whole or flag, except the DIMZIN row, which sets none and
  // is handled by name-free fallthrough in read and by its rule in writeInteger.
  double DimStyle::*real = nullptr;
  std::int32_t DimStyle::*whole = nullptr;
  bool DimStyle::*flag = nullptr;
  // Only the clamped rule reads low; atLeastOne reads only high.
  std::int32_t low = 0;
  std::int32_t high = 0;
};

constexpr Access real(std::string_view name, int code, double DimStyle::*field, Rule rule = Rule::given) {
  return {name, code, rule, field};
}
constexpr Access clamped(std::string_view name, int code, std::int32_t DimStyle::*field, std::int32_t low,
                         std::int32_t high) {
  return {name, code, Rule::clamped, nullptr, field, nullptr, low, high};
}
constexpr Access atLeastOne(std::string_view name, int code, std::int32_t DimStyle::*field, std::int32_t high) {
  return {name, code, Rule::atLeastOne, nullptr, field, nullptr, 1, high};
}
constexpr Access flag(std::string_view name, int code, bool DimStyle::*field, Rule rule = Rule::flag) {
  return {name, code, rule, nullptr, nullptr, field};
}

// accessOf searches this array linearly. Its order is also the order of dimVariableFields and of
// the scan in valueDifferences.
constexpr Access kAccess[] = {
    real("DIMTXT", 140, &DimStyle::textHeight),
    real("DIMASZ", 41, &DimStyle::arrowSize),
    real("DIMEXO", 42, &DimStyle::extGap),
    real("DIMEXE", 44, &DimStyle::extExtension),
    real("DIMGAP", 147, &DimStyle::textGap),
    real("DIMDLI", 43, &DimStyle::baselineSpacing),
    real("DIMLFAC", 144, &DimStyle::linearScale),
    real("DIMRND", 45, &DimStyle::rounding, Rule::negativeIsZero),
    clamped("DIMDEC", 271, &DimStyle::decimalPlaces, 0, 8),
    {"DIMZIN", 78, Rule::zeroSuppression},
    flag("DIMSE1", 75, &DimStyle::suppressExtLine1),
    flag("DIMSE2", 76, &DimStyle::suppressExtLine2),
    clamped("DIMCLRD", 176, &DimStyle::dimLineColor, 0, 256),
    clamped("DIMCLRE", 177, &DimStyle::extLineColor, 0, 256),
    clamped("DIMCLRT", 178, &DimStyle::textColor, 0, 256),
    clamped("DIMTAD", 77, &DimStyle::textVertical, 0, 4),
    flag("DIMTIH", 73, &DimStyle::textInsideHorizontal),
    clamped("DIMJUST", 280, &DimStyle::textJustify, 0, 4),
    flag("DIMTOL", 71, &DimStyle::showTolerance, Rule::tolerance),
    flag("DIMLIM", 72, &DimStyle::showLimits, Rule::limits),
    real("DIMTP", 47, &DimStyle::tolerancePlus),
    real("DIMTM", 48, &DimStyle::toleranceMinus),
    clamped("DIMTDEC", 272, &DimStyle::toleranceDecimals, 0, 8),
    flag("DIMALT", 170, &DimStyle::altUnits),
    real("DIMALTF", 143, &DimStyle::altFactor, Rule::onlyPositive),
    clamped("DIMALTD", 171, &DimStyle::altDecimals, 0, 8),
    clamped("DIMALTTD", 274, &DimStyle::altToleranceDecimals, 0, 8),
    atLeastOne("DIMALTU", 273, &DimStyle::altFormat, 8),
    real("DIMTFAC", 146, &DimStyle::toleranceTextScale, Rule::onlyPositive),
    flag("DIMSAH", 173, &DimStyle::separateArrowBlocks),
    real("DIMSCALE", 40, &DimStyle::scaleFactor, Rule::onlyNotNegative),
    real("DIMDLE", 46, &DimStyle::dimLineGap),
    real("DIMCEN", 141, &DimStyle::centerMark),
    real("DIMTSZ", 142, &DimStyle::tickSize, Rule::onlyNotNegative),
    clamped("DIMATFIT", 289, &DimStyle::fit, 0, 3),
    clamped("DIMTMOVE", 279, &DimStyle::textMovement, 0, 2),
    atLeastOne("DIMLUNIT", 277, &DimStyle::linearUnitFormat, 6),
    clamped("DIMFRAC", 276, &DimStyle::fractionFormat, 0, 2),
    clamped("DIMAUNIT", 275, &DimStyle::angularUnitFormat, 0, 4),
    clamped("DIMADEC", 179, &DimStyle::angularDecimals, -1, 8),
    flag("DIMTOH", 74, &DimStyle::textOutsideHorizontal),
    flag("DIMTOFL", 172, &DimStyle::forceDimLineInside),
    clamped("DIMAZIN", 79, &DimStyle::angularZeroSuppression, 0, 3),
    clamped("DIMARCSYM", 90, &DimStyle::arcSymbol, 0, 2),
    real("DIMJOGANG", 50, &DimStyle::jogAngle, Rule::jogAngle),
    flag("DIMUPT", 288, &DimStyle::userPositionedText),
    flag("DIMTIX", 174, &DimStyle::textInsideForced),
    flag("DIMSD1", 281, &DimStyle::suppressDimLine1),
    flag("DIMSD2", 282, &DimStyle::suppressDimLine2),
};
constexpr std::size_t kCount = sizeof kAccess / sizeof kAccess[0];
// Adding or removing a row needs this count changed with it.
static_assert(kCount == 49);

bool isRealRule(Rule rule) { return rule <= Rule::jogAngle; }

// Every variable is returned as a double, with flags as 1 or 0. DIMZIN is rebuilt from its three
// fields: both zero flags on with feetInchSuppression 3 gives 8 + 4 + 3 = 15.
double read(const Access& a, const DimStyle& s) {
  if (a.real) return s.*a.real;
  if (a.whole) return s.*a.whole;
  if (a.flag) return s.*a.flag ? 1.0 : 0.0;
  // DIMZIN
  return (s.suppressTrailingZeros ? 8.0 : 0.0) + (s.suppressLeadingZeros ? 4.0 : 0.0) + s.feetInchSuppression;
}

void writeReal(const Access& a, DimStyle& s, double v) {
  double& field = s.*a.real;
  switch (a.rule) {
    // Rejected values leave the field unchanged, except negativeIsZero, which stores 0.
    case Rule::negativeIsZero: field = v < 0 ? 0 : v; break;
    case Rule::onlyPositive: if (v > 0) field = v; break;
    case Rule::onlyNotNegative: if (v >= 0) field = v; break;
    // pi/2 + 1e-9, so that a right angle read back from a file passes.
    case Rule::jogAngle: if (v > 0 && v <= 1.5707963277948966) field = v; break;
    default: field = v; break;
  }
}

void writeInteger(const Access& a, DimStyle& s, std::int32_t v) {
  switch (a.rule) {
    // For example, DIMDEC 12 becomes 8 and -1 becomes 0.
    case Rule::clamped: s.*a.whole = std::clamp(v, a.low, a.high); break;
    // Zero or below becomes 1, and DIMALTU 9 becomes 8.
    case Rule::atLeastOne: s.*a.whole = v > 0 ? std::min(v, a.high) : 1; break;
    // DIMTOL and DIMLIM go through the setters so that the two never end up both on.
    case Rule::tolerance: s.setTolerance(v != 0); break;
    case Rule::limits: s.setLimits(v != 0); break;
    // For example, v = 15 sets both flags and leaves 3, since & ~12 clears the bits for 4 and 8.
    case Rule::zeroSuppression:
      s.suppressLeadingZeros = (v & 4) != 0;
      s.suppressTrailingZeros = (v & 8) != 0;
      s.feetInchSuppression = v & ~12;
      break;
    // Rule::flag lands here, along with any rule not matched above.
    default: s.*a.flag = v != 0; break;
  }
}

// The match is exact and case-sensitive, and an unknown name gives nullptr.
const Access* accessOf(std::string_view name) {
  for (const Access& a : kAccess)
    if (a.name == name) return &a;
  return nullptr;
}

// These string variables are absent from kAccess, so value and setValue never reach them.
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
  // The array is built once, on the first call, and the returned span and pointers into it stay
  // valid for the rest of the program.
  static const std::array<DimVariableField, kCount> fields = [] {
    std::array<DimVariableField, kCount> f{};
    for (std::size_t i = 0; i < kCount; ++i)
      f[i] = {kAccess[i].name, kAccess[i].groupCode, isRealRule(kAccess[i].rule)};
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
  // An unknown name reads as 0, the same as a real 0.
  return a ? read(*a, *this) : 0.0;
}

void DimStyle::setValue(std::string_view variable, double value) {
  const Access* a = accessOf(variable);
  if (!a) return;
  // Integer rules act only when roundedInt yields a value; otherwise the call changes nothing.
  if (isRealRule(a->rule)) {
    writeReal(*a, *this, value);
  } else if (auto rounded = roundedInt(value)) {
    writeInteger(*a, *this, *rounded);
  }
}

void DimStyle::setText(std::string_view variable, std::string text) {
  // An unknown variable is ignored.
  if (auto member = textMember(variable)) this->*member = std::move(text);
}

std::string DimStyle::referenceValue(std::string_view variable) const {
  auto member = textMember(variable);
  return member ? this->*member : std::string();
}

void DimStyle::setTolerance(bool on) {
  showTolerance = on;
  // Turning one display on turns the other off, but turning it off leaves the other alone.
  if (on) showLimits = false;
}

void DimStyle::setLimits(bool on) {
  showLimits = on;
  if (on) showTolerance = false;
}

DimStyle withValueOverrides(DimStyle style, const DimValueMap& overrides) {
  // Overrides are applied in map order, so when DIMTOL and DIMLIM are both 1 the one applied later
  // wins.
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
    const double was = read(a, base), now = read(a, other);
    // The tolerance is 1e-12 relative, but at least 1e-12 absolute. With was = 2.5, a change under
    // 2.5e-12 is not recorded.
    if (std::fabs(now - was) > std::max(std::fabs(was), 1.0) * 1e-12) differences.emplace(a.name, now);
  }
  return differences;
}

// A new table always holds "Standard" and makes it current.
DimStyleTable::DimStyleTable() {
  add("Standard");
  setCurrentName("Standard");
}

DimStyle DimStyleTable::effectiveCurrent() const {
  const DimStyle* style = current();
  // With no current style, a default style named "Standard" is returned and any stored overrides
  // are ignored.
  if (!style) {
    DimStyle fresh;
    fresh.name = "Standard";
    return fresh;
  }
  // Value overrides are applied first, then text overrides.
  return withTextOverrides(withValueOverrides(*style, valueOverrides), textOverrides);
}

void DimStyleTable::setValueOverrides(const DimValueMap& overrides) {
  const DimStyle* style = current();
  // Only the overrides that actually change the current style are kept, with their values after
  // the rules. DIMDEC 12 on a style already at 8 clamps to 8 and is dropped.
  valueOverrides = style ? valueDifferences(*style, withValueOverrides(*style, overrides)) : DimValueMap{};
}

}  // namespace torv::engine
