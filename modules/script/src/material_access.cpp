/*
 * Gives scripts the materials a design defines, the program-wide material libraries and the
 * appearance presets. Reads go straight to designOf or the library catalog. Removing and defining
 * a design material go through edited as named undo steps, and the design's refusal is raised
 * through valueOf.
 */
#include "material_access.hpp"

#include "edit_step.hpp"
#include "material_readers.hpp"
#include "parameter_kind_and_folders.hpp"
#include "torv/core/error.hpp"
#include "torv/model/appearance_presets.hpp"
#include "torv/model/material_library.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

py::list designMaterials(const PyDesign& d) {
  py::list materials;
  // Materials come out in the design's order, each as a materialDict.
  for (const auto& material : designOf(d.ref).materials) materials.append(materialDict(material));
  return materials;
}

py::object designMaterial(const PyDesign& d, const std::string& name) {
  const auto* material = designOf(d.ref).findMaterial(name);
  if (!material) return py::none();
  return materialDict(*material);
}

void removeDesignMaterial(const PyDesign& d, const std::string& name) {
  (void)edited(d.ref, "Remove material",
               [&](model::Design& design) { return script::valueOf(design.removeMaterial(name)); });
}

bool defineDesignMaterial(const PyDesign& d, const model::Material& material) {
  // The result of edited is returned; defineMaterial ignores it.
  return edited(d.ref, "Define material",
                [&](model::Design& design) { return script::valueOf(design.putMaterial(material)); });
}

py::list materialLibraryNames() {
  py::list names;
  // Names come out in the catalog's order.
  for (const auto& library : model::materialLibraries().libraries) names.append(library.name);
  return names;
}

void saveMaterialLibraryAs(const std::string& library, const std::string& path) {
  const auto* found = model::findMaterialLibrary(model::materialLibraries(), library);
  // An unknown library raises before anything is written; pathFromText turns the text into a path.
  if (!found) raiseScriptError("There is no material library " + core::quoted(library) + ".");
  (void)script::valueOf(model::saveMaterialLibrary(*found, pathFromText(path)));
}

py::list appearanceNames() {
  py::list names;
  // Each preset contributes its appearance name.
  for (const auto& look : model::appearancePresets()) names.append(look.appearance);
  return names;
}

}  // namespace torv::kest::script
