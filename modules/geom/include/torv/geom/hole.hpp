#pragma once

#include <cstdint>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

enum class HoleKind : std::int32_t { simple = 0, counterbore = 1, countersink = 2 };

// The role of one face of a hole tool.
enum class HoleFace : std::int32_t {
  none = 0,
  top = 1,
  bore = 2,
  bottom = 3,
  counterbore = 4,
  counterboreFloor = 5,
  countersink = 6,
};

// Lengths in millimetres, angles in radians (full included angles). A kind
// other than counterbore or countersink is a simple hole, and the fields of
// the other kinds are then ignored.
struct HoleSpec {
  HoleKind kind = HoleKind::simple;
  double diameter = 0;
  // Of the full diameter below the top point; a drill point lies beyond.
  double depth = 0;
  double counterboreDiameter = 0;
  double counterboreDepth = 0;
  double countersinkDiameter = 0;
  double countersinkAngle = 0;
  // Exactly 0 for a flat bottom.
  double pointAngle = 0;
};

// The solid a hole takes out, with the role of each face: one entry per face
// of the body, in face-map order.
struct HoleTool {
  Body body;
  std::vector<HoleFace> faceRoles;
};

// The hole drilled at `top` along `direction` (into the material, any
// non-zero length). All refusals are code 1 and come before kernel work.
[[nodiscard]] core::Result<HoleTool> makeHoleTool(const math::Vector3& top, const math::Vector3& direction,
                                                  const HoleSpec& spec);

}  // namespace torv::geom
