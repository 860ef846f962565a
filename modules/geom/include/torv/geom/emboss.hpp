#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/profile_sweep.hpp"

namespace torv::geom {

// The tool of an emboss: the loops put on face `faceIndex` of the body
// (projected along the frame's normal, or with `wrap` rolled round a
// cylindrical face without stretching) and thickened by `height` mm
// (positive out of the face, negative into the body). One solid per piece of
// face, a compound when there are several. Faces record start cap (on the
// face), end cap (offset) or the profile piece of a wall.
[[nodiscard]] core::Result<ProfileSweep> makeEmbossTool(const Body& body, int faceIndex, const Frame& frame,
                                                        const std::vector<ProfileLoop>& loops, double height,
                                                        bool wrap);

}  // namespace torv::geom
