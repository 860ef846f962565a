/*
 * Converts multileader and table styles to and from JSON, and loads and writes them as part of a
 * drawing. The multileader style's plain members are listed once, as key and member-pointer pairs
 * in tables that both writer and reader walk, so each member is written and read under the same
 * key. Loading goes through readAnnotationStyles, which finds or adds each named style and applies
 * its record. The writer emits every style in table order, with the current style's name.
 */
#include "native_tables.hpp"
#include "table_json.hpp"

namespace torv::engine {
namespace {

template <class Field>
struct MLeaderMember {
  const char* key;
  Field MLeaderStyle::*field;
};

constexpr MLeaderMember<double> kMLeaderReals[] = {
    {"textHeight", &MLeaderStyle::textHeight},
    {"arrowSize", &MLeaderStyle::arrowSize},
    {"landingGap", &MLeaderStyle::landingGap},
    {"landingDistance", &MLeaderStyle::landingDistance},
    {"scaleFactor", &MLeaderStyle::scaleFactor},
    {"firstSegmentAngle", &MLeaderStyle::firstSegmentAngle},
    {"secondSegmentAngle", &MLeaderStyle::secondSegmentAngle},
    {"alignSpace", &MLeaderStyle::alignSpace},
    {"blockRotation", &MLeaderStyle::blockRotation},
    {"breakGapSize", &MLeaderStyle::breakGapSize},
};

constexpr MLeaderMember<std::int32_t> kMLeaderIntegers[] = {
    {"leaderLineType", &MLeaderStyle::leaderLineType},
    {"leaderLineweight", &MLeaderStyle::leaderLineweight},
    {"maxLeaderPoints", &MLeaderStyle::maxLeaderPoints},
    {"textLeftAttachment", &MLeaderStyle::textLeftAttachment},
    {"textRightAttachment", &MLeaderStyle::textRightAttachment},
    {"textAngleType", &MLeaderStyle::textAngleType},
    {"textAlignment", &MLeaderStyle::textAlignment},
    {"textAttachmentDirection", &MLeaderStyle::textAttachmentDirection},
    {"topTextAttachment", &MLeaderStyle::topTextAttachment},
    {"bottomTextAttachment", &MLeaderStyle::bottomTextAttachment},
    {"blockConnection", &MLeaderStyle::blockConnection},
    {"drawMLeaderOrder", &MLeaderStyle::drawMLeaderOrder},
    {"drawLeaderOrder", &MLeaderStyle::drawLeaderOrder},
};

constexpr MLeaderMember<bool> kMLeaderFlags[] = {
    {"hasLanding", &MLeaderStyle::hasLanding},
    {"hasDogleg", &MLeaderStyle::hasDogleg},
    {"textFrame", &MLeaderStyle::textFrame},
    {"textAlignAlwaysLeft", &MLeaderStyle::textAlignAlwaysLeft},
    {"extendLeaderToText", &MLeaderStyle::extendLeaderToText},
    {"blockScaleEnabled", &MLeaderStyle::blockScaleEnabled},
    {"blockRotationEnabled", &MLeaderStyle::blockRotationEnabled},
    {"annotative", &MLeaderStyle::annotative},
};

constexpr MLeaderMember<std::string> kMLeaderNames[] = {
    {"textStyle", &MLeaderStyle::textStyle},
    {"leaderLinetype", &MLeaderStyle::leaderLinetype},
    {"arrowBlock", &MLeaderStyle::arrowBlock},
    {"block", &MLeaderStyle::block},
};

// Read only when present: an absent one keeps the style's colour.
constexpr MLeaderMember<Color> kMLeaderColors[] = {
    {"leaderColor", &MLeaderStyle::leaderColor},
    {"textColor", &MLeaderStyle::textColor},
    {"blockColor", &MLeaderStyle::blockColor},
};

template <class Field, std::size_t N>
void readMLeaderMembers(MLeaderStyle& style, const Json& object, const MLeaderMember<Field> (&members)[N]) {
  // Absent members take the value of a default-constructed style, not the style's current one.
  static const MLeaderStyle defaults;
  for (const auto& m : members) style.*m.field = memberOr<Field>(object, m.key, defaults.*m.field);
}

// Content kinds: 0 none, 1 block, 2 text; anything else is taken as text.
std::uint8_t contentTypeOf(std::int64_t code) { return code >= 0 && code <= 2 ? static_cast<std::uint8_t>(code) : 2; }

Json cellStyleToJson(const TableCellStyle& cell) {
  return {{"textStyle", cell.textStyle},
          {"alignment", cell.alignment},
          {"textColor", colorToJson(cell.textColor)},
          {"fillColor", colorToJson(cell.fillColor)},
          {"fillEnabled", cell.fillEnabled}};
}

// Unlike the multileader reader, this leaves each absent member at the cell's current value.
void applyCellStyleJson(TableCellStyle& cell, const Json& object) {
  cell.textStyle = memberOr<std::string>(object, "textStyle", cell.textStyle);
  cell.alignment = memberOr<std::int32_t>(object, "alignment", cell.alignment);
  if (object.contains("textColor")) cell.textColor = colorFromJson(object["textColor"]);
  if (object.contains("fillColor")) cell.fillColor = colorFromJson(object["fillColor"]);
  cell.fillEnabled = memberOr<bool>(object, "fillEnabled", cell.fillEnabled);
}

}  // namespace

Json mleaderStyleToJson(const MLeaderStyle& style) {
  Json object = {{"name", style.name},
                 {"contentType", style.contentType},
                 {"blockScale", vectorToJson(style.blockScale)}};
  for (const auto& m : kMLeaderReals) object[m.key] = style.*m.field;
  for (const auto& m : kMLeaderIntegers) object[m.key] = style.*m.field;
  for (const auto& m : kMLeaderFlags) object[m.key] = style.*m.field;
  for (const auto& m : kMLeaderNames) object[m.key] = style.*m.field;
  for (const auto& m : kMLeaderColors) object[m.key] = colorToJson(style.*m.field);
  // Written only when set; on reading, an absent defaultText keeps the style's own.
  if (!style.defaultText.empty()) object["defaultText"] = style.defaultText;
  return object;
}

// Absent members take their defaults, except the default text, the three
// colours and the block scale, which keep the style's own.
void applyJson(MLeaderStyle& style, const Json& object) {
  // An absent contentType reads as 2, and out-of-range codes such as 7 or -1 also become 2.
  style.contentType = contentTypeOf(memberOr<std::int64_t>(object, "contentType", 2));
  readMLeaderMembers(style, object, kMLeaderReals);
  readMLeaderMembers(style, object, kMLeaderIntegers);
  readMLeaderMembers(style, object, kMLeaderFlags);
  readMLeaderMembers(style, object, kMLeaderNames);
  for (const auto& m : kMLeaderColors)
    if (object.contains(m.key)) style.*m.field = colorFromJson(object[m.key]);
  if (object.contains("defaultText")) style.defaultText = jsonAs<std::string>(object["defaultText"], "defaultText");
  readVectorMember(object, "blockScale", style.blockScale);
}

Json tableStyleToJson(const TableStyle& style) {
  Json rows = Json::array();
  for (const TableCellStyle& cell : style.rows) rows.push_back(cellStyleToJson(cell));
  // The root textStyle is taken from the first row, so rows must not be empty.
  return {{"name", style.name},
          {"textHeight", style.textHeight},
          {"headerTextHeight", style.headerTextHeight},
          {"titleTextHeight", style.titleTextHeight},
          {"textStyle", style.rows[0].textStyle},
          {"cellMargin", style.cellMargin},
          {"defaultRowHeight", style.defaultRowHeight},
          {"defaultColWidth", style.defaultColWidth},
          {"borderLineweight", style.borderLineweight},
          {"gridLineweight", style.gridLineweight},
          {"hasTitle", style.hasTitle},
          {"hasHeader", style.hasHeader},
          {"flowUp", style.flowUp},
          {"verticalMargin", style.verticalMargin},
          {"rows", std::move(rows)}};
}

// The root text style goes to all three cell styles before the rows, whose
// own text styles default to it.
void applyJson(TableStyle& style, const Json& object) {
  style.textHeight = memberOr<double>(object, "textHeight", 2.5);
  style.headerTextHeight = memberOr<double>(object, "headerTextHeight", 2.5);
  style.titleTextHeight = memberOr<double>(object, "titleTextHeight", 3.5);
  style.setCellTextStyles(memberOr<std::string>(object, "textStyle", "Standard"));
  style.cellMargin = memberOr<double>(object, "cellMargin", 0.5);
  // Read after cellMargin, so an absent verticalMargin takes the margin just read.
  style.verticalMargin = memberOr<double>(object, "verticalMargin", style.cellMargin);
  style.defaultRowHeight = memberOr<double>(object, "defaultRowHeight", 5.0);
  style.defaultColWidth = memberOr<double>(object, "defaultColWidth", 25.0);
  style.borderLineweight = memberOr<std::int32_t>(object, "borderLineweight", 35);
  style.gridLineweight = memberOr<std::int32_t>(object, "gridLineweight", 18);
  style.hasTitle = memberOr<bool>(object, "hasTitle", false);
  style.hasHeader = memberOr<bool>(object, "hasHeader", true);
  style.flowUp = memberOr<bool>(object, "flowUp", false);
  const auto rows = object.find("rows");
  // A missing or non-array rows member leaves the cell styles as the root text style set them.
  // Entries beyond style.rows are ignored, and a shorter list updates only the first rows.
  if (rows == object.end() || !rows->is_array()) return;
  for (std::size_t i = 0; i < style.rows.size() && i < rows->size(); ++i) applyCellStyleJson(style.rows[i], (*rows)[i]);
}

}  // namespace torv::engine

namespace torv::io::native {
namespace {

// An empty name or exactly "Standard" reads over the default style; another
// name already taken (letter case ignored) is skipped, the style unchanged.
template <class Table>
void readAnnotationStyles(const Json& value, Table& table) {
  for (const Json& record : value) {
    const std::string name = engine::memberOr<std::string>(record, "name", "");
    // add gives null for a taken name, and findByName gives null when no Standard style exists;
    // either way the record is skipped.
    auto* style = name.empty() || name == "Standard" ? table.findByName("Standard") : table.add(name);
    if (style) engine::applyJson(*style, record);
  }
}

}  // namespace

void readMLeaderStyles(const Json& value, LoadContext& c) { readAnnotationStyles(value, c.drawing.mleaderStyles); }

// The result of setCurrent is dropped, so an unknown name leaves the current multileader style
// unchanged.
void readCurrentMLeaderStyle(const Json& value, LoadContext& c) {
  (void)c.drawing.mleaderStyles.setCurrent(engine::jsonAs<std::string>(value, "currentMLeaderStyle"));
}

void readTableStyles(const Json& value, LoadContext& c) { readAnnotationStyles(value, c.drawing.tableStyles); }

// Likewise, an unknown name leaves the current table style unchanged.
void readCurrentTableStyle(const Json& value, LoadContext& c) {
  (void)c.drawing.tableStyles.setCurrent(engine::jsonAs<std::string>(value, "currentTableStyle"));
}

void writeMLeaderAndTableStyles(const engine::Drawing& d, Json& root) {
  Json mleaderStyles = Json::array();
  // Styles are written in the order of records, each through its own name member.
  for (const auto& [name, style] : d.mleaderStyles.records) mleaderStyles.push_back(engine::mleaderStyleToJson(*style));
  root["mleaderStyles"] = std::move(mleaderStyles);
  root["currentMLeaderStyle"] = d.mleaderStyles.currentName;
  Json tableStyles = Json::array();
  for (const auto& [name, style] : d.tableStyles.records) tableStyles.push_back(engine::tableStyleToJson(*style));
  root["tableStyles"] = std::move(tableStyles);
  root["currentTableStyle"] = d.tableStyles.currentName;
}

}  // namespace torv::io::native
