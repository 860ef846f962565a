/*
 * Converts a DimensionSpec to and from JSON text and stores that text in a "dimension" app record
 * on a dimension entity. Reading parses without exceptions. specFromSpec then walks the object
 * through small readers that give defaults for missing members and throw SpecWrongType for members
 * of the wrong JSON type. dimensionSpecFromJson catches that and answers none, so one bad member
 * loses the whole spec. Writing always emits kind, anchors and place, and the other members only
 * when they carry something.
 */
#include "torv/drawing/dimension_definition.hpp"

#include <array>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "torv/drawing/app_record.hpp"
#include "torv/engine/dimension.hpp"

namespace torv::kest::drawing {
namespace {

using SpecJson = nlohmann::ordered_json;

// Indexed by DimKind's value: dimKindKey reads the key at the kind's index and dimKindNamed turns
// a matching index back into the kind.
constexpr std::array<const char*, 8> kSpecKindKeys{"horizontal", "vertical",  "aligned",    "angular",
                                               "radius",     "diameter", "ordinate_x", "ordinate_y"};

// A member of the wrong JSON type; caught at the reader's edge.
struct SpecWrongType {};

// The returned pointer points into `object` and lives only as long as it does.
const SpecJson* memberOfSpec(const SpecJson& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A present member must be a string even when a fallback exists, so "text": null throws and the
// whole spec reads as none.
std::string textOrSpec(const SpecJson& object, const char* key, std::string fallback) {
  const SpecJson* v = memberOfSpec(object, key);
  if (v == nullptr) return fallback;
  if (!v->is_string()) throw SpecWrongType{};
  return v->get<std::string>();
}

double numberOrSpec(const SpecJson& object, const char* key, double fallback) {
  const SpecJson* v = memberOfSpec(object, key);
  if (v == nullptr) return fallback;
  // Integer JSON values pass is_number and are converted to double.
  if (!v->is_number()) throw SpecWrongType{};
  return v->get<double>();
}

// Only JSON booleans count; 1 or "true" throw.
bool flagOrSpec(const SpecJson& object, const char* key, bool fallback) {
  const SpecJson* v = memberOfSpec(object, key);
  if (v == nullptr) return fallback;
  if (!v->is_boolean()) throw SpecWrongType{};
  return v->get<bool>();
}

std::uint64_t idOrSpec(const SpecJson& object, const char* key) {
  const SpecJson* v = memberOfSpec(object, key);
  // A missing id reads as 0.
  if (v == nullptr) return 0;
  // A negative integer is neither unsigned nor float, so it falls through to the throw below.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  // A whole number written as a float still names the id; a negative or
  // fractional one names none.
  if (!v->is_number_float()) throw SpecWrongType{};
  const double d = v->get<double>();
  // NaN fails the first comparison, and the upper bound is one past the largest uint64 value, so
  // the cast cannot overflow; 42.0 gives 42, while 2.5 and -1.0 throw.
  if (!(d >= 0 && d < 18446744073709551616.0) || std::floor(d) != d) throw SpecWrongType{};
  return static_cast<std::uint64_t>(d);
}

const SpecJson& objectOfSpec(const SpecJson& value) {
  if (!value.is_object()) throw SpecWrongType{};
  return value;
}

// A missing point is the zero vector; a present one is judged by pointFromJson.
math::Vector2 pointOrSpec(const SpecJson& object, const char* key) {
  const SpecJson* v = memberOfSpec(object, key);
  if (v == nullptr) return {};
  const auto point = pointFromJson(*v);
  if (!point) throw SpecWrongType{};
  return *point;
}

Anchor::Role roleNamedSpec(const std::string& key) {
  if (key == "center") return Anchor::Role::center;
  if (key == "curve") return Anchor::Role::curve;
  if (key == "on") return Anchor::Role::on;
  // Any unknown role text gives end, as does "end" itself.
  return Anchor::Role::end;
}

ToleranceKind toleranceKindNamedSpec(const std::string& key) {
  // Tries the kind values 1 to 4 against their keys; text matching none of them, "none" included,
  // gives none.
  for (int k = 1; k <= 4; ++k) {
    if (key == toleranceKindKey(static_cast<ToleranceKind>(k))) return static_cast<ToleranceKind>(k);
  }
  return ToleranceKind::none;
}

// Each anchor must be a JSON object; missing members default to an empty view and curve, role end
// and a zero point.
Anchor anchorFromSpec(const SpecJson& value) {
  const SpecJson& object = objectOfSpec(value);
  Anchor anchor;
  anchor.view = textOrSpec(object, "view", "");
  anchor.curve = textOrSpec(object, "curve", "");
  anchor.role = roleNamedSpec(textOrSpec(object, "role", "end"));
  anchor.at = pointOrSpec(object, "at");
  return anchor;
}

Tolerance toleranceFromSpec(const SpecJson& value) {
  // Unlike "anchors" and "model", a present "tolerance" that is not an object throws, and so does
  // a non-object "inspection".
  const SpecJson& object = objectOfSpec(value);
  Tolerance tolerance;
  tolerance.kind = toleranceKindNamedSpec(textOrSpec(object, "kind", "none"));
  tolerance.upper = numberOrSpec(object, "upper", 0);
  tolerance.lower = numberOrSpec(object, "lower", 0);
  tolerance.fit = textOrSpec(object, "fit", "");
  return tolerance;
}

Inspection inspectionFromSpec(const SpecJson& value) {
  const SpecJson& object = objectOfSpec(value);
  // Members are taken in the aggregate's order: angular, label, rate.
  return {flagOrSpec(object, "angular", false), textOrSpec(object, "label", ""), textOrSpec(object, "rate", "")};
}

ModelLink modelFromSpec(const SpecJson& object) {
  // A missing feature or constraint id reads as 0.
  return {idOrSpec(object, "feature"), idOrSpec(object, "constraint"), textOrSpec(object, "input", ""),
          textOrSpec(object, "parameter", "")};
}

std::optional<DimensionSpec> specFromSpec(const SpecJson& root) {
  // A missing kind reads as "" and gives none; a non-string kind throws and also gives none.
  const auto kind = dimKindNamed(textOrSpec(root, "kind", ""));
  if (!kind) return std::nullopt;
  DimensionSpec spec;
  spec.kind = *kind;
  // An "anchors" member that is not an array is ignored rather than refused.
  if (const SpecJson* anchors = memberOfSpec(root, "anchors"); anchors != nullptr && anchors->is_array()) {
    for (const SpecJson& anchor : *anchors) spec.anchors.push_back(anchorFromSpec(anchor));
  }
  spec.place = pointOrSpec(root, "place");
  if (const SpecJson* tolerance = memberOfSpec(root, "tolerance")) spec.tolerance = toleranceFromSpec(*tolerance);
  if (const SpecJson* inspection = memberOfSpec(root, "inspection")) spec.inspection = inspectionFromSpec(*inspection);
  spec.text = textOrSpec(root, "text", "");
  // A "model" that is not an object leaves the spec's model as it was.
  if (const SpecJson* model = memberOfSpec(root, "model"); model != nullptr && model->is_object()) {
    spec.model = modelFromSpec(*model);
  }
  return spec;
}

// All four members are written, so text written here never relies on anchorFromSpec's defaults.
SpecJson anchorToJsonSpec(const Anchor& anchor) {
  SpecJson object = SpecJson::object();
  object["view"] = anchor.view;
  object["curve"] = anchor.curve;
  object["role"] = roleKey(anchor.role);
  object["at"] = pointToJson(anchor.at);
  return object;
}

}  // namespace

std::string dimKindKey(DimKind kind) {
  const auto index = static_cast<std::int32_t>(kind);
  // An index outside the eight keys falls back to "horizontal".
  return index >= 0 && index < 8 ? kSpecKindKeys[static_cast<std::size_t>(index)] : kSpecKindKeys[0];
}

std::string roleKey(Anchor::Role role) {
  switch (role) {
    case Anchor::Role::end: return "end";
    case Anchor::Role::center: return "center";
    case Anchor::Role::on: return "on";
    // The default covers curve and any other value, matching roleNamedSpec's reading of "curve".
    default: return "curve";
  }
}

std::string toleranceKindKey(ToleranceKind kind) {
  switch (kind) {
    case ToleranceKind::deviation: return "deviation";
    case ToleranceKind::limits: return "limits";
    case ToleranceKind::symmetric: return "symmetric";
    case ToleranceKind::fit: return "fit";
    default: return "none";
  }
}

std::optional<DimKind> dimKindNamed(const std::string& key) {
  for (std::size_t i = 0; i < kSpecKindKeys.size(); ++i) {
    if (key == kSpecKindKeys[i]) return static_cast<DimKind>(i);
  }
  return std::nullopt;
}

// A point is written as a two-number array [x, y].
nlohmann::ordered_json pointToJson(math::Vector2 point) { return SpecJson::array({point.x, point.y}); }

std::optional<math::Vector2> pointFromJson(const nlohmann::ordered_json& value) {
  // Anything other than a two-element array reads as the origin rather than none. Only non-number
  // elements give none, which pointOrSpec turns into a throw.
  if (!value.is_array() || value.size() != 2) return math::Vector2{};
  if (!value[0].is_number() || !value[1].is_number()) return std::nullopt;
  return math::Vector2{value[0].get<double>(), value[1].get<double>()};
}

// Output is compact, and non-ASCII text is kept as UTF-8 rather than escaped.
std::string dimensionSpecToJson(const DimensionSpec& spec) {
  SpecJson root = SpecJson::object();
  // ordered_json keeps insertion order, so the members appear as kind, anchors, place, then the
  // optional ones.
  root["kind"] = dimKindKey(spec.kind);
  SpecJson anchors = SpecJson::array();
  for (const Anchor& anchor : spec.anchors) anchors.push_back(anchorToJsonSpec(anchor));
  root["anchors"] = std::move(anchors);
  root["place"] = pointToJson(spec.place);
  // A tolerance of kind none is left out, and reading then keeps the spec's default tolerance.
  if (spec.tolerance.kind != ToleranceKind::none) {
    root["tolerance"] = SpecJson{{"kind", toleranceKindKey(spec.tolerance.kind)},
                             {"upper", spec.tolerance.upper},
                             {"lower", spec.tolerance.lower},
                             {"fit", spec.tolerance.fit}};
  }
  if (spec.inspection) {
    root["inspection"] =
        SpecJson{{"angular", spec.inspection->angular}, {"label", spec.inspection->label}, {"rate", spec.inspection->rate}};
  }
  // Empty text is left out and reads back as empty.
  if (!spec.text.empty()) root["text"] = spec.text;
  if (spec.model) {
    root["model"] = SpecJson{{"feature", spec.model->feature},
                         {"constraint", spec.model->constraint},
                         {"input", spec.model->input},
                         {"parameter", spec.model->parameter}};
  }
  // Text that is not UTF-8 is written with replacement characters rather
  // than stopping the caller with an exception.
  return root.dump(-1, ' ', false, SpecJson::error_handler_t::replace);
}

std::optional<DimensionSpec> dimensionSpecFromJson(const std::string& text) {
  // No callback, no exceptions and no comments: malformed text comes back discarded instead of
  // throwing.
  const SpecJson root = SpecJson::parse(text, nullptr, false, false);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;
  try {
    return specFromSpec(root);
  } catch (const SpecWrongType&) {
    return std::nullopt;
  }
}

void writeDimensionRecord(engine::Drawing& drawing, engine::DimensionEntity& entity, int id,
                          const DimensionSpec& spec, bool detached) {
  detail::AppRecord record;
  record.kind = "dimension";
  record.version = 1;
  record.fields["id"] = static_cast<double>(id);
  // The view is the first anchor's; a spec without anchors records an empty view.
  record.fields["view"] = spec.anchors.empty() ? std::string() : spec.anchors.front().view;
  // The spec goes in as JSON text, which the record encoder cuts into 250-byte chunks when it is
  // long.
  record.fields["spec"] = dimensionSpecToJson(spec);
  // Only a detached dimension gets this field, as 1.0; an attached one has none.
  if (detached) record.fields["detached"] = 1.0;
  detail::writeAppRecord(drawing, entity, record);
}

}  // namespace torv::kest::drawing
