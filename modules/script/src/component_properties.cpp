/*
 * Implements the script-facing reads and edits of a component: its name, BOM fields, material,
 * origin elements, the lists of what it holds, its BOM and its mass properties. Reads go through
 * c.component() and return plain values or fresh wrapper handles. Edits wrap one model call in
 * edited(...) under an undo label. Part number, description and custom fields share
 * setComponentField, which copies the whole properties record, changes one field and stores it
 * back. Origin words map to array indices through kOriginWords.
 */
#include "component_properties.hpp"

#include <array>
#include <string_view>

#include "edit_step.hpp"
#include "torv/core/error.hpp"
#include "material_readers.hpp"
#include "parameter_kind_and_folders.hpp"
#include "torv/model/bom.hpp"
#include "torv/model/bom_files.hpp"
#include "torv/model/material_library.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// Index order of the component's origin elements.
constexpr std::array<std::string_view, 7> kOriginWords{"xy", "xz", "yz", "x", "y", "z", "point"};

// This is a linear, case-sensitive search. For example, "z" gives 5 and "point" gives 6, while
// "XY" is refused with the list of words.
std::int32_t originIndex(const std::string& which) {
  for (std::size_t i = 0; i < kOriginWords.size(); ++i)
    if (kOriginWords[i] == which) return static_cast<std::int32_t>(i);
  raiseScriptError(core::quoted(which) + " is not an origin element (xy, xz, yz, x, y, z, point).");
}

// The component's properties with one field changed, stored whole.
template <class Change>
void setComponentField(const PyComponent& c, const std::string& label, Change&& change) {
  // The copy is taken and changed before the edit, so the lambda only hands the finished record to
  // setComponentProperties.
  auto properties = c.component().properties;
  change(properties);
  edited(c.ref, label, [&](model::Design& design) { return design.setComponentProperties(c.id, properties); });
}

}  // namespace

std::string componentName(const PyComponent& c) { return c.component().name; }

void renameComponent(const PyComponent& c, const std::string& name) {
  // valueOf unwraps the model's result, so a rename the design refuses surfaces as an error from
  // this call.
  edited(c.ref, "Rename component",
         [&](model::Design& design) { return script::valueOf(design.renameComponent(c.id, name)); });
}

std::string componentPartNumber(const PyComponent& c) { return c.component().properties.partNumber; }

void setComponentPartNumber(const PyComponent& c, const std::string& text) {
  setComponentField(c, "Part number", [&](model::Properties& p) { p.partNumber = text; });
}

std::string componentDescription(const PyComponent& c) { return c.component().properties.description; }

void setComponentDescription(const PyComponent& c, const std::string& text) {
  setComponentField(c, "Description", [&](model::Properties& p) { p.description = text; });
}

std::map<std::string, std::string> componentCustom(const PyComponent& c) { return c.component().properties.custom; }

void setComponentCustom(const PyComponent& c, const std::map<std::string, std::string>& custom) {
  setComponentField(c, "Custom properties", [&](model::Properties& p) { p.custom = custom; });
}

std::string componentBomStructure(const PyComponent& c) { return model::bomKindName(c.component().bom); }

// A component that is gone is refused before the step, not taken as done.
void setComponentBomStructure(const PyComponent& c, const std::string& word) {
  // The word is checked first, so an unknown word is reported even if the component is also gone.
  const auto kind = model::bomKindFromName(word);
  if (!kind) raiseScriptError(core::quoted(word) + " is not a BOM structure (normal, phantom, reference, purchased).");
  (void)c.component();
  edited(c.ref, "BOM structure", [&](model::Design& design) { return design.setBomKind(c.id, *kind); });
}

py::list componentBodies(const PyComponent& c) {
  py::list out;
  // The handles follow the order of the component's own body list.
  for (const auto id : c.component().bodies) out.append(PyBody{c.ref, id});
  return out;
}

py::list componentOccurrences(const PyComponent& c) {
  py::list out;
  for (const auto id : c.component().occurrences) out.append(PyOccurrence{c.ref, id});
  return out;
}

py::list componentFeatures(const PyComponent& c) {
  (void)c.component();
  py::list out;
  // This scans every feature of the design and keeps those of this component, so the list follows
  // the design's feature order.
  for (const auto& feature : designOf(c.ref).features)
    if (feature.component == c.id) out.append(PyFeature{c.ref, feature.id});
  return out;
}

py::list componentSketches(const PyComponent& c) {
  (void)c.component();
  py::list out;
  // A sketch is a feature of this component that has a sketch. The PySketch is keyed by that
  // feature's id.
  for (const auto& feature : designOf(c.ref).features)
    if (feature.component == c.id && feature.sketch) out.append(PySketch{c.ref, feature.id});
  return out;
}

std::int64_t componentOrigin(const PyComponent& c, const std::string& which) {
  const auto& component = c.component();
  // The index from originIndex selects one of the seven stored ids, which is widened to int64 for
  // Python.
  return static_cast<std::int64_t>(component.origin[static_cast<std::size_t>(originIndex(which))]);
}

bool componentOriginVisible(const PyComponent& c, const std::string& which) {
  const auto& component = c.component();
  return component.originVisible[static_cast<std::size_t>(originIndex(which))];
}

// A component that is gone is refused before the step, not taken as done.
void showComponentOrigin(const PyComponent& c, const std::string& which, bool shown) {
  // The word is checked before the step, so a bad word raises without an edit being recorded.
  const auto index = originIndex(which);
  (void)c.component();
  edited(c.ref, shown ? "Show" : "Hide",
         [&](model::Design& design) { return design.setOriginVisible(c.id, index, shown); });
}

std::string componentMaterial(const PyComponent& c) { return c.component().material; }

// A component that is gone is refused before the step, so that no library
// material is copied in for nothing.
void setComponentMaterialNamed(const PyComponent& c, const std::string& name) {
  (void)c.component();
  edited(c.ref, "Set material", [&](model::Design& design) {
    // The library lookup runs inside the same edit as the assignment. An empty name skips the
    // lookup and is passed on as it is.
    if (!name.empty()) (void)script::valueOf(model::useMaterial(design, name, model::materialLibraries()));
    return design.setComponentMaterial(c.id, name);
  });
}

py::list componentBom(const PyComponent& c, bool partsOnly) {
  const auto& design = designOf(c.ref);
  (void)c.component();
  // If the design has no mass unit, masses are reported in base units, unconverted.
  const auto* massUnit = design.settings.units.mass;
  py::list out;
  for (const auto& row : model::bomOf(design, c.id, partsOnly).rows) {
    py::dict line;
    line["item"] = row.item;
    line["level"] = row.level;
    line["component"] = PyComponent{c.ref, row.component};
    line["name"] = row.name;
    line["part_number"] = row.partNumber;
    line["description"] = row.description;
    line["material"] = row.material;
    line["quantity"] = row.quantity;
    if (row.mass)
      line["mass"] = params::roundTo15Digits(massUnit ? massUnit->fromBase(*row.mass) : *row.mass);
    else
      line["mass"] = py::none();
    py::dict custom;
    // The custom fields are rebuilt as a dict with str keys, one per entry of the row's map.
    for (const auto& [key, value] : row.custom) custom[py::str(key)] = value;
    line["custom"] = custom;
    out.append(line);
  }
  return out;
}

void exportComponentBom(const PyComponent& c, const std::string& path, bool partsOnly) {
  const auto& design = designOf(c.ref);
  (void)c.component();
  // The same bomOf call as componentBom. valueOf turns a failed write into an error raised from
  // this call.
  const auto bom = model::bomOf(design, c.id, partsOnly);
  (void)script::valueOf(model::writeBom(design, bom, pathFromText(path)));
}

py::dict componentMassProperties(const PyComponent& c, bool children) {
  const auto& design = designOf(c.ref);
  (void)c.component();
  // The children flag decides whether occurrences placed in the component count, as passed to
  // propertiesOf.
  return massPropertiesDict(design, script::valueOf(model::propertiesOf(design, c.id, children)));
}

std::string componentRepr(const PyComponent& c) { return "<Component " + c.component().name + ">"; }

}  // namespace torv::kest::script
