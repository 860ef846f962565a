#pragma once

#include <cstdint>

namespace torv::render::detail {

// The supersampling factor drawn with: the one asked, clamped to 1..4, then
// lowered until the buffer holds at most 2^26 samples (17 bytes each, about
// 1.1 GB), so 8192 x 8192 draws at 1 and 4096 x 4096 still at 2. Sizes are
// at least 1.
[[nodiscard]] std::int32_t samplesPerPixel(std::int32_t width, std::int32_t height, std::int32_t asked);

}  // namespace torv::render::detail
