#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// Feature's inputs read and set by the keys of its type's schema.
namespace torv::kest::script {

[[nodiscard]] pybind11::dict featureInputs(const PyFeature& f);
// KeyError for a key the schema lacks; None for an input left unset.
[[nodiscard]] pybind11::object featureInput(const PyFeature& f, const std::string& key);
void setFeatureInputValue(const PyFeature& f, const std::string& key, const pybind11::object& value);
// Every value is read first; the keys are set in ascending order, all or none.
void setFeatureInputs(const PyFeature& f, const pybind11::kwargs& values);
void clearFeatureInput(const PyFeature& f, const std::string& key);
[[nodiscard]] double featureInputNumber(const PyFeature& f, const std::string& key);
[[nodiscard]] PyParameter featureInputParameter(const PyFeature& f, const std::string& key);

}  // namespace torv::kest::script
