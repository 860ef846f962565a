/*
 * Reads and writes the design's named views, and writes the design to its file. Lengths cross the
 * boundary in the design's own unit. Saving a view multiplies target, centre and height by
 * lengthFactor before storing them in the model, and reading divides centre and height by it
 * again. Eye and up are stored as given. Saving the file goes through the holder's path and
 * updates it.
 */
#include <cmath>

#include "conversions.hpp"
#include "design_core.hpp"
#include "edit_step.hpp"
#include "parameter_kind_and_folders.hpp"
#include "torv/core/error.hpp"
#include "torv/model/design_file.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// A view's centre: exactly two numbers, as a list or a tuple.
math::Vector2 centreArg(const py::handle& value, double factor) {
  // A wrong type and a wrong count raise the same message. With factor 10, (1.5, 2) is stored as
  // (15, 20).
  const char* refusal = "centre is two numbers: (x, y).";
  if (!PyList_Check(value.ptr()) && !PyTuple_Check(value.ptr())) raiseScriptError(refusal);
  auto items = py::reinterpret_borrow<py::sequence>(value);
  if (items.size() != 2) raiseScriptError(refusal);
  return {items[0].cast<double>() * factor, items[1].cast<double>() * factor};
}

py::tuple roundedTuple(const math::Vector3& v) {
  // Each component of a direction goes through params::roundTo15Digits before it reaches Python.
  return py::make_tuple(params::roundTo15Digits(v.x), params::roundTo15Digits(v.y), params::roundTo15Digits(v.z));
}

}  // namespace

py::dict designView(const PyDesign& d, const std::string& name) {
  const auto& design = designOf(d.ref);
  const auto* view = design.findView(name);
  if (!view) raiseScriptError("The design has no view " + core::quoted(name) + ".");
  const double f = lengthFactor(design);
  py::dict out;
  out["name"] = view->name;
  out["eye"] = roundedTuple(view->eye);
  out["up"] = roundedTuple(view->up);
  out["target"] = pointTuple(design, view->target);
  // Division undoes the factor that saveDesignView applied: a stored centre of (15, 20) with f =
  // 10 reads back as (1.5, 2).
  out["centre"] = py::make_tuple(params::roundTo15Digits(view->centre.x / f), params::roundTo15Digits(view->centre.y / f));
  out["height"] = params::roundTo15Digits(view->height / f);
  out["perspective"] = view->perspective;
  return out;
}

void saveDesignView(const PyDesign& d, const std::string& name, const py::object& eye, const py::object& up,
                    const py::object& target, const py::object& centre, double height, bool perspective) {
  const double f = lengthFactor(designOf(d.ref));
  const auto e = vectorArg(eye, "eye");
  const auto u = vectorArg(up, "up");
  const auto t = vectorArg(target, "target");
  model::NamedView view;
  view.name = name;
  view.eye = {e[0], e[1], e[2]};
  view.up = {u[0], u[1], u[2]};
  // Of the three vectors, only the target is a position, so it alone is scaled.
  view.target = {t[0] * f, t[1] * f, t[2] * f};
  view.centre = centreArg(centre, f);
  view.height = height * f;
  view.perspective = perspective;
  (void)edited(d.ref, "Save view",
               [&](model::Design& design) { return script::valueOf(design.putView(std::move(view))); });
}

void saveDesignFile(const PyDesign& d, const py::object& path) {
  const auto& design = designOf(d.ref);
  const auto target = path.is_none() ? d.ref->path : pathFromText(path.cast<std::string>());
  if (target.empty()) raiseScriptError("The design has no file yet: give save() a path.");
  model::SaveOptions options;
  // Writing the cache means a later openDesignFile can find the cache used and skip bringing the
  // design up to date.
  options.writeCache = true;
  options.application = versionText();
  (void)script::valueOf(model::saveDesign(design, target, options));
  // Set only after the save's result has passed through valueOf, so a save that raises leaves the
  // holder's path as it was.
  d.ref->path = target;
}

}  // namespace torv::kest::script
