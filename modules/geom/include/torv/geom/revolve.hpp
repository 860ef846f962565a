#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/profile_sweep.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// Turns the loops about the axis (model coordinates; the direction need not
// be unit) by `angle` radians, right-handed, after first turning them by
// `startAngle`. `solid`: all loops to a solid; otherwise the first loop (open
// or closed) to a surface whose boundary edges are listed with their roles.
// An angle within 1e-12 of a full turn makes the full turn, without caps.
[[nodiscard]] core::Result<ProfileSweep> makeRevolvedTraced(const Frame& frame, const std::vector<ProfileLoop>& loops,
                                                            const math::Vector3& axisPoint,
                                                            const math::Vector3& axisDirection, double startAngle,
                                                            double angle, bool solid);

}  // namespace torv::geom
