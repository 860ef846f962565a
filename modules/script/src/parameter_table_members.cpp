/*
 * Implements the Parameters table's iteration, lookups, add and remove, and the repr texts of
 * parameters and sketches. Add and remove check their arguments against the live design first,
 * then make their change inside one named edit step through addUserParameter and
 * removeUserParameter.
 */
#include "design_core.hpp"

#include "edit_step.hpp"
#include "parameter_access.hpp"
#include "parameter_kind_and_folders.hpp"
#include "torv/core/error.hpp"
#include "torv/script/script_error.hpp"
#include "values.hpp"

namespace torv::kest::script {

namespace py = pybind11;

py::iterator parameterIterator(const PyParameters& table) {
  // A list made now: adding or removing parameters while iterating changes
  // nothing that is being walked.
  py::list items;
  for (const auto& p : designOf(table.ref).parameters.parameters()) items.append(PyParameter{table.ref, p.id});
  return py::iter(items);
}

// A missing name gives None rather than the KeyError of parameterNamed.
py::object parameterOrNone(const PyParameters& table, const std::string& name) {
  const auto* found = designOf(table.ref).parameters.findByName(name);
  if (!found) return py::none();
  return py::cast(PyParameter{table.ref, found->id});
}

// Fails in a fixed order before any step opens: first a closed design, then an unusable
// expression, then an unknown measure word, so a bad call leaves no undo step.
PyParameter addParameter(const PyParameters& table, const std::string& name, const py::object& expression,
                         const std::string& measures, const std::string& comment) {
  (void)designOf(table.ref);
  const auto text = expressionArg(expression, "expression");
  const auto dimension = measureFrom(measures);
  const auto id = edited(table.ref, "Add parameter " + name, [&](model::Design& design) {
    return addUserParameter(design, name, dimension, text, comment);
  });
  return PyParameter{table.ref, id};
}

void removeParameter(const PyParameters& table, const std::string& name) {
  const auto* found = designOf(table.ref).parameters.findByName(name);
  if (!found) raiseScriptError("There is no parameter " + core::quoted(name) + ".");
  // Model parameters belong to features, so only user parameters reach removeUserParameter.
  if (found->kind == params::Parameter::model)
    raiseScriptError(core::quoted(name) + " is a feature's value: it goes when its feature does.");
  const auto id = found->id;
  (void)edited(table.ref, "Delete parameter " + name,
               [&](model::Design& design) { return removeUserParameter(design, id); });
}

// Resolves through parameter() first, so a removed parameter raises here, unlike the text
// property, which shows empty text.
std::string parameterRepr(const PyParameter& p) {
  const auto& parameter = p.parameter();
  return "<Parameter " + parameter.name + " = " + designOf(p.ref).parameters.valueText(p.id) + ">";
}

std::string sketchRepr(const PySketch& s) {
  const auto count = s.sketch().entities.size();
  const auto& feature = PyFeature{s.ref, s.id}.feature();
  // One entity reads "1 entity>"; three read "3 entities>".
  return "<Sketch " + feature.name + ": " + std::to_string(count) + (count == 1 ? " entity>" : " entities>");
}

}  // namespace torv::kest::script
