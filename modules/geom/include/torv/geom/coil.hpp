#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/profile_sweep.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// Sweeps the loops along a helix about the axis (a point and a direction in
// the profile's plane) through the profile point farthest from it. `pitch`
// is the advance along the axis per turn; `turns` may be fractional;
// `leftHand` turns clockwise about the axis direction. Faces are traced to
// loops and pieces only (`pathPiece` is -1).
[[nodiscard]] core::Result<ProfileSweep> makeCoilTraced(const Frame& frame, const std::vector<ProfileLoop>& loops,
                                                        const math::Vector3& axisPoint,
                                                        const math::Vector3& axisDirection, double pitch,
                                                        double turns, bool leftHand);

}  // namespace torv::geom
