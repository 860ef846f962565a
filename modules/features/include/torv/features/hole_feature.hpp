#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/face_plane.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/regen_context.hpp"

// Holes drilled into bodies: at sketch points (and their pattern copies) or
// on a flat face, sized by a diameter or a thread, cut by one revolved tool
// per place.
namespace torv::kest::features {

// Where one hole starts and which way it is drilled (model mm, unit vector).
struct HolePlace {
  math::Vector3 point;
  math::Vector3 direction;
  // Names the hole's faces: the sketch point's id ("57"), a pattern copy of it
  // ("57.2"), or "face".
  std::string name;
};

[[nodiscard]] model::FeatureType holeType();
[[nodiscard]] core::Result<bool> computeHole(model::RegenContext& context);

// The places of the current hole feature, in order.
[[nodiscard]] core::Result<std::vector<HolePlace>> holePlaces(model::RegenContext& context);
// The line of the straight edge under `edgeKey`, moved by the value under
// `distanceKey` toward the face's middle.
[[nodiscard]] core::Result<model::AxisLine> offsetEdgeLine(model::RegenContext& context, const math::Vector3& normal,
                                                           const math::Vector3& centroid, std::string_view edgeKey,
                                                           std::string_view distanceKey);

}  // namespace torv::kest::features
