#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "path_common.hpp"
#include "sweep_common.hpp"
#include "torv/core/result.hpp"
#include "torv/model/face_plane.hpp"
#include "torv/model/regen_context.hpp"

// Steps of the sweep and the loft that their tests reach directly.
namespace torv::kest::features::detail {

// The path of "path" or "path_edges", chained and run so that it starts in
// the plane of `profilePlane` and goes away from it.
[[nodiscard]] core::Result<std::vector<Piece>> sweepPath(RegenContext& context,
                                                         const model::SketchFrame& profilePlane);

// The name of a loft's side face by section and piece: the sketch curve of
// that piece of the section's first loop, else "section.piece".
[[nodiscard]] std::string loftSideName(const std::vector<RegionLoops>& sections, std::int32_t section,
                                       std::int32_t piece);

}  // namespace torv::kest::features::detail
