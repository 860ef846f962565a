#pragma once

#include <cstdint>

#include "torv/math/vector.hpp"
#include "torv/render/sample_buffer.hpp"

namespace torv::render::detail {

struct Lighting {
  std::uint8_t tone = 0;
  double specularPower = 0;
};

// `base` lit by the two lights fixed in view space (or the warm/cool tone),
// for a view-space normal of any length and the vector toward the eye.
[[nodiscard]] Rgb litColour(Rgb base, math::Vector3 normal, math::Vector3 toEye, const Lighting& lighting);

// `c` times `factor`, each channel capped at 1.
[[nodiscard]] Rgb darkened(Rgb c, double factor);

}  // namespace torv::render::detail
