#pragma once

// Cutting a long sweep back to where an extent stops it.

#include <vector>

#include "combine.hpp"
#include "torv/geom/body.hpp"

namespace torv::geom {

// The face at `index` of `body`, grown to cut the whole of `sweep`.
[[nodiscard]] core::Result<TopoDS_Shape> stopSurface(const Body& body, int index, const TopoDS_Shape& sweep);

[[nodiscard]] core::Result<ProfileSweep> cutAtStartFace(const ProfileSweep& sweep, const SweepAxis& axis,
                                                        const Body& face, int index, const BooleanOptions& options);
[[nodiscard]] core::Result<ProfileSweep> cutAtFace(const ProfileSweep& sweep, const SweepAxis& axis, const Body& face,
                                                   int index, const BooleanOptions& options);
[[nodiscard]] core::Result<ProfileSweep> cutAtNext(const ProfileSweep& sweep, const SweepAxis& axis,
                                                   const std::vector<Body>& targets, bool cutting,
                                                   const BooleanOptions& options);
[[nodiscard]] core::Result<ProfileSweep> cutToLength(const ProfileSweep& sweep, const math::Vector3& vector,
                                                     const SweepAxis& axis, const BooleanOptions& options);

}  // namespace torv::geom
