#pragma once

#include "torv/math/vector.hpp"

namespace torv::engine {

// Whether a view direction looks straight along Z, up or down: a plan view.
// Only the direction counts; one shorter than 1e-10 never is, nor one with
// a NaN.
[[nodiscard]] bool isAlongZAxis(const math::Vector3& direction) noexcept;

}  // namespace torv::engine
