#pragma once

#include <string>
#include <string_view>

#include "torv/core/result.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/regen_context.hpp"

// The finishing features: they change the bodies they are given in place
// (faces deleted, moved, pushed or replaced; edges rounded or bevelled;
// faces leaned; bodies hollowed) and make no new body. Each body is edited
// by one geometry call holding everything picked on it.
namespace torv::kest::features {

[[nodiscard]] model::FeatureType deleteFacesType();
[[nodiscard]] model::FeatureType moveFacesType();
// Labelled "Press Pull".
[[nodiscard]] model::FeatureType offsetFacesType();
[[nodiscard]] model::FeatureType replaceFaceType();

[[nodiscard]] model::FeatureType filletType();
[[nodiscard]] model::FeatureType chamferType();

[[nodiscard]] model::FeatureType draftType();
[[nodiscard]] core::Result<bool> computeDraft(model::RegenContext& context);

[[nodiscard]] model::FeatureType shellType();
[[nodiscard]] core::Result<bool> computeShell(model::RegenContext& context);

// The key of one of a fillet's numbered input sets: the base key for set 1,
// else the base key followed by the set's number ("edges2").
[[nodiscard]] std::string setInputKey(int set, std::string_view base);

}  // namespace torv::kest::features
