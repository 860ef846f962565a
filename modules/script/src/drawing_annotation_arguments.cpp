/*
 * Turns the Python values a script passes for drawing annotations into drawing settings. Tolerance
 * and inspection arguments are first made into a dict by annotationSettingsDict and then read key
 * by key. The parts-list helpers check a structure word and convert a columns list. Bad shapes
 * raise a script error or Python's own error.
 */
#include "drawing_annotation_arguments.hpp"

#include <pybind11/stl.h>

#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// A dict as given, anything else through Python's dict(), whose own error
// reaches the script unchanged.
py::dict annotationSettingsDict(const py::handle& value) {
  // A dict is borrowed as the same object; a list of pairs such as [("fit", "H7")] goes through
  // dict() into a new one.
  if (py::isinstance<py::dict>(value)) return py::reinterpret_borrow<py::dict>(value);
  return py::module_::import("builtins").attr("dict")(value);
}

// Item 0 is the upper deviation, item 1 the lower.
drawing::Tolerance pairTolerance(drawing::ToleranceKind kind, const py::handle& value) {
  if (!PySequence_Check(value.ptr())) throw py::type_error("A tolerance's (upper, lower) is a sequence of two numbers.");
  const auto items = py::reinterpret_borrow<py::sequence>(value);
  drawing::Tolerance tolerance;
  tolerance.kind = kind;
  // Only the first two items are read: item 0 is taken as upper and item 1 as lower.
  tolerance.upper = items[0].cast<double>();
  tolerance.lower = items[1].cast<double>();
  return tolerance;
}

}  // namespace

drawing::Tolerance toleranceArg(const py::handle& value) {
  if (value.is_none()) return {};
  const py::dict settings = annotationSettingsDict(value);
  // Keys are tried in order, so {"symmetric": 0.1, "fit": "H7"} gives a symmetric tolerance of
  // 0.1.
  if (settings.contains("deviation")) return pairTolerance(drawing::ToleranceKind::deviation, settings["deviation"]);
  if (settings.contains("limits")) return pairTolerance(drawing::ToleranceKind::limits, settings["limits"]);
  drawing::Tolerance tolerance;
  if (settings.contains("symmetric")) {
    tolerance.kind = drawing::ToleranceKind::symmetric;
    // A symmetric tolerance keeps its single value in upper; lower keeps its default.
    tolerance.upper = settings["symmetric"].cast<double>();
    return tolerance;
  }
  if (settings.contains("fit")) {
    tolerance.kind = drawing::ToleranceKind::fit;
    // py::str accepts any value, so fit=7 becomes the text "7".
    tolerance.fit = py::str(settings["fit"]).cast<std::string>();
    return tolerance;
  }
  raiseScriptError(
      "A tolerance is {deviation: (upper, lower)}, {limits: (upper, lower)}, {symmetric: value} or {fit: \"H7\"}.");
}

std::optional<drawing::Inspection> inspectionArg(const py::handle& value) {
  if (value.is_none()) return std::nullopt;
  const py::dict settings = annotationSettingsDict(value);
  drawing::Inspection inspection;
  // py::bool_ takes the value's truth, so 0 or an empty string gives false.
  if (settings.contains("angular")) inspection.angular = py::bool_(settings["angular"]);
  if (settings.contains("label")) inspection.label = py::str(settings["label"]).cast<std::string>();
  if (settings.contains("rate")) inspection.rate = py::str(settings["rate"]).cast<std::string>();
  return inspection;
}

bool partsOnlyArg(const std::string& structure) {
  if (structure == "parts_only") return true;
  if (structure != "structured") raiseScriptError("A parts list is \"structured\" or \"parts_only\".");
  return false;
}

std::vector<std::string> columnsArg(const py::handle& value) {
  if (value.is_none()) return {};
  // pybind11/stl.h lets a list or tuple of strings become the vector; an item that is not a string
  // raises a cast error.
  return value.cast<std::vector<std::string>>();
}

}  // namespace torv::kest::script
