/*
 * Script members that find a feature by name, move the design's timeline marker, and regenerate
 * the design on request. The roll functions first call designOf so that a closed design raises
 * before the feature wrapper is resolved. Each then makes its change through edited as one step
 * named "Roll timeline". rollTo calls the model's rollAfter, and rollBefore calls the model's
 * rollTo. regenerated calls model::regenerate directly and turns its report into a dict of feature
 * wrappers, errors and warnings.
 */
#include <pybind11/stl.h>

#include "design_edits.hpp"
#include "edit_step.hpp"
#include "torv/core/error.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/script/script_error.hpp"

// Features by name, the timeline's rollback marker, and regeneration on
// demand, which is no undo step of its own.
namespace torv::kest::script {

namespace py = pybind11;

// A linear scan in the design's feature order, so with duplicate names the earliest feature is
// returned. No match raises a script error that quotes the name.
PyFeature featureNamed(const PyDesign& d, const std::string& name) {
  for (const auto& feature : designOf(d.ref).features)
    if (feature.name == name) return PyFeature{d.ref, feature.id};
  raiseScriptError("There is no feature " + core::quoted(name) + ".");
}

bool rollTo(const PyDesign& d, const PyFeature& feature) {
  (void)designOf(d.ref);
  const auto id = feature.feature().id;
  return edited(d.ref, "Roll timeline", [&](model::Design& design) { return script::valueOf(design.rollAfter(id)); });
}

bool rollBefore(const PyDesign& d, const PyFeature& feature) {
  (void)designOf(d.ref);
  const auto id = feature.feature().id;
  return edited(d.ref, "Roll timeline", [&](model::Design& design) { return script::valueOf(design.rollTo(id)); });
}

bool rollToEnd(const PyDesign& d) {
  return edited(d.ref, "Roll timeline",
                [](model::Design& design) { return script::valueOf(design.rollTo(model::FeatureId{})); });
}

py::dict regenerated(const PyDesign& d, bool everything) {
  auto& design = designOf(d.ref);
  model::RegenOptions options;
  // With false, regenerate picks which features to recompute; with true it is asked to recompute
  // all of them.
  options.forceAll = everything;
  const auto report = model::regenerate(design, options);
  py::list recomputed;
  for (auto id : report.recomputed) recomputed.append(PyFeature{d.ref, id});
  py::dict result;
  result["recomputed"] = recomputed;
  result["errors"] = report.errors;
  result["warnings"] = report.warnings;
  return result;
}

}  // namespace torv::kest::script
