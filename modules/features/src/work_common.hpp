#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "torv/core/error.hpp"
#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/face_plane.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/regen_context.hpp"

// What the work plane, axis and point share: the six inputs they are made
// from, readers that turn those inputs into planes, lines and points in model
// space, a little geometry and the refusal for the wrong number of inputs.
// The readers never count what they find; each method counts its own lists.
namespace torv::kest::features::detail {

using model::RegenContext;

// "planes", "faces", "edges", "axis", "points", "places", in that order.
[[nodiscard]] std::vector<model::FeatureInput> workInputs();

// The planes of "planes", then the flat faces of "faces".
[[nodiscard]] core::Result<std::vector<model::FacePlane>> inputPlanes(RegenContext& context);
// The straight edges of "edges", then the lines of "axis"; unit directions.
[[nodiscard]] core::Result<std::vector<model::AxisLine>> inputAxes(RegenContext& context);
// The corners of "points", then the places of "places".
[[nodiscard]] core::Result<std::vector<math::Vector3>> inputPoints(RegenContext& context);

// The line where the planes meet; nothing when they are parallel.
[[nodiscard]] std::optional<model::AxisLine> planesMeet(const model::FacePlane& first, const model::FacePlane& second);
// Makes the first significant component (z, then y, then x) positive, so a
// face's axis points one way whichever way the face was built; true when
// it negated the direction.
bool flipToPositive(math::Vector3& direction);
// The point of the line (unit direction) nearest the model origin.
[[nodiscard]] math::Vector3 closestToOrigin(const model::AxisLine& line);
// Right-handed rotation of `w` about the unit axis `k` by `angle` radians.
[[nodiscard]] math::Vector3 rotateAbout(const math::Vector3& w, const math::Vector3& k, double angle);
// "<method label> takes <needs>" as a refusal.
[[nodiscard]] core::Error methodTakes(const RegenContext& context, std::string_view needs);

}  // namespace torv::kest::features::detail
