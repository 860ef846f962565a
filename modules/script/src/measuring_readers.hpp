#pragma once

#include <pybind11/pybind11.h>

#include "torv/model/design.hpp"
#include "torv/model/measure.hpp"

// What a script asks to measure, and what measuring found, in the design's
// units.
namespace torv::kest::script {

// A Name, or any object of the design, seen in the instance the occurrences
// (one, or a list from the design down; None for the design's own) place.
[[nodiscard]] model::MeasureTarget measureTargetFrom(const model::Design& design, const pybind11::handle& thing,
                                                     const pybind11::handle& instance);
// Keys for values the thing lacks are left out.
[[nodiscard]] pybind11::dict measuredThingDict(const model::Design& design, const model::Measured& thing);
// "a" alone for one thing; with a second, also "b", the distance, the points,
// their difference and the angle (None without one).
[[nodiscard]] pybind11::dict measurementDict(const model::Design& design, const model::Measurement& measurement);

}  // namespace torv::kest::script
