#pragma once

#include "torv/core/result.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::model {

class RegenContext;

// The feature type "sketch": 2D geometry on an origin plane, a work plane
// ("plane") or a flat face ("face").
[[nodiscard]] FeatureType sketchFeatureType();
// Its compute: the sketch's frame must be there (unless it lies on a face);
// then RegenContext::solveSketch.
[[nodiscard]] core::Result<bool> computeSketch(RegenContext& context);

// Adds the types the design itself needs, each unless the registry holds its
// key already; a refusal is dropped.
void registerModelTypes(FeatureRegistry& registry);

}  // namespace torv::kest::model
