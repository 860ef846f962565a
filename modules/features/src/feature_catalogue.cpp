#include "torv/features/surface_features.hpp"
#include "torv/features/work_geometry.hpp"

namespace torv::kest::features {

core::Result<bool> registerFeatures(model::FeatureRegistry& registry) {
  for (model::FeatureType (*type)() : {extrudeSurfaceType, revolveSurfaceType, offsetSurfaceType, patchType, stitchType,
                                      thickenType, trimType, scaleType, workPlaneType, workAxisType, workPointType}) {
    auto added = registry.add(type());
    if (core::isError(added)) return added;
  }
  return true;
}

}  // namespace torv::kest::features
