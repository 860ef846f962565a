#pragma once

#include <optional>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "torv/drawing/dimension_definition.hpp"

// Python values to the settings of drawing annotations: a dimension's
// tolerance and inspection, a parts list's structure and columns.
namespace torv::kest::script {

// None: no tolerance. Else a dict (or anything dict() takes) with one of
// "deviation", "limits" (each (upper, lower)), "symmetric" or "fit", looked
// for in that order; other keys are passed over.
[[nodiscard]] drawing::Tolerance toleranceArg(const pybind11::handle& value);

// None: no inspection. Else a dict (or anything dict() takes) of "angular",
// "label" and "rate", each optional.
[[nodiscard]] std::optional<drawing::Inspection> inspectionArg(const pybind11::handle& value);

// True for "parts_only", false for "structured"; anything else is refused,
// letter case included.
[[nodiscard]] bool partsOnlyArg(const std::string& structure);

// None: empty, so the parts list takes its default columns.
[[nodiscard]] std::vector<std::string> columnsArg(const pybind11::handle& value);

}  // namespace torv::kest::script
