/*
 * Converts between Python values and the core's feature input values. inputValueFrom picks a
 * conversion by the kind the type's schema gives the key and refuses a wrong Python type with a
 * message built from the type's and the input's labels; inputsFrom applies it to each keyword.
 * addFeatureCall checks add_feature's positional arguments, takes out the name and hands the rest
 * to addFeatureOfType, which converts every input before adding the feature inside edited.
 * inputValueToPython goes the other way by visiting the stored alternative.
 */
#include "feature_inputs.hpp"

#include <algorithm>
#include <vector>

#include "edit_step.hpp"
#include "torv/script/script_error.hpp"
#include "values.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// repr() is used so a refusal shows the value as Python would print it: 'abc' with quotes, 1
// without.
std::string inputRepr(const py::handle& value) { return py::repr(value).cast<std::string>(); }

// How a refusal names what an input of each kind takes.
const char* kindWords(model::FeatureInputKind kind) {
  using Kind = model::FeatureInputKind;
  switch (kind) {
    case Kind::value: return "an expression (text) or a number";
    case Kind::object: return "an object of the design";
    case Kind::subshape: return "a face, an edge or a vertex";
    case Kind::choice: return "one of its options (text)";
    case Kind::flag: return "True or False";
    case Kind::profile: return "a profile of a sketch";
  }
  // Reached only for a value outside the listed kinds.
  return "a value";
}

[[noreturn]] void refuseKind(const std::string& label, const model::FeatureInput& input, const py::handle& value) {
  // With the label "Extrude: Symmetric" and the value 1 this raises "Extrude: Symmetric takes True
  // or False, not 1."
  raiseScriptError(label + " takes " + kindWords(input.kind) + ", not " + inputRepr(value) + ".");
}

std::string valueText(const std::string& label, const py::handle& value) {
  // A parameter given whole makes the input follow it by name.
  if (py::isinstance<PyParameter>(value)) return value.cast<const PyParameter&>().parameter().name;
  // Anything else goes to expressionArg, which gets the label for its own refusals.
  return expressionArg(value, label);
}

std::vector<model::SubshapeName> subshapesOf(const std::string& label, const py::handle& value) {
  std::vector<model::SubshapeName> names;
  forEachItem(value, [&](const py::handle& item) {
    // Each item is checked on its own, so one wrong item refuses the whole list and names only
    // that item.
    if (!py::isinstance<PyName>(item))
      raiseScriptError(label + " takes faces, edges or vertices (as a body's face(), edge() or vertex() gives "
                       "them), not " + inputRepr(item) + ".");
    const auto& name = item.cast<const PyName&>().name;
    // Repeats are dropped, keeping first places: [a, b, a] gives [a, b].
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  });
  return names;
}

std::vector<model::ProfileRef> profilesOf(const std::string& label, const py::handle& value) {
  std::vector<model::ProfileRef> profiles;
  forEachItem(value, [&](const py::handle& item) {
    if (!py::isinstance<PyProfile>(item))
      raiseScriptError(label + " takes profiles of a sketch (as sketch.profiles gives them), not " + inputRepr(item) +
                       ".");
    // Unlike names, profiles are kept as given, repeats included.
    profiles.push_back(item.cast<const PyProfile&>().profile);
  });
  return profiles;
}

}  // namespace

model::FeatureInputArgument inputValueFrom(const model::FeatureType& type, const std::string& key,
                                           const py::handle& value) {
  const auto* input = type.input(key);
  // The core names an input the type lacks better than we could.
  if (!input) return std::string(py::str(value));
  // Refusals below name both labels, type first.
  const std::string label = type.label + ": " + input->label;
  using Kind = model::FeatureInputKind;
  switch (input->kind) {
    case Kind::value: return valueText(label, value);
    case Kind::object: {
      std::vector<std::uint64_t> ids;
      // Object ids keep their order and any repeats; objectIdArg refuses an item it cannot read.
      forEachItem(value, [&](const py::handle& item) { ids.push_back(objectIdArg(item)); });
      return ids;
    }
    case Kind::subshape: return subshapesOf(label, value);
    case Kind::choice:
      // Only a str is taken here; whether it is one of the options is not checked here.
      if (!py::isinstance<py::str>(value)) refuseKind(label, *input, value);
      return value.cast<std::string>();
    case Kind::flag:
      // PyBool_Check refuses 1 and 0, so only True or False sets a flag.
      if (!PyBool_Check(value.ptr())) refuseKind(label, *input, value);
      return value.cast<bool>();
    case Kind::profile: return profilesOf(label, value);
  }
  // Reached only for a kind outside the switch's cases.
  refuseKind(label, *input, value);
}

model::FeatureArguments inputsFrom(const model::FeatureType& type, const py::dict& inputs) {
  model::FeatureArguments arguments;
  for (auto [key, value] : inputs) {
    // Each key is taken by its str(); insert_or_assign keeps one argument per key.
    auto text = py::str(key).cast<std::string>();
    arguments.insert_or_assign(text, inputValueFrom(type, text, value));
  }
  return arguments;
}

PyFeature addFeatureOfType(const Ref& ref, const std::string& typeKey, model::ComponentId component,
                           const std::string& name, const py::dict& inputs) {
  const auto& design = designOf(ref);
  const auto* type = design.registry->find(typeKey);
  // An unknown type key is refused before any input is read.
  if (!type) raiseScriptError("There is no feature type " + core::quoted(typeKey) + ".");
  auto arguments = inputsFrom(*type, inputs);
  auto id = edited(ref, "Add " + type->label, [&](model::Design& d) {
    return script::valueOf(d.addFeature(typeKey, component, arguments, name));
  });
  return PyFeature{ref, id};
}

PyFeature addFeatureCall(const Ref& ref, model::ComponentId component, const py::tuple& args,
                         const py::dict& kwargs) {
  // Accepted shapes are ("extrude") and ("extrude", "Base"); a non-text type, a non-text second
  // value or three positionals get the usage message.
  const bool shaped = (args.size() == 1 || args.size() == 2) && py::isinstance<py::str>(args[0]) &&
                      (args.size() == 1 || py::isinstance<py::str>(args[1]));
  if (!shaped)
    raiseScriptError("add_feature takes the feature type first, then its inputs by name: "
                     "add_feature(\"extrude\", profile=..., distance=10, name=\"Base\").");
  std::string name = args.size() == 2 ? args[1].cast<std::string>() : std::string();
  py::dict inputs;
  for (auto [key, value] : kwargs) {
    // Every keyword other than name is passed on as an input, unconverted here.
    if (py::str(key).cast<std::string>() != "name") {
      inputs[key] = value;
      continue;
    }
    if (!py::isinstance<py::str>(value)) raiseScriptError("A feature's name is text.");
    // A name keyword replaces a positional name: add_feature("extrude", "A", name="B") names the
    // feature B.
    name = value.cast<std::string>();
  }
  return addFeatureOfType(ref, args[0].cast<std::string>(), component, name, inputs);
}

py::object inputValueToPython(const Ref& ref, const model::FeatureInputValue* value) {
  if (!value) return py::none();
  struct ToPython {
    const Ref& ref;
    py::object operator()(std::monostate) const { return py::none(); }
    // A value input held as a parameter id comes back as text: the parameter's unreadText when it
    // is not empty, else its expression's text; a parameter that is gone gives None.
    py::object operator()(std::uint64_t parameterId) const {
      const auto* parameter = designOf(ref).parameters.findById(parameterId);
      if (!parameter) return py::none();
      return py::str(parameter->unreadText.empty() ? parameter->expression.text() : parameter->unreadText);
    }
    py::object operator()(const std::vector<std::uint64_t>& ids) const {
      py::list objects;
      // Each id is turned into its Python object in the stored order.
      for (auto id : ids) objects.append(objectToPython(ref, id));
      return objects;
    }
    py::object operator()(const std::vector<model::SubshapeName>& names) const { return nameList(ref, names); }
    py::object operator()(const std::string& text) const { return py::str(text); }
    py::object operator()(bool flag) const { return py::bool_(flag); }
    py::object operator()(const std::vector<model::ProfileRef>& profiles) const {
      py::list wrappers;
      for (const auto& profile : profiles) wrappers.append(py::cast(PyProfile{ref, profile}));
      return wrappers;
    }
  };
  // Each alternative of the stored value has its own operator, so the visit covers every kind
  // listed above.
  return std::visit(ToPython{ref}, *value);
}

}  // namespace torv::kest::script
