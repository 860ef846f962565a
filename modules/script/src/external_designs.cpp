/*
 * Implements the Component members that tie a component to another design file. Changes run inside
 * edited with a label that names the undo step, and each lambda unwraps the model's result with
 * script::valueOf; inserting and deriving return a wrapper on the same design reference with the
 * new id. componentExternal and openComponentFile only read the link record, and the latter opens
 * the found file as a separate design. deriveFromFile turns its Python choices into DeriveOptions
 * before edited, so a bad argument is refused before the design is touched.
 */
#include "external_designs.hpp"

#include <vector>

#include "conversions.hpp"
#include "design_opening.hpp"
#include "edit_step.hpp"
#include "parameter_kind_and_folders.hpp"
#include "torv/core/error.hpp"
#include "torv/model/component_file.hpp"
#include "torv/model/derive_from_file.hpp"
#include "torv/model/external_updates.hpp"
#include "torv/model/insert_component.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// None: nothing; True or False: all or nothing by name; a text: that one
// name; anything else: the str() of each item, in order.
void deriveChoiceArg(const py::object& value, bool& all, std::vector<std::string>& names) {
  // Both outputs are reset first, so each call starts from an empty choice whatever the options
  // held before.
  all = false;
  names.clear();
  if (value.is_none()) return;
  // Tested before the text and iterable cases, by the exact True object: True gives all, False
  // gives nothing.
  if (PyBool_Check(value.ptr())) {
    all = value.ptr() == Py_True;
    return;
  }
  if (py::isinstance<py::str>(value)) {
    names.push_back(value.cast<std::string>());
    return;
  }
  // Any iterable is taken, a dict by its keys; each item becomes its str(), so ["Body1", 2] gives
  // "Body1" and "2". A non-iterable such as a number makes py::iter raise a Python TypeError.
  for (const auto item : py::reinterpret_borrow<py::iterable>(py::iter(value))) names.push_back(py::str(item));
}

}  // namespace

PyOccurrence insertComponentFile(const PyComponent& c, const std::string& path, const py::object& at,
                                 const std::string& name) {
  const auto id = edited(c.ref, "Insert Component", [&](model::Design& design) {
    // placementArg needs the design, so it runs inside the lambda; a refusal there comes before
    // insertComponent changes anything.
    const auto placement = placementArg(design, at);
    return script::valueOf(model::insertComponent(design, pathFromText(path), c.id, placement, name));
  });
  return PyOccurrence{c.ref, id};
}

py::object componentExternal(const PyComponent& c) {
  const auto& link = c.component().external;
  if (!link) return py::none();
  py::dict out;
  out["path"] = link->path;
  out["design"] = link->design;
  out["stamp"] = link->stamp;
  // Copying the bytes into a std::string works whether u8string returns std::string or
  // std::u8string.
  const auto found = link->found.u8string();
  out["found"] = std::string(found.begin(), found.end());
  out["resolved"] = link->resolved;
  out["out_of_date"] = link->outOfDate;
  return out;
}

void updateComponentLink(const PyComponent& c) {
  // The undo label carries the component's name, for example "Update Bracket".
  edited(c.ref, "Update " + c.component().name,
         [&](model::Design& design) { return script::valueOf(model::updateExternal(design, c.id)); });
}

void breakComponentLink(const PyComponent& c) {
  edited(c.ref, "Break Link",
         [&](model::Design& design) { return script::valueOf(model::breakExternalLink(design, c.id)); });
}

void saveComponentAsExternal(const PyComponent& c, const std::string& path) {
  edited(c.ref, "Save as External", [&](model::Design& design) {
    // As the command-line program saves: with the results, no thumbnail.
    model::SaveOptions options;
    options.writeCache = true;
    options.application = versionText();
    // The design's own file is passed so that it cannot be overwritten.
    return script::valueOf(model::saveComponentAsFile(design, c.id, pathFromText(path), options, c.ref->path));
  });
}

PyDesign openComponentFile(const PyComponent& c) {
  const auto& component = c.component();
  if (!component.external)
    raiseScriptError(core::quoted(component.name) + " is this design's own: it has no file of its own.");
  const auto& link = *component.external;
  // An unresolved link has no found path to open, so it is refused with the path the link asked
  // for.
  if (!link.resolved)
    raiseScriptError(core::quoted(component.name) + ": its file (" + link.path + ") was not found.");
  const auto found = link.found.u8string();
  // The found path, not the path stored in the link, is what gets opened.
  return PyDesign{openDesignFile(std::string(found.begin(), found.end()), py::none())};
}

PyFeature deriveFromFile(const PyComponent& c, const std::string& path, const py::object& bodies,
                         const py::object& sketches, const py::object& parameters, const std::string& mirror,
                         const py::object& scale, const std::string& name) {
  model::DeriveOptions options;
  auto& chosen = options.chosen;
  // The three choices fill their own flag and list: bodies=True, sketches="Sk1", parameters=None
  // gives allBodies set, sketches ["Sk1"] and no parameters.
  deriveChoiceArg(bodies, chosen.allBodies, chosen.bodies);
  deriveChoiceArg(sketches, chosen.allSketches, chosen.sketches);
  deriveChoiceArg(parameters, chosen.allParameters, chosen.parameters);
  options.mirror = mirror;
  // The scale is kept as text: a str as given, anything else by its str(), so 2 becomes "2" and
  // 0.5 becomes "0.5".
  options.scale = py::isinstance<py::str>(scale) ? scale.cast<std::string>() : py::str(scale).cast<std::string>();
  options.name = name;
  // Options are complete before this edit, so only addDerive can refuse inside it.
  const auto id = edited(c.ref, "Derive", [&](model::Design& design) {
    return script::valueOf(model::addDerive(design, pathFromText(path), c.id, options));
  });
  return PyFeature{c.ref, id};
}

}  // namespace torv::kest::script
