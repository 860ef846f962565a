/*
 * Reads STEP, IGES and STL files for scripts, either into a component of an existing design or
 * into a new design. Imports into an existing design target its root or a given component and
 * regenerate afterwards only when the design is stale. New designs are built through
 * importedDesign, which regenerates the design and then passes the importer's warnings to Python's
 * warnings module. Results come back as dicts of the import report, with component and body ids
 * wrapped around the same design reference.
 */
#include <memory>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "exchange_members.hpp"
#include "member_tables.hpp"
#include "parameter_kind_and_folders.hpp"
#include "torv/interop/step_import.hpp"
#include "torv/interop/stl_import.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// None: the design's root component; a Component: the one it names (the
// core refuses an id the design does not hold).
model::ComponentId targetArg(const model::Design& design, const py::object& into) {
  if (into.is_none()) return design.root;
  // A value that is not a Component fails the cast and raises a pybind11 cast error.
  return into.cast<const PyComponent&>().id;
}

void regenerateWhenStale(model::Design& design) {
  if (design.needsRegen()) (void)model::regenerate(design);
}

interop::StepImportOptions stepOptions(bool heal) {
  interop::StepImportOptions options;
  options.heal = heal;
  return options;
}

interop::StlImportOptions stlOptions(const std::string& units) {
  interop::StlImportOptions options;
  options.unit = units;
  // Every STL import passes the same fixed limit of 200000 as maxTriangles, whatever the file.
  options.maxTriangles = 200000;
  return options;
}

py::dict stepDict(const Ref& ref, const interop::StepImportReport& report) {
  py::dict out;
  // The new component is wrapped with the caller's reference, so it refers to the design that was
  // imported into.
  out["component"] = py::cast(PyComponent{ref, report.component});
  out["components"] = report.components;
  out["occurrences"] = report.occurrences;
  out["bodies"] = report.bodies;
  out["colored_faces"] = report.colored_faces;
  out["warnings"] = py::cast(report.warnings);
  return out;
}

// A new design of the scripts' feature registry, owned by its holder.
Ref newDesignRef() {
  auto ref = std::make_shared<DesignRef>();
  ref->owned = std::make_unique<model::Design>(*scriptRegistry());
  // design points into owned, and the shared reference keeps the design alive for as long as any
  // copy of the returned PyDesign exists.
  ref->design = ref->owned.get();
  return ref;
}

// Runs the import on a new design; its warnings reach the script once the
// design stands. A refusal drops the new design.
template <class Import>
PyDesign importedDesign(Import import) {
  auto ref = newDesignRef();
  // If the import raises, ref goes out of scope and the new design is freed before any warning is
  // issued.
  const std::vector<std::string> warnings = import(*ref->design);
  (void)model::regenerate(*ref->design);
  const auto warn = py::module_::import("warnings").attr("warn");
  // Each warning string becomes one Python warning, issued only after regeneration has run.
  for (const auto& warning : warnings) warn(warning);
  return PyDesign{ref};
}

}  // namespace

py::dict importStepInto(const PyDesign& d, const std::string& path, const py::object& into, bool heal) {
  auto& design = designOf(d.ref);
  const auto target = targetArg(design, into);
  const auto report =
      script::valueOf(interop::importStepInto(design, target, pathFromText(path), stepOptions(heal)));
  regenerateWhenStale(design);
  return stepDict(d.ref, report);
}

py::dict importIgesInto(const PyDesign& d, const std::string& path, const py::object& into, bool heal) {
  auto& design = designOf(d.ref);
  const auto target = targetArg(design, into);
  const auto report =
      script::valueOf(interop::importIgesInto(design, target, pathFromText(path), stepOptions(heal)));
  regenerateWhenStale(design);
  py::dict out;
  out["component"] = py::cast(PyComponent{d.ref, report.component});
  out["bodies"] = report.bodies;
  out["solids"] = report.solids;
  out["warnings"] = py::cast(report.warnings);
  return out;
}

py::dict importStlInto(const PyDesign& d, const std::string& path, const py::object& into, const std::string& units) {
  auto& design = designOf(d.ref);
  const auto target = targetArg(design, into);
  const auto report = script::valueOf(interop::importStlInto(design, target, pathFromText(path), stlOptions(units)));
  regenerateWhenStale(design);
  py::dict out;
  out["component"] = py::cast(PyComponent{d.ref, report.component});
  out["body"] = py::cast(PyBody{d.ref, report.body});
  out["triangles"] = report.triangles;
  out["solid"] = report.solid;
  out["warnings"] = py::cast(report.warnings);
  return out;
}

py::dict importSolidsInto(const PyDesign&, const std::string&, const py::object& into, const std::string&) {
  // The target's type is checked now; reading drawings comes later.
  if (!into.is_none()) (void)into.cast<const PyComponent&>();
  notAvailableYet("Design.import_solids");
}

PyDesign importStepDesign(const std::string& path, bool heal) {
  return importedDesign([&](model::Design& design) {
    return script::valueOf(interop::importStep(design, pathFromText(path), stepOptions(heal))).warnings;
  });
}

PyDesign importIgesDesign(const std::string& path, bool heal) {
  // IGES shares the STEP options type, so heal means the same for both.
  return importedDesign([&](model::Design& design) {
    return script::valueOf(interop::importIges(design, pathFromText(path), stepOptions(heal))).warnings;
  });
}

PyDesign importStlDesign(const std::string& path, const std::string& units) {
  return importedDesign([&](model::Design& design) {
    return script::valueOf(interop::importStl(design, pathFromText(path), stlOptions(units))).warnings;
  });
}

}  // namespace torv::kest::script
