#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/extent.hpp"
#include "torv/geom/profile.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/regen_context.hpp"

// The features that sweep the regions of sketches into solids: straight out
// of their plane, about an axis, along a path, or through sections. Each
// makes one tool body and then makes a new body of it, or joins it to, cuts
// it from or intersects it with bodies.
namespace torv::kest::features {

[[nodiscard]] model::FeatureType extrudeType();
// The options shared by both extent choices: (key, label).
[[nodiscard]] std::vector<model::InputOption> extentOptions();
// One side of an extrusion from its five inputs; an unset or unknown extent
// choice goes through all.
[[nodiscard]] core::Result<geom::Extent> extrudeExtent(model::RegenContext& context, std::string_view extentKey,
                                                       std::string_view distanceKey, std::string_view faceKey,
                                                       std::string_view planeKey, std::string_view taperKey);

[[nodiscard]] model::FeatureType revolveType();
// The axis' point and direction, the direction as given (not unit).
[[nodiscard]] core::Result<std::pair<math::Vector3, math::Vector3>> revolveAxis(model::RegenContext& context);
// One side of a revolution; an unset or unknown extent choice turns to the next body.
[[nodiscard]] core::Result<geom::Extent> revolveExtent(model::RegenContext& context, std::string_view extentKey,
                                                       std::string_view angleKey, std::string_view faceKey,
                                                       std::string_view planeKey);

[[nodiscard]] model::FeatureType sweepType();

[[nodiscard]] model::FeatureType loftType();
// The loop as vertices and bulges when it is a closed run of lines and arcs;
// otherwise an unchanged copy.
[[nodiscard]] geom::ProfileLoop polylineForm(const geom::ProfileLoop& loop);

}  // namespace torv::kest::features
