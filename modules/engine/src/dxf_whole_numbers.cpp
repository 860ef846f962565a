/*
 * Converts a double to a 32-bit integer by truncating toward zero, so 2.9 gives 2 and -2.9 gives
 * -2. NaN gives 0, and values at or beyond either limit give that limit.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include "dxf_assembled.hpp"

namespace torv::io::dxf {

std::int32_t truncatedInt(double value) noexcept {
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  if (value <= kLow) return std::numeric_limits<std::int32_t>::min();
  if (value >= kHigh) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

}  // namespace torv::io::dxf
