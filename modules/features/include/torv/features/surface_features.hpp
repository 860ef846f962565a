#pragma once

#include "torv/core/result.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/regen_context.hpp"

// Features that make or edit surfaces (sheet bodies with no inside), and the
// finishing features that scale bodies, coil and emboss profiles and fill
// ribs. Each type's compute reads everything from its RegenContext and keeps
// nothing between calls.
namespace torv::kest::features {

// Sketch outlines, or an open chain of sketch curves, swept into walls.
[[nodiscard]] model::FeatureType extrudeSurfaceType();
[[nodiscard]] core::Result<bool> computeExtrudeSurface(model::RegenContext& context);
// The same outlines turned about an axis in their sketch's plane.
[[nodiscard]] model::FeatureType revolveSurfaceType();
[[nodiscard]] core::Result<bool> computeRevolveSurface(model::RegenContext& context);

// Picked faces copied off themselves into a new surface per body.
[[nodiscard]] model::FeatureType offsetSurfaceType();
[[nodiscard]] core::Result<bool> computeOffsetSurface(model::RegenContext& context);
// A flat surface per sketch region, or one fitted through an edge loop.
[[nodiscard]] model::FeatureType patchType();
[[nodiscard]] core::Result<bool> computePatch(model::RegenContext& context);
// Surfaces given a thickness in place: each becomes a solid.
[[nodiscard]] model::FeatureType thickenType();
[[nodiscard]] core::Result<bool> computeThicken(model::RegenContext& context);

// Surfaces sewn into the first of them; the others are removed.
[[nodiscard]] model::FeatureType stitchType();
[[nodiscard]] core::Result<bool> computeStitch(model::RegenContext& context);
// Surfaces cut by a plane in place, keeping the side its normal points to.
[[nodiscard]] model::FeatureType trimType();
[[nodiscard]] core::Result<bool> computeTrim(model::RegenContext& context);

// Bodies scaled about a point: uniformly in place, per axis as new bodies.
[[nodiscard]] model::FeatureType scaleType();
[[nodiscard]] core::Result<bool> computeScale(model::RegenContext& context);

// Profiles carried round an axis while rising along it.
[[nodiscard]] model::FeatureType coilType();
// An open chain of curves thickened and filled from the chain to a body.
[[nodiscard]] model::FeatureType ribType();
// Profiles raised from, or cut into, a face of a body.
[[nodiscard]] model::FeatureType embossType();

}  // namespace torv::kest::features
