/*
 * Converts dimension styles between DimStyle objects and JSON records, and loads and saves the
 * drawing's style table, its current style name and its two override maps. Five member tables pair
 * each JSON key with a pointer to a DimStyle field. dimStyleToJson walks these tables to write a
 * record, and applyJson walks them through readDimMembers to read one back, so a key added to a
 * table is both saved and loaded. Each reader in the io namespace takes one JSON value and stores
 * the result in c.drawing.dimStyles. writeDimStyles fills all the root members those readers
 * consume.
 */
#include "native_tables.hpp"
#include "table_json.hpp"
#include "torv/engine/dim_variables.hpp"

namespace torv::engine {
namespace {

// The members of a style record by kind; written always unless said.
template <class Field>
struct DimMember {
  // The JSON member name under which the field is written and read.
  const char* key;
  // Pointer to the DimStyle member the key maps to; applied as style.*field on both the write and
  // the read side.
  Field DimStyle::*field;
};

constexpr DimMember<double> kDimReals[] = {
    {"arrowSize", &DimStyle::arrowSize},
    {"textHeight", &DimStyle::textHeight},
    {"textGap", &DimStyle::textGap},
    {"extGap", &DimStyle::extGap},
    {"extExtension", &DimStyle::extExtension},
    {"baselineSpacing", &DimStyle::baselineSpacing},
    {"scaleFactor", &DimStyle::scaleFactor},
    {"linearScale", &DimStyle::linearScale},
    {"rounding", &DimStyle::rounding},
    {"tolerancePlus", &DimStyle::tolerancePlus},
    {"toleranceMinus", &DimStyle::toleranceMinus},
    {"toleranceTextScale", &DimStyle::toleranceTextScale},
    {"altFactor", &DimStyle::altFactor},
    {"centerMark", &DimStyle::centerMark},
    {"tickSize", &DimStyle::tickSize},
    {"jogAngle", &DimStyle::jogAngle},
};

constexpr DimMember<std::int32_t> kDimIntegers[] = {
    {"decimalPlaces", &DimStyle::decimalPlaces},
    {"dimLineColor", &DimStyle::dimLineColor},
    {"extLineColor", &DimStyle::extLineColor},
    {"textColor", &DimStyle::textColor},
    {"textVertical", &DimStyle::textVertical},
    {"textJustify", &DimStyle::textJustify},
    {"toleranceDecimals", &DimStyle::toleranceDecimals},
    {"altDecimals", &DimStyle::altDecimals},
    {"altToleranceDecimals", &DimStyle::altToleranceDecimals},
    {"altFormat", &DimStyle::altFormat},
    {"fit", &DimStyle::fit},
    {"textMovement", &DimStyle::textMovement},
    {"linearUnitFormat", &DimStyle::linearUnitFormat},
    {"fractionFormat", &DimStyle::fractionFormat},
    {"angularUnitFormat", &DimStyle::angularUnitFormat},
    {"angularDecimals", &DimStyle::angularDecimals},
    {"angularZeroSuppression", &DimStyle::angularZeroSuppression},
    {"arcSymbol", &DimStyle::arcSymbol},
};

constexpr DimMember<bool> kDimFlags[] = {
    {"suppressLeadingZeros", &DimStyle::suppressLeadingZeros},
    {"suppressTrailingZeros", &DimStyle::suppressTrailingZeros},
    {"suppressExtLine1", &DimStyle::suppressExtLine1},
    {"suppressExtLine2", &DimStyle::suppressExtLine2},
    {"textInsideHorizontal", &DimStyle::textInsideHorizontal},
    {"altUnits", &DimStyle::altUnits},
    {"textOutsideHorizontal", &DimStyle::textOutsideHorizontal},
    {"forceDimLineInside", &DimStyle::forceDimLineInside},
};

// Written only when set.
constexpr DimMember<bool> kDimFlagsWhenSet[] = {
    {"separateArrowBlocks", &DimStyle::separateArrowBlocks},
    {"userPositionedText", &DimStyle::userPositionedText},
    {"textInsideForced", &DimStyle::textInsideForced},
    {"suppressDimLine1", &DimStyle::suppressDimLine1},
    {"suppressDimLine2", &DimStyle::suppressDimLine2},
};

// Names of other records, taken as written; written only when not empty.
constexpr DimMember<std::string> kDimNamesWhenSet[] = {
    {"arrowBlock", &DimStyle::arrowBlock},
    {"arrowBlock1", &DimStyle::arrowBlock1},
    {"arrowBlock2", &DimStyle::arrowBlock2},
    {"leaderArrowBlock", &DimStyle::leaderArrowBlock},
    {"dimLineLinetype", &DimStyle::dimLineLinetype},
    {"extLine1Linetype", &DimStyle::extLine1Linetype},
    {"extLine2Linetype", &DimStyle::extLine2Linetype},
};

// N is deduced from the array reference, so each table can be passed whole without a separate
// count.
template <class Field, std::size_t N>
void readDimMembers(DimStyle& style, const Json& object, const DimMember<Field> (&members)[N]) {
  // Built once from a default-constructed style and shared by every call. A member missing from
  // the record therefore resets the field to the default, not to the value the style held before.
  static const DimStyle defaults;
  for (const auto& m : members) style.*m.field = memberOr<Field>(object, m.key, defaults.*m.field);
}

}  // namespace

// The name, text style, gap and the two tolerance switches sit outside the tables, because
// applyJson reads them in its own way. The table members are then added in table order.
Json dimStyleToJson(const DimStyle& style) {
  Json object = {{"name", style.name},
                 {"textStyle", style.textStyle},
                 {"dimLineGap", style.dimLineGap},
                 {"showTolerance", style.showTolerance},
                 {"showLimits", style.showLimits}};
  for (const auto& m : kDimReals) object[m.key] = style.*m.field;
  for (const auto& m : kDimIntegers) object[m.key] = style.*m.field;
  for (const auto& m : kDimFlags) object[m.key] = style.*m.field;
  // A false flag is left out of the record, so on reading it takes the default style's value
  // through readDimMembers.
  for (const auto& m : kDimFlagsWhenSet)
    if (style.*m.field) object[m.key] = true;
  // An empty name is left out, so on reading it takes the default style's value.
  for (const auto& m : kDimNamesWhenSet)
    if (!(style.*m.field).empty()) object[m.key] = style.*m.field;
  return object;
}

// The zero-suppression bits beyond leading and trailing zeros are not in the
// record: the style keeps its own.
void applyJson(DimStyle& style, const Json& object) {
  static const DimStyle defaults;
  readDimMembers(style, object, kDimReals);
  readDimMembers(style, object, kDimIntegers);
  readDimMembers(style, object, kDimFlags);
  readDimMembers(style, object, kDimFlagsWhenSet);
  readDimMembers(style, object, kDimNamesWhenSet);
  // Goes through setTextStyle rather than plain assignment. A missing member gives the default
  // style's text style.
  style.setTextStyle(memberOr<std::string>(object, "textStyle", defaults.textStyle));
  // Unlike the table members, a missing "dimLineGap" keeps the style's current value instead of
  // the default.
  style.dimLineGap = memberOr<double>(object, "dimLineGap", style.dimLineGap);
  // Tolerances and limits exclude each other; with both, limits win.
  style.showTolerance = false;
  style.showLimits = false;
  style.setTolerance(memberOr<bool>(object, "showTolerance", false));
  style.setLimits(memberOr<bool>(object, "showLimits", false));
}

}  // namespace torv::engine

namespace torv::io::native {

using engine::jsonAs;
using engine::memberOr;

// A second record of a name (letter case ignored) reads over the first.
void readDimStyles(const Json& value, LoadContext& c) {
  // Records are applied in array order, so a later record with a matching name overwrites the
  // fields of an earlier one.
  for (const Json& record : value) {
    std::string name = memberOr<std::string>(record, "name", "");
    // A record with no name, or an empty one, is applied to "Standard".
    if (name.empty()) name = "Standard";
    engine::DimStyle* style = c.drawing.dimStyles.findByName(name);
    // If add returns null, the record is skipped without error.
    if (!style) style = c.drawing.dimStyles.add(name);
    if (style) engine::applyJson(*style, record);
  }
}

// The return value of setCurrent is discarded, so loading goes on whatever it reports for the
// name.
void readCurrentDimStyle(const Json& value, LoadContext& c) {
  (void)c.drawing.dimStyles.setCurrent(jsonAs<std::string>(value, "currentDimStyle"));
}

void readDimStyleOverrides(const Json& value, LoadContext& c) {
  // A value that is not an object is ignored and leaves the existing overrides untouched. An
  // object whose members are all rejected still passes an empty map.
  if (!value.is_object()) return;
  engine::DimValueMap overrides;
  for (const auto& [name, number] : value.items())
    if (number.is_number() && engine::dimVariableField(name)) overrides[name] = number.get<double>();
  c.drawing.dimStyles.setValueOverrides(overrides);
}

void readDimStyleNameOverrides(const Json& value, LoadContext& c) {
  // Same pattern as readDimStyleOverrides, but for string-valued variables recognised by
  // isDimTextVariable.
  if (!value.is_object()) return;
  engine::DimTextMap overrides;
  for (const auto& [name, text] : value.items())
    if (text.is_string() && engine::isDimTextVariable(name)) overrides[name] = text.get<std::string>();
  c.drawing.dimStyles.setTextOverrides(overrides);
}

void writeDimStyles(const engine::Drawing& d, Json& root) {
  Json styles = Json::array();
  // Styles are written in the order the records container iterates them. Each record carries its
  // own name, which readDimStyles uses to match it.
  for (const auto& [name, style] : d.dimStyles.records) styles.push_back(engine::dimStyleToJson(*style));
  root["dimStyles"] = std::move(styles);
  // Always written, even when empty. The override maps are written only when non-empty; a missing
  // member is never handed to the readers that would set them.
  root["currentDimStyle"] = d.dimStyles.currentName;
  if (!d.dimStyles.valueOverrides.empty()) root["dimStyleOverrides"] = d.dimStyles.valueOverrides;
  if (!d.dimStyles.textOverrides.empty()) root["dimStyleNameOverrides"] = d.dimStyles.textOverrides;
}

}  // namespace torv::io::native
