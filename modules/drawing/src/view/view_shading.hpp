#pragma once

#include "torv/core/result.hpp"
#include "torv/drawing/view_services.hpp"

namespace torv::kest::drawing::detail {

// How `shadeView` meshes planar faces with many holes: tile by tile (what it
// does itself), or whole. The pictures agree; this lets tests compare them.
enum class HoledFaces { tiled = 0, whole = 1 };

[[nodiscard]] core::Result<ShadedPicture> shadeViewMeshing(const model::Design& design, const PlacedView& view,
                                                           double resolution, HoledFaces holedFaces);

}  // namespace torv::kest::drawing::detail
