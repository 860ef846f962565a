#pragma once

#include <nlohmann/json_fwd.hpp>

#include "torv/core/result.hpp"
#include "torv/model/feature.hpp"
#include "torv/model/feature_type.hpp"

// One feature of a design's timeline as a JSON object. The member order is
// part of the format: the design file hashes the recipe text, so the same
// feature always gives the same bytes.
namespace torv::kest::model {

// `type` is the one the registry holds under the feature's type key. Every
// input the type declares is written, null when unset; values held under
// keys the type does not declare are left out.
[[nodiscard]] nlohmann::ordered_json featureToJson(const Feature& feature, const FeatureType& type);
// Reads a feature of a type the registry holds. Refuses with code 10 at the
// first fault. Checks that need the whole design (ids used twice, the
// component existing) are left to whoever puts the feature into a design.
[[nodiscard]] core::Result<Feature> featureFromJson(const nlohmann::ordered_json& value,
                                                    const FeatureRegistry& registry);

}  // namespace torv::kest::model
