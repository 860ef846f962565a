/*
 * Converts a sketch and its placement to and from JSON. Writing emits origin, angle and flipped,
 * then every entity with its id, type key and that kind's geometry members, then constraints only
 * when there are any. Reading fills a fresh sketch, entities in list order and then constraints,
 * and each reader throws Bad with a message that names the entity or constraint at fault.
 * sketchFromJson turns Bad into a damaged error and changes the caller's sketch and placement only
 * after everything has been read.
 */
#include "torv/model/sketch_json.hpp"

#include <limits>
#include <string>

#include "feature_json_forms.hpp"

namespace torv::kest::model {
namespace {
namespace sketchjson {

using jsonform::Bad;
using jsonform::Json;
using jsonform::member;

// A node index names one of a spline's points; no spline comes near this.
constexpr std::int64_t kMostNodeIndex = 1000000;

// Serves both failures in readConstraintMembers, a "points" that is not a list and an element
// readPointRef refuses, and spells out the two shapes it accepts.
constexpr const char* kPointsForm =
    ": \"points\" must be a list of [entity id, \"point\" | \"start\" | \"end\" | \"center\"] or [entity id, "
    "\"node\", which]";

// Gathers the lambdas' call operators into one visitor, so that std::visit can pick the one that
// matches the alternative.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets Overloaded{...} deduce its bases from the lambdas it is given.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Writing.

void putGeometry(Json& out, const sketch::Entity& geometry) {
  // The member names here are the ones readCurve and readSpline look up, so a change on one side
  // needs the same change on the other.
  std::visit(Overloaded{
                 [&](const sketch::Point& p) { out["at"] = jsonform::vectorJson(p.at); },
                 [&](const sketch::Line& l) {
                   out["start"] = jsonform::vectorJson(l.start);
                   out["end"] = jsonform::vectorJson(l.end);
                 },
                 [&](const sketch::Circle& c) {
                   out["center"] = jsonform::vectorJson(c.center);
                   out["radius"] = c.radius;
                 },
                 [&](const sketch::Arc& a) {
                   out["center"] = jsonform::vectorJson(a.center);
                   out["radius"] = a.radius;
                   // An arc's start and end are single numbers, unlike a line's, which are points.
                   out["start"] = a.start;
                   out["end"] = a.end;
                 },
                 [&](const sketch::Ellipse& e) {
                   out["center"] = jsonform::vectorJson(e.center);
                   out["radius_x"] = e.radius_x;
                   out["radius_y"] = e.radius_y;
                   out["rotation"] = e.rotation;
                 },
                 [&](const sketch::EllipticalArc& e) {
                   out["center"] = jsonform::vectorJson(e.center);
                   out["radius_x"] = e.radius_x;
                   out["radius_y"] = e.radius_y;
                   out["rotation"] = e.rotation;
                   out["start"] = e.start;
                   out["end"] = e.end;
                 },
                 [&](const sketch::Spline& s) {
                   out["fit"] = s.fit;
                   Json points = Json::array();
                   for (const math::Vector2& p : s.points) points.push_back(jsonform::vectorJson(p));
                   out["points"] = std::move(points);
                   // Parameters are written only for fit splines, although readSpline takes them
                   // whenever they are present.
                   if (s.fit) {
                     Json parameters = Json::array();
                     for (double t : s.parameters) parameters.push_back(t);
                     out["parameters"] = std::move(parameters);
                   }
                 },
             },
             geometry);
}

Json entityJson(const sketch::EntityRecord& record) {
  Json out = Json::object();
  out["id"] = record.id;
  // The key comes from the geometry's own kind, and entityKindOf turns it back into that kind when
  // reading.
  out["type"] = std::string(sketch::entityKey(sketch::kindOf(record.geometry)));
  putGeometry(out, record.geometry);
  // Flags are written only when true; on reading, a missing flag leaves the record's default.
  if (record.construction) out["construction"] = true;
  if (record.reference) out["reference"] = true;
  return out;
}

Json pointRefJson(const sketch::PointRef& ref) {
  // Gives [entity, role key], with the index appended only for a node, which matches the two- and
  // three-element forms readPointRef accepts.
  Json out = Json::array({ref.entity, std::string(sketch::pointRoleKey(ref.role))});
  if (ref.role == sketch::PointRole::node) out.push_back(static_cast<std::int64_t>(ref.index));
  return out;
}

Json constraintJson(const sketch::Constraint& c) {
  Json out = Json::object();
  out["id"] = c.id;
  out["type"] = std::string(sketch::constraintKey(c.kind));
  if (!c.points.empty()) {
    Json points = Json::array();
    for (const sketch::PointRef& ref : c.points) points.push_back(pointRefJson(ref));
    out["points"] = std::move(points);
  }
  if (!c.entities.empty()) out["entities"] = jsonform::idsJson(c.entities);
  // Only dimension kinds get a value here, but readConstraintMembers accepts "value" on any
  // constraint.
  if (sketch::isDimension(c.kind)) out["value"] = c.value;
  // Zero option and zero parameter are left out, and the reader leaves those fields untouched when
  // they are missing, so zero is what absence means.
  if (c.option != 0) out["option"] = static_cast<std::int64_t>(c.option);
  if (c.driven) out["driven"] = true;
  if (c.parameter != 0) out["parameter"] = c.parameter;
  return out;
}

// Reading: each reader throws Bad with the refusal's text.

std::optional<double> numberAt(const Json& object, std::string_view name) {
  // A missing member and a member of the wrong type both give nullopt, so the callers' refusal
  // texts have to cover both.
  const Json* m = member(object, name);
  return m ? jsonform::number(*m) : std::nullopt;
}

std::optional<math::Vector2> twoNumbersAt(const Json& object, std::string_view name) {
  const Json* m = member(object, name);
  return m ? jsonform::twoNumbers(*m) : std::nullopt;
}

std::optional<bool> flagAt(const Json& object, std::string_view name) {
  const Json* m = member(object, name);
  return m ? jsonform::flag(*m) : std::nullopt;
}

// Tries every kind from 0 through spline, which assumes the kinds run contiguously and that spline
// is the last.
std::optional<sketch::EntityKind> entityKindOf(const std::string& key) {
  for (int k = 0; k <= static_cast<int>(sketch::EntityKind::spline); ++k)
    if (sketch::entityKey(static_cast<sketch::EntityKind>(k)) == key) return static_cast<sketch::EntityKind>(k);
  return std::nullopt;
}

// The center is read once for every kind, even though point and line never use it.
std::optional<sketch::Entity> readCurve(sketch::EntityKind kind, const Json& o) {
  const auto center = twoNumbersAt(o, "center");
  switch (kind) {
    case sketch::EntityKind::point: {
      auto at = twoNumbersAt(o, "at");
      if (!at) return std::nullopt;
      return sketch::Point{*at};
    }
    case sketch::EntityKind::line: {
      auto start = twoNumbersAt(o, "start"), end = twoNumbersAt(o, "end");
      if (!start || !end) return std::nullopt;
      return sketch::Line{*start, *end};
    }
    case sketch::EntityKind::circle: {
      auto radius = numberAt(o, "radius");
      if (!center || !radius) return std::nullopt;
      return sketch::Circle{*center, *radius};
    }
    case sketch::EntityKind::arc: {
      auto radius = numberAt(o, "radius"), start = numberAt(o, "start"), end = numberAt(o, "end");
      if (!center || !radius || !start || !end) return std::nullopt;
      return sketch::Arc{*center, *radius, *start, *end};
    }
    case sketch::EntityKind::ellipse: {
      auto rx = numberAt(o, "radius_x"), ry = numberAt(o, "radius_y"), turn = numberAt(o, "rotation");
      if (!center || !rx || !ry || !turn) return std::nullopt;
      return sketch::Ellipse{*center, *rx, *ry, *turn};
    }
    // Only an elliptical arc reaches this case, because readEntity sends splines to readSpline.
    default: {
      auto rx = numberAt(o, "radius_x"), ry = numberAt(o, "radius_y"), turn = numberAt(o, "rotation");
      auto start = numberAt(o, "start"), end = numberAt(o, "end");
      if (!center || !rx || !ry || !turn || !start || !end) return std::nullopt;
      return sketch::EllipticalArc{*center, *rx, *ry, *turn, *start, *end};
    }
  }
}

// Each text lists exactly the members readCurve needs for that kind, and it is appended to the
// entity's prefix.
const char* curveRule(sketch::EntityKind kind) {
  switch (kind) {
    case sketch::EntityKind::point: return ": a point needs \"at\", two numbers";
    case sketch::EntityKind::line: return ": a line needs \"start\" and \"end\", two numbers each";
    case sketch::EntityKind::circle: return ": a circle needs \"center\" and \"radius\"";
    case sketch::EntityKind::arc: return ": an arc needs \"center\", \"radius\", \"start\" and \"end\"";
    case sketch::EntityKind::ellipse:
      return ": an ellipse needs \"center\", \"radius_x\", \"radius_y\" and \"rotation\"";
    default:
      return ": an elliptical arc needs \"center\", \"radius_x\", \"radius_y\", \"rotation\", \"start\" and \"end\"";
  }
}

// Fit and points are checked together so one message covers both, and an empty points list is
// accepted. The number of parameters is not compared with the number of points here.
sketch::Spline readSpline(const Json& o, const std::string& prefix) {
  sketch::Spline s;
  auto fit = flagAt(o, "fit");
  const Json* points = member(o, "points");
  bool good = fit && points && points->is_array();
  if (good) {
    for (const Json& p : *points) {
      auto xy = jsonform::twoNumbers(p);
      if (!xy) {
        good = false;
        break;
      }
      s.points.push_back(*xy);
    }
  }
  if (!good) throw Bad{prefix + ": a spline needs \"fit\" (true or false) and \"points\", a list of two numbers each"};
  s.fit = *fit;
  if (const Json* parameters = member(o, "parameters")) {
    const char* rule = ": a spline's \"parameters\" must be a list of numbers";
    if (!parameters->is_array()) throw Bad{prefix + rule};
    for (const Json& t : *parameters) {
      auto value = jsonform::number(t);
      if (!value) throw Bad{prefix + rule};
      s.parameters.push_back(*value);
    }
  }
  return s;
}

// A non-object and a missing or unusable id both give "has no id". Once the id is known, every
// later message starts with the prefix, for example "sketch entity 7 has no type".
void readEntity(const Json& o, sketch::Sketch& into) {
  const Json* idMember = o.is_object() ? member(o, "id") : nullptr;
  auto id = idMember ? jsonform::id(*idMember) : std::nullopt;
  if (!id) throw Bad{"a sketch entity has no id"};
  const std::string prefix = "sketch entity " + std::to_string(*id);
  const Json* type = member(o, "type");
  if (!type || !type->is_string()) throw Bad{prefix + " has no type"};
  const std::string& key = type->get_ref<const std::string&>();
  auto kind = entityKindOf(key);
  if (!kind) throw Bad{prefix + " is of a type this program does not know: " + core::quoted(key)};

  sketch::EntityRecord record;
  record.id = *id;
  if (*kind == sketch::EntityKind::spline) {
    record.geometry = readSpline(o, prefix);
  } else {
    auto curve = readCurve(*kind, o);
    if (!curve) throw Bad{prefix + curveRule(*kind)};
    record.geometry = std::move(*curve);
  }
  // Member pointers let both optional flags share one lookup, one check and one message.
  for (auto [name, field] : {std::pair{"construction", &sketch::EntityRecord::construction},
                             std::pair{"reference", &sketch::EntityRecord::reference}}) {
    const Json* m = member(o, name);
    if (!m) continue;
    auto value = jsonform::flag(*m);
    if (!value) throw Bad{prefix + ": " + core::quoted(name) + " must be true or false"};
    record.*field = *value;
  }
  // Any refusal from the sketch itself is passed on behind the entity's prefix.
  auto inserted = into.insertEntity(std::move(record));
  if (core::isError(inserted)) throw Bad{prefix + ": " + core::errorOf(inserted).message};
}

std::optional<sketch::ConstraintKind> constraintKindOf(const std::string& key) {
  for (sketch::ConstraintKind kind : sketch::allConstraintKinds())
    if (sketch::constraintKey(kind) == key) return kind;
  return std::nullopt;
}

// [entity id, role] or [entity id, "node", index].
std::optional<sketch::PointRef> readPointRef(const Json& value) {
  // Traces: [12, "start"] gives entity 12 at its start; [12, "node", 3] gives node 3; [12,
  // "start", 0] is refused, because only a node may carry a third element.
  if (!value.is_array() || value.size() < 2) return std::nullopt;
  auto entity = jsonform::wholeNumber(value[0]);
  auto role = jsonform::pointRole(value[1]);
  if (!entity || !role) return std::nullopt;
  const bool node = *role == sketch::PointRole::node;
  if (value.size() != (node ? 3u : 2u)) return std::nullopt;
  sketch::PointRef ref{*entity, *role, 0};
  if (node) {
    auto index = jsonform::integer(value[2]);
    // The cap keeps the index well inside int32 before the cast.
    if (!index || *index < 0 || *index > kMostNodeIndex) return std::nullopt;
    ref.index = static_cast<std::int32_t>(*index);
  }
  return ref;
}

// Every member is optional here and is read only when present. A present member of the wrong form
// throws, and an absent one leaves the constraint's field as it was.
void readConstraintMembers(const Json& o, sketch::Constraint& c, const std::string& prefix) {
  if (const Json* points = member(o, "points")) {
    if (!points->is_array()) throw Bad{prefix + kPointsForm};
    for (const Json& p : *points) {
      auto ref = readPointRef(p);
      if (!ref) throw Bad{prefix + kPointsForm};
      c.points.push_back(*ref);
    }
  }
  if (const Json* entities = member(o, "entities")) {
    const char* rule = ": \"entities\" must be a list of ids";
    if (!entities->is_array()) throw Bad{prefix + rule};
    for (const Json& e : *entities) {
      auto entity = jsonform::wholeNumber(e);
      if (!entity) throw Bad{prefix + rule};
      c.entities.push_back(*entity);
    }
  }
  if (const Json* value = member(o, "value")) {
    auto number = jsonform::number(*value);
    if (!number) throw Bad{prefix + ": \"value\" must be a number"};
    c.value = *number;
  }
  if (const Json* option = member(o, "option")) {
    // The option is a small selector; a token beyond 32 bits cannot be one.
    auto whole = jsonform::integer(*option);
    if (!whole || *whole < std::numeric_limits<std::int32_t>::min() || *whole > std::numeric_limits<std::int32_t>::max())
      throw Bad{prefix + ": \"option\" must be a whole number"};
    c.option = static_cast<std::int32_t>(*whole);
  }
  if (const Json* driven = member(o, "driven")) {
    auto value = jsonform::flag(*driven);
    if (!value) throw Bad{prefix + ": \"driven\" must be true or false"};
    c.driven = *value;
  }
  if (const Json* parameter = member(o, "parameter")) {
    // When written, the parameter is never zero, and takeParameters skips constraints whose
    // parameter is zero.
    auto value = jsonform::id(*parameter);
    if (!value) throw Bad{prefix + ": \"parameter\" must be a parameter's id"};
    c.parameter = *value;
  }
}

// Works like readEntity, with the id, then a known type key, then the members, and the sketch's
// own refusal passed on behind the constraint's prefix.
void readConstraint(const Json& o, sketch::Sketch& into) {
  const Json* idMember = o.is_object() ? member(o, "id") : nullptr;
  auto id = idMember ? jsonform::id(*idMember) : std::nullopt;
  if (!id) throw Bad{"a sketch constraint has no id"};
  const std::string prefix = "sketch constraint " + std::to_string(*id);
  const Json* type = member(o, "type");
  if (!type || !type->is_string()) throw Bad{prefix + " has no type"};
  const std::string& key = type->get_ref<const std::string&>();
  auto kind = constraintKindOf(key);
  if (!kind) throw Bad{prefix + " is of a type this program does not know: " + core::quoted(key)};
  sketch::Constraint c;
  c.id = *id;
  c.kind = *kind;
  readConstraintMembers(o, c, prefix);
  auto inserted = into.insertConstraint(std::move(c));
  if (core::isError(inserted)) throw Bad{prefix + ": " + core::errorOf(inserted).message};
}

// All three members are required and share one message, whichever of them is missing.
SketchPlacement readPlacement(const Json& o) {
  auto origin = twoNumbersAt(o, "origin");
  auto angle = numberAt(o, "angle");
  auto flipped = flagAt(o, "flipped");
  if (!origin || !angle || !flipped)
    throw Bad{"a sketch needs its \"origin\" (two numbers), \"angle\" and \"flipped\""};
  return SketchPlacement{*origin, *angle, *flipped};
}

// Entities must be a list, which may be empty. Constraints may be missing, because sketchToJson
// leaves them out when there are none. A throw partway leaves a partly filled sketch, which the
// caller discards.
void readSketch(const Json& o, sketch::Sketch& fresh, SketchPlacement& placement) {
  if (!o.is_object()) throw Bad{"a sketch must be a JSON object"};
  placement = readPlacement(o);
  const Json* entities = member(o, "entities");
  if (!entities || !entities->is_array()) throw Bad{"a sketch needs its \"entities\", a list"};
  for (const Json& e : *entities) readEntity(e, fresh);
  const Json* constraints = member(o, "constraints");
  if (!constraints) return;
  if (!constraints->is_array()) throw Bad{"a sketch's \"constraints\" must be a list"};
  for (const Json& c : *constraints) readConstraint(c, fresh);
}

}  // namespace sketchjson
}  // namespace

// ordered_json keeps the members in the order they are written, so the text always reads origin,
// angle, flipped, entities and then constraints, each list in the sketch's own order.
nlohmann::ordered_json sketchToJson(const sketch::Sketch& sketch, const SketchPlacement& placement) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["origin"] = jsonform::vectorJson(placement.origin);
  out["angle"] = placement.angle;
  out["flipped"] = placement.flipped;
  nlohmann::ordered_json entities = nlohmann::ordered_json::array();
  for (const sketch::EntityRecord& record : sketch.entities) entities.push_back(sketchjson::entityJson(record));
  out["entities"] = std::move(entities);
  if (!sketch.constraints.empty()) {
    nlohmann::ordered_json constraints = nlohmann::ordered_json::array();
    for (const sketch::Constraint& c : sketch.constraints) constraints.push_back(sketchjson::constraintJson(c));
    out["constraints"] = std::move(constraints);
  }
  return out;
}

// Returns true on success. Only Bad is caught and turned into a damaged error, and on that failure
// the two output arguments are left as they were.
core::Result<bool> sketchFromJson(const nlohmann::ordered_json& value, sketch::Sketch& sketch, SketchPlacement& placement) {
  sketch::Sketch fresh;
  SketchPlacement read;
  try {
    sketchjson::readSketch(value, fresh, read);
  } catch (const jsonform::Bad& bad) {
    return core::Error(core::code::damaged, bad.message);
  }
  // The caller's values are replaced only here, after the whole sketch has been read.
  sketch = std::move(fresh);
  placement = read;
  return true;
}

}  // namespace torv::kest::model
