/*
 * Binds the members that read faces and named geometry and that add features: Name.geometry,
 * Feature.faces with its start and end shortcuts, and add_feature on components and on the design.
 * Each member hands off to the wrapper, or to addFeatureCall with the design's ref and a component
 * id.
 */
#include <pybind11/stl.h>

#include "feature_inputs.hpp"
#include "member_tables.hpp"
#include "torv/script/script_error.hpp"

// The members that reach the readers of feature inputs, filters and named
// geometry; each class's table calls its part from here.
namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;

void defineNameGeometry(Class<PyName>& c) {
  c.def_property_readonly("geometry", &PyName::geometry,
      "What it is now, as a dict. A face: surface (\"plane\", \"cylinder\", \"cone\", \"sphere\", \"torus\", "
      "\"other\"), area, centroid, and origin, normal (a plane's, pointing out of the body) or axis, radius, "
      "inward (a hole's wall). An edge: curve (\"line\", \"circle\", \"ellipse\", \"other\"), length, closed, "
      "start, end, middle, direction or axis, center, radius, convexity (\"convex\", \"concave\", \"smooth\", "
      "\"unknown\"). A vertex: point.");
}

namespace {

// The role comes by position (feature.faces("end")) or by name.
py::list featureFaces(const PyFeature& feature, const py::object& role, const py::kwargs& filters) {
  // A role of None becomes the empty string, which the docstring describes as all faces; keyword
  // filters pass through unchanged.
  return feature.faces(role.is_none() ? std::string() : role.cast<std::string>(), filters);
}

}  // namespace

void defineFeatureFaces(Class<PyFeature>& c) {
  c.def("faces", &featureFaces, "role"_a = py::none(),
      "The faces it made, on every body, as Names: all, or with role=\"start\" | \"end\" | \"side\" | \"blend\" | "
      "... , of=a sketch entity (the side made from it), and any filter of body.faces().");
  // These shortcuts take no filters, so an empty dict stands for none.
  c.def_property_readonly("start_faces", [](const PyFeature& f) { return f.faces("start", py::dict()); },
      "Where a sweep began.");
  c.def_property_readonly("end_faces", [](const PyFeature& f) { return f.faces("end", py::dict()); },
      "Where a sweep ended.");
}

// component() is called only for its check, so adding to a removed component raises its own
// message before addFeatureCall runs.
void defineComponentAddFeature(Class<PyComponent>& c) {
  c.def("add_feature",
      [](const PyComponent& component, const py::args& args, const py::kwargs& kwargs) {
        (void)component.component();
        return addFeatureCall(component.ref, component.id, args, kwargs);
      },
      "A new feature of this component: add_feature(\"extrude\", profile=..., distance=\"10 mm\", name=\"Base\"). "
      "The feature type comes first; its inputs are given by the names of its schema.");
}

void defineDesignAddFeature(Class<PyDesign>& c) {
  c.def("add_feature",
      [](const PyDesign& design, const py::args& args, const py::kwargs& kwargs) {
        // Targets the design's root component; designOf also raises if the design is closed.
        return addFeatureCall(design.ref, designOf(design.ref).root, args, kwargs);
      },
      "A new feature of the root component: add_feature(type, **inputs, name=\"\").");
}

}  // namespace torv::kest::script
