/*
 * Turns the design's exploded views, positions and component patterns into design.json records and
 * reads them back. Each writer hands writeRecordList a converter, so a member appears only when
 * the design's list has records. Each reader goes through readEachRecord, which builds one record
 * per element in file order. The record's id is claimed against every other id of the file, and
 * the record is then passed to the design's adopt operation, whose refusal adopted turns into the
 * load's error. Optional members such as a step's trail or a pattern's skipped places are written
 * only when they differ from the plain case and are read only when present.
 */
#include <algorithm>

#include "recipe_assembly.hpp"

// design.json's exploded views, positions and component patterns.
namespace torv::kest::model::file_detail {
namespace {

// The ids as bare numbers, in the vector's order; an empty vector gives an empty list.
Json occurrenceIds(const std::vector<OccurrenceId>& ids) {
  Json list = Json::array();
  for (OccurrenceId id : ids) list.push_back(id.value);
  return list;
}

Json explodedViewJson(const ExplodedView& v) {
  Json steps = Json::array();
  for (const ExplodeStep& s : v.steps) {
    Json step = Json::object();
    step["occurrence"] = s.occurrence.value;
    step["move"] = Json::array({s.move.x, s.move.y, s.move.z});
    // Trail is written only when false; when the member is absent, the reader leaves the step's
    // own default in place.
    if (!s.trail) step["trail"] = false;
    steps.push_back(std::move(step));
  }
  Json out = Json::object();
  out["id"] = v.id;
  out["name"] = v.name;
  out["component"] = v.component.value;
  out["steps"] = std::move(steps);
  return out;
}

Json positionJson(const Position& p) {
  Json values = Json::array();
  for (const PositionValue& v : p.values) {
    Json value = Json::object();
    value["joint"] = v.joint;
    value["key"] = v.key;
    value["value"] = v.value;
    values.push_back(std::move(value));
  }
  Json out = Json::object();
  out["id"] = p.id;
  out["name"] = p.name;
  out["component"] = p.component.value;
  out["values"] = std::move(values);
  return out;
}

Json componentPatternJson(const ComponentPattern& p) {
  Json made = Json::array();
  for (const PatternInstance& i : p.made) {
    Json instance = Json::object();
    instance["source"] = i.source.value;
    instance["key"] = i.key;
    instance["occurrence"] = i.occurrence.value;
    made.push_back(std::move(instance));
  }
  Json out = Json::object();
  out["id"] = p.id;
  out["name"] = p.name;
  out["component"] = p.component.value;
  // The kind is stored as text: a nonzero ring is "ring" and zero is "row". readComponentPattern
  // maps them back to 1 and 0.
  out["kind"] = p.ring ? "ring" : "row";
  out["sources"] = occurrenceIds(p.sources);
  out["axis"] = p.axis;
  out["count"] = p.count;
  out["spacing"] = p.spacing;
  out["made"] = std::move(made);
  // Left out when empty; the reader accepts the member's absence.
  if (!p.skipped.empty()) out["skipped"] = p.skipped;
  return out;
}

// Takes "move" only as exactly three numbers, so [0, 0, 25] gives (0, 0, 25). A list of two, or
// one holding text, throws with place.
math::Vector3 moveOf(const Json& step, const std::string& place) {
  const Json& move = memberOf(step, "move", place);
  const bool numbers = move.is_array() && move.size() == 3 &&
                       std::all_of(move.begin(), move.end(), [](const Json& v) { return v.is_number(); });
  if (!numbers) throw Bad(place + ": a move is not three numbers");
  return {move[0].get<double>(), move[1].get<double>(), move[2].get<double>()};
}

void readExplodedView(RecipeReading& r, const Json& element) {
  ExplodedView v;
  v.id = idMember(element, "id", "an exploded view");
  // Claimed before the name is read, so a repeated id is reported with the generic "an exploded
  // view" as its place.
  r.claim(v.id, "an exploded view");
  v.name = textMember(element, "name", "an exploded view");
  const std::string place = "exploded view " + core::quoted(v.name);
  v.component = ComponentId(idMember(element, "component", place));
  for (const Json& entry : listMember(element, "steps", place)) {
    ExplodeStep step;
    step.occurrence = OccurrenceId(idMember(entry, "occurrence", place));
    step.move = moveOf(entry, place);
    if (findMember(entry, "trail")) step.trail = flagMember(entry, "trail", place);
    v.steps.push_back(step);
  }
  // The design may still refuse the view; adopted then throws with the design's message and the
  // load ends.
  adopted(r.design.adoptExplodedView(std::move(v)));
}

void readPosition(RecipeReading& r, const Json& element) {
  Position p;
  p.id = idMember(element, "id", "a position");
  r.claim(p.id, "a position");
  p.name = textMember(element, "name", "a position");
  const std::string place = "position " + core::quoted(p.name);
  p.component = ComponentId(idMember(element, "component", place));
  for (const Json& entry : listMember(element, "values", place)) {
    PositionValue value;
    // Nothing here checks that the joint exists; key and value are taken as plain text.
    value.joint = idMember(entry, "joint", place);
    value.key = textMember(entry, "key", place);
    value.value = textMember(entry, "value", place);
    p.values.push_back(std::move(value));
  }
  adopted(r.design.adoptPosition(std::move(p)));
}

void readComponentPattern(RecipeReading& r, const Json& element) {
  ComponentPattern p;
  p.id = idMember(element, "id", "a component pattern");
  r.claim(p.id, "a component pattern");
  p.name = textMember(element, "name", "a component pattern");
  const std::string place = "component pattern " + core::quoted(p.name);
  p.component = ComponentId(idMember(element, "component", place));
  const std::string& kind = textMember(element, "kind", place);
  // Any kind other than the two the writer produces stops the load, quoting the unknown text.
  if (kind != "row" && kind != "ring") throw Bad(place + " is of a kind this program does not know (" + kind + ")");
  p.ring = kind == "ring" ? 1 : 0;
  for (const Json& entry : listMember(element, "sources", place))
    p.sources.emplace_back(idOf(entry, memberPlace(place, "sources")));
  p.axis = idMember(element, "axis", place);
  // Count and spacing go through idOf, the same reader as the ids, so each is held to its rules
  // rather than taken as any number.
  p.count = idOf(memberOf(element, "count", place), memberPlace(place, "count"));
  p.spacing = idOf(memberOf(element, "spacing", place), memberPlace(place, "spacing"));
  for (const Json& entry : listMember(element, "made", place)) {
    PatternInstance instance;
    instance.source = OccurrenceId(idMember(entry, "source", place));
    instance.key = textMember(entry, "key", place);
    instance.occurrence = OccurrenceId(idMember(entry, "occurrence", place));
    p.made.push_back(std::move(instance));
  }
  if (findMember(element, "skipped"))
    for (const Json& entry : listMember(element, "skipped", place)) {
      // Each skipped place must be text; any other value throws with place.
      if (!entry.is_string()) throw Bad(place + ": a place left out is not text");
      p.skipped.push_back(entry.get<std::string>());
    }
  adopted(r.design.adoptComponentPattern(std::move(p)));
}

}  // namespace

// Each of the three writers leaves its member out of the document when the design's list is empty.
void writeComponentPatterns(const Design& design, Json& document) {
  writeRecordList(document, "componentPatterns", design.componentPatterns, [](const ComponentPattern& p) { return componentPatternJson(p); });
}

void writeExplodedViews(const Design& design, Json& document) {
  writeRecordList(document, "explodedViews", design.explodedViews, [](const ExplodedView& v) { return explodedViewJson(v); });
}

void writePositions(const Design& design, Json& document) {
  writeRecordList(document, "positions", design.positions, [](const Position& p) { return positionJson(p); });
}

// Each reader does nothing when its member is absent; records are adopted in the file's order.
void readExplodedViews(RecipeReading& r) { readEachRecord(r, "explodedViews", readExplodedView); }

void readPositions(RecipeReading& r) { readEachRecord(r, "positions", readPosition); }

void readComponentPatterns(RecipeReading& r) { readEachRecord(r, "componentPatterns", readComponentPattern); }

}  // namespace torv::kest::model::file_detail
