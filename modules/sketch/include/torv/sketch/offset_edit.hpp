#pragma once

#include <cstdint>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/sketch/edit.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch {

// Adds a copy of each chosen line, arc and circle moved sideways by
// `distance` (mm): to the left of the curve as it runs when positive, so into
// a counter-clockwise outline and toward an arc's or circle's centre.
// Copies of joined curves are joined again, copies of joined lines made to
// meet at their new corner; tangencies between the chosen are copied. With
// `withDimensions` each copy is held at the distance from its original.
// `Made::entities` holds the copies in the order chosen.
[[nodiscard]] core::Result<Made> offset(Sketch& sketch, const std::vector<std::uint64_t>& ids, double distance,
                                        bool withDimensions);

}  // namespace torv::kest::sketch
