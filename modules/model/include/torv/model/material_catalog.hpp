#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "torv/model/material.hpp"

namespace torv::kest::model {

// A named list of materials; names are unique within a library read from a
// file.
struct MaterialLibrary {
  std::string name;
  std::vector<Material> materials;
};

// The libraries a design may copy materials from, the built-in one first.
struct MaterialCatalog {
  std::vector<MaterialLibrary> libraries;
};

// With a library name: that library's material of the name. Without one:
// the first of that name searching from the last library added back to the
// first. Null when there is none; names compare byte for byte.
[[nodiscard]] const Material* findMaterial(const MaterialCatalog& catalog, std::string_view name,
                                           std::string_view library);

}  // namespace torv::kest::model
