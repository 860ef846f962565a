#include <utility>

#include "torv/features/body_operations.hpp"
#include "torv/features/finishing.hpp"
#include "torv/features/hole_feature.hpp"
#include "torv/features/profile_features.hpp"
#include "torv/features/surface_features.hpp"
#include "torv/features/thread_feature.hpp"
#include "torv/features/work_geometry.hpp"

namespace torv::kest::features {

core::Result<bool> registerFeatures(model::FeatureRegistry& registry) {
  // In catalogue order: the order feature-type listings show.
  model::FeatureType (*const types[])() = {
      extrudeType,
      revolveType,
      sweepType,
      loftType,
      threadType,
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
      holeType,
      shellType,
      draftType,
      combineType,
      splitType,
      moveType,
  };
  for (model::FeatureType (*type)() : types) {
    // A key registered already (by an earlier call or a caller's own type) keeps its type.
    model::FeatureType made = type();
    if (registry.find(made.key)) continue;
    auto added = registry.add(std::move(made));
    if (core::isError(added)) return added;
  }
  return true;
}

}  // namespace torv::kest::features
