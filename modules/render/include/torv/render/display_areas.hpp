#pragma once

#include <optional>

#include "torv/engine/hatch.hpp"

namespace torv::render {

// The hatch's own gradient, else one made from its "TORV_GRADIENT" xdata,
// else none.
[[nodiscard]] std::optional<engine::HatchGradient> hatchGradient(const engine::HatchEntity& hatch);

}  // namespace torv::render
