#pragma once

#include <cstdint>

#include "torv/core/result.hpp"
#include "torv/sketch/edit.hpp"
#include "torv/sketch/sketch.hpp"

// Rounding or cutting off the corner of two lines. The corner is where the
// lines' infinite lines cross; each line's end nearer it moves to the new
// curve, so lines that stop short are lengthened and lines that run past are
// shortened. No dimension is added.
namespace torv::kest::sketch {

// An arc of the radius (mm) tangent to both lines: `Made::entities` holds the
// arc; the constraints are its two joints, then its two tangencies.
[[nodiscard]] core::Result<Made> fillet(Sketch& sketch, std::uint64_t first, std::uint64_t second, double radius);
// A line between the points `distance` (mm) from the corner along each line:
// `Made::entities` holds it, then a construction point left at the corner.
[[nodiscard]] core::Result<Made> chamfer(Sketch& sketch, std::uint64_t first, std::uint64_t second,
                                         double distance);

}  // namespace torv::kest::sketch
