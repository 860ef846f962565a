/*
 * Implements the Feature members that read and write inputs by the keys its feature type declares.
 * Reads go through inputValueToPython on the stored value; writes first turn Python values into
 * the core's arguments with inputValueFrom or inputsFrom, then change the design inside edited as
 * one undo step labelled "Edit " and the feature's name.
 */
#include "feature_input_members.hpp"

#include "edit_step.hpp"
#include "torv/core/error.hpp"
#include "feature_inputs.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

py::dict featureInputs(const PyFeature& f) {
  const auto& type = f.featureType();
  const auto& feature = f.feature();
  py::dict inputs;
  // Keys follow the order of the type's schema, and an input left unset appears with None.
  for (const auto& input : type.inputs) inputs[py::str(input.key)] = inputValueToPython(f.ref, feature.inputValue(input.key));
  return inputs;
}

py::object featureInput(const PyFeature& f, const std::string& key) {
  const auto& type = f.featureType();
  // The key is checked against the schema, so a key the type lacks raises KeyError rather than
  // reading as unset.
  if (!type.input(key)) throw py::key_error(type.label + " has no input " + core::quoted(key) + ".");
  return inputValueToPython(f.ref, f.feature().inputValue(key));
}

void setFeatureInputValue(const PyFeature& f, const std::string& key, const py::object& value) {
  // The value is converted before edited, so a value of the wrong kind is refused without an undo
  // step.
  const auto argument = inputValueFrom(f.featureType(), key, value);
  const auto id = f.feature().id;
  (void)edited(f.ref, "Edit " + f.feature().name, [&](model::Design& design) {
    // The argument is passed by address and lives until edited returns.
    return script::valueOf(design.setFeatureInput(id, key, &argument));
  });
}

void setFeatureInputs(const PyFeature& f, const py::kwargs& values) {
  const auto arguments = inputsFrom(f.featureType(), values);
  const auto id = f.feature().id;
  (void)edited(f.ref, "Edit " + f.feature().name, [&](model::Design& design) {
    // A refusal part way must not leave the earlier keys set, even inside a
    // script's own transaction that goes on after catching it.
    auto whole = design.beginTransaction("Edit");
    // Each valueOf raises on the first refused key, so the transaction is left uncommitted.
    for (const auto& [key, argument] : arguments) (void)script::valueOf(design.setFeatureInput(id, key, &argument));
    whole.commit();
    return true;
  });
}

void clearFeatureInput(const PyFeature& f, const std::string& key) {
  const auto id = f.feature().id;
  (void)edited(f.ref, "Edit " + f.feature().name,
               [&](model::Design& design) { return script::valueOf(design.unsetFeatureInput(id, key)); });
}

double featureInputNumber(const PyFeature& f, const std::string& key) {
  const auto& design = designOf(f.ref);
  const auto quantity = script::valueOf(design.featureValue(f.id, key));
  // The quantity is taken in the design's current units, with no extra context, and passed through
  // params::roundTo15Digits.
  return params::roundTo15Digits(quantity.valueIn(design.parameters.units(), nullptr));
}

PyParameter featureInputParameter(const PyFeature& f, const std::string& key) {
  const auto& feature = f.feature();
  const auto* value = feature.inputValue(key);
  if (value)
    if (const auto* parameter = std::get_if<std::uint64_t>(value)) return PyParameter{f.ref, *parameter};
  raiseScriptError(core::quoted(feature.name) + " has no value " + core::quoted(key) + ".");
}

}  // namespace torv::kest::script
