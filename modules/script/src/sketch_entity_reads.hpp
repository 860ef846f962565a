/*
 * Declares the readers and setters bound to sketch entities and their points; each takes a handle
 * holding a design reference and a sketch, and resolves it there when called.
 */
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// What a sketch entity's geometry reads as in the design's units, and its
// edits: each refuses a kind that lacks what is asked.
namespace torv::kest::script {

// Start and end come back as (x, y) tuples in the design's length unit.
[[nodiscard]] pybind11::tuple entityStart(const PyEntity& e);
[[nodiscard]] pybind11::tuple entityEnd(const PyEntity& e);
[[nodiscard]] pybind11::tuple entityCenter(const PyEntity& e);
[[nodiscard]] double entityRadius(const PyEntity& e);
[[nodiscard]] double entityRadiusX(const PyEntity& e);
[[nodiscard]] double entityRadiusY(const PyEntity& e);
[[nodiscard]] double entityRotation(const PyEntity& e);
[[nodiscard]] double entityStartAngle(const PyEntity& e);
[[nodiscard]] double entityEndAngle(const PyEntity& e);
[[nodiscard]] double entityLength(const PyEntity& e);
[[nodiscard]] pybind11::list entityPoints(const PyEntity& e);
[[nodiscard]] pybind11::list entitySplinePoints(const PyEntity& e);
[[nodiscard]] pybind11::tuple entityAxisPoints(const PyEntity& e);
[[nodiscard]] bool entityFullyConstrained(const PyEntity& e);
[[nodiscard]] pybind11::list entityConstraints(const PyEntity& e);
[[nodiscard]] bool entityConstruction(const PyEntity& e);

// The three setters each run one labelled edit step and return nothing.
void setEntityConstruction(const PyEntity& e, bool construction);
// The keys are geometry names of the entity's kind, such as radius or start_angle, applied
// together or not at all.
void setSketchEntity(const PyEntity& e, const pybind11::kwargs& values);
void removeSketchEntity(const PyEntity& e);

[[nodiscard]] std::string entityRepr(const PyEntity& e);
[[nodiscard]] std::string pointRepr(const PyPoint& p);

}  // namespace torv::kest::script
