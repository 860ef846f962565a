#include "torv/features/finishing.hpp"
#include "torv/features/work_geometry.hpp"

namespace torv::kest::features {

core::Result<bool> registerFeatures(model::FeatureRegistry& registry) {
  for (model::FeatureType (*type)() : {
           deleteFacesType,
           moveFacesType,
           offsetFacesType,
           replaceFaceType,
           workPlaneType, workAxisType, workPointType,
           filletType,
           chamferType,
           draftType,
           shellType,
       }) {
    auto added = registry.add(type());
    if (core::isError(added)) return added;
  }
  return true;
}

}  // namespace torv::kest::features
