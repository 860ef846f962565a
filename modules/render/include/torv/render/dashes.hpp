#pragma once

#include <cstdint>
#include <vector>

#include "torv/render/scene.hpp"

namespace torv::render {

struct RasterView;

// Dash and gap lengths in pixels of the final picture, alternating and
// starting with a dash; numbers 2 to 11 have one, any other is solid (empty).
[[nodiscard]] std::vector<double> dashPattern(std::uint32_t number);

// The dashes of `polylines` as seen through `view`, with `lengths` in the
// view's pixels. The pattern runs on across the corners of a polyline; the
// pieces are cut in model space along each segment.
[[nodiscard]] std::vector<Segment> dashPolylines(const std::vector<Polyline>& polylines, const RasterView& view,
                                                 const std::vector<double>& lengths);

}  // namespace torv::render
