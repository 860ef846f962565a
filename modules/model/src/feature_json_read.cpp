/*
 * Reads one feature record from JSON into a Feature, checking each member's form and the feature
 * type against the registry. The readers throw Bad with the message for the first fault.
 * featureFromJson catches it and returns a damaged Error, so no partly read Feature leaves this
 * file. readFeature reads the header, then flags, skipped instances, outputs, the work frame, the
 * sketch with its extras, and last the inputs. The sketch is read before its projections and
 * patterns because their entity ids and pattern centres are checked against it.
 */
#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "feature_json_forms.hpp"
#include "torv/model/feature_json.hpp"
#include "torv/model/sketch_json.hpp"
#include "torv/model/subshape_json.hpp"

namespace torv::kest::model {
namespace {
namespace featureread {

using jsonform::Bad;
using jsonform::Json;
using jsonform::member;

// Each rule text follows the quoted feature name in the refusal, so each begins with ": ".
constexpr const char* kPlaneRule =
    ": a work plane's \"plane\" must have \"origin\", \"normal\" and \"x\", three numbers each";
constexpr const char* kAxisRule = ": a work axis's \"axis\" must have \"origin\" and \"direction\", three numbers each";
constexpr const char* kPointRule = ": a work point's \"point\" must be three numbers";
constexpr const char* kFacePlaneRule =
    ": a sketch's \"face_plane\" must have \"origin\", \"normal\" and \"x\", three numbers each";
constexpr const char* kProjectionsRule =
    ": a sketch's \"projections\" must be a list of {\"edge\" | \"vertex\": [[tags], ...] or \"section\": body id, "
    "\"made\": [entity ids]}";
constexpr const char* kPatternsRule =
    ": a sketch's \"patterns\" must each have \"kind\" (\"rectangular\" or \"circular\"), \"sources\", \"count\" and "
    "\"made\", with \"spacing\" and \"direction\" or \"about\" and \"angle\"";
constexpr const char* kSubshapeEntryRule =
    ": each entry must be {\"face\" | \"edge\" | \"vertex\": [[tags], ...]} with an optional \"body\" and \"near\"";

// Slots of a work frame that its JSON does not give.
constexpr math::Vector3 kUnsetNormal{0, 0, 1};
// kUnsetX fills the x slot of an axis frame; with kUnsetNormal it also fills a point frame.
constexpr math::Vector3 kUnsetX{1, 0, 0};

std::optional<std::uint64_t> idAt(const Json& object, std::string_view name) {
  const Json* m = member(object, name);
  // An absent member and one that is not an id both give none, so callers cannot tell them apart.
  return m ? jsonform::id(*m) : std::nullopt;
}

std::optional<math::Vector3> threeNumbersAt(const Json& object, std::string_view name) {
  const Json* m = member(object, name);
  return m ? jsonform::threeNumbers(*m) : std::nullopt;
}

std::optional<math::Vector2> twoNumbersAt(const Json& object, std::string_view name) {
  const Json* m = member(object, name);
  return m ? jsonform::twoNumbers(*m) : std::nullopt;
}

// {"origin", "normal", "x"}, three numbers each.
std::optional<FacePlane> planeOf(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto origin = threeNumbersAt(value, "origin"), normal = threeNumbersAt(value, "normal"),
       x = threeNumbersAt(value, "x");
  if (!origin || !normal || !x) return std::nullopt;
  return FacePlane{*origin, *normal, *x};
}

// An axis is held as a FacePlane: the direction goes in the normal slot and x is kUnsetX.
std::optional<FacePlane> axisOf(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto origin = threeNumbersAt(value, "origin"), direction = threeNumbersAt(value, "direction");
  if (!origin || !direction) return std::nullopt;
  return FacePlane{*origin, *direction, kUnsetX};
}

// Steps that read the frame: a later member overwrites an earlier one.
void readWorkFrame(const Json& o, Feature& f, const std::string& named) {
  if (const Json* plane = member(o, "plane")) {
    auto read = planeOf(*plane);
    if (!read) throw Bad{named + kPlaneRule};
    f.frame = *read;
  }
  // An axis replaces a plane read just before it. A point is read only when there is no axis. So
  // with plane and point the point wins, and with axis and point the point is not even checked.
  if (const Json* axis = member(o, "axis")) {
    auto read = axisOf(*axis);
    if (!read) throw Bad{named + kAxisRule};
    f.frame = *read;
  } else if (const Json* point = member(o, "point")) {
    auto read = jsonform::threeNumbers(*point);
    if (!read) throw Bad{named + kPointRule};
    f.frame = FacePlane{*read, kUnsetNormal, kUnsetX};
  }
}

// Ids that each name an entity of the sketch.
std::optional<std::vector<std::uint64_t>> entityIds(const Json& value, const sketch::Sketch& sketch) {
  auto ids = jsonform::ids(value);
  if (!ids) return std::nullopt;
  // Every id must be a whole number above 0 that names an entity already in the sketch.
  for (std::uint64_t id : *ids)
    if (!sketch.findEntity(id)) return std::nullopt;
  return ids;
}

std::optional<SketchProjection> projectionOf(const Json& value, const sketch::Sketch& sketch) {
  if (!value.is_object()) return std::nullopt;
  // "made" is required for every projection kind and is checked first.
  const Json* made = member(value, "made");
  auto madeIds = made ? entityIds(*made, sketch) : std::nullopt;
  if (!madeIds) return std::nullopt;
  SketchProjection p;
  p.made = std::move(*madeIds);
  // Kinds are tried in the order section, entity, edge, vertex; the first one present decides, and
  // the other kind members are not looked at.
  if (member(value, "section")) {
    auto body = idAt(value, "section");
    if (!body) return std::nullopt;
    p.kind = ProjectionKind::section;
    p.body = BodyId(*body);
    return p;
  }
  if (member(value, "entity")) {
    auto entity = idAt(value, "entity");
    if (!entity) return std::nullopt;
    p.kind = ProjectionKind::entity;
    p.entity = *entity;
    return p;
  }
  // With no "edge", "vertex" is read, so a record with neither fails here.
  const bool edge = member(value, "edge") != nullptr;
  const Json* tags = member(value, edge ? "edge" : "vertex");
  auto lists = tags ? jsonform::tagLists(*tags) : std::nullopt;
  if (!lists) return std::nullopt;
  p.kind = ProjectionKind::subshape;
  p.name.kind = edge ? 1 : 2;
  p.name.tags = std::move(*lists);
  if (const Json* body = member(value, "body")) {
    // Here body is a whole number, so 0 is accepted, unlike "section", which needs an id above 0.
    auto id = jsonform::wholeNumber(*body);
    if (!id) return std::nullopt;
    p.name.body = BodyId(*id);
  }
  if (const Json* near = member(value, "near")) {
    auto point = jsonform::threeNumbers(*near);
    if (!point) return std::nullopt;
    p.name.near = *point;
  }
  return p;
}

// [entity, role] or [entity, role, index]; the index is taken whatever the
// role, and the point must then be in the sketch, which knows an index for
// a node only: a centre must be a point that regeneration can find.
std::optional<sketch::PointRef> aboutOf(const Json& value, const sketch::Sketch& sketch) {
  if (!value.is_array() || value.size() < 2 || value.size() > 3) return std::nullopt;
  auto entity = jsonform::wholeNumber(value[0]);
  auto role = jsonform::pointRole(value[1]);
  if (!entity || !role) return std::nullopt;
  sketch::PointRef ref{*entity, *role, 0};
  if (value.size() == 3) {
    auto index = jsonform::integer(value[2]);
    // The index is read as a 64-bit integer and must fit 32 signed bits before the cast.
    if (!index || *index < std::numeric_limits<std::int32_t>::min() || *index > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    ref.index = static_cast<std::int32_t>(*index);
  }
  // The reference must resolve through pointPosition: [12, "center"] is kept only if the sketch
  // can place that point of entity 12.
  if (core::isError(sketch.pointPosition(ref))) return std::nullopt;
  return ref;
}

bool readCircular(const Json& value, const sketch::Sketch& sketch, SketchPattern& p) {
  const Json* about = member(value, "about");
  auto centre = about ? aboutOf(*about, sketch) : std::nullopt;
  // "angle", like "spacing", "count" and "count2", is read with idAt, so it must be a whole number
  // above 0.
  auto angle = idAt(value, "angle");
  if (!centre || !angle) return false;
  p.about = *centre;
  p.angle = *angle;
  return true;
}

bool readRectangular(const Json& value, SketchPattern& p) {
  auto spacing = idAt(value, "spacing");
  auto direction = twoNumbersAt(value, "direction");
  if (!spacing || !direction) return false;
  p.spacing = *spacing;
  p.direction = *direction;
  // The second direction is optional as a group: once "count2" is present, "spacing2" and
  // "direction2" must be too.
  if (!member(value, "count2")) return true;
  auto count2 = idAt(value, "count2"), spacing2 = idAt(value, "spacing2");
  auto direction2 = twoNumbersAt(value, "direction2");
  if (!count2 || !spacing2 || !direction2) return false;
  p.count2 = *count2;
  p.spacing2 = *spacing2;
  p.direction2 = *direction2;
  return true;
}

std::optional<SketchPattern> patternOf(const Json& value, const sketch::Sketch& sketch) {
  if (!value.is_object()) return std::nullopt;
  const Json* kind = member(value, "kind");
  if (!kind || !kind->is_string()) return std::nullopt;
  SketchPattern p;
  // Only "circular" sets kind to 1; "rectangular" leaves the kind as constructed, and any other
  // text is refused.
  if (*kind == "circular")
    p.kind = 1;
  else if (*kind != "rectangular")
    return std::nullopt;
  const Json* sources = member(value, "sources");
  auto sourceIds = sources ? entityIds(*sources, sketch) : std::nullopt;
  auto count = idAt(value, "count");
  const Json* made = member(value, "made");
  // "sources" must name at least one entity, while "made" must be an array but may be empty.
  if (!sourceIds || sourceIds->empty() || !count || !made || !made->is_array()) return std::nullopt;
  p.sources = std::move(*sourceIds);
  p.count = *count;
  for (const Json& instance : *made) {
    auto ids = entityIds(instance, sketch);
    // Each made instance must list exactly as many entity ids as there are sources.
    if (!ids || ids->size() != p.sources.size()) return std::nullopt;
    p.made.push_back(std::move(*ids));
  }
  const bool read = p.kind == 1 ? readCircular(value, sketch, p) : readRectangular(value, p);
  if (!read) return std::nullopt;
  return p;
}

void readSketchExtras(const Json& o, const sketch::Sketch& sketch, Feature& f, const std::string& named) {
  // A face plane replaces any frame readWorkFrame stored, because the sketch is read after the
  // work frame.
  if (const Json* plane = member(o, "face_plane")) {
    auto read = planeOf(*plane);
    if (!read) throw Bad{named + kFacePlaneRule};
    f.frame = *read;
  }
  if (const Json* projections = member(o, "projections")) {
    if (!projections->is_array()) throw Bad{named + kProjectionsRule};
    for (const Json& entry : *projections) {
      auto p = projectionOf(entry, sketch);
      if (!p) throw Bad{named + kProjectionsRule};
      f.projections.push_back(std::move(*p));
    }
  }
  if (const Json* patterns = member(o, "patterns")) {
    if (!patterns->is_array()) throw Bad{named + kPatternsRule};
    for (const Json& entry : *patterns) {
      auto p = patternOf(entry, sketch);
      if (!p) throw Bad{named + kPatternsRule};
      f.patterns.push_back(std::move(*p));
    }
  }
}

void readFeatureSketch(const Json& value, Feature& f, const std::string& named) {
  auto held = std::make_shared<sketch::Sketch>();
  // sketchFromJson fills the new sketch and f.placement; its refusal message is passed on after
  // the feature's name.
  auto read = sketchFromJson(value, *held, f.placement);
  if (core::isError(read)) throw Bad{named + ": " + core::errorOf(read).message};
  readSketchExtras(value, *held, f, named);
  // f.sketch is set only once the extras have been read; a throw leaves it unset.
  f.sketch = std::move(held);
}

// Inputs. P is the feature's quoted name, ": " and the input's label.

std::vector<SubshapeName> subshapeNamesOf(const Json& value, const std::string& p) {
  if (!value.is_array()) throw Bad{p + " must be a list of named faces, edges or vertices"};
  std::vector<SubshapeName> names;
  for (const Json& entry : value) {
    jsonform::SubshapeRead read = jsonform::readSubshapeName(entry);
    if (read.name) {
      names.push_back(std::move(*read.name));
      continue;
    }
    // A stray member gets a message naming it; every other fault gets the general entry rule.
    if (!read.strayMember.empty())
      throw Bad{p + ": " + core::quoted(read.strayMember) + " is not face, edge or vertex"};
    throw Bad{p + kSubshapeEntryRule};
  }
  return names;
}

std::vector<ProfileRef> profilesOf(const Json& value, const std::string& p) {
  if (!value.is_array()) throw Bad{p + " must be a list of profiles"};
  std::vector<ProfileRef> refs;
  for (const Json& entry : value) {
    auto ref = profileRefFromJson(entry);
    if (core::isError(ref)) throw Bad{p + ": " + core::errorOf(ref).message};
    refs.push_back(std::move(core::valueOf(ref)));
  }
  return refs;
}

// An empty list reads as unset, the same as null.
template <class T>
FeatureInputValue listOrUnset(std::vector<T> list) {
  // [] and null store the same unset value.
  if (list.empty()) return std::monostate{};
  return list;
}

FeatureInputValue inputOf(const FeatureInput& input, const Json& value, const std::string& p) {
  switch (input.kind) {
    case FeatureInputKind::value: {
      // A value input is stored as its parameter id, read from {"parameter": id}; a bare number is
      // refused.
      auto parameter = value.is_object() ? idAt(value, "parameter") : std::nullopt;
      if (!parameter) throw Bad{p + " must name its parameter, as {\"parameter\": 17}"};
      return *parameter;
    }
    case FeatureInputKind::object: {
      auto ids = jsonform::ids(value);
      if (!ids) throw Bad{p + " must be a list of ids"};
      return listOrUnset(std::move(*ids));
    }
    case FeatureInputKind::subshape: return listOrUnset(subshapeNamesOf(value, p));
    // Choice text and flags are stored as given; whether the text is one of the options is not
    // checked here.
    case FeatureInputKind::choice:
      if (!value.is_string()) throw Bad{p + " must be one of its options, as text"};
      return value.get<std::string>();
    case FeatureInputKind::flag:
      if (!value.is_boolean()) throw Bad{p + " must be true or false"};
      return value.get<bool>();
    case FeatureInputKind::profile: return listOrUnset(profilesOf(value, p));
  }
  return std::monostate{};
}

void readInputs(const Json& o, const FeatureType& type, Feature& f, const std::string& named) {
  const Json* inputs = member(o, "inputs");
  if (!inputs) return;
  if (!inputs->is_object()) throw Bad{named + ": \"inputs\" must be an object"};
  // Unknown keys are refused before any input is read, so the message names the first unknown key
  // in record order.
  for (auto it = inputs->begin(); it != inputs->end(); ++it)
    if (!type.input(it.key())) throw Bad{named + ": " + type.label + " has no input " + core::quoted(it.key())};
  // Inputs are read in the type's declared order; a null value stores unset, and an absent key
  // leaves no entry in f.inputs.
  for (const FeatureInput& input : type.inputs) {
    const Json* value = member(*inputs, input.key);
    if (!value) continue;
    f.inputs[input.key] = value->is_null() ? FeatureInputValue{} : inputOf(input, *value, named + ": " + input.label);
  }
}

// "skipped": instance names, sorted by byte value without repeats.
void readSkipped(const Json& o, Feature& f, const std::string& named) {
  const Json* skipped = member(o, "skipped");
  if (!skipped) return;
  const std::string rule = named + ": \"skipped\" must be a list of instance names";
  if (!skipped->is_array()) throw Bad{rule};
  for (const Json& name : *skipped) {
    // Empty names are refused, as setInstanceSkipped also refuses them.
    if (!name.is_string() || name.get_ref<const std::string&>().empty()) throw Bad{rule};
    f.skipped.push_back(name.get<std::string>());
  }
  // Sorting and removing repeats sets up the order setInstanceSkipped's binary search relies on:
  // ["b", "a", "b"] becomes ["a", "b"].
  std::sort(f.skipped.begin(), f.skipped.end());
  f.skipped.erase(std::unique(f.skipped.begin(), f.skipped.end()), f.skipped.end());
}

void readFlags(const Json& o, Feature& f, const std::string& named) {
  // Absent flags keep the values Feature starts with; each present one must be a JSON boolean.
  for (auto [name, field] : {std::pair{"visible", &Feature::visible}, std::pair{"suppressed", &Feature::suppressed}}) {
    const Json* m = member(o, name);
    if (!m) continue;
    if (!m->is_boolean()) throw Bad{named + ": " + core::quoted(name) + " must be true or false"};
    f.*field = m->get<bool>();
  }
}

// The header members in their order of checking; the type found for "type".
const FeatureType& readHeader(const Json& o, const FeatureRegistry& registry, Feature& f) {
  // Until the name is read, messages name the feature by its id, as "feature 17"; after that, by
  // its quoted name.
  if (!o.is_object()) throw Bad{"a feature must be a JSON object"};
  auto id = idAt(o, "id");
  if (!id) throw Bad{"a feature has no id"};
  f.id = FeatureId(*id);
  const std::string place = "feature " + std::to_string(*id);
  const Json* type = member(o, "type");
  if (!type || !type->is_string()) throw Bad{place + " has no type"};
  f.type = type->get<std::string>();
  const FeatureType* found = registry.find(f.type);
  if (!found) throw Bad{place + " is of a type this program does not know: " + core::quoted(f.type)};
  const Json* name = member(o, "name");
  // The name must be a non-empty string; a name made only of spaces passes here.
  if (!name || !name->is_string() || name->get_ref<const std::string&>().empty()) throw Bad{place + " has no name"};
  f.name = name->get<std::string>();
  auto component = idAt(o, "component");
  if (!component) throw Bad{core::quoted(f.name) + " does not say which component it belongs to"};
  f.component = ComponentId(*component);
  return *found;
}

Feature readFeature(const Json& o, const FeatureRegistry& registry) {
  Feature f;
  const FeatureType& type = readHeader(o, registry, f);
  const std::string named = core::quoted(f.name);
  readFlags(o, f, named);
  readSkipped(o, f, named);
  if (const Json* outputs = member(o, "outputs")) {
    auto ids = jsonform::ids(*outputs);
    if (!ids) throw Bad{named + ": \"outputs\" must be a list of ids"};
    f.outputs = std::move(*ids);
  }
  readWorkFrame(o, f, named);
  if (const Json* sketch = member(o, "sketch")) readFeatureSketch(*sketch, f, named);
  readInputs(o, type, f, named);
  return f;
}

}  // namespace featureread
}  // namespace

core::Result<Feature> featureFromJson(const nlohmann::ordered_json& value, const FeatureRegistry& registry) {
  // Only Bad is caught and turned into a damaged Error.
  try {
    return featureread::readFeature(value, registry);
  } catch (const jsonform::Bad& bad) {
    return core::Error(core::code::damaged, bad.message);
  }
}

}  // namespace torv::kest::model
