/*
 * Declares the adders bound as Sketch methods, together with draw, which they all share. Each
 * adder takes script values in the design's units, converts them, and returns a PyEntity for the
 * one entity it added; construction is passed through unchanged.
 */
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "torv/sketch/entity.hpp"
#include "wrappers.hpp"

// The Sketch methods that add one entity of exactly the geometry given: no
// snapping, no constraints.
namespace torv::kest::script {

// Adds `geometry` (millimetres, radians) to the sketch as one edit step
// named `label`; the new entity comes back.
[[nodiscard]] PyEntity draw(const PySketch& sketch, const std::string& label, sketch::Entity geometry,
                            bool construction);

[[nodiscard]] PyEntity addPoint(const PySketch& s, const pybind11::object& at, bool construction);
[[nodiscard]] PyEntity addLine(const PySketch& s, const pybind11::object& start, const pybind11::object& end,
                               bool construction);
[[nodiscard]] PyEntity addCircle(const PySketch& s, const pybind11::object& center, double radius,
                                 bool construction);
// startAngle and endAngle are read in the design's angle unit, or as radians when it has none.
[[nodiscard]] PyEntity addArc(const PySketch& s, const pybind11::object& center, double radius, double startAngle,
                              double endAngle, bool construction);
[[nodiscard]] PyEntity addEllipse(const PySketch& s, const pybind11::object& center, double radiusX,
                                  double radiusY, double rotation, bool construction);
// rotation is the last angle parameter here, though the geometry takes it before the start and end
// angles.
[[nodiscard]] PyEntity addEllipticalArc(const PySketch& s, const pybind11::object& center, double radiusX,
                                        double radiusY, double startAngle, double endAngle, double rotation,
                                        bool construction);
// points must be a non-string sequence of (x, y) items; fit is stored on the spline as given.
[[nodiscard]] PyEntity addSpline(const PySketch& s, const pybind11::object& points, bool fit, bool construction);
[[nodiscard]] PyEntity addArcThrough(const PySketch& s, const pybind11::object& center,
                                     const pybind11::object& start, const pybind11::object& end, bool construction);
[[nodiscard]] PyEntity addArcThreePoints(const PySketch& s, const pybind11::object& start,
                                         const pybind11::object& through, const pybind11::object& end,
                                         bool construction);

}  // namespace torv::kest::script
