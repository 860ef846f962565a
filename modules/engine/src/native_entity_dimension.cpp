/*
 * Converts dimension entities to and from JSON records through readDimension and writeDimension.
 * The reader first takes the subtype, definition points and basic numbers, then style and
 * text-name overrides, jog data, the partial-arc flag, angular lines and inspection data.
 * writeDimension writes the always-present members itself and hands the rarely set ones to
 * writeOptionalMembers, which writes each only when it differs from its default. Style overrides
 * for four variables land in dedicated fields, not in the override map.
 */
#include <array>
#include <optional>
#include <tuple>
#include <string>
#include <utility>

#include "native_entity_kinds.hpp"
#include "torv/engine/dim_variables.hpp"
#include "torv/engine/dimension.hpp"

namespace torv::engine::records {
namespace {

// Four [x, y] elements; an element that is no array fails the load, one
// with fewer than two entries leaves the whole member unread.
std::optional<std::array<math::Vector2, 4>> angularLinesFromJson(const Json& value) {
  // A value that is not a four-element array leaves angularLines empty instead of failing the
  // load.
  if (!value.is_array() || value.size() != 4) return std::nullopt;
  std::array<math::Vector2, 4> points;
  for (std::size_t i = 0; i < 4; ++i) {
    const Json& element = value[i];
    if (!element.is_array()) failJsonType(element, "array");
    if (element.size() < 2) return std::nullopt;
    points[i] = {jsonAs<double>(element[0], "angularLines"), jsonAs<double>(element[1], "angularLines")};
  }
  return points;
}

// Four variables live in fields of their own; the other numeric ones go
// to the map. Unknown names and values that are no numbers are passed over.
void readStyleOverrides(DimensionEntity& dimension, const Json& overrides) {
  for (const auto& [name, value] : overrides.items()) {
    if (!value.is_number()) continue;
    const double number = value.get<double>();
    if (name == "DIMTXT")
      dimension.textHeight = number;
    else if (name == "DIMASZ")
      dimension.arrowSize = number;
    else if (name == "DIMEXO")
      dimension.extGap = number;
    else if (name == "DIMEXE")
      dimension.extExtension = number;
    else if (dimVariableField(name))
      dimension.styleOverrides[name] = number;
  }
}

// Only string values whose names pass isDimTextVariable are kept; any other entry is dropped
// without an error.
void readNameOverrides(DimensionEntity& dimension, const Json& overrides) {
  for (const auto& [name, value] : overrides.items())
    if (value.is_string() && isDimTextVariable(name)) dimension.nameOverrides[name] = value.get<std::string>();
}

// When jogged is false, the jog center and jog point are not read and keep their current values;
// jogPoint is set only when jogPointX is present.
void readJog(DimensionEntity& dimension, const Json& record) {
  dimension.jogged = memberOr<bool>(record, "jogged", false);
  if (!dimension.jogged) return;
  dimension.jogCenter = xyOf(record, "jogCenterX", "jogCenterY");
  if (record.contains("jogPointX")) dimension.jogPoint = xyOf(record, "jogPointX", "jogPointY");
}

// Each member is written only when it differs from the reader's default, and inspectLabel and
// inspectRate only alongside a nonzero inspectShape; the reader still reads an inspectShape of 0
// when present.
void writeOptionalMembers(const DimensionEntity& d, Json& record) {
  if (!d.styleOverrides.empty()) record["styleOverrides"] = d.styleOverrides;
  if (!d.nameOverrides.empty()) record["nameOverrides"] = d.nameOverrides;
  if (d.jogged) {
    record["jogged"] = true;
    record["jogCenterX"] = d.jogCenter.x;
    record["jogCenterY"] = d.jogCenter.y;
    if (d.jogPoint) {
      record["jogPointX"] = d.jogPoint->x;
      record["jogPointY"] = d.jogPoint->y;
    }
  }
  if (d.partialArc) record["partialArc"] = true;
  if (d.angularLines) {
    Json lines = Json::array();
    for (const math::Vector2& point : *d.angularLines) lines.push_back({point.x, point.y});
    record["angularLines"] = std::move(lines);
  }
  if (d.inspectShape != 0) {
    record["inspectShape"] = d.inspectShape;
    if (!d.inspectLabel.empty()) record["inspectLabel"] = d.inspectLabel;
    if (!d.inspectRate.empty()) record["inspectRate"] = d.inspectRate;
  }
}

}  // namespace

std::unique_ptr<Entity> readDimension(const Json& record) {
  // subType passes through withinOr with bounds 0 to 6 and fallback 0.
  const auto subType = withinOr<std::uint8_t>(memberOr<std::int64_t>(record, "subType", 0), 0, 6, 0);
  const math::Vector2 dimLine = xyOf(record, "dimLineX", "dimLineY");
  const math::Vector2 def2 = xyOf(record, "def2X", "def2Y");
  const math::Vector2 def1 = xyOf(record, "def1X", "def1Y");
  auto dimension = std::make_unique<DimensionEntity>(subType, def1, def2, dimLine);
  dimension->def3 = xyOf(record, "def3X", "def3Y");
  dimension->def4 = xyOf(record, "def4X", "def4Y");
  dimension->textHeight = real(record, "textHeight", 2.5);
  dimension->textOverride = memberOr<std::string>(record, "textOverride", "");
  // A user text position is set only when both coordinates are present.
  if (record.contains("userTextX") && record.contains("userTextY"))
    dimension->setUserTextPosition(xyOf(record, "userTextX", "userTextY"));
  if (record.contains("linearRotation"))
    dimension->linearRotation = jsonAs<double>(record["linearRotation"], "linearRotation");
  if (record.contains("textRotation")) dimension->textRotation = jsonAs<double>(record["textRotation"], "textRotation");
  dimension->obliqueAngle = real(record, "obliqueAngle");
  dimension->arrowSize = real(record, "arrowSize", 2.0);
  dimension->extGap = real(record, "extGap", 0.625);
  dimension->extExtension = real(record, "extExtension", 1.25);
  dimension->dimStyleName = memberOr<std::string>(record, "dimStyleName", "Standard");
  // Overrides run after textHeight, arrowSize, extGap and extExtension are read, so DIMTXT,
  // DIMASZ, DIMEXO and DIMEXE replace those members; a record holding both textHeight 2.5 and
  // DIMTXT 3 ends with 3.
  const auto values = record.find("styleOverrides");
  if (values != record.end() && values->is_object()) readStyleOverrides(*dimension, *values);
  const auto names = record.find("nameOverrides");
  if (names != record.end() && names->is_object()) readNameOverrides(*dimension, *names);
  readJog(*dimension, record);
  dimension->partialArc = memberOr<bool>(record, "partialArc", false);
  if (record.contains("angularLines")) dimension->angularLines = angularLinesFromJson(record["angularLines"]);
  // Label and rate are read only when inspectShape is present and default to empty strings.
  if (record.contains("inspectShape")) {
    dimension->inspectShape = jsonAs<std::int32_t>(record["inspectShape"], "inspectShape");
    dimension->inspectLabel = memberOr<std::string>(record, "inspectLabel", "");
    dimension->inspectRate = memberOr<std::string>(record, "inspectRate", "");
  }
  return dimension;
}

void writeDimension(const Entity& entity, Json& record) {
  const auto& d = static_cast<const DimensionEntity&>(entity);
  record["subType"] = d.subType;
  for (const auto& [x, y, point] : {std::tuple{"def1X", "def1Y", d.def1}, {"def2X", "def2Y", d.def2},
                                    {"dimLineX", "dimLineY", d.dimLine}, {"def3X", "def3Y", d.def3},
                                    {"def4X", "def4Y", d.def4}}) {
    record[x] = point.x;
    record[y] = point.y;
  }
  record["textHeight"] = d.textHeight;
  record["textOverride"] = d.textOverride;
  if (d.textRotation) record["textRotation"] = *d.textRotation;
  if (d.userText) {
    record["userTextX"] = d.userText->x;
    record["userTextY"] = d.userText->y;
  }
  if (d.linearRotation) record["linearRotation"] = *d.linearRotation;
  // The comparison drops the member when it equals zero, so -0.0 is left out and NaN is written.
  if (!(d.obliqueAngle == 0)) record["obliqueAngle"] = d.obliqueAngle;
  record["arrowSize"] = d.arrowSize;
  record["extGap"] = d.extGap;
  record["extExtension"] = d.extExtension;
  record["dimStyleName"] = d.dimStyleName;
  writeOptionalMembers(d, record);
}

}  // namespace torv::engine::records
