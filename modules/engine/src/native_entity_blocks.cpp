/*
 * Converts block references, images, splines, ellipses, xlines, rays, wipeouts and regions between
 * entity objects and JSON records, with one read function and one write function per kind. Each
 * reader builds a new entity from a record and falls back to a default for each absent member.
 * Each writer fills a record the caller supplies, and several writers leave out members that hold
 * the reader's default, so a round trip restores them. Writers static_cast the entity to the
 * concrete kind, so the caller must pass the matching kind. Helpers in the unnamed namespace
 * handle attributes, clip pairs, dynamic-block maps and helix data.
 */
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "native_entity_kinds.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/construction_lines.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/region.hpp"
#include "torv/engine/spline.hpp"
#include "torv/engine/wipeout.hpp"

namespace torv::engine::records {
namespace {

// The keys of the parameter maps are decimal integers: white space, a
// sign and digits; whatever follows the digits is ignored. The failure
// texts are those files in circulation were written against.
std::int32_t parameterIndexOfKey(const std::string& key) {
  // Skips leading space and the characters tab through carriage return, the set std::isspace
  // accepts in the C locale.
  std::size_t at = 0;
  while (at < key.size() && (key[at] == ' ' || (key[at] >= '\t' && key[at] <= '\r'))) ++at;
  bool negative = false;
  // The sign is consumed before the digit test, so "+" alone or "-x" reaches the next line and
  // throws invalid_argument.
  if (at < key.size() && (key[at] == '+' || key[at] == '-')) negative = key[at++] == '-';
  if (at >= key.size() || key[at] < '0' || key[at] > '9') throw std::invalid_argument("invalid stoi argument");
  std::int64_t magnitude = 0;
  // kLimit is 2147483648, one past the int32 maximum and the magnitude of the int32 minimum;
  // checking it on every digit keeps the 64-bit accumulator bounded on long digit strings.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; at < key.size() && key[at] >= '0' && key[at] <= '9'; ++at) {
    magnitude = magnitude * 10 + (key[at] - '0');
    if (magnitude > kLimit) throw std::out_of_range("stoi argument out of range");
  }
  // Worked cases: "-2147483648" reaches magnitude 2147483648 and returns the int32 minimum,
  // "2147483648" reaches the same magnitude and throws, and "  42px" returns 42.
  if (!negative && magnitude == kLimit) throw std::out_of_range("stoi argument out of range");
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// Every member is optional; color, widthFactor and oblique are assigned only when present, so
// absent ones keep BlockAttribute's own values.
BlockAttribute attributeFromJson(const Json& object) {
  BlockAttribute a;
  a.tag = memberOr<std::string>(object, "tag", "");
  a.value = memberOr<std::string>(object, "value", "");
  a.position = xyOf(object, "posX", "posY");
  a.textHeight = real(object, "textHeight", 2.5);
  a.rotation = real(object, "rotation");
  a.textStyle = memberOr<std::string>(object, "textStyle", "Standard");
  a.invisible = memberOr<bool>(object, "invisible", false);
  a.layer = memberOr<std::string>(object, "layer", "0");
  if (object.contains("color")) a.color = colorFromJson(object["color"]);
  // Alignments pass through withinOr with bounds 0 to 2 (horizontal) or 0 to 3 (vertical) and 0 as
  // the fallback.
  a.hAlign = withinOr<std::uint8_t>(memberOr<std::int64_t>(object, "hAlign", 0), 0, 2, 0);
  a.vAlign = withinOr<std::uint8_t>(memberOr<std::int64_t>(object, "vAlign", 0), 0, 3, 0);
  // attributeToJson rebuilds this flag word from backward (2) and upsideDown (4), so a backward,
  // upside-down attribute writes 6.
  a.setGenerationFlags(memberOr<std::int32_t>(object, "generation", 0));
  if (object.contains("widthFactor")) a.widthFactor = jsonAs<double>(object["widthFactor"], "widthFactor");
  if (object.contains("oblique")) a.oblique = jsonAs<double>(object["oblique"], "oblique");
  return a;
}

Json attributeToJson(const BlockAttribute& a) {
  Json object = {{"tag", a.tag},
                 {"value", a.value},
                 {"posX", a.position.x},
                 {"posY", a.position.y},
                 {"textHeight", a.textHeight},
                 {"rotation", a.rotation},
                 {"textStyle", a.textStyle},
                 {"invisible", a.invisible},
                 {"layer", a.layer},
                 {"color", colorToJson(a.color)},
                 {"hAlign", a.hAlign},
                 {"vAlign", a.vAlign}};
  const int generation = (a.backward ? 2 : 0) | (a.upsideDown ? 4 : 0);
  // Written only when a flag is set; an absent member reads back as 0.
  if (generation != 0) object["generation"] = generation;
  if (a.widthFactor) object["widthFactor"] = *a.widthFactor;
  if (a.oblique) object["oblique"] = *a.oblique;
  return object;
}

// Pairs are arrays of at least two entries; anything else is passed over.
std::vector<math::Vector2> clipPairs(const Json& list) {
  std::vector<math::Vector2> points;
  for (const Json& element : list)
    if (element.is_array() && element.size() >= 2)
      points.push_back({jsonAs<double>(element[0], "clipBoundary"), jsonAs<double>(element[1], "clipBoundary")});
  return points;
}

// Keys go through parameterIndexOfKey, which reverses the std::to_string keys the writer emits; a
// key such as "x1" throws and aborts the whole load, while "1x" reads as 1.
void readDynamicState(BlockReferenceEntity& reference, const Json& record) {
  if (record.contains("dynParamValues"))
    for (const auto& [key, value] : record["dynParamValues"].items())
      reference.setDynParamValue(parameterIndexOfKey(key), jsonAs<double>(value, "dynParamValues"));
  if (record.contains("dynFlipValues"))
    for (const auto& [key, value] : record["dynFlipValues"].items())
      reference.setDynFlipValue(parameterIndexOfKey(key), jsonAs<bool>(value, "dynFlipValues"));
  // dynamicDirty is set here only for a visibility state read from the record.
  if (record.contains("activeVisibilityState")) {
    reference.activeVisibilityState = jsonAs<std::string>(record["activeVisibilityState"], "activeVisibilityState");
    reference.dynamicDirty = true;
  }
}

// Only a vector of exactly three numbers replaces the default.
void readHelixVector(const Json& helix, std::string_view key, math::Vector3& vector) {
  const auto found = helix.find(key);
  if (found == helix.end() || !found->is_array() || found->size() != 3) return;
  // Every element is checked before any is assigned, so one non-number leaves the whole default
  // vector in place.
  for (const Json& n : *found)
    if (!n.is_number()) return;
  vector = {(*found)[0].get<double>(), (*found)[1].get<double>(), (*found)[2].get<double>()};
}

// Each read passes the current member as its fallback, so an absent member keeps the default from
// the initializer.
HelixData helixFromJson(const Json& object) {
  HelixData helix{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, 1.0, 3.0, 0.0, true, 0};
  readHelixVector(object, "axisBase", helix.axisBase);
  readHelixVector(object, "start", helix.start);
  readHelixVector(object, "axis", helix.axis);
  helix.topRadius = real(object, "topRadius", helix.topRadius);
  helix.turns = real(object, "turns", helix.turns);
  helix.turnHeight = real(object, "turnHeight", helix.turnHeight);
  helix.ccw = memberOr<bool>(object, "ccw", helix.ccw);
  helix.constraint = memberOr<std::int32_t>(object, "constraint", helix.constraint);
  return helix;
}

Json helixToJson(const HelixData& h) {
  return {{"axisBase", vectorToJson(h.axisBase)}, {"start", vectorToJson(h.start)}, {"axis", vectorToJson(h.axis)},
          {"topRadius", h.topRadius},           {"turns", h.turns},                {"turnHeight", h.turnHeight},
          {"ccw", h.ccw},                       {"constraint", h.constraint}};
}

}  // namespace

// A malformed dynamic-parameter key makes the final step throw, so no reference is returned.
std::unique_ptr<Entity> readBlockReference(const Json& record) {
  auto reference = std::make_unique<BlockReferenceEntity>();
  reference->setBlockName(memberOr<std::string>(record, "blockName", ""));
  reference->insertion = xyOf(record, "insertX", "insertY");
  reference->scaleX = real(record, "scaleX", 1.0);
  reference->scaleY = real(record, "scaleY", 1.0);
  reference->rotation = real(record, "rotation");
  // The grid is applied only when rows or columns is present, and the missing count defaults to 1:
  // a record with only "columns": 4 gives a 1 by 4 grid.
  if (record.contains("rows") || record.contains("columns")) {
    const double columnSpacing = real(record, "columnSpacing");
    const double rowSpacing = real(record, "rowSpacing");
    const auto columns = memberOr<std::int32_t>(record, "columns", 1);
    reference->setArray(memberOr<std::int32_t>(record, "rows", 1), columns, rowSpacing, columnSpacing);
  }
  if (record.contains("attributes"))
    for (const Json& attribute : record["attributes"]) reference->addAttribute(attributeFromJson(attribute));
  // Clip flags are read only together with a boundary; clipEnabled defaults to true and
  // clipInverted to false, the two values writeBlockReference leaves out.
  if (record.contains("clipBoundary")) {
    reference->setClipBoundary(clipPairs(record["clipBoundary"]));
    reference->clipInverted = memberOr<bool>(record, "clipInverted", false);
    reference->clipEnabled = memberOr<bool>(record, "clipEnabled", true);
  }
  readDynamicState(*reference, record);
  return reference;
}

void writeBlockReference(const Entity& entity, Json& record) {
  // The static_cast relies on the caller passing a BlockReferenceEntity; the kind is not checked
  // here.
  const auto& r = static_cast<const BlockReferenceEntity&>(entity);
  record["blockName"] = r.blockName;
  record["insertX"] = r.insertion.x;
  record["insertY"] = r.insertion.y;
  record["scaleX"] = r.scaleX;
  record["scaleY"] = r.scaleY;
  record["rotation"] = r.rotation;
  // A 1 by 1 grid is not written, so its spacings are not written either and a reread reference
  // gets no setArray call.
  if (r.rows > 1 || r.columns > 1) {
    record["rows"] = r.rows;
    record["columns"] = r.columns;
    record["rowSpacing"] = r.rowSpacing;
    record["columnSpacing"] = r.columnSpacing;
  }
  if (!r.attributes.empty()) {
    Json attributes = Json::array();
    for (const BlockAttribute& attribute : r.attributes) attributes.push_back(attributeToJson(attribute));
    record["attributes"] = std::move(attributes);
  }
  if (!r.clipBoundary.empty()) {
    record["clipBoundary"] = pointListToJson(r.clipBoundary);
    if (r.clipInverted) record["clipInverted"] = true;
    if (!r.clipEnabled) record["clipEnabled"] = false;
  }
  // Indices become decimal keys, for example -3 becomes "-3", which parameterIndexOfKey turns back
  // into -3.
  if (!r.dynParamValues.empty()) {
    Json values = Json::object();
    for (const auto& [index, value] : r.dynParamValues) values[std::to_string(index)] = value;
    record["dynParamValues"] = std::move(values);
  }
  if (!r.dynFlipValues.empty()) {
    Json values = Json::object();
    for (const auto& [index, flip] : r.dynFlipValues) values[std::to_string(index)] = flip;
    record["dynFlipValues"] = std::move(values);
  }
  // An empty state is left out, so the reader neither sets it nor marks the reference
  // dynamicDirty.
  if (!r.activeVisibilityState.empty()) record["activeVisibilityState"] = r.activeVisibilityState;
}

// Width and height default to 1 and go to the constructor with the file path and insertion point;
// brightness, contrast and fade default to 50, 50 and 0 and go through setters.
std::unique_ptr<Entity> readImage(const Json& record) {
  const double height = real(record, "height", 1.0);
  const double width = real(record, "width", 1.0);
  auto image = std::make_unique<ImageEntity>(memberOr<std::string>(record, "filePath", ""),
                                             xyOf(record, "insertionX", "insertionY"), width, height);
  image->rotation = real(record, "rotation");
  image->setBrightness(memberOr<std::int32_t>(record, "brightness", 50));
  image->setContrast(memberOr<std::int32_t>(record, "contrast", 50));
  image->setFade(memberOr<std::int32_t>(record, "fade", 0));
  image->showFrame = memberOr<bool>(record, "showFrame", true);
  image->imageTransparency = memberOr<bool>(record, "imageTransparency", false);
  // pixelHeight is read only alongside pixelWidth, and writeImage writes the pair only when
  // pixelWidth is positive.
  if (record.contains("pixelWidth")) {
    image->pixelWidth = real(record, "pixelWidth");
    image->pixelHeight = real(record, "pixelHeight");
  }
  // Image clip points are read with pointObjects, not as the pairs used for block references;
  // clipEnabled defaults to true and is written only when false.
  if (record.contains("clipBoundary")) {
    image->setClipBoundary(pointObjects(record["clipBoundary"]));
    image->clipEnabled = memberOr<bool>(record, "clipEnabled", true);
  }
  return image;
}

void writeImage(const Entity& entity, Json& record) {
  const auto& image = static_cast<const ImageEntity&>(entity);
  record["filePath"] = image.filePath;
  record["insertionX"] = image.insertion.x;
  record["insertionY"] = image.insertion.y;
  record["width"] = image.width;
  record["height"] = image.height;
  record["rotation"] = image.rotation;
  record["brightness"] = image.brightness;
  record["contrast"] = image.contrast;
  record["fade"] = image.fade;
  record["showFrame"] = image.showFrame;
  record["imageTransparency"] = image.imageTransparency;
  if (image.pixelWidth > 0) {
    record["pixelWidth"] = image.pixelWidth;
    record["pixelHeight"] = image.pixelHeight;
  }
  if (!image.clipBoundary.empty()) {
    record["clipBoundary"] = pointObjectList(image.clipBoundary);
    if (!image.clipEnabled) record["clipEnabled"] = false;
  }
}

// Knots, weights and heights are taken as they stand, whatever their count.
std::unique_ptr<Entity> readSpline(const Json& record) {
  std::vector<math::Vector2> points;
  // A missing control-point list gives a spline with no control points; degree defaults to 3 and
  // closed to false.
  if (record.contains("controlPoints")) points = pointObjects(record["controlPoints"]);
  auto spline = std::make_unique<SplineEntity>(std::move(points), memberOr<std::int32_t>(record, "degree", 3),
                                               memberOr<bool>(record, "closed", false));
  if (record.contains("knots")) spline->setKnots(realList(record["knots"], "knots"));
  if (record.contains("fitPoints")) spline->setFitPoints(pointObjects(record["fitPoints"]));
  // controlZ and weights are read only when they are arrays and are otherwise ignored, while a
  // present knots member always goes to realList.
  const auto z = record.find("controlZ");
  if (z != record.end() && z->is_array()) spline->controlZ = realList(*z, "controlZ");
  const auto weights = record.find("weights");
  if (weights != record.end() && weights->is_array()) spline->setWeights(realList(*weights, "weights"));
  const auto helix = record.find("helix");
  if (helix != record.end() && helix->is_object()) spline->setHelix(helixFromJson(*helix));
  return spline;
}

void writeSpline(const Entity& entity, Json& record) {
  const auto& spline = static_cast<const SplineEntity&>(entity);
  record["degree"] = spline.degree;
  record["closed"] = spline.closed;
  // Control points and knots are written even when empty; weights are written only when
  // isRational() holds.
  record["controlPoints"] = pointObjectList(spline.controlPoints);
  record["knots"] = spline.knots;
  if (!spline.fitPoints.empty()) record["fitPoints"] = pointObjectList(spline.fitPoints);
  if (!spline.controlZ.empty()) record["controlZ"] = spline.controlZ;
  if (spline.isRational()) record["weights"] = spline.weights;
  if (spline.helix) record["helix"] = helixToJson(*spline.helix);
}

std::unique_ptr<Entity> readEllipse(const Json& record) {
  auto ellipse = std::make_unique<EllipseEntity>(xyOf(record, "centerX", "centerY"),
                                                 math::Vector2{real(record, "majorX", 1.0), real(record, "majorY")},
                                                 real(record, "minorRatio", 1.0));
  // The parameters replace the constructor's values only when present; writeEllipse writes them
  // only when isFull() is false, so a full ellipse reads back with the constructor's values.
  if (record.contains("startParam")) ellipse->startParam = jsonAs<double>(record["startParam"], "startParam");
  if (record.contains("endParam")) ellipse->endParam = jsonAs<double>(record["endParam"], "endParam");
  return ellipse;
}

void writeEllipse(const Entity& entity, Json& record) {
  const auto& ellipse = static_cast<const EllipseEntity&>(entity);
  record["centerX"] = ellipse.center.x;
  record["centerY"] = ellipse.center.y;
  record["majorX"] = ellipse.majorAxis.x;
  record["majorY"] = ellipse.majorAxis.y;
  record["minorRatio"] = ellipse.minorRatio;
  if (!ellipse.isFull()) {
    record["startParam"] = ellipse.startParam;
    record["endParam"] = ellipse.endParam;
  }
}

std::unique_ptr<Entity> readXline(const Json& record) {
  // dirX defaults to 1; base and direction go straight to the constructor, and readRay differs
  // only in naming its point members originX and originY.
  return std::make_unique<XlineEntity>(xyOf(record, "baseX", "baseY"),
                                       math::Vector2{real(record, "dirX", 1.0), real(record, "dirY")});
}

void writeXline(const Entity& entity, Json& record) {
  const auto& line = static_cast<const XlineEntity&>(entity);
  record["baseX"] = line.base.x;
  record["baseY"] = line.base.y;
  record["dirX"] = line.direction.x;
  record["dirY"] = line.direction.y;
}

std::unique_ptr<Entity> readRay(const Json& record) {
  return std::make_unique<RayEntity>(xyOf(record, "originX", "originY"),
                                     math::Vector2{real(record, "dirX", 1.0), real(record, "dirY")});
}

void writeRay(const Entity& entity, Json& record) {
  const auto& ray = static_cast<const RayEntity&>(entity);
  record["originX"] = ray.origin.x;
  record["originY"] = ray.origin.y;
  record["dirX"] = ray.direction.x;
  record["dirY"] = ray.direction.y;
}

std::unique_ptr<Entity> readWipeout(const Json& record) {
  std::vector<math::Vector2> vertices;
  // Missing vertices give an empty wipeout; showFrame defaults to true and is always written back.
  if (record.contains("vertices")) vertices = pointObjects(record["vertices"]);
  auto wipeout = std::make_unique<WipeoutEntity>(std::move(vertices));
  wipeout->showFrame = memberOr<bool>(record, "showFrame", true);
  return wipeout;
}

void writeWipeout(const Entity& entity, Json& record) {
  const auto& wipeout = static_cast<const WipeoutEntity&>(entity);
  record["vertices"] = pointObjectList(wipeout.vertices);
  record["showFrame"] = wipeout.showFrame;
}

// A loop that is no object stays empty; bulges are fitted to the vertices.
std::unique_ptr<Entity> readRegion(const Json& record) {
  auto region = std::make_unique<RegionEntity>();
  // Without a loops member setLoops is never called and the constructor's loops stay.
  if (!record.contains("loops")) return region;
  std::vector<RegionLoop> loops;
  for (const Json& object : record["loops"]) {
    // The loop is added before the object check, so a non-object entry still takes its slot and
    // loop indices match the record.
    RegionLoop& loop = loops.emplace_back();
    if (!object.is_object()) continue;
    if (object.contains("vertices")) loop.vertices = pointObjects(object["vertices"]);
    if (object.contains("bulges")) loop.bulges = realList(object["bulges"], "bulges");
    // resize pads with zeros or truncates: 3 vertices with bulges [0.5] give [0.5, 0, 0], and 2
    // vertices with four bulges keep the first two.
    loop.bulges.resize(loop.vertices.size(), 0.0);
  }
  region->setLoops(std::move(loops));
  return region;
}

void writeRegion(const Entity& entity, Json& record) {
  const auto& region = static_cast<const RegionEntity&>(entity);
  Json loops = Json::array();
  for (const RegionLoop& loop : region.loops)
    loops.push_back({{"vertices", pointObjectList(loop.vertices)}, {"bulges", loop.bulges}});
  record["loops"] = std::move(loops);
}

}  // namespace torv::engine::records
