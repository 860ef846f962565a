#include <memory>
#include <string>

#include "design_edits.hpp"
#include "edit_step.hpp"
#include "torv/core/error.hpp"
#include "torv/model/compat.hpp"
#include "torv/model/derive_from_file.hpp"
#include "torv/model/derived_data.hpp"
#include "torv/script/script_error.hpp"

// Feature's members that switch it off, leave pattern instances out, compute
// a frozen feature again and take a Derive feature from its file again, and
// the record of what a Derive feature took.
namespace torv::kest::script {

namespace py = pybind11;

py::object featureDerived(const PyFeature& f) {
  const auto& feature = f.feature();
  if (!feature.derived) return py::none();
  const auto& data = *feature.derived;
  const auto& design = designOf(f.ref);
  py::list bodies;
  for (const auto& body : data.bodies) bodies.append(body.source);
  py::list sketches;
  for (const auto& sketch : data.sketches)
    if (sketch.made.value != 0 && design.feature(sketch.made)) sketches.append(PySketch{f.ref, sketch.made});
  py::list parameters;
  for (const auto& parameter : data.parameters)
    if (parameter.made != 0 && design.parameters.findById(parameter.made))
      parameters.append(PyParameter{f.ref, parameter.made});
  std::string found = data.link.found.generic_string();
  for (auto& c : found)
    if (c == '\\') c = '/';
  py::dict result;
  result["path"] = data.link.path;
  result["design"] = data.link.design;
  result["found"] = found;
  result["resolved"] = data.link.resolved;
  result["out_of_date"] = data.link.outOfDate;
  result["bodies"] = bodies;
  result["sketches"] = sketches;
  result["parameters"] = parameters;
  return result;
}

void updateFeature(const PyFeature& f) {
  const auto& feature = f.feature();
  if (!feature.derived) raiseScriptError(core::quoted(feature.name) + " takes nothing from another design.");
  const auto id = feature.id;
  (void)edited(f.ref, "Update " + feature.name, [&](model::Design& design) {
    // Taking from the file is several changes; a refusal part way must not
    // leave some of them in a script's own transaction.
    return allOrNothing(design, [&](model::Design& d) { return script::valueOf(model::updateDerive(d, id)); });
  });
}

bool featureSuppressed(const PyFeature& f) { return f.feature().suppressed; }

void setFeatureSuppressed(const PyFeature& f, bool suppressed) {
  const auto& feature = f.feature();
  const auto id = feature.id;
  (void)edited(f.ref, (suppressed ? "Suppress " : "Unsuppress ") + feature.name,
               [&](model::Design& design) { return design.setFeatureSuppressed(id, suppressed); });
}

void unfreezeFeature(const PyFeature& f) {
  const auto& feature = f.feature();
  if (!feature.frozen) raiseScriptError(core::quoted(feature.name) + " is not frozen.");
  const auto id = feature.id;
  (void)edited(f.ref, "Compute " + feature.name + " again",
               [&](model::Design& design) { return model::setFrozenResult(design, id, nullptr); });
}

void skipInstance(const PyFeature& f, const py::object& instance, bool skipped) {
  // The feature is not resolved: a gone feature or an empty name just
  // changes nothing.
  const std::string name = py::str(instance);
  (void)edited(f.ref, (skipped ? "Leave out instance " : "Put back instance ") + name,
               [&](model::Design& design) { return design.setInstanceSkipped(f.id, name, skipped); });
}

}  // namespace torv::kest::script
