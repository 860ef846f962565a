/*
 * Read-only accessors behind the Python Design's properties. Each one resolves the holder through
 * designOf, walks the model (components, bodies, features, joints, cross references) and wraps
 * every id it finds in a small Python wrapper that shares the same holder. None of them changes
 * the design. The lists are rebuilt on every call, so they show the design as it is when read.
 */
#include "design_core.hpp"

#include <nlohmann/json.hpp>

#include "torv/core/platform.hpp"
#include "torv/model/compat.hpp"
#include "torv/model/feature_types_json.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// Wraps each id in the order of ids; an empty vector gives an empty list.
py::list wrappedFeatures(const Ref& ref, const std::vector<model::FeatureId>& ids) {
  py::list out;
  for (auto id : ids) out.append(PyFeature{ref, id});
  return out;
}

}  // namespace

py::object designPath(const PyDesign& d) {
  (void)designOf(d.ref);
  // An empty path means the design was never saved, so Python gets None rather than an empty
  // string.
  if (d.ref->path.empty()) return py::none();
  return py::str(core::platform::pathText(d.ref->path));
}

py::list designFreezable(const PyDesign& d) {
  return wrappedFeatures(d.ref, model::freezableFeatures(designOf(d.ref), d.ref->loadReport));
}

py::dict designUnits(const PyDesign& d) {
  const auto& units = designOf(d.ref).settings.units;
  // A unit slot left null shows as an empty symbol rather than raising.
  const auto symbol = [](const params::Unit* unit) { return unit ? std::string(unit->symbol) : std::string(); };
  py::dict out;
  out["length"] = symbol(units.length);
  out["angle"] = symbol(units.angle);
  out["mass"] = symbol(units.mass);
  out["time"] = symbol(units.time);
  out["precision"] = units.precision;
  return out;
}

py::list designComponents(const PyDesign& d) {
  py::list out;
  for (auto id : designOf(d.ref).componentIds()) out.append(PyComponent{d.ref, id});
  return out;
}

py::list designBodies(const PyDesign& d) {
  const auto& design = designOf(d.ref);
  py::list out;
  for (auto id : design.componentIds())
    for (auto body : design.findComponent(id)->bodies) out.append(PyBody{d.ref, body});
  return out;
}

py::list designFeatures(const PyDesign& d) {
  py::list out;
  for (const auto& f : designOf(d.ref).features) out.append(PyFeature{d.ref, f.id});
  return out;
}

py::list designErrors(const PyDesign& d) {
  py::list out;
  // Keeps timeline order and takes only features whose health is error; features with warnings are
  // not listed.
  for (const auto& f : designOf(d.ref).features)
    if (f.health == model::FeatureHealth::error) out.append(PyFeature{d.ref, f.id});
  return out;
}

py::list designCrossReferences(const PyDesign& d) {
  py::list out;
  // Each reference becomes a dict whose feature and component are wrappers, while input, index and
  // what are passed through unchanged.
  for (const auto& r : designOf(d.ref).componentReferences()) {
    py::dict item;
    item["feature"] = PyFeature{d.ref, r.feature};
    item["input"] = r.input;
    item["index"] = r.index;
    item["component"] = PyComponent{d.ref, r.component};
    item["what"] = r.what;
    out.append(item);
  }
  return out;
}

py::object designMarker(const PyDesign& d) {
  const auto marker = designOf(d.ref).marker;
  // A marker id of value 0 is read as no marker, so Python gets None.
  if (marker.value == 0) return py::none();
  return py::cast(PyFeature{d.ref, marker});
}

py::object designFeatureTypes(const PyDesign& d) {
  // The registry's schema goes through nlohmann's dump() to text and back through Python's
  // json.loads, which gives plain dicts and lists instead of a C++ object.
  const auto text = model::featureTypesJson(*designOf(d.ref).registry).dump();
  return py::module_::import("json").attr("loads")(text);
}

py::list designJoints(const PyDesign& d) {
  py::list out;
  for (const auto& joint : designOf(d.ref).joints) out.append(PyJoint{d.ref, joint.id});
  return out;
}

std::string designRepr(const PyDesign& d) {
  const auto& design = designOf(d.ref);
  // A missing root gives an empty name, for example "<Design : 12 features>".
  const auto* root = design.findComponent(design.root);
  return "<Design " + (root ? root->name : std::string()) + ": " + std::to_string(design.features.size()) +
         " features>";
}

}  // namespace torv::kest::script
