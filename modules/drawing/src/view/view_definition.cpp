/*
 * Reads and writes view definitions as JSON text. Writing always emits the core fields and adds
 * the optional parts only when they are set. Reading is lenient for scalars, where a wrong type or
 * unknown value leaves the default, but strict for the eye and up vectors and for the section,
 * detail, crop, breaks and break-outs, where any malformed entry rejects the whole definition.
 * Vectors are arrays of three numbers; boundaries are a centre with either a radius or a
 * half-width and half-height. Style and section kind names are looked up by index in fixed tables.
 */
#include <cmath>

#include <nlohmann/json.hpp>

#include "torv/drawing/placed_view.hpp"

namespace torv::kest::drawing {
namespace {

using Json = nlohmann::ordered_json;

// styleNamed casts a table index straight to ViewStyle, so the order of these names must match the
// enum's values 0 to 3.
constexpr const char* kStyleNames[] = {"visible", "visible_hidden", "shaded", "shaded_edges"};
constexpr const char* kSectionKindNames[] = {"full", "half", "offset", "aligned"};

// Null when the key is absent, which lets callers test presence and type in one condition.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

Json pointsToJson(const std::vector<math::Vector3>& points) {
  Json array = Json::array();
  for (const auto& point : points) array.push_back(vectorToJson(point));
  return array;
}

// Empty unless an array whose every element is a point.
std::optional<std::vector<math::Vector3>> pointsFromJson(const Json* value) {
  if (value == nullptr || !value->is_array()) return std::nullopt;
  std::vector<math::Vector3> points;
  for (const auto& element : *value) {
    auto point = vectorFromJson(element);
    if (!point) return std::nullopt;
    points.push_back(*point);
  }
  return points;
}

// Elements that are not unsigned integers are skipped without error; e.g. [3, -1, "x", 7] reads as
// {3, 7}.
std::vector<std::uint64_t> idsFromJson(const Json& value) {
  std::vector<std::uint64_t> ids;
  for (const auto& element : value) {
    if (element.is_number_unsigned()) ids.push_back(element.get<std::uint64_t>());
  }
  return ids;
}

Json sectionToJson(const SectionCut& section) {
  Json object = Json::object();
  object["label"] = section.label;
  object["line"] = pointsToJson(section.line);
  object["depth"] = vectorToJson(section.depth);
  object["look"] = vectorToJson(section.look);
  // byMaterial is written only when false; reading leaves the field at its default when the key is
  // absent.
  if (!section.byMaterial) object["byMaterial"] = false;
  if (!section.notSectioned.empty()) object["notSectioned"] = section.notSectioned;
  if (!section.sectioned.empty()) object["sectioned"] = section.sectioned;
  return object;
}

// The label is optional, while line, depth and look must all be present and well formed or the
// section is rejected; the id lists are taken only when they are arrays.
std::optional<SectionCut> sectionFromJson(const Json& object) {
  SectionCut section;
  if (const Json* label = member(object, "label"); label != nullptr && label->is_string()) {
    section.label = label->get<std::string>();
  }
  auto line = pointsFromJson(member(object, "line"));
  const Json* depth = member(object, "depth");
  const Json* look = member(object, "look");
  if (!line || depth == nullptr || look == nullptr) return std::nullopt;
  auto depthVector = vectorFromJson(*depth);
  auto lookVector = vectorFromJson(*look);
  if (!depthVector || !lookVector) return std::nullopt;
  section.line = std::move(*line);
  section.depth = *depthVector;
  section.look = *lookVector;
  if (const Json* by = member(object, "byMaterial"); by != nullptr && by->is_boolean()) section.byMaterial = by->get<bool>();
  if (const Json* ids = member(object, "notSectioned"); ids != nullptr && ids->is_array()) {
    section.notSectioned = idsFromJson(*ids);
  }
  if (const Json* ids = member(object, "sectioned"); ids != nullptr && ids->is_array()) section.sectioned = idsFromJson(*ids);
  return section;
}

// along, from and to are required; gap is optional and keeps the Break default when absent or not
// a number.
std::optional<Break> breakFromJson(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const Json* along = member(object, "along");
  const Json* from = member(object, "from");
  const Json* to = member(object, "to");
  if (along == nullptr || from == nullptr || to == nullptr || !from->is_number() || !to->is_number()) return std::nullopt;
  auto direction = vectorFromJson(*along);
  if (!direction) return std::nullopt;
  Break cut;
  cut.along = *direction;
  cut.from = from->get<double>();
  cut.to = to->get<double>();
  if (const Json* gap = member(object, "gap"); gap != nullptr && gap->is_number()) cut.gap = gap->get<double>();
  return cut;
}

std::optional<BreakOut> breakOutFromJson(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  auto outline = pointsFromJson(member(object, "outline"));
  const Json* depth = member(object, "depth");
  if (!outline || depth == nullptr || !depth->is_number()) return std::nullopt;
  return BreakOut{std::move(*outline), depth->get<double>()};
}

// The texts, numbers and styles that are simply taken when of the right type.
void readScalars(const Json& object, ViewDefinition& definition) {
  if (const Json* kind = member(object, "kind"); kind != nullptr && kind->is_string()) {
    definition.kind = kind->get<std::string>();
  }
  // A negative or fractional component id is ignored and the default is kept.
  if (const Json* id = member(object, "component"); id != nullptr && id->is_number_unsigned()) {
    definition.component = id->get<std::uint64_t>();
  }
  // A scale of nothing would hide the view, so it is not taken either.
  if (const Json* scale = member(object, "scale"); scale != nullptr && scale->is_number()) {
    const double value = scale->get<double>();
    if (std::isfinite(value) && value != 0) definition.scale = value;
  }
  if (const Json* style = member(object, "style"); style != nullptr && style->is_string()) {
    if (auto known = styleNamed(style->get<std::string>())) definition.style = *known;
  }
  // Only the exact string "off" changes the tangent setting; any other value keeps the default.
  if (const Json* tangent = member(object, "tangent"); tangent != nullptr && *tangent == "off") {
    definition.tangent = TangentEdges::off;
  }
  // The three optional strings share one test through a table of keys and field pointers.
  for (auto [key, field] : {std::pair{"exploded", &definition.exploded}, std::pair{"position", &definition.position},
                            std::pair{"parent", &definition.parent}}) {
    if (const Json* text = member(object, key); text != nullptr && text->is_string()) *field = text->get<std::string>();
  }
}

// The parts that must be well formed when present.
bool readParts(const Json& object, ViewDefinition& definition) {
  // A section that is not an object is ignored, whereas a detail or crop of any type is parsed and
  // rejected unless it is a valid boundary object.
  if (const Json* section = member(object, "section"); section != nullptr && section->is_object()) {
    definition.section = sectionFromJson(*section);
    if (!definition.section) return false;
  }
  if (const Json* detail = member(object, "detail")) {
    auto boundary = boundaryFromJson(*detail);
    if (!boundary) return false;
    Detail read;
    read.boundary = *boundary;
    if (const Json* label = member(*detail, "label"); label != nullptr && label->is_string()) {
      read.label = label->get<std::string>();
    }
    definition.detail = std::move(read);
  }
  if (const Json* crop = member(object, "crop")) {
    definition.crop = boundaryFromJson(*crop);
    if (!definition.crop) return false;
  }
  // A breaks value that is not an array is ignored, but one bad element inside an array rejects
  // the definition.
  if (const Json* breaks = member(object, "breaks"); breaks != nullptr && breaks->is_array()) {
    for (const auto& element : *breaks) {
      auto cut = breakFromJson(element);
      if (!cut) return false;
      definition.breaks.push_back(*cut);
    }
  }
  if (const Json* outs = member(object, "breakOuts"); outs != nullptr && outs->is_array()) {
    for (const auto& element : *outs) {
      auto out = breakOutFromJson(element);
      if (!out) return false;
      definition.breakOuts.push_back(std::move(*out));
    }
  }
  return true;
}

}  // namespace

Json vectorToJson(const math::Vector3& vector) { return Json::array({vector.x, vector.y, vector.z}); }

std::optional<math::Vector3> vectorFromJson(const Json& value) {
  // Exactly three numbers; [1, 2] and [1, 2, "3"] both give nothing.
  if (!value.is_array() || value.size() != 3) return std::nullopt;
  for (const auto& element : value) {
    if (!element.is_number()) return std::nullopt;
  }
  return math::Vector3{value[0].get<double>(), value[1].get<double>(), value[2].get<double>()};
}

Json boundaryToJson(const Boundary& boundary) {
  Json object = Json::object();
  object["center"] = vectorToJson(boundary.center);
  if (boundary.circle) {
    object["radius"] = boundary.radius;
  } else {
    object["halfWidth"] = boundary.halfWidth;
    object["halfHeight"] = boundary.halfHeight;
  }
  return object;
}

std::optional<Boundary> boundaryFromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const Json* center = member(value, "center");
  if (center == nullptr) return std::nullopt;
  auto point = vectorFromJson(*center);
  if (!point) return std::nullopt;
  Boundary boundary;
  boundary.center = *point;
  // A numeric radius makes a circle even when half sizes are also present; a non-numeric radius
  // falls through to the rectangle form.
  if (const Json* radius = member(value, "radius"); radius != nullptr && radius->is_number()) {
    boundary.circle = true;
    boundary.radius = radius->get<double>();
    return boundary;
  }
  const Json* width = member(value, "halfWidth");
  const Json* height = member(value, "halfHeight");
  if (width == nullptr || height == nullptr || !width->is_number() || !height->is_number()) return std::nullopt;
  boundary.halfWidth = width->get<double>();
  boundary.halfHeight = height->get<double>();
  return boundary;
}

std::string definitionToJson(const ViewDefinition& definition) {
  Json object = Json::object();
  object["kind"] = definition.kind;
  object["component"] = definition.component;
  object["toEye"] = vectorToJson(definition.toEye);
  object["up"] = vectorToJson(definition.up);
  object["scale"] = definition.scale;
  object["style"] = styleName(definition.style);
  object["tangent"] = definition.tangent == TangentEdges::off ? "off" : "full";
  if (!definition.exploded.empty()) object["exploded"] = definition.exploded;
  if (!definition.position.empty()) object["position"] = definition.position;
  if (!definition.parent.empty()) object["parent"] = definition.parent;
  if (definition.section) object["section"] = sectionToJson(*definition.section);
  if (definition.detail) {
    Json detail = boundaryToJson(definition.detail->boundary);
    detail["label"] = definition.detail->label;
    object["detail"] = std::move(detail);
  }
  if (definition.crop) object["crop"] = boundaryToJson(*definition.crop);
  if (!definition.breaks.empty()) {
    Json breaks = Json::array();
    for (const Break& cut : definition.breaks) {
      // gap is always written, even when it holds the default.
      breaks.push_back(Json{{"along", vectorToJson(cut.along)}, {"from", cut.from}, {"to", cut.to}, {"gap", cut.gap}});
    }
    object["breaks"] = std::move(breaks);
  }
  if (!definition.breakOuts.empty()) {
    Json outs = Json::array();
    for (const BreakOut& out : definition.breakOuts) {
      outs.push_back(Json{{"outline", pointsToJson(out.outline)}, {"depth", out.depth}});
    }
    object["breakOuts"] = std::move(outs);
  }
  // Compact output; the strict handler makes the dump throw if any string is not valid UTF-8.
  return object.dump(-1, ' ', false, Json::error_handler_t::strict);
}

std::optional<ViewDefinition> definitionFromJson(const std::string& text) {
  // Parsing does not throw and does not accept comments; bad syntax yields a discarded value,
  // which is rejected below.
  const Json object = Json::parse(text, nullptr, false, false);
  if (object.is_discarded() || !object.is_object()) return std::nullopt;
  ViewDefinition definition;
  // Scalars are read first, but the definition is still rejected if toEye or up is missing or not
  // a three-number array.
  readScalars(object, definition);
  const Json* toEye = member(object, "toEye");
  const Json* up = member(object, "up");
  if (toEye == nullptr || up == nullptr) return std::nullopt;
  auto eye = vectorFromJson(*toEye);
  auto upward = vectorFromJson(*up);
  if (!eye || !upward) return std::nullopt;
  definition.toEye = *eye;
  definition.up = *upward;
  if (!readParts(object, definition)) return std::nullopt;
  return definition;
}

std::string styleName(ViewStyle style) {
  const auto index = static_cast<std::int32_t>(style);
  // Indices outside the table map to "visible_hidden" instead of reading past the array.
  return index >= 0 && index <= 3 ? kStyleNames[index] : "visible_hidden";
}

std::optional<ViewStyle> styleNamed(const std::string& name) {
  for (std::int32_t index = 0; index <= 3; ++index) {
    if (name == kStyleNames[index]) return static_cast<ViewStyle>(index);
  }
  return std::nullopt;
}

std::string sectionKindName(SectionKind kind) {
  const auto index = static_cast<std::int32_t>(kind);
  // Indices outside the table map to "full".
  return index >= 0 && index <= 3 ? kSectionKindNames[index] : "full";
}

bool isShaded(ViewStyle style) noexcept { return style == ViewStyle::shaded || style == ViewStyle::shadedEdges; }

}  // namespace torv::kest::drawing
