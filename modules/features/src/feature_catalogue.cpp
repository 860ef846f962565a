#include <utility>

#include "torv/features/profile_features.hpp"
#include "torv/features/thread_feature.hpp"
#include "torv/features/work_geometry.hpp"

namespace torv::kest::features {

core::Result<bool> registerFeatures(model::FeatureRegistry& registry) {
  for (model::FeatureType (*type)() : {extrudeType, revolveType, sweepType, loftType, threadType,
                                        workPlaneType, workAxisType, workPointType}) {
    // A key registered already (by an earlier call or a caller's own type) keeps its type.
    model::FeatureType made = type();
    if (registry.find(made.key)) continue;
    auto added = registry.add(std::move(made));
    if (core::isError(added)) return added;
  }
  return true;
}

}  // namespace torv::kest::features
