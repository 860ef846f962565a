/*
 * Python accessors for a design's parameters and for the table that finds them by name. Each
 * setter runs as one undo step through edited. Setters other than rename are labelled with the
 * parameter's current name, while rename uses a fixed label. Values are read in the units of the
 * parameter table and rounded to 15 digits. A lookup by name returns a wrapper on the same holder.
 * Adding and removing take the design itself rather than a wrapper.
 */
#include "parameter_access.hpp"

#include "conversions.hpp"
#include "edit_step.hpp"
#include "torv/core/error.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// Setters other than the name's are named for the parameter as it is called.
template <class Change>
void editedParameter(const PyParameter& p, Change&& change) {
  (void)edited(p.ref, "Edit " + p.parameter().name, std::forward<Change>(change));
}

}  // namespace

std::string parameterName(const PyParameter& p) { return p.parameter().name; }

void renameParameter(const PyParameter& p, const std::string& name) {
  (void)edited(p.ref, "Rename parameter", [&](model::Design& design) {
    // The step reports a change only when the design lists at least one changed item.
    return !script::valueOf(design.parameters.rename(p.id, name)).changed.empty();
  });
}

py::list parameterUsedBy(const PyParameter& p) {
  (void)p.parameter();
  py::list features;
  // Each feature that uses the parameter is wrapped on the same holder, in the order the design
  // returns them.
  for (auto id : designOf(p.ref).featuresUsingParameter(p.id)) features.append(PyFeature{p.ref, id});
  return features;
}

std::string parameterExpression(const PyParameter& p) {
  const auto& parameter = p.parameter();
  // A non-empty unreadText is returned in place of the expression's own text.
  return parameter.unreadText.empty() ? parameter.expression.text() : parameter.unreadText;
}

void setParameterExpression(const PyParameter& p, const py::object& value) {
  // A string is taken as the expression text. Anything else must cast to a number and is written
  // out by numberText, so 12 is passed as the text for 12.0. A value that cannot cast raises
  // before any step begins.
  const std::string text =
      py::isinstance<py::str>(value) ? value.cast<std::string>() : params::numberText(value.cast<double>());
  editedParameter(p, [&](model::Design& design) {
    return !script::valueOf(design.parameters.setExpression(p.id, text)).changed.empty();
  });
}

double parameterValue(const PyParameter& p) {
  const auto& parameter = p.parameter();
  // The value is given in the parameter's own unit within the table's units, then rounded to 15
  // digits.
  return params::roundTo15Digits(parameter.value.valueIn(designOf(p.ref).parameters.units(), parameter.unit));
}

py::object parameterUnit(const PyParameter& p) {
  const auto* unit = p.parameter().unit;
  if (!unit) return py::none();
  return py::str(std::string(unit->symbol));
}

void setParameterUnit(const PyParameter& p, const py::object& unit) {
  // None clears the unit. A symbol is looked up before the step opens.
  const params::Unit* shown = unit.is_none() ? nullptr : &unitArg(unit.cast<std::string>());
  editedParameter(p, [&](model::Design& design) { return script::valueOf(design.parameters.setUnit(p.id, shown)); });
}

std::string parameterComment(const PyParameter& p) { return p.parameter().comment; }

void setParameterComment(const PyParameter& p, const std::string& comment) {
  // The comment and favourite setters hand the design's answer straight back to the step.
  editedParameter(p, [&](model::Design& design) { return design.parameters.setComment(p.id, comment); });
}

bool parameterFavourite(const PyParameter& p) { return p.parameter().favourite; }

void setParameterFavourite(const PyParameter& p, bool favourite) {
  editedParameter(p, [&](model::Design& design) { return design.parameters.setFavourite(p.id, favourite); });
}

py::object parameterError(const PyParameter& p) {
  const auto& error = p.parameter().error;
  if (!error) return py::none();
  return py::str(*error);
}

std::size_t parameterCount(const PyParameters& table) { return designOf(table.ref).parameters.parameters().size(); }

bool hasParameter(const PyParameters& table, const std::string& name) {
  return designOf(table.ref).parameters.findByName(name) != nullptr;
}

PyParameter parameterNamed(const PyParameters& table, const std::string& name) {
  const auto* parameter = designOf(table.ref).parameters.findByName(name);
  // Raises KeyError rather than the script error, so indexing the table by name behaves like a
  // mapping.
  if (!parameter) throw py::key_error("There is no parameter " + core::quoted(name) + ".");
  return PyParameter{table.ref, parameter->id};
}

std::uint64_t addUserParameter(model::Design& design, const std::string& name, params::Dimension dimension,
                               const std::string& expression, const std::string& comment) {
  // Every parameter added here is of the user kind, with the dimension, expression and comment
  // passed through.
  return script::valueOf(design.parameters.add(params::Parameter::user, name, dimension, expression, comment));
}

bool removeUserParameter(model::Design& design, std::uint64_t id) {
  return script::valueOf(design.removeParameter(id));
}

}  // namespace torv::kest::script
