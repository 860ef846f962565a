/*
 * Looks up materials and libraries in a catalog by exact name and adds libraries to it. Each
 * lookup is a linear scan. A material search without a library name walks the libraries from the
 * last added to the first, so a later library shadows an earlier one.
 */
#include "torv/model/material_catalog.hpp"
#include "torv/model/material_library.hpp"

#include <algorithm>

namespace torv::kest::model {
namespace {

const Material* materialIn(const MaterialLibrary& library, std::string_view name) {
  auto it = std::find_if(library.materials.begin(), library.materials.end(),
                         [&](const Material& m) { return m.name == name; });
  return it == library.materials.end() ? nullptr : &*it;
}

}  // namespace

const Material* findMaterial(const MaterialCatalog& catalog, std::string_view name, std::string_view library) {
  // A library name limits the search to that library alone. If no library has that name, the
  // result is null even when another library holds the material.
  if (!library.empty()) {
    auto it = std::find_if(catalog.libraries.begin(), catalog.libraries.end(),
                           [&](const MaterialLibrary& l) { return l.name == library; });
    return it == catalog.libraries.end() ? nullptr : materialIn(*it, name);
  }
  for (auto it = catalog.libraries.rbegin(); it != catalog.libraries.rend(); ++it)
    if (const Material* found = materialIn(*it, name)) return found;
  return nullptr;
}

void addMaterialLibrary(MaterialCatalog& catalog, MaterialLibrary&& library) {
  // A library with the same name keeps its place and its name but takes the new materials,
  // replacing all the old ones. Otherwise the library goes last and so is searched first.
  for (MaterialLibrary& held : catalog.libraries)
    if (held.name == library.name) {
      held.materials = std::move(library.materials);
      return;
    }
  catalog.libraries.push_back(std::move(library));
}

const MaterialLibrary* findMaterialLibrary(const MaterialCatalog& catalog, std::string_view name) {
  for (const MaterialLibrary& library : catalog.libraries)
    if (library.name == name) return &library;
  return nullptr;
}

}  // namespace torv::kest::model
