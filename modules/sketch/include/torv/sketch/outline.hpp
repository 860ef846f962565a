#pragma once

#include "torv/math/vector.hpp"

namespace torv::kest::sketch {

// One piece of a closed letter outline: a quadratic Bézier curve from `start`
// through the pull of `control` to `end` when `curved`, else a straight piece
// whose control equals its start. In a loop each piece ends where the next
// begins, and the last ends where the first begins.
struct OutlinePiece {
  math::Vector2 start;
  math::Vector2 control;
  math::Vector2 end;
  bool curved = false;
};

}  // namespace torv::kest::sketch
