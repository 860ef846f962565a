#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include "torv/model/design.hpp"
#include "torv/params/quantity.hpp"
#include "wrappers.hpp"

// Parameter's reads in the design's units and the edit steps of its setters;
// the lookups of Parameters by name and the edits behind adding and removing
// a user parameter.
namespace torv::kest::script {

[[nodiscard]] std::string parameterName(const PyParameter& p);
void renameParameter(const PyParameter& p, const std::string& name);
[[nodiscard]] pybind11::list parameterUsedBy(const PyParameter& p);
// As stored; a text that could not be read stays as it was typed.
[[nodiscard]] std::string parameterExpression(const PyParameter& p);
// A text as it is, or a number in the design's units of the parameter's kind.
void setParameterExpression(const PyParameter& p, const pybind11::object& value);
[[nodiscard]] double parameterValue(const PyParameter& p);
[[nodiscard]] pybind11::object parameterUnit(const PyParameter& p);
// None shows the value in the design's units again.
void setParameterUnit(const PyParameter& p, const pybind11::object& unit);
[[nodiscard]] std::string parameterComment(const PyParameter& p);
void setParameterComment(const PyParameter& p, const std::string& comment);
[[nodiscard]] bool parameterFavourite(const PyParameter& p);
void setParameterFavourite(const PyParameter& p, bool favourite);
[[nodiscard]] pybind11::object parameterError(const PyParameter& p);

[[nodiscard]] std::size_t parameterCount(const PyParameters& table);
[[nodiscard]] bool hasParameter(const PyParameters& table, const std::string& name);
// KeyError for a name no parameter has.
[[nodiscard]] PyParameter parameterNamed(const PyParameters& table, const std::string& name);

// The edits behind Parameters.add and Parameters.remove, run inside an edit
// step: the new user parameter's id, and whether one was removed.
[[nodiscard]] std::uint64_t addUserParameter(model::Design& design, const std::string& name,
                                             params::Dimension dimension, const std::string& expression,
                                             const std::string& comment);
bool removeUserParameter(model::Design& design, std::uint64_t id);

}  // namespace torv::kest::script
