#pragma once

#include "torv/math/vector.hpp"

namespace torv::geom {

// The placement of profiles and primitives, in model millimetres. `z` is the
// normal and must not be (near) zero; `x` is the first in-plane direction,
// need not be unit or perpendicular to `z`, and may be zero for a default.
struct Frame {
  math::Vector3 origin;
  math::Vector3 z{0, 0, 1};
  math::Vector3 x{1, 0, 0};
};

}  // namespace torv::geom
