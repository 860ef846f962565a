#pragma once

#include "torv/core/result.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/regen_context.hpp"

// Features that take whole bodies as they stand: a boolean between bodies,
// bodies moved or copied, and bodies (or their faces) divided.
namespace torv::kest::features {

// One target joined with, cut by or intersected with tool bodies.
[[nodiscard]] model::FeatureType combineType();
[[nodiscard]] core::Result<bool> computeCombine(model::RegenContext& context);

// Bodies moved, or copied, by one rigid transform.
[[nodiscard]] model::FeatureType moveType();
[[nodiscard]] core::Result<bool> computeMoveBodies(model::RegenContext& context);

// Bodies divided into pieces, or faces divided with their body staying one.
[[nodiscard]] model::FeatureType splitType();
[[nodiscard]] core::Result<bool> computeSplit(model::RegenContext& context);

}  // namespace torv::kest::features
