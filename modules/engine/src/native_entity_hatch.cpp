/*
 * Converts hatch entities to and from JSON records. readHatch turns each loops entry into a
 * HatchLoop with vertices, bulges and ellipse or spline edges bound to segment indices. It then
 * reads the pattern, island style, seed points, gradient and own pattern. writeHatch writes the
 * same members, skips several when they hold defaults, and writes loops last. Ellipse edges are
 * read before spline edges, so an ellipse claims a segment before any spline can.
 */
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "native_entity_kinds.hpp"
#include "table_json.hpp"
#include "torv/engine/hatch.hpp"

namespace torv::engine::records {
namespace {

// One full turn in radians; an ellipse edge without t1 runs up to a full turn.
constexpr double kFullTurn = 6.283185307179586;

// A list that must be an array of numbers.
std::vector<double> hatchNumbers(const Json& value, std::string_view member) {
  // Unlike a bare realList call, a value that is not an array fails the load through failJsonType.
  if (!value.is_array()) failJsonType(value, "array");
  return realList(value, member);
}

// The two flags choose which edge lists are searched for an edge already bound to the segment
// index.
bool segmentTaken(const HatchLoop& loop, std::uint64_t segment, bool ellipses, bool splines) {
  if (ellipses && std::any_of(loop.ellipses.begin(), loop.ellipses.end(),
                              [&](const HatchEllipseEdge& e) { return e.segment == segment; }))
    return true;
  return splines && std::any_of(loop.splines.begin(), loop.splines.end(),
                                [&](const HatchSpline& s) { return s.segment == segment; });
}

// Out of range or already taken, an edge is passed over.
void readEllipseEdges(HatchLoop& loop, const Json& list) {
  for (const Json& object : list) {
    const auto segment = memberOr<std::uint64_t>(object, "segment", 0);
    // Segments must index a vertex: with 4 vertices, segments 0 to 3 are accepted, and a second
    // ellipse on segment 2 is dropped.
    if (segment >= loop.vertices.size() || segmentTaken(loop, segment, true, false)) continue;
    HatchEllipseEdge edge;
    edge.segment = segment;
    edge.center = xyOf(object, "cx", "cy");
    edge.u = xyOf(object, "ux", "uy");
    edge.v = xyOf(object, "vx", "vy");
    edge.t0 = real(object, "t0");
    edge.t1 = real(object, "t1", kFullTurn);
    loop.ellipses.push_back(edge);
  }
}

// An edge still invalid after its repair is passed over.
void readSplineEdges(HatchLoop& loop, const Json& list) {
  for (const Json& object : list) {
    HatchSpline edge;
    edge.degree = 3;
    edge.segment = memberOr<std::uint64_t>(object, "segment", 0);
    // Both lists are searched, so a segment already held by an ellipse or by an earlier spline
    // drops this edge.
    if (edge.segment >= loop.vertices.size() || segmentTaken(loop, edge.segment, true, true)) continue;
    edge.degree = memberOr<std::int32_t>(object, "degree", 3);
    if (object.contains("knots")) edge.knots = hatchNumbers(object["knots"], "knots");
    if (object.contains("control")) edge.controlPoints = pointListFromJson(object["control"]);
    if (object.contains("weights")) {
      edge.weights = hatchNumbers(object["weights"], "weights");
      edge.rational = true;
    }
    edge.periodic = memberOr<bool>(object, "periodic", false);
    if (object.contains("fit")) edge.fitPoints = pointListFromJson(object["fit"]);
    if (object.contains("startTangent")) edge.startTangent = pointFromJson(object["startTangent"]);
    if (object.contains("endTangent")) edge.endTangent = pointFromJson(object["endTangent"]);
    // repair is tried only on an invalid edge, and an edge still invalid after it is dropped.
    if (!edge.isValid()) edge.repair();
    if (edge.isValid()) loop.splines.push_back(std::move(edge));
  }
}

// The bulge list stays as written: readers of loops take a missing bulge
// as 0.
HatchLoop loopFromJson(const Json& element) {
  HatchLoop loop;
  // An object without vertices gives an empty loop and its type is ignored; a bare array holds
  // vertices only, read as an outer loop with no bulges or edges; any other value gives an empty
  // loop that readHatch still appends.
  if (element.is_object() && element.contains("vertices")) {
    for (const Json& vertex : element["vertices"]) loop.vertices.push_back(xyOf(vertex, "x", "y"));
    loop.inner = memberOr<std::string>(element, "type", "") == "inner";
    if (element.contains("bulges")) loop.bulges = hatchNumbers(element["bulges"], "bulges");
    if (element.contains("ellipses") && element["ellipses"].is_array()) readEllipseEdges(loop, element["ellipses"]);
    if (element.contains("splines") && element["splines"].is_array()) readSplineEdges(loop, element["splines"]);
  } else if (element.is_array()) {
    for (const Json& vertex : element) loop.vertices.push_back(xyOf(vertex, "x", "y"));
  }
  return loop;
}

Json splineToJson(const HatchSpline& s) {
  Json object = {{"segment", s.segment},
                 {"degree", s.degree},
                 {"knots", s.knots},
                 {"control", pointListToJson(s.controlPoints)}};
  if (s.rational) object["weights"] = s.weights;
  if (s.periodic) object["periodic"] = true;
  if (!s.fitPoints.empty()) {
    object["fit"] = pointListToJson(s.fitPoints);
    // Tangents are written only together with fit points, while readSplineEdges reads them
    // whenever they are present.
    object["startTangent"] = {s.startTangent.x, s.startTangent.y};
    object["endTangent"] = {s.endTangent.x, s.endTangent.y};
  }
  return object;
}

Json loopToJson(const HatchLoop& loop) {
  Json vertices = Json::array();
  for (const math::Vector2& vertex : loop.vertices) vertices.push_back(pointObject(vertex));
  Json object = {{"vertices", std::move(vertices)}};
  // Loops are always written in object form, never in the bare-array form the reader also accepts;
  // bulges appear only when hasBulges() holds.
  if (loop.hasBulges()) object["bulges"] = loop.bulges;
  if (!loop.ellipses.empty()) {
    Json ellipses = Json::array();
    for (const HatchEllipseEdge& e : loop.ellipses)
      ellipses.push_back({{"segment", e.segment}, {"cx", e.center.x}, {"cy", e.center.y}, {"ux", e.u.x},
                          {"uy", e.u.y}, {"vx", e.v.x}, {"vy", e.v.y}, {"t0", e.t0}, {"t1", e.t1}});
    object["ellipses"] = std::move(ellipses);
  }
  if (!loop.splines.empty()) {
    Json splines = Json::array();
    for (const HatchSpline& s : loop.splines) splines.push_back(splineToJson(s));
    object["splines"] = std::move(splines);
  }
  if (loop.inner) object["type"] = "inner";
  return object;
}

HatchGradient gradientFromJson(const Json& object) {
  HatchGradient gradient;
  gradient.name = memberOr<std::string>(object, "name", "LINEAR");
  gradient.angle = real(object, "angle");
  gradient.shift = real(object, "shift");
  gradient.tint = real(object, "tint", 1.0);
  // singleColor is a JSON bool stored as 1 or 0; gradientToJson turns any nonzero value back into
  // true.
  gradient.singleColor = memberOr<bool>(object, "singleColor", false) ? 1 : 0;
  gradient.reserved = memberOr<std::int32_t>(object, "reserved", 0);
  const auto stops = object.find("stops");
  if (stops != object.end() && stops->is_array())
    for (const Json& stop : *stops)
      gradient.stops.push_back({real(stop, "value"), memberOr<std::int32_t>(stop, "aci", 0),
                                static_cast<std::int32_t>(memberOr<std::uint32_t>(stop, "rgb", 0))});
  return gradient;
}

Json gradientToJson(const HatchGradient& g) {
  Json stops = Json::array();
  for (const HatchGradientStop& stop : g.stops)
    stops.push_back({{"value", stop.value}, {"aci", stop.aci}, {"rgb", static_cast<std::uint32_t>(stop.rgb)}});
  return {{"name", g.name},
          {"angle", g.angle},
          {"shift", g.shift},
          {"tint", g.tint},
          {"singleColor", g.singleColor != 0},
          {"reserved", g.reserved},
          {"stops", std::move(stops)}};
}

}  // namespace

std::unique_ptr<Entity> readHatch(const Json& record) {
  std::vector<HatchLoop> loops;
  if (record.contains("loops"))
    for (const Json& element : record["loops"]) loops.push_back(loopFromJson(element));
  // patternType and islandStyle pass through withinOr with bounds 0 to 2 and fallback 0;
  // patternName defaults to SOLID.
  const auto type = withinOr<std::uint8_t>(memberOr<std::int64_t>(record, "patternType", 0), 0, 2, 0);
  auto hatch = std::make_unique<HatchEntity>(std::move(loops), type, memberOr<std::string>(record, "patternName", "SOLID"));
  hatch->patternScale = real(record, "patternScale", 1.0);
  hatch->patternAngle = real(record, "patternAngle");
  // A patternOrigin that is not an object fails the load, while a gradient or ownPattern that is
  // not an object is ignored.
  if (record.contains("patternOrigin")) {
    const Json& origin = record["patternOrigin"];
    if (!origin.is_object()) failJsonType(origin, "object");
    hatch->patternOrigin = xyOf(origin, "x", "y");
  }
  hatch->patternDouble = memberOr<bool>(record, "double", false);
  hatch->islandStyle = withinOr<std::int32_t>(memberOr<std::int64_t>(record, "islandStyle", 0), 0, 2, 0);
  const auto seeds = record.find("seedPoints");
  if (seeds != record.end() && seeds->is_array()) {
    std::vector<math::Vector2> points;
    for (const Json& seed : *seeds) points.push_back(xyOf(seed, "x", "y"));
    hatch->setSeedPoints(std::move(points));
  }
  const auto gradient = record.find("gradient");
  if (gradient != record.end() && gradient->is_object()) hatch->setGradient(gradientFromJson(*gradient));
  const auto own = record.find("ownPattern");
  if (own != record.end() && own->is_object()) hatch->setOwnPattern(hatchPatternFromJson(*own));
  return hatch;
}

void writeHatch(const Entity& entity, Json& record) {
  const auto& hatch = static_cast<const HatchEntity&>(entity);
  record["patternType"] = hatch.patternType;
  record["patternName"] = hatch.patternName;
  record["patternScale"] = hatch.patternScale;
  record["patternAngle"] = hatch.patternAngle;
  const math::Vector2 origin = hatch.patternOrigin;
  // The origin is written only when its squared length is positive, so (0, 0) is left out and a
  // reread hatch keeps the value HatchEntity starts with.
  if (origin.x * origin.x + origin.y * origin.y > 0) record["patternOrigin"] = pointObject(origin);
  if (hatch.patternDouble) record["double"] = true;
  if (hatch.islandStyle != 0) record["islandStyle"] = hatch.islandStyle;
  if (!hatch.seedPoints.empty()) {
    Json seeds = Json::array();
    for (const math::Vector2& seed : hatch.seedPoints) seeds.push_back(pointObject(seed));
    record["seedPoints"] = std::move(seeds);
  }
  if (hatch.gradient) record["gradient"] = gradientToJson(*hatch.gradient);
  if (hatch.ownPattern) record["ownPattern"] = hatchPatternToJson(*hatch.ownPattern);
  // Loops are always written, even for a hatch with none.
  Json loops = Json::array();
  for (const HatchLoop& loop : hatch.loops) loops.push_back(loopToJson(loop));
  record["loops"] = std::move(loops);
}

}  // namespace torv::engine::records
