#pragma once

#include <cstddef>
#include <vector>

#include "torv/engine/polyline.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// count + 1 points at equal angle steps along the arc of a bulge segment,
// from its start point to its end point in the arc's own direction. The
// count is used as given: 0 gives the start point alone.
[[nodiscard]] std::vector<math::Vector2> bulgeArcPoints(const BulgeArc& arc, std::size_t count);

}  // namespace torv::engine
