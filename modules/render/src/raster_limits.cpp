#include "raster_limits.hpp"

#include <algorithm>

namespace torv::render::detail {

std::int32_t samplesPerPixel(std::int32_t width, std::int32_t height, std::int32_t asked) {
  constexpr double kMostSamples = double(1 << 26);
  std::int32_t s = std::clamp(asked, 1, 4);
  // In double: the product of two int sizes and s^2 overflows 64 bits.
  while (s > 1 && double(width) * s * double(height) * s > kMostSamples) --s;
  return s;
}

}  // namespace torv::render::detail
