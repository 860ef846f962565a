#pragma once

#include <cstdint>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/sketch/edit.hpp"
#include "torv/sketch/sketch.hpp"

// Cutting a curve where it meets the others, and lengthening it to them.
// Curves meet within 1e-6 mm; construction and reference curves count too.
namespace torv::kest::sketch {

// Takes away the piece of a line, arc or circle nearest `pick`, back to the
// nearest crossings; a curve that crosses nothing goes whole. `Made::entities`
// holds the far piece when a middle piece was taken, else nothing.
[[nodiscard]] core::Result<Made> trim(Sketch& sketch, std::uint64_t entity, math::Vector2 pick);
// Carries the start or end of a line or an arc on to the first curve it
// comes to; an arc stops short of a whole turn.
[[nodiscard]] core::Result<bool> extend(Sketch& sketch, const PointRef& end);
// Cuts a line or an arc in two at its point nearest `pick` (`Made::entities`
// holds the new far piece), or opens a circle there into an arc of a whole
// turn (the same entity; nothing made).
[[nodiscard]] core::Result<Made> split(Sketch& sketch, std::uint64_t entity, math::Vector2 pick);

}  // namespace torv::kest::sketch
