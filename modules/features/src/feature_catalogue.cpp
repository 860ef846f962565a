#include "torv/features/finishing.hpp"
#include "torv/features/surface_features.hpp"
#include "torv/features/work_geometry.hpp"

namespace torv::kest::features {

core::Result<bool> registerFeatures(model::FeatureRegistry& registry) {
  // In catalogue order: the order feature-type listings show.
  model::FeatureType (*const types[])() = {
      offsetFacesType,
      moveFacesType,
      deleteFacesType,
      replaceFaceType,
      extrudeSurfaceType,
      patchType,
      stitchType,
      thickenType,
      trimType,
      revolveSurfaceType,
      offsetSurfaceType,
      scaleType,
      coilType,
      ribType,
      embossType,
      workPlaneType,
      workAxisType,
      workPointType,
      filletType,
      chamferType,
      shellType,
      draftType,
  };
  for (model::FeatureType (*type)() : types) {
    auto added = registry.add(type());
    if (core::isError(added)) return added;
  }
  return true;
}

}  // namespace torv::kest::features
