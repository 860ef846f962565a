/*
 * Writes DIMSTYLE table records and builds the extended data that carries a dimension's departures
 * from its style. A style record goes out as a table-record header and the name, then measures,
 * text and tolerances, handle references, and finally alternate units with zero suppression, in
 * that order. For a dimension, three passes collect code/value pairs: entity values, numeric
 * variable overrides and named references. They are compared against the dimension's style, or
 * against defaults when the style is missing. The pairs are wrapped in an "ACAD" "DSTYLE" brace
 * list, and the dimension's own extra data goes under "TORV_DIM". All handle lookups read the
 * writer context, and reference overrides also add their handles to its referenced-handle set.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>

#include "dxf_write_sections.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/dim_style_references.hpp"
#include "torv/engine/dim_variables.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/named_table.hpp"

namespace torv::io::dxf {
namespace {

// Turns radians into degrees, since the records store angles in degrees while the style and
// dimension hold radians (the jog angle is compared with π/4).
constexpr double kDimToDegrees = 57.29577951308232;

// Block names compare without regard to letter case.
std::string dimStyleBlockHandle(const WriterContext& c, std::string_view name) {
  // A linear scan, so the first case-free match wins; an unknown name gives an empty handle, which
  // every caller treats as writing nothing.
  for (const auto& [block, handle] : c.blockRecordHandles) {
    if (engine::equalsCaseFree(block, name)) return handle;
  }
  return {};
}

std::string dimStyleLinetypeHandle(const WriterContext& c, std::string_view name) {
  // Unlike block names, linetype names are looked up exactly as given; a miss gives an empty
  // string and the caller drops the group.
  const auto found = c.linetypeHandles.find(name);
  return found == c.linetypeHandles.end() ? std::string() : found->second;
}

void writeDimFlagIfSet(std::ostream& out, std::int32_t code, bool flag) {
  // A false flag writes no group at all; a true one writes the code with 1.
  if (flag) writeInt(out, code, 1);
}

void writeMeasures(std::ostream& out, const engine::DimStyle& s) {
  // Unconditional groups are written as stored; the conditional ones below are left out when they
  // hold 0, or π/4 for the jog angle.
  writeDouble(out, 40, s.scaleFactor);
  writeDouble(out, 41, s.arrowSize);
  writeDouble(out, 42, s.extGap);
  writeDouble(out, 43, s.baselineSpacing);
  writeDouble(out, 44, s.extExtension);
  if (s.rounding != 0) writeDouble(out, 45, s.rounding);
  writeDouble(out, 46, s.dimLineGap);
  writeDouble(out, 141, s.centerMark);
  writeDouble(out, 142, s.tickSize);
  writeInt(out, 74, s.textOutsideHorizontal ? 1 : 0);
  writeInt(out, 172, s.forceDimLineInside ? 1 : 0);
  writeInt(out, 179, s.angularDecimals);
  writeInt(out, 275, s.angularUnitFormat);
  writeInt(out, 276, s.fractionFormat);
  writeInt(out, 277, s.linearUnitFormat);
  writeInt(out, 279, s.textMovement);
  writeInt(out, 90, s.arcSymbol);
  // Written only when more than 1e-12 from π/4, and then in degrees: a jog angle of π/2 writes 50
  // with 90.
  if (std::abs(s.jogAngle - std::numbers::pi / 4) > 1e-12) writeDouble(out, 50, s.jogAngle * kDimToDegrees);
  writeInt(out, 289, s.fit);
  if (s.angularZeroSuppression != 0) writeInt(out, 79, s.angularZeroSuppression);
  writeDimFlagIfSet(out, 288, s.userPositionedText);
  writeDimFlagIfSet(out, 174, s.textInsideForced);
  writeDimFlagIfSet(out, 281, s.suppressDimLine1);
  writeDimFlagIfSet(out, 282, s.suppressDimLine2);
}

void writeTextAndTolerances(std::ostream& out, const engine::DimStyle& s) {
  writeDouble(out, 140, s.textHeight);
  if (s.linearScale != 1) writeDouble(out, 144, s.linearScale);
  writeDouble(out, 147, s.textGap);
  writeDimFlagIfSet(out, 75, s.suppressExtLine1);
  writeDimFlagIfSet(out, 76, s.suppressExtLine2);
  if (s.dimLineColor != 0) writeInt(out, 176, s.dimLineColor);
  if (s.extLineColor != 0) writeInt(out, 177, s.extLineColor);
  if (s.textColor != 0) writeInt(out, 178, s.textColor);
  writeInt(out, 77, s.textVertical);
  writeInt(out, 73, s.textInsideHorizontal ? 1 : 0);
  if (s.textJustify != 0) writeInt(out, 280, s.textJustify);
  if (s.tolerancePlus != 0) writeDouble(out, 47, s.tolerancePlus);
  if (s.toleranceMinus != 0) writeDouble(out, 48, s.toleranceMinus);
  writeDimFlagIfSet(out, 71, s.showTolerance);
  writeDimFlagIfSet(out, 72, s.showLimits);
  writeInt(out, 272, s.toleranceDecimals);
  if (s.toleranceTextScale != 1) writeDouble(out, 146, s.toleranceTextScale);
  writeDimFlagIfSet(out, 173, s.separateArrowBlocks);
}

void writeReferences(std::ostream& out, const WriterContext& c, const engine::DimStyle& s) {
  // Arrow block names resolve case-free against block records, and these groups are skipped
  // entirely until laterSectionRecordsWritten() reports true.
  const std::pair<std::int32_t, const std::string*> blocks[] = {
      {341, &s.leaderArrowBlock}, {342, &s.arrowBlock}, {343, &s.arrowBlock1}, {344, &s.arrowBlock2}};
  for (const auto& [code, name] : blocks) {
    if (name->empty() || !laterSectionRecordsWritten()) continue;
    const std::string handle = dimStyleBlockHandle(c, *name);
    if (!handle.empty()) writeString(out, code, handle);
  }
  // Linetype handles do not wait on later sections; an empty or unknown name writes no group.
  const std::pair<std::int32_t, const std::string*> linetypes[] = {
      {345, &s.dimLineLinetype}, {346, &s.extLine1Linetype}, {347, &s.extLine2Linetype}};
  for (const auto& [code, name] : linetypes) {
    if (name->empty()) continue;
    const std::string handle = dimStyleLinetypeHandle(c, *name);
    if (!handle.empty()) writeString(out, code, handle);
  }
}

void writeAlternateUnits(std::ostream& out, const WriterContext& c, const engine::DimStyle& s) {
  writeDimFlagIfSet(out, 170, s.altUnits);
  // These settings are skipped at 25.4 and 2, while the decimal places in 271 are always written.
  if (s.altFactor != 25.4) writeDouble(out, 143, s.altFactor);
  if (s.altDecimals != 2) writeInt(out, 171, s.altDecimals);
  if (s.altFormat != 2) writeInt(out, 273, s.altFormat);
  if (s.altToleranceDecimals != 2) writeInt(out, 274, s.altToleranceDecimals);
  writeInt(out, 271, s.decimalPlaces);
  // An empty result from the text-style lookup leaves out 340.
  const std::string textStyle = textStyleHandle(c.textStyleHandles, s.textStyle);
  if (!textStyle.empty()) writeString(out, 340, textStyle);
  if (s.suppressLeadingZeros || s.suppressTrailingZeros) {
    // Leading suppression adds 4 and trailing adds 8 into one 78 value: both set writes 12, only
    // trailing writes 8, neither writes no group.
    writeInt(out, 78, (s.suppressLeadingZeros ? 4 : 0) + (s.suppressTrailingZeros ? 8 : 0));
  }
}

using DimOverrideValues = std::vector<engine::XdataValue>;

// Each override begins with its style group code as a 1070 integer item, followed by one value
// item.
void appendDimCode(DimOverrideValues& values, std::int32_t code) { values.push_back({1070, code}); }

// The four values a dimension keeps itself, against a fresh dimension of
// its kind or its style's.
void appendEntityValues(DimOverrideValues& values, const engine::DimensionEntity& dimension, const engine::DimStyle* style) {
  // A fresh dimension of the same subtype supplies the baseline only when the dimension's style
  // was not found in the drawing.
  const engine::DimensionEntity fresh(dimension.subType, {}, {}, {});
  const double base[] = {style ? style->arrowSize : fresh.arrowSize, style ? style->extGap : fresh.extGap,
                         style ? style->extExtension : fresh.extExtension,
                         style ? style->textHeight : fresh.textHeight};
  const double own[] = {dimension.arrowSize, dimension.extGap, dimension.extExtension, dimension.textHeight};
  const std::int32_t codes[] = {41, 42, 44, 140};
  // Each value more than 1e-9 from its baseline yields a pair: arrow size 0.25 against a style's
  // 0.18 appends 1070 41 then 1040 0.25.
  for (int i = 0; i < 4; ++i) {
    if (std::abs(own[i] - base[i]) > 1e-9) {
      appendDimCode(values, codes[i]);
      values.push_back({1040, own[i]});
    }
  }
}

void appendValueOverrides(DimOverrideValues& values, const engine::DimensionEntity& dimension,
                          const engine::DimStyle& reference) {
  for (const auto& [name, value] : dimension.styleOverrides) {
    const engine::DimVariableField* field = engine::dimVariableField(name);
    // Names that are not known dimension variables are dropped.
    if (field == nullptr) continue;
    const double styleValue = reference.value(name);
    // Skips values within a relative tolerance of the reference: for a style value of 100 the
    // limit is 1e-10, so 100.00000000001 is dropped; below magnitude 1 the limit is 1e-12. A NaN
    // on either side fails the test and is skipped too.
    if (!(std::abs(value - styleValue) > 1e-12 * std::max(std::abs(styleValue), 1.0))) continue;
    if (field->isReal) {
      appendDimCode(values, field->groupCode);
      values.push_back({1040, value});
      continue;
    }
    // Only a whole number a 32-bit group can hold is written.
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max()) {
      continue;
    }
    appendDimCode(values, field->groupCode);
    values.push_back({1070, static_cast<std::int32_t>(rounded)});
  }
}

bool dimReadsAsNonZeroHex(const std::string& text) {
  // Accepts one to sixteen hex digits, at least one of them not '0': "1A" passes, while "000",
  // "0x1A" and "" fail.
  if (text.empty() || text.size() > 16) return false;
  bool nonZero = false;
  for (const char ch : text) {
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    nonZero = nonZero || ch != '0';
  }
  return nonZero;
}

std::string dimReferenceHandle(const WriterContext& c, std::string_view variable, const std::string& value) {
  // Text styles use the shared text-style lookup and linetypes the exact-name table, with an empty
  // value looked up as "ByBlock". Every other reference is a block name, where an empty value
  // becomes the handle "0".
  if (variable == "DIMTXSTY") return textStyleHandle(c.textStyleHandles, value);
  if (variable == "DIMLTYPE" || variable == "DIMLTEX1" || variable == "DIMLTEX2") {
    return dimStyleLinetypeHandle(c, value.empty() ? "ByBlock" : value);
  }
  return value.empty() ? std::string("0") : dimStyleBlockHandle(c, value);
}

void appendTextOverrides(DimOverrideValues& values, WriterContext& c, const engine::DimensionEntity& dimension,
                         const engine::DimStyle& reference) {
  for (const auto& [name, value] : dimension.nameOverrides) {
    const engine::DimStyleReferenceField* field = engine::findReferenceField(name);
    if (field == nullptr) continue;
    // An override that sameReferenceValue finds equal to the reference style's value adds nothing.
    if (engine::sameReferenceValue(name, value, reference.referenceValue(name))) continue;
    const std::string handle = dimReferenceHandle(c, name, value);
    // A name that resolves to no handle is dropped rather than written empty.
    if (handle.empty()) continue;
    // Only handles that read as nonzero hex are recorded in the context; a "0" handle is still
    // written but not recorded.
    if (dimReadsAsNonZeroHex(handle)) c.xdataReferencedHandles.insert(handle);
    appendDimCode(values, field->groupCode);
    values.push_back({1005, handle});
  }
}

DimOverrideValues ownDimensionValues(const engine::DimensionEntity& dimension) {
  DimOverrideValues values;
  // Subtypes 2, 4 and 5 keep their dimension-line point only when it lies more than 1e-12 from
  // def2.
  const bool measuredFromPoint = dimension.subType == 2 || dimension.subType == 4 || dimension.subType == 5;
  if (measuredFromPoint && (dimension.dimLine - dimension.def2).length() > 1e-12) {
    values.push_back({1000, std::string("DIMLINE")});
    values.push_back({1010, dimension.dimLine});
  }
  // Subtype 1 keeps its oblique angle, converted to degrees, only when it is nonzero.
  if (dimension.subType == 1 && dimension.obliqueAngle != 0) {
    values.push_back({1000, std::string("OBLIQUE")});
    values.push_back({1040, dimension.obliqueAngle * kDimToDegrees});
  }
  // A nonzero inspection shape writes four items in fixed order: the tag, the shape, the label,
  // then the rate.
  if (dimension.inspectShape != 0) {
    values.push_back({1000, std::string("INSPECT")});
    values.push_back({1070, dimension.inspectShape});
    values.push_back({1000, dimension.inspectLabel});
    values.push_back({1000, dimension.inspectRate});
  }
  return values;
}

}  // namespace

void writeDimStyleRecord(std::ostream& out, std::string_view tableHandle, WriterContext& context,
                         const engine::DimStyle& style) {
  writeTableRecordHeader(out, "DIMSTYLE", tableHandle, "AcDbDimStyleTableRecord", 105, {});
  writeString(out, 2, style.name);
  // The flags group is written as 0 whatever the style holds.
  writeInt(out, 70, 0);
  writeMeasures(out, style);
  writeTextAndTolerances(out, style);
  writeReferences(out, context, style);
  writeAlternateUnits(out, context, style);
}

std::vector<std::pair<std::string, std::vector<engine::XdataValue>>> dimensionOverrideXdata(
    const engine::DimensionEntity& dimension, WriterContext& context) {
  // A missing style leaves this null, so the entity-value pass compares with a fresh dimension
  // while the other two passes compare with a default style named "Standard".
  const engine::DimStyle* style = context.drawing.dimStyles.findByName(dimension.dimStyleName);
  engine::DimStyle standard;
  standard.name = "Standard";
  const engine::DimStyle& reference = style != nullptr ? *style : standard;

  DimOverrideValues overrides;
  appendEntityValues(overrides, dimension, style);
  appendValueOverrides(overrides, dimension, reference);
  appendTextOverrides(overrides, context, dimension, reference);

  std::vector<std::pair<std::string, std::vector<engine::XdataValue>>> entries;
  // With no overrides no "ACAD" entry is made; otherwise the collected items are moved between "{"
  // and "}" control strings after the "DSTYLE" tag.
  if (!overrides.empty()) {
    DimOverrideValues acad{{1000, std::string("DSTYLE")}, {1002, std::string("{")}};
    for (engine::XdataValue& value : overrides) acad.push_back(std::move(value));
    acad.push_back({1002, std::string("}")});
    entries.emplace_back("ACAD", std::move(acad));
  }
  DimOverrideValues own = ownDimensionValues(dimension);
  // The result holds zero, one or two entries, "ACAD" always before "TORV_DIM".
  if (!own.empty()) entries.emplace_back("TORV_DIM", std::move(own));
  return entries;
}

std::vector<std::pair<std::string, std::vector<engine::XdataValue>>> dimensionOverrideXdata(
    const engine::DimensionEntity& dimension) {
  WriterContext* context = currentWriter();
  // Outside a running write no data is made, even for a dimension that differs from its style.
  if (context == nullptr) return {};
  return dimensionOverrideXdata(dimension, *context);
}

}  // namespace torv::io::dxf
