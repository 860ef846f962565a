#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/face_plane.hpp"
#include "torv/model/feature.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/regen_context.hpp"

// The work features: a plane, a line or a point made from other geometry,
// computed again at every regeneration that reaches them so they follow
// what they were made from. They make no body; each publishes its geometry
// on the context for the features after it.
namespace torv::kest::features {

[[nodiscard]] model::FeatureType workPlaneType();
[[nodiscard]] core::Result<bool> computeWorkPlane(model::RegenContext& context);
// The plane the chosen method gives, before any flip.
[[nodiscard]] core::Result<model::FacePlane> workPlaneFrom(model::RegenContext& context);

[[nodiscard]] model::FeatureType workAxisType();
[[nodiscard]] core::Result<bool> computeWorkAxis(model::RegenContext& context);
[[nodiscard]] core::Result<model::AxisLine> workAxisFrom(model::RegenContext& context);

[[nodiscard]] model::FeatureType workPointType();
[[nodiscard]] core::Result<bool> computeWorkPoint(model::RegenContext& context);
[[nodiscard]] core::Result<math::Vector3> workPointFrom(model::RegenContext& context);

// Adds the catalogue's feature types to the registry, in catalogue order. A
// key registered already keeps its type (its definition is not even built);
// a type the registry refuses is left out.
void registerFeatures(model::FeatureRegistry& registry);

}  // namespace torv::kest::features
