/*
 * Script functions for material libraries, for defining a design's materials, for mass properties
 * and for measuring. defineMaterial starts from the design's own record of that name, or else a
 * library record, or else a default one. It applies the keywords, stores the record through
 * defineDesignMaterial and reads it back. The mass and measure functions compute from the design
 * and format their results with the dict builders in material_readers and measuring_readers.
 */
#include "design_core.hpp"

#include "material_access.hpp"
#include "material_readers.hpp"
#include "measuring_readers.hpp"
#include "parameter_kind_and_folders.hpp"
#include "torv/core/error.hpp"
#include "torv/model/material_library.hpp"
#include "torv/model/measure.hpp"
#include "torv/model/physical_properties.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

py::list libraryMaterials(const py::object& library) {
  const auto& catalog = model::materialLibraries();
  py::list out;
  // With no library named, the materials of every library are listed one library after another, so
  // the same name can appear more than once.
  if (library.is_none()) {
    for (const auto& each : catalog.libraries)
      for (const auto& material : each.materials) out.append(materialDict(material));
    return out;
  }
  // A name that is not a str fails in pybind11's cast.
  const auto name = library.cast<std::string>();
  const auto* found = model::findMaterialLibrary(catalog, name);
  if (!found) raiseScriptError("There is no material library " + core::quoted(name) + ".");
  for (const auto& material : found->materials) out.append(materialDict(material));
  return out;
}

std::string loadMaterialLibraryFile(const std::string& path) {
  // If loading fails, valueOf raises before anything is added. The returned name is the one the
  // file gave, which may differ from the file's own name.
  auto library = script::valueOf(model::loadMaterialLibrary(pathFromText(path)));
  auto name = library.name;
  model::addMaterialLibrary(model::materialLibraries(), std::move(library));
  return name;
}

py::dict defineMaterial(const PyDesign& d, const std::string& name, const py::kwargs& figures) {
  const auto& design = designOf(d.ref);
  model::Material base;
  // The design's own definition wins over a library's; if neither exists, a default-constructed
  // record is the base.
  if (const auto* own = design.findMaterial(name))
    base = *own;
  else if (const auto* known = model::findMaterial(model::materialLibraries(), name, ""))
    base = *known;
  // The name is set explicitly so the stored record carries exactly the name the script asked for.
  base.name = name;
  // Every key is read before the step, so a wrong one changes nothing.
  const auto material = materialFrom(figures, base);
  (void)defineDesignMaterial(d, material);
  // The record is read back after the step, so the dict shows what the design stored rather than
  // what was sent.
  return materialDict(*designOf(d.ref).findMaterial(name));
}

py::dict designMassProperties(const PyDesign& d, const py::object& bodies) {
  const auto& design = designOf(d.ref);
  if (bodies.is_none())
    return massPropertiesDict(design, script::valueOf(model::propertiesOf(design, design.root, true)));
  std::vector<model::PlacedBody> placed;
  for (auto item : py::iter(bodies)) {
    // The first item that is not a body raises before any properties are computed.
    if (!py::isinstance<PyBody>(item)) raiseScriptError("mass_properties takes bodies.");
    // Each body gets the identity placement, so it is taken where it stands, with no occurrence
    // transform.
    placed.push_back(model::PlacedBody{item.cast<const PyBody&>().id, math::Matrix4::identity()});
  }
  return massPropertiesDict(design, script::valueOf(model::propertiesOf(design, placed)));
}

py::dict designMeasure(const PyDesign& d, const py::object& a, const py::object& b, const py::object& aIn,
                       const py::object& bIn) {
  const auto& design = designOf(d.ref);
  // With no second target, the single thing is measured on its own.
  if (b.is_none()) return measurementDict(design, script::valueOf(model::measure(design, measureTargetFrom(design, a, aIn))));
  // The second thing is read first, so its refusal is the one a script sees
  // when both are wrong.
  const auto second = measureTargetFrom(design, b, bIn);
  const auto first = measureTargetFrom(design, a, aIn);
  return measurementDict(design, script::valueOf(model::measureBetween(design, first, second)));
}

}  // namespace torv::kest::script
