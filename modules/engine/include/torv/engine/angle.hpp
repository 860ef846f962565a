#pragma once

namespace torv::engine {

// The angle (radians) brought into [0, 2 pi); a result within 1e-12 below
// 2 pi becomes 0.
[[nodiscard]] double normalizeAngle(double angle) noexcept;

}  // namespace torv::engine
