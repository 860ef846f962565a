/*
 * Converts subshape names and profile references to and from ordered JSON. Writing a name gives
 * one key, "face", "edge" or "vertex", holding its tag lists, plus "body" and "near" when they are
 * set. Writing a profile gives its sketch id, its sides as [entity, reversed] pairs and its inside
 * point. Reading a name is handed to jsonform::readSubshapeName, and a failure is refused with the
 * expected form. Reading a profile is done here: the sides are sorted into one order, and any
 * malformed part rejects the whole value as damaged.
 */
#include "torv/model/subshape_json.hpp"

#include <algorithm>

#include "feature_json_forms.hpp"

namespace torv::kest::model {
namespace {
namespace subshapejson {

using jsonform::Json;

constexpr const char* kNameForm =
    "a name must be {\"face\" | \"edge\" | \"vertex\": [[tags], ...]} with an optional \"body\" and \"near\"";
constexpr const char* kProfileForm =
    "a profile must be {\"sketch\": id, \"sides\": [[entity id, true or false], ...], \"inside\": [x, y]}";

// A side must be an array of exactly two elements, the entity id and then the reversed flag. A
// third element or a wrong type gives none, and that rejects the whole profile.
std::optional<sketch::ProfileKey::Side> sideOf(const Json& value) {
  if (!value.is_array() || value.size() != 2) return std::nullopt;
  auto entity = jsonform::id(value[0]);
  auto reversed = jsonform::flag(value[1]);
  if (!entity || !reversed) return std::nullopt;
  return sketch::ProfileKey::Side{*entity, *reversed};
}

std::optional<ProfileRef> readProfileRef(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const Json* sketchId = jsonform::member(value, "sketch");
  std::optional<std::uint64_t> owner = sketchId ? jsonform::id(*sketchId) : std::nullopt;
  if (!owner) return std::nullopt;
  const Json* sides = jsonform::member(value, "sides");
  // A missing or empty "sides" array is rejected, so every profile read here has at least one
  // side.
  if (!sides || !sides->is_array() || sides->empty()) return std::nullopt;
  ProfileRef ref;
  ref.sketch = FeatureId(*owner);
  for (const Json& element : *sides) {
    auto side = sideOf(element);
    if (!side) return std::nullopt;
    ref.key.sides.push_back(*side);
  }
  // Sides are sorted by entity, and for the same entity the unreversed one comes first. A profile
  // therefore reads the same whatever order its file lists the sides in. For example,
  // [[7,true],[3,false],[7,false]] becomes 3/false, 7/false, 7/true. Duplicate sides are kept.
  std::stable_sort(ref.key.sides.begin(), ref.key.sides.end(), [](const auto& a, const auto& b) {
    return a.entity != b.entity ? a.entity < b.entity : (!a.reversed && b.reversed);
  });
  const Json* inside = jsonform::member(value, "inside");
  // "inside" is required; without a readable point the profile is rejected.
  std::optional<math::Vector2> point = inside ? jsonform::twoNumbers(*inside) : std::nullopt;
  if (!point) return std::nullopt;
  ref.key.inside = *point;
  return ref;
}

}  // namespace subshapejson
}  // namespace

// Only 0 and 1 are checked; any other value, including a negative one, gives "vertex".
std::string_view subshapeKindKey(std::int32_t kind) {
  if (kind == 0) return "face";
  if (kind == 1) return "edge";
  return "vertex";
}

nlohmann::ordered_json subshapeNameToJson(const SubshapeName& name) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out[std::string(subshapeKindKey(name.kind))] = jsonform::tagListsJson(name.tags);
  // "body" is written only when the id is truthy, and "near" only when a point is held.
  if (name.body) out["body"] = name.body.value;
  if (name.near) out["near"] = jsonform::vectorJson(*name.near);
  return out;
}

core::Result<SubshapeName> subshapeNameFromJson(const nlohmann::ordered_json& value) {
  jsonform::SubshapeRead read = jsonform::readSubshapeName(value);
  if (!read.name) return core::refused(subshapejson::kNameForm);
  return std::move(*read.name);
}

nlohmann::ordered_json profileRefToJson(const ProfileRef& ref) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["sketch"] = ref.sketch.value;
  nlohmann::ordered_json sides = nlohmann::ordered_json::array();
  // Sides are written in the key's current order. Reading them back sorts them.
  for (const auto& side : ref.key.sides) sides.push_back(nlohmann::ordered_json::array({side.entity, side.reversed}));
  out["sides"] = std::move(sides);
  out["inside"] = jsonform::vectorJson(ref.key.inside);
  return out;
}

core::Result<ProfileRef> profileRefFromJson(const nlohmann::ordered_json& value) {
  auto ref = subshapejson::readProfileRef(value);
  // A bad profile is reported as damaged, whereas a bad name is refused.
  if (!ref) return core::Error(core::code::damaged, subshapejson::kProfileForm);
  return std::move(*ref);
}

}  // namespace torv::kest::model
