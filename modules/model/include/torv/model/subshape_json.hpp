#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string_view>

#include "torv/core/result.hpp"
#include "torv/model/naming.hpp"
#include "torv/model/profile_ref.hpp"

// The JSON forms of the two small records through which features, joints,
// drawing views and hole notes refer to geometry. Pure functions.
namespace torv::kest::model {

// "face" for 0, "edge" for 1 and "vertex" for any other value.
[[nodiscard]] std::string_view subshapeKindKey(std::int32_t kind);

// {"face" | "edge" | "vertex": [[tag, ...], ...], "body": id, "near": [x, y, z]};
// "body" only when not 0, "near" only when set.
[[nodiscard]] nlohmann::ordered_json subshapeNameToJson(const SubshapeName& name);
// Refuses (code 1) anything but that form: exactly one kind member, "body"
// a whole number, "near" three numbers, no other member.
[[nodiscard]] core::Result<SubshapeName> subshapeNameFromJson(const nlohmann::ordered_json& value);

// {"sketch": id, "sides": [[entity id, reversed], ...], "inside": [x, y]}.
[[nodiscard]] nlohmann::ordered_json profileRefToJson(const ProfileRef& ref);
// Refuses (code 10) anything but that form, with at least one side. The
// sides are sorted by entity, a side not reversed first; repeats stay.
[[nodiscard]] core::Result<ProfileRef> profileRefFromJson(const nlohmann::ordered_json& value);

}  // namespace torv::kest::model
