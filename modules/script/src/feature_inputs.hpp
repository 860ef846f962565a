#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include "torv/model/feature.hpp"
#include "torv/model/feature_type.hpp"
#include "wrappers.hpp"

// Features added by scripts: the keyword arguments of add_feature as the
// core's input values, and stored input values back as Python values.
namespace torv::kest::script {

// add_feature(type, [name], **inputs) on the component.
[[nodiscard]] PyFeature addFeatureCall(const Ref& ref, model::ComponentId component, const pybind11::tuple& args,
                                       const pybind11::dict& kwargs);
// Every input is read before the design changes; the feature is added as
// one undo step "Add " + the type's label.
[[nodiscard]] PyFeature addFeatureOfType(const Ref& ref, const std::string& typeKey, model::ComponentId component,
                                         const std::string& name, const pybind11::dict& inputs);
[[nodiscard]] model::FeatureArguments inputsFrom(const model::FeatureType& type, const pybind11::dict& inputs);
[[nodiscard]] model::FeatureInputArgument inputValueFrom(const model::FeatureType& type, const std::string& key,
                                                         const pybind11::handle& value);
[[nodiscard]] pybind11::object inputValueToPython(const Ref& ref, const model::FeatureInputValue* value);

}  // namespace torv::kest::script
