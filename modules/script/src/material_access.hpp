#pragma once

#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "torv/model/material.hpp"
#include "wrappers.hpp"

// The materials a design defines for itself, the material libraries the
// program knows and the built-in appearances.
namespace torv::kest::script {

[[nodiscard]] pybind11::list designMaterials(const PyDesign& d);
// None when the design has no definition of that name (libraries are not asked).
[[nodiscard]] pybind11::object designMaterial(const PyDesign& d, const std::string& name);
void removeDesignMaterial(const PyDesign& d, const std::string& name);
// The edit behind Design.define_material: the record is checked and replaces
// the design's material of that name, or is added.
bool defineDesignMaterial(const PyDesign& d, const model::Material& material);

[[nodiscard]] pybind11::list materialLibraryNames();
// The library of exactly that name, written as JSON to the UTF-8 path.
void saveMaterialLibraryAs(const std::string& library, const std::string& path);
[[nodiscard]] pybind11::list appearanceNames();

}  // namespace torv::kest::script
