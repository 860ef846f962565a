/*
 * Defines the sketch feature type, with an optional origin or work plane and an optional flat
 * face, computed by computeSketch, which uses the face when both are given.
 */
#include "torv/model/sketch_feature.hpp"

#include "torv/model/derive_feature.hpp"

namespace torv::kest::model {

FeatureType sketchFeatureType() {
  FeatureType type;
  type.key = "sketch";
  type.label = "Sketch";
  type.description = "2D geometry on a plane: the profiles and paths that features are made from.";
  type.inputs = {
      objectInput("plane", "Plane", {ObjectKind::originPlane, ObjectKind::planeFeature})
          .asOptional()
          .withHelp("The plane the sketch lies on."),
      subshapeInput("face", "Face", {SubshapeKind::face}).asOptional().withHelp("Or the flat face of a body it lies on."),
  };
  type.compute = computeSketch;
  return type;
}

// Adds each type only when its key is free, so calling this again keeps whatever is already
// registered.
void registerModelTypes(FeatureRegistry& registry) {
  if (!registry.find("sketch")) (void)registry.add(sketchFeatureType());
  if (!registry.find("derive")) (void)registry.add(deriveFeatureType());
}

}  // namespace torv::kest::model
