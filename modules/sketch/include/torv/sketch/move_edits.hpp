#pragma once

#include <cstdint>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/sketch/edit.hpp"
#include "torv/sketch/sketch.hpp"

// Moving, copying and mirroring chosen entities. The numbers are checked
// before anything else; then the choice (not empty, no id missing or twice).
namespace torv::kest::sketch {

// In place: the geometry moves, the constraints stay and are met again when
// the sketch is solved. Reference geometry cannot move.
[[nodiscard]] core::Result<bool> moveEntities(Sketch& sketch, const std::vector<std::uint64_t>& ids,
                                              math::Vector2 offset);
// Counter-clockwise for a positive angle (rad).
[[nodiscard]] core::Result<bool> rotateEntities(Sketch& sketch, const std::vector<std::uint64_t>& ids,
                                                math::Vector2 center, double angle);
// The factor must be more than 1e-9.
[[nodiscard]] core::Result<bool> scaleEntities(Sketch& sketch, const std::vector<std::uint64_t>& ids,
                                               math::Vector2 center, double factor);

// Copies in the order chosen, with the geometric constraints among the chosen
// entities (never dimensions or fixes).
[[nodiscard]] core::Result<Made> copyEntities(Sketch& sketch, const std::vector<std::uint64_t>& ids,
                                              math::Vector2 offset);
// Images in the line's infinite line, with the constraints among the chosen
// ones (never horizontal or vertical), then the symmetric and equal
// constraints that tie each image to its original where they add something.
[[nodiscard]] core::Result<Made> mirrorEntities(Sketch& sketch, const std::vector<std::uint64_t>& ids,
                                                std::uint64_t mirrorLine);

}  // namespace torv::kest::sketch
