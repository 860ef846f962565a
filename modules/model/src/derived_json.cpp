/*
 * Writes a Derive feature's DerivedData to JSON and reads it back. The writer puts the choice, the
 * taken bodies' names and naming tags, the taken sketches with their geometry and entity pairs,
 * and the taken parameters into one object. Body shapes are not in the JSON: each one lies in its
 * own zip entry, named from the feature id and the body's index, which readDerived loads next to
 * the JSON. A body whose shape cannot be read is dropped with a note, while a malformed record
 * throws Bad; the link is not part of this record.
 */
#include "derived_json.hpp"

#include "torv/core/number_text.hpp"
#include "torv/geom/body_io.hpp"
#include "torv/model/dimension_json.hpp"
#include "torv/model/sketch_json.hpp"

namespace torv::kest::model {
namespace {

std::string derivedNumber(std::uint64_t n) { return core::integerText(static_cast<std::int64_t>(n)); }

// Six members mirrored one for one by choiceOf.
Json choiceJson(const DerivedData::Choice& c) {
  Json out = Json::object();
  out["allBodies"] = c.allBodies;
  out["bodies"] = c.bodies;
  out["allSketches"] = c.allSketches;
  out["sketches"] = c.sketches;
  out["allParameters"] = c.allParameters;
  out["parameters"] = c.parameters;
  return out;
}

// The shape is stored in the entry named by derivedEntryName; "rims" is written only when there
// are rims, and the reader reads it only when present.
Json takenBodyJson(const DerivedData::TakenBody& b) {
  Json out = Json::object();
  out["source"] = b.source;
  out["name"] = b.name;
  out["naming"] = b.naming;
  if (!b.rims.empty()) out["rims"] = b.rims;
  return out;
}

Json takenSketchJson(const DerivedData::TakenSketch& s) {
  Json out = Json::object();
  out["name"] = s.name;
  out["plane"] = s.plane;
  out["made"] = s.made.value;
  // A record without geometry is written as an empty sketch, still with its placement.
  out["geometry"] = sketchToJson(s.geometry ? *s.geometry : sketch::Sketch{}, s.placement);
  Json entities = Json::array();
  // Each pair becomes a two-element array [taken id, made id].
  for (const auto& [taken, made] : s.entities) entities.push_back(Json::array({taken, made}));
  out["entities"] = std::move(entities);
  return out;
}

Json takenParameterJson(const DerivedData::TakenParameter& p) {
  Json out = Json::object();
  out["name"] = p.name;
  out["dimension"] = dimensionToJson(p.dimension);
  out["value"] = p.value;
  out["made"] = p.made;
  return out;
}

// Reads the "chosen" object back into a Choice, mirroring choiceJson.
DerivedData::Choice choiceOf(const Json& value, const std::string& place) {
  const Json& chosen = memberOf(value, "chosen", place);
  DerivedData::Choice c;
  c.allBodies = flagMember(chosen, "allBodies", place);
  c.bodies = textListMember(chosen, "bodies", place);
  c.allSketches = flagMember(chosen, "allSketches", place);
  c.sketches = textListMember(chosen, "sketches", place);
  c.allParameters = flagMember(chosen, "allParameters", place);
  c.parameters = textListMember(chosen, "parameters", place);
  return c;
}

// The shape of the entry, or an empty body when it is absent, damaged or empty.
geom::Body takenShape(ZipReader& zip, const std::string& entry) {
  auto bytes = zip.readEntry(entry);
  if (!bytes) return {};
  auto loaded = geom::loadBody(*bytes);
  return core::isError(loaded) ? geom::Body() : core::valueOf(loaded);
}

void readTakenBodies(const Json& value, const Feature& f, ZipReader& zip, LoadReport& report, bool& shapesMissing,
                     DerivedData& data) {
  const std::string place = core::quoted(f.name);
  std::size_t i = 0;
  // i counts every listed body, skipped ones included, so the entry index matches the body's
  // position in the JSON list.
  for (const Json& element : listMember(value, "bodies", place)) {
    DerivedData::TakenBody b;
    b.source = textMember(element, "source", place);
    b.name = textMember(element, "name", place);
    b.naming = tagListsMember(element, "naming", place);
    if (findMember(element, "rims")) b.rims = tagListsMember(element, "rims", place);
    b.body = takenShape(zip, derivedEntryName(f.id, i++));
    // An unreadable shape drops the body, sets the caller's flag and adds a note; loading goes on
    // with the other bodies.
    if (b.body.isEmpty()) {
      shapesMissing = true;
      report.notes.push_back("A body " + place + " took (" + core::quoted(b.name) +
                             ") could not be read from the file; update it from its source.");
      continue;
    }
    // The naming must hold one entry per face of the loaded shape, or the record is rejected.
    if (b.naming.size() != static_cast<std::size_t>(b.body.faceCount()))
      throw Bad(place + ": the names of " + core::quoted(b.name) + " do not fit its shape");
    data.bodies.push_back(std::move(b));
  }
}

DerivedData::TakenSketch takenSketchOf(const Json& element, const std::string& place) {
  DerivedData::TakenSketch s;
  s.name = textMember(element, "name", place);
  s.plane = dimensionPower(element, "plane");
  // Only the indices 0, 1 and 2 are accepted.
  if (s.plane < 0 || s.plane > 2) throw Bad(place + ": a sketch taken lies on an origin plane");
  s.made = FeatureId(idMember(element, "made", place));
  sketch::Sketch read;
  auto filled = sketchFromJson(memberOf(element, "geometry", place), read, s.placement);
  if (core::isError(filled)) throw Bad(place + ": " + core::errorOf(filled).message);
  s.geometry = std::make_shared<const sketch::Sketch>(std::move(read));
  // Each entry must be an array of exactly two ids.
  for (const Json& pair : listMember(element, "entities", place)) {
    if (!pair.is_array() || pair.size() != 2) throw Bad(place + ": entities are pairs of ids");
    s.entities.emplace_back(idOf(pair[0], place), idOf(pair[1], place));
  }
  return s;
}

DerivedData::TakenParameter takenParameterOf(const Json& element, const std::string& place) {
  DerivedData::TakenParameter p;
  p.name = textMember(element, "name", place);
  const Json& powers = memberOf(element, "dimension", place);
  if (!powers.is_object()) throw Bad(place + ": \"dimension\" must be an object");
  // Four powers read in the order length, angle, mass, time.
  p.dimension = {dimensionPower(powers, "length"), dimensionPower(powers, "angle"), dimensionPower(powers, "mass"),
                 dimensionPower(powers, "time")};
  p.value = textMember(element, "value", place);
  p.made = idOf(memberOf(element, "made", place), place);
  return p;
}

}  // namespace

std::string derivedEntryName(FeatureId feature, std::size_t i) {
  // Feature 7 and index 0 give "derived/7/0.brep".
  return "derived/" + derivedNumber(feature.value) + "/" + derivedNumber(i) + ".brep";
}

Json derivedToJson(const Feature& feature) {
  // Dereferences the record without a check; the link is not written.
  const DerivedData& d = *feature.derived;
  Json bodies = Json::array();
  for (const DerivedData::TakenBody& b : d.bodies) bodies.push_back(takenBodyJson(b));
  Json sketches = Json::array();
  for (const DerivedData::TakenSketch& s : d.sketches) sketches.push_back(takenSketchJson(s));
  Json parameters = Json::array();
  for (const DerivedData::TakenParameter& p : d.parameters) parameters.push_back(takenParameterJson(p));
  Json out = Json::object();
  out["chosen"] = choiceJson(d.chosen);
  out["bodies"] = std::move(bodies);
  out["sketches"] = std::move(sketches);
  out["parameters"] = std::move(parameters);
  return out;
}

std::shared_ptr<const DerivedData> readDerived(const Json& value, const Feature& feature, ZipReader& zip,
                                               LoadReport& report, bool& shapesMissing) {
  const std::string place = core::quoted(feature.name);
  if (!value.is_object()) throw Bad(place + ": \"derived\" must be an object");
  // shapesMissing is only ever set to true here, never cleared, so the caller's value carries
  // over.
  auto data = std::make_shared<DerivedData>();
  data->chosen = choiceOf(value, place);
  readTakenBodies(value, feature, zip, report, shapesMissing, *data);
  for (const Json& element : listMember(value, "sketches", place))
    data->sketches.push_back(takenSketchOf(element, place));
  for (const Json& element : listMember(value, "parameters", place))
    data->parameters.push_back(takenParameterOf(element, place));
  return data;
}

}  // namespace torv::kest::model
