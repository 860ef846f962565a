#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace torv::engine {

// A real handed to an integer variable: rounded half away from zero, after
// saturating to the 32-bit range so that the conversion is defined. NaN
// names no integer and gives none.
[[nodiscard]] inline std::optional<std::int32_t> roundedInt(double value) {
  if (std::isnan(value)) return std::nullopt;
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::round(std::clamp(value, low, high)));
}

}  // namespace torv::engine
