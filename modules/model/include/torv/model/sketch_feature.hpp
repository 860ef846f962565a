#pragma once

#include "torv/model/feature_type.hpp"

namespace torv::kest::model {

// The feature type "sketch": 2D geometry on an origin plane, a work plane
// ("plane") or a flat face ("face").
[[nodiscard]] FeatureType sketchFeatureType();

// Adds the types the design itself needs, each unless the registry holds its
// key already; a refusal is dropped.
void registerModelTypes(FeatureRegistry& registry);

}  // namespace torv::kest::model
