#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// A component's named properties, the lists of what it holds and its origin
// elements; each change one undo step.
namespace torv::kest::script {

[[nodiscard]] std::string componentName(const PyComponent& c);
void renameComponent(const PyComponent& c, const std::string& name);
[[nodiscard]] std::string componentPartNumber(const PyComponent& c);
void setComponentPartNumber(const PyComponent& c, const std::string& text);
[[nodiscard]] std::string componentDescription(const PyComponent& c);
void setComponentDescription(const PyComponent& c, const std::string& text);
[[nodiscard]] std::map<std::string, std::string> componentCustom(const PyComponent& c);
void setComponentCustom(const PyComponent& c, const std::map<std::string, std::string>& custom);
[[nodiscard]] std::string componentBomStructure(const PyComponent& c);
void setComponentBomStructure(const PyComponent& c, const std::string& word);

[[nodiscard]] pybind11::list componentBodies(const PyComponent& c);
[[nodiscard]] pybind11::list componentOccurrences(const PyComponent& c);
[[nodiscard]] pybind11::list componentFeatures(const PyComponent& c);
[[nodiscard]] pybind11::list componentSketches(const PyComponent& c);

[[nodiscard]] std::int64_t componentOrigin(const PyComponent& c, const std::string& which);
[[nodiscard]] bool componentOriginVisible(const PyComponent& c, const std::string& which);
void showComponentOrigin(const PyComponent& c, const std::string& which, bool shown);

// What its bodies are made of; a name the design lacks is copied in from
// the material libraries first.
[[nodiscard]] std::string componentMaterial(const PyComponent& c);
void setComponentMaterialNamed(const PyComponent& c, const std::string& name);
// One dict a row; the mass of one in the design's mass unit, or None.
[[nodiscard]] pybind11::list componentBom(const PyComponent& c, bool partsOnly);
void exportComponentBom(const PyComponent& c, const std::string& path, bool partsOnly);
[[nodiscard]] pybind11::dict componentMassProperties(const PyComponent& c, bool children);

[[nodiscard]] std::string componentRepr(const PyComponent& c);

}  // namespace torv::kest::script
