#pragma once

#include <cstdint>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// The Sketch methods that add a whole shape held by its constraints, in one
// edit step; each returns the entities made, in the order made.
namespace torv::kest::script {

[[nodiscard]] pybind11::list addRectangle(const PySketch& s, const pybind11::object& corner,
                                          const pybind11::object& opposite);
[[nodiscard]] pybind11::list addCenterRectangle(const PySketch& s, const pybind11::object& center,
                                                const pybind11::object& corner);
[[nodiscard]] pybind11::list addThreePointRectangle(const PySketch& s, const pybind11::object& first,
                                                    const pybind11::object& second, const pybind11::object& third);
[[nodiscard]] pybind11::list addPolygon(const PySketch& s, const pybind11::object& center,
                                        const pybind11::object& corner, std::int64_t sides, bool circumscribed);
[[nodiscard]] pybind11::list addSlot(const PySketch& s, const pybind11::object& first, const pybind11::object& second,
                                     double width, bool overall);
[[nodiscard]] pybind11::list addArcSlot(const PySketch& s, const pybind11::object& center,
                                        const pybind11::object& start, const pybind11::object& end, double width);

}  // namespace torv::kest::script
