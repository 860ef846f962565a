#pragma once

#include <cmath>

namespace torv::kest::features::detail {

// Whether a thread of diameter `across` (major on a shaft, tap drill in a
// hole) is the one for a face `d` across. The slack grows with the face:
// 0.066 mm for 8 mm, 0.15 mm for 50 mm.
[[nodiscard]] inline bool threadFits(double across, double d) { return std::fabs(across - d) < 0.002 * d + 0.05; }

}  // namespace torv::kest::features::detail
