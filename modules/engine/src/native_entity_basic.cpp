/*
 * Reads and writes the JSON records of the basic drawing entities: lines, circles, arcs,
 * polylines, points, single-line text and multiline text. Each read function builds a new entity
 * from a record, using defaults for missing members. Alignment and column codes outside their
 * ranges are replaced. Each write function casts the entity to its kind and fills the record,
 * often leaving out members that are unset or zero, which the reader fills back. Polyline fit data
 * and multiline text columns are converted by helpers in the unnamed namespace.
 */
#include <utility>
#include <vector>

#include "native_entity_kinds.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::engine::records {
namespace {

// The end angle of an arc record without one: this literal, not pi.
constexpr double kArcRecordEndAngle = 3.14159;

// Records of any other length are passed over.
PolylineFit fitFromJson(const Json& object) {
  // Spline flag and curve type are read even when no records follow.
  PolylineFit fit;
  fit.spline = memberOr<bool>(object, "spline", false);
  fit.curveType = memberOr<std::int32_t>(object, "curveType", 0);
  const auto records = object.find("records");
  if (records == object.end() || !records->is_array()) return fit;
  for (const Json& r : *records) {
    // The six entries are, in order: x, y, bulge, start width, end width, flags. This matches the
    // order fitToJson writes.
    if (!r.is_array() || r.size() != 6) continue;
    fit.records.push_back({jsonAs<double>(r[0], "records"), jsonAs<double>(r[1], "records"),
                           jsonAs<double>(r[2], "records"), jsonAs<double>(r[3], "records"),
                           jsonAs<double>(r[4], "records"), jsonAs<std::int32_t>(r[5], "records")});
  }
  return fit;
}

Json fitToJson(const PolylineFit& fit) {
  Json records = Json::array();
  for (const PolylineFitVertex& v : fit.records)
    records.push_back({v.x, v.y, v.bulge, v.startWidth, v.endWidth, v.flags});
  return {{"spline", fit.spline}, {"curveType", fit.curveType}, {"records", std::move(records)}};
}

void readColumns(MTextEntity& text, const Json& columns) {
  // Type outside 0 to 2 becomes 0.
  const auto type = withinOr<std::int32_t>(memberOr<std::int32_t>(columns, "type", 0), 0, 2, 0);
  // A negative count becomes 0; for example, -3 reads as 0.
  const std::int32_t count = std::max(memberOr<std::int32_t>(columns, "count", 0), 0);
  std::vector<double> heights;
  const auto list = columns.find("heights");
  // Entries that are not numbers are skipped, so later heights move up the list.
  if (list != columns.end() && list->is_array())
    for (const Json& height : *list)
      if (height.is_number()) heights.push_back(height.get<double>());
  text.setColumns(type, count, memberOr<bool>(columns, "autoHeight", false),
                  memberOr<bool>(columns, "flowReversed", false), real(columns, "width"), real(columns, "gutter"),
                  std::move(heights));
}

Json columnsToJson(const MTextColumns& c) {
  // Writes every member, including the heights list, in the shape readColumns takes.
  return {{"type", c.type},           {"count", c.count},   {"width", c.width},        {"gutter", c.gutter},
          {"autoHeight", c.autoHeight}, {"flowReversed", c.flowReversed}, {"heights", c.heights}};
}

}  // namespace

// Only an "endZ" of exactly two elements sets the heights.
std::unique_ptr<Entity> readLine(const Json& record) {
  auto line = std::make_unique<LineEntity>(xyOf(record, "startX", "startY"), xyOf(record, "endX", "endY"));
  const auto heights = record.find("endZ");
  // Any other shape of "endZ", or none, leaves the line without heights.
  if (heights != record.end() && heights->is_array() && heights->size() == 2)
    line->setHeights(jsonAs<double>((*heights)[0], "endZ"), jsonAs<double>((*heights)[1], "endZ"));
  return line;
}

void writeLine(const Entity& entity, Json& record) {
  const auto& line = static_cast<const LineEntity&>(entity);
  record["startX"] = line.start.x;
  record["startY"] = line.start.y;
  record["endX"] = line.end.x;
  record["endY"] = line.end.y;
  // Written only when the line has heights, as a two-element array that readLine accepts.
  if (line.heights) record["endZ"] = {line.heights->first, line.heights->second};
}

std::unique_ptr<Entity> readCircle(const Json& record) {
  // A missing radius gives 1.
  return std::make_unique<CircleEntity>(xyOf(record, "centerX", "centerY"), real(record, "radius", 1.0));
}

void writeCircle(const Entity& entity, Json& record) {
  const auto& circle = static_cast<const CircleEntity&>(entity);
  record["centerX"] = circle.center.x;
  record["centerY"] = circle.center.y;
  record["radius"] = circle.radius;
}

std::unique_ptr<Entity> readArc(const Json& record) {
  // A missing end angle gives kArcRecordEndAngle.
  return std::make_unique<ArcEntity>(xyOf(record, "centerX", "centerY"), real(record, "radius", 1.0),
                                     real(record, "startAngle"), real(record, "endAngle", kArcRecordEndAngle));
}

void writeArc(const Entity& entity, Json& record) {
  const auto& arc = static_cast<const ArcEntity&>(entity);
  record["centerX"] = arc.center.x;
  record["centerY"] = arc.center.y;
  record["radius"] = arc.radius;
  record["startAngle"] = arc.startAngle;
  record["endAngle"] = arc.endAngle;
}

// The bulge and width lists are fitted to the vertex count.
std::unique_ptr<Entity> readPolyline(const Json& record) {
  std::vector<math::Vector2> vertices;
  // Each vertex is an object with x and y members, as writePolyline writes them.
  if (record.contains("vertices"))
    for (const Json& vertex : record["vertices"]) vertices.push_back(xyOf(vertex, "x", "y"));
  std::vector<double> bulges;
  if (record.contains("bulges")) bulges = realList(record["bulges"], "bulges");
  auto polyline =
      std::make_unique<PolylineEntity>(std::move(vertices), std::move(bulges), memberOr<bool>(record, "closed", false));
  // Widths are set after construction, so their lists are fitted to the vertex count already fixed
  // by the constructor.
  if (record.contains("startWidths")) polyline->setStartWidths(realList(record["startWidths"], "startWidths"));
  if (record.contains("endWidths")) polyline->setEndWidths(realList(record["endWidths"], "endWidths"));
  polyline->ltgen = memberOr<bool>(record, "ltgen", false);
  const auto fit = record.find("fit");
  // A "fit" that is not an object is ignored, leaving the polyline without fit data.
  if (fit != record.end() && fit->is_object()) polyline->fit = fitFromJson(*fit);
  return polyline;
}

void writePolyline(const Entity& entity, Json& record) {
  const auto& polyline = static_cast<const PolylineEntity&>(entity);
  Json vertices = Json::array();
  for (const math::Vector2& vertex : polyline.vertices) vertices.push_back(pointObject(vertex));
  record["vertices"] = std::move(vertices);
  record["closed"] = polyline.closed;
  if (polyline.ltgen) record["ltgen"] = true;
  // Bulges are written only when the polyline has any. Start and end widths are written together
  // or not at all.
  if (polyline.hasBulges()) record["bulges"] = polyline.bulges;
  if (polyline.hasWidths()) {
    record["startWidths"] = polyline.startWidths;
    record["endWidths"] = polyline.endWidths;
  }
  if (polyline.fit) record["fit"] = fitToJson(*polyline.fit);
}

std::unique_ptr<Entity> readPoint(const Json& record) { return std::make_unique<PointEntity>(xyOf(record, "x", "y")); }

void writePoint(const Entity& entity, Json& record) {
  const auto& point = static_cast<const PointEntity&>(entity);
  record["x"] = point.position.x;
  record["y"] = point.position.y;
}

// Alignments outside their ranges become 0; the second point is kept
// whatever the fit mode.
std::unique_ptr<Entity> readText(const Json& record) {
  auto text = std::make_unique<TextEntity>(xyOf(record, "x", "y"), real(record, "height", 2.5),
                                           real(record, "rotation"), memberOr<std::string>(record, "content", ""));
  // Ranges differ by member: horizontal 0 to 2, vertical 0 to 3, fit 0 to 2. For example, a vAlign
  // of 3 is kept while an hAlign of 3 becomes 0.
  text->hAlign = withinOr<std::uint8_t>(memberOr<std::int64_t>(record, "hAlign", 0), 0, 2, 0);
  text->vAlign = withinOr<std::uint8_t>(memberOr<std::int64_t>(record, "vAlign", 0), 0, 3, 0);
  text->fit = withinOr<std::uint8_t>(memberOr<std::int64_t>(record, "fit", 0), 0, 2, 0);
  text->fitEnd = xyOf(record, "fitEndX", "fitEndY");
  text->setTextStyle(memberOr<std::string>(record, "textStyle", "Standard"));
  // Assigned only when present, so a missing member leaves the entity's own value.
  if (record.contains("widthFactor")) text->widthFactor = jsonAs<double>(record["widthFactor"], "widthFactor");
  if (record.contains("oblique")) text->oblique = jsonAs<double>(record["oblique"], "oblique");
  text->setGenerationFlags(memberOr<std::int32_t>(record, "generation", 0));
  return text;
}

void writeText(const Entity& entity, Json& record) {
  const auto& text = static_cast<const TextEntity&>(entity);
  record["x"] = text.position.x;
  record["y"] = text.position.y;
  record["height"] = text.height;
  record["rotation"] = text.rotation;
  record["content"] = text.content;
  record["hAlign"] = text.hAlign;
  if (text.vAlign != 0) record["vAlign"] = text.vAlign;
  // The second point is written only with a non-zero fit mode, though readText always reads it.
  if (text.fit != 0) {
    record["fit"] = text.fit;
    record["fitEndX"] = text.fitEnd.x;
    record["fitEndY"] = text.fitEnd.y;
  }
  record["textStyle"] = text.textStyle;
  // Width factor and oblique are written only when they hold a value, matching the reader's
  // contains checks.
  if (text.widthFactor) record["widthFactor"] = *text.widthFactor;
  if (text.oblique) record["oblique"] = *text.oblique;
  if (text.generationFlags() != 0) record["generation"] = text.generationFlags();
}

// Without "bgFlags" no background member is read.
std::unique_ptr<Entity> readMText(const Json& record) {
  auto text = std::make_unique<MTextEntity>(xyOf(record, "x", "y"), real(record, "width", 100.0),
                                            real(record, "height", 2.5), memberOr<std::string>(record, "content", ""));
  text->rotation = real(record, "rotation");
  // Attachment runs from 1 to 9; 0 or 10 become 1.
  text->attachment = withinOr<std::uint8_t>(memberOr<std::int64_t>(record, "attachment", 1), 1, 9, 1);
  text->lineSpacingFactor = real(record, "lineSpacingFactor", 1.0);
  text->setTextStyle(memberOr<std::string>(record, "textStyle", "Standard"));
  if (record.contains("bgFlags")) {
    // The background members are read only under "bgFlags". If "bgColor" is missing, the entity
    // keeps its own colour.
    text->bgFlags = jsonAs<std::int32_t>(record["bgFlags"], "bgFlags");
    if (record.contains("bgColor")) text->bgColor = colorFromJson(record["bgColor"]);
    text->bgScale = real(record, "bgScale", 1.5);
    text->bgTransparency = memberOr<std::int32_t>(record, "bgTransparency", 0);
  }
  text->definedHeight = real(record, "definedHeight");
  const auto columns = record.find("columns");
  if (columns != record.end() && columns->is_object()) readColumns(*text, *columns);
  return text;
}

void writeMText(const Entity& entity, Json& record) {
  const auto& text = static_cast<const MTextEntity&>(entity);
  record["x"] = text.position.x;
  record["y"] = text.position.y;
  record["width"] = text.width;
  record["height"] = text.height;
  record["rotation"] = text.rotation;
  record["content"] = text.content;
  record["attachment"] = text.attachment;
  record["lineSpacingFactor"] = text.lineSpacingFactor;
  record["textStyle"] = text.textStyle;
  // All four background members are written together when any flag is set.
  if (text.bgFlags != 0) {
    record["bgFlags"] = text.bgFlags;
    record["bgColor"] = colorToJson(text.bgColor);
    record["bgScale"] = text.bgScale;
    record["bgTransparency"] = text.bgTransparency;
  }
  if (text.definedHeight > 0) record["definedHeight"] = text.definedHeight;
  // Columns are written only for a non-zero type.
  if (text.columns.type != 0) record["columns"] = columnsToJson(text.columns);
}

}  // namespace torv::engine::records
