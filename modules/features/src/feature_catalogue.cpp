#include "torv/features/surface_features.hpp"
#include "torv/features/work_geometry.hpp"

namespace torv::kest::features {

core::Result<bool> registerFeatures(model::FeatureRegistry& registry) {
  // In catalogue order.
  model::FeatureType (*const types[])() = {
      extrudeSurfaceType,
      revolveSurfaceType,
      offsetSurfaceType,
      patchType,
      stitchType,
      thickenType,
      trimType,
      scaleType,
      coilType,
      ribType,
      embossType,
      workPlaneType,
      workAxisType,
      workPointType,
  };
  for (model::FeatureType (*type)() : types) {
    auto added = registry.add(type());
    if (core::isError(added)) return added;
  }
  return true;
}

}  // namespace torv::kest::features
