#pragma once

#include <cstdint>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/sketch/edit.hpp"
#include "torv/sketch/sketch.hpp"

// Fixed patterns of copies of chosen entities; the originals are the first
// instance. Each copy carries the constraints among the originals (never
// dimensions or fixes) and is held like its original where that adds
// something: lines as long as theirs (and, unturned, parallel), circles and
// arcs of the same radius. `Made::entities` holds the copies instance by
// instance, each in the order chosen. At most 1000 instances.
namespace torv::kest::sketch {

// `count` instances turned about `centre` over `angle` (rad, counter-clockwise
// when positive): the last on the angle itself, or, over a whole turn, spread
// evenly with none on the originals.
[[nodiscard]] core::Result<Made> patternCircular(Sketch& sketch, const std::vector<std::uint64_t>& ids,
                                                 math::Vector2 centre, int count, double angle);
// A grid of `firstCount` × `secondCount` instances, moved by whole steps (mm)
// along each way.
[[nodiscard]] core::Result<Made> patternRectangular(Sketch& sketch, const std::vector<std::uint64_t>& ids,
                                                    math::Vector2 firstStep, int firstCount, math::Vector2 secondStep,
                                                    int secondCount);

}  // namespace torv::kest::sketch
