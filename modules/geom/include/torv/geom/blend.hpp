#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/history.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// Edges rounded with one radius, or one radius changing linearly along their
// chain. Edges are indices in the body's edge map; lengths in millimetres.
struct FilletSet {
  std::vector<std::int32_t> edges;
  // For a changing radius: the radius at the chain end away from `endAt`
  // (at the chain's first vertex without `endAt`).
  double radius = 0;
  // Present: the radius at the other end of the chain.
  std::optional<double> radiusEnd;
  // Present: `radiusEnd` applies at the chain end nearer this point.
  std::optional<math::Vector3> endAt;
};

// One edge bevelled with its own sizes, in millimetres and radians.
struct ChamferEdge {
  std::int32_t edge = 0;
  // Face-map index of the face `distance` is measured on; negative for an
  // equal-distance chamfer, which ignores the fields below.
  std::int32_t face = -1;
  double distance = 0;
  // Used when `face` is set and `byAngle` is false.
  double distance2 = 0;
  bool byAngle = false;
  // Used when `face` is set and `byAngle` is true.
  double angle = 0;
};

// Rounds the edges of every set in one kernel run. A set whose tangent chain
// runs into another set's must have the same constant radius. Cancelled:
// code 13 "fillet cancelled".
[[nodiscard]] core::Result<TracedBody> filletEdgeSetsTraced(const Body& body, const std::vector<FilletSet>& sets,
                                                            const Progress* progress = nullptr);

// Bevels each listed edge with its own sizes in one kernel run. A record
// whose edge is already bevelled (itself or along its tangent chain) by an
// earlier record asking for the same bevel is skipped; one asking for another
// bevel is refused. Bevels compare by the distances they leave on each side
// of the chain, whichever face names them; a distance and angle from the
// other side is the same bevel only when even. Cancelled: code 13 "chamfer
// cancelled".
[[nodiscard]] core::Result<TracedBody> chamferEdgesEachTraced(const Body& body, const std::vector<ChamferEdge>& edges,
                                                              const Progress* progress = nullptr);

}  // namespace torv::geom
