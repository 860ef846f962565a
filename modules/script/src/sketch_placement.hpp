#pragma once

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// A sketch's reads of what it holds and where it lies, and its placement on
// its plane.
namespace torv::kest::script {

[[nodiscard]] pybind11::list sketchEntities(const PySketch& s);
// None for a sketch with no entity.
[[nodiscard]] pybind11::object sketchExtent(const PySketch& s);
[[nodiscard]] pybind11::dict sketchPlacement(const PySketch& s);
[[nodiscard]] pybind11::dict sketchFrame(const PySketch& s);
[[nodiscard]] pybind11::tuple sketchToSpace(const PySketch& s, const pybind11::object& point);
// What is None stays as it is.
void placeSketch(const PySketch& s, const pybind11::object& origin, const pybind11::object& angle,
                 const pybind11::object& flipped);

}  // namespace torv::kest::script
