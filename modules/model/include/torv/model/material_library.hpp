#pragma once

#include <filesystem>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "torv/core/result.hpp"
#include "torv/model/material_catalog.hpp"

// Material library files and the libraries the running program knows.
namespace torv::kest::model {

// Reads the library document: "library" (optional name) and "materials".
// Refusals have code 1; a material's refusal comes through unchanged.
[[nodiscard]] core::Result<MaterialLibrary> materialLibraryFromJson(const nlohmann::ordered_json& document);
// "library", "units" (for information only) and "materials".
[[nodiscard]] nlohmann::ordered_json materialLibraryToJson(const MaterialLibrary& library);

// Code 6 when the file cannot be opened, else code 1 with the path in front
// of what is wrong. A library without a name takes the file's stem.
[[nodiscard]] core::Result<MaterialLibrary> loadMaterialLibrary(const std::filesystem::path& file);
// Written whole through the ".part" neighbour; code 6 when it cannot be.
[[nodiscard]] core::Result<bool> saveMaterialLibrary(const MaterialLibrary& library, const std::filesystem::path& file);

// "Quorvane Materials": 32 materials, built once and never changed.
[[nodiscard]] const MaterialLibrary& builtInMaterialLibrary();
// The process-wide catalogue, starting with a copy of the built-in library.
// It has no lock: change it only while no other thread reads it.
[[nodiscard]] MaterialCatalog& materialLibraries();
// Replaces the materials of the library of the same name where it stands,
// else appends the library.
void addMaterialLibrary(MaterialCatalog& catalog, MaterialLibrary&& library);
// The first library of exactly that name; null when none.
[[nodiscard]] const MaterialLibrary* findMaterialLibrary(const MaterialCatalog& catalog, std::string_view name);

}  // namespace torv::kest::model
