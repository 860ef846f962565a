#pragma once

namespace torv::engine {

// The angle (radians) brought into [0, 2 pi); a result within 1e-12 below
// 2 pi becomes 0.
[[nodiscard]] double normalizeAngle(double angle) noexcept;
// The angle (radians) brought into [0, 2 pi) by one remainder; unlike
// normalizeAngle it snaps nothing near 2 pi to 0.
[[nodiscard]] double wrapAngle(double angle) noexcept;

}  // namespace torv::engine
