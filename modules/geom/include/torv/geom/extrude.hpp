#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/profile_sweep.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// Closed loops to solids, lengths in millimetres, angles in radians.
// Straight along the frame's normal by `height` (signed).
[[nodiscard]] core::Result<Body> makeExtrudedProfile(const Frame& frame, const std::vector<ProfileLoop>& loops,
                                                     double height);
// Along `vector` (direction and length), which must leave the profile's plane.
[[nodiscard]] core::Result<ProfileSweep> makeExtrudedProfileAlongTraced(const Frame& frame,
                                                                        const std::vector<ProfileLoop>& loops,
                                                                        const math::Vector3& vector);
// Along the normal (against it for a negative height) with the sides leaning
// by `taper`: positive narrows the outer boundary and widens the holes.
[[nodiscard]] core::Result<ProfileSweep> makeTaperedExtrusionTraced(const Frame& frame,
                                                                    const std::vector<ProfileLoop>& loops,
                                                                    double height, double taper);

// One open or closed loop to a sheet along `vector`.
[[nodiscard]] core::Result<Body> makeExtrudedSurface(const Frame& frame, const ProfileLoop& loop,
                                                     const math::Vector3& vector, double taper);
// As above without taper, with the sheet's boundary edges and their roles.
[[nodiscard]] core::Result<ProfileSweep> makeExtrudedSurfaceTraced(const Frame& frame, const ProfileLoop& loop,
                                                                   const math::Vector3& vector);

}  // namespace torv::geom
