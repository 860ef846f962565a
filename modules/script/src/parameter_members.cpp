/*
 * Binds the Parameter and Parameters classes to Python. Parameter members read and edit one
 * parameter through the parameter_access functions and resolve it by id on each access. Parameters
 * exposes the design's table as a mapping by name, with add and remove.
 */
#include <pybind11/stl.h>

#include "design_core.hpp"
#include "member_stubs.hpp"
#include "parameter_access.hpp"
#include "torv/script/script_error.hpp"

// Parameter: one named value of the design; Parameters: the design's table
// of them, by name.
namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;
using namespace member_types;

namespace {

void defineValue(Class<PyParameter>& c) {
  // The id is read through parameter(), so a removed parameter raises instead of returning its old
  // id.
  c.def_property_readonly("id", [](const PyParameter& p) { return p.parameter().id; }, "Its id in the design.");
  c.def_property("name", &parameterName, &renameParameter,
      "Renaming rewrites every expression that reads it.");
  c.def_property_readonly("used_by", &parameterUsedBy,
      "The features that use it: those one of whose values or dimensions is it or reads it, directly or "
      "through other parameters.");
  c.def_property("expression", &parameterExpression, &setParameterExpression,
      "As stored, with its units. Set it with text (\"width / 2\") or a number in the design's units.");
  c.def_property_readonly("value", &parameterValue,
      "A number: in the parameter's own unit if it has one, else in the design's.");
  c.def_property_readonly("text",
      // Not resolved: a removed parameter shows the empty text.
      [](const PyParameter& p) { return designOf(p.ref).parameters.valueText(p.id); },
      "The value as shown: \"25 mm\".");
  c.def_property("unit", &parameterUnit, &setParameterUnit,
      "The unit its value is shown in; None for the design's.");
  c.def_property("comment", &parameterComment, &setParameterComment,
      "Its comment, shown beside it in the parameters table; set it to change it.");
  c.def_property("favourite", &parameterFavourite, &setParameterFavourite,
      "Whether it is marked as a favourite (listed first); set it to mark or unmark it.");
}

void defineState(Class<PyParameter>& c) {
  // Any kind other than model reads as "user".
  c.def_property_readonly("kind",
      [](const PyParameter& p) { return p.parameter().kind == params::Parameter::model ? "model" : "user"; },
      "\"user\", or \"model\" for a feature's value.");
  // True exactly when no error is stored; parameterError gives the reason.
  c.def_property_readonly("ok", [](const PyParameter& p) { return !p.parameter().error.has_value(); },
      "Whether it has a value (False when its expression is in error: see error).");
  c.def_property_readonly("error", &parameterError,
      "Why it has no value, or None.");
}

}  // namespace

void defineParameterMembers(Class<PyParameter>& c) {
  defineValue(c);
  defineState(c);
  // Another class is not equal rather than an error (see Design.__eq__).
  // Neither looks the parameter up: a wrapper of a removed one still compares.
  c.def("__eq__", [](const PyParameter& a, const PyParameter& b) { return a.id == b.id && a.ref == b.ref; },
      py::is_operator());
  // Hashes the id alone, so wrappers that are equal under __eq__ share a hash, and a wrapper of a
  // removed parameter still hashes.
  c.def("__hash__", [](const PyParameter& p) { return p.id; });
  c.def("__repr__", &parameterRepr);
}

// Gives Parameters the dict protocol by name: len, iteration, in and [] (KeyError when missing),
// with get returning None instead.
void defineParametersMembers(Class<PyParameters>& c) {
  c.def("__len__", &parameterCount);
  c.def("__iter__", &parameterIterator);
  c.def("__contains__", &hasParameter);
  c.def("__getitem__", &parameterNamed);
  c.def("get", &parameterOrNone, "The parameter, or None.");
  // Leaving out measures makes a length parameter; the comment defaults to empty.
  c.def("add", &addParameter,
      "name"_a, "expression"_a, "measures"_a = "length", "comment"_a = "",
      "A new user parameter. `measures`: length, angle, number, mass, time, area or volume.");
  c.def("remove", &removeParameter,
      "Refused while anything reads it.");
}

}  // namespace torv::kest::script
