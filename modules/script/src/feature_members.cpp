#include <pybind11/stl.h>

#include "design_edits.hpp"
#include "member_stubs.hpp"
#include "torv/script/script_error.hpp"

// Feature: one step of the timeline; Reference: one thing an input of a
// feature refers to.
namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;
using namespace member_types;

namespace {

void defineIdentity(Class<PyFeature>& c) {
  c.def_property_readonly("id", [](const PyFeature& f) { return f.feature().id.value; }, "Its id in the design.");
  c.def_property("name", notYet<Text, const PyFeature&>("Feature.name"),
      notYet<void, const PyFeature&, const Text&>("Feature.name"),
      "Its name in the timeline; set it to rename the feature.");
  c.def_property_readonly("type", [](const PyFeature& f) { return f.feature().type; },
      "The feature type's key: \"extrude\", \"fillet\", \"sketch\", ...");
  c.def_property_readonly("component", [](const PyFeature& f) { return PyComponent{f.ref, f.feature().component}; },
      "The component the feature is in (whose bodies it works on when none are given).");
  c.def_property_readonly("derived", &featureDerived,
      "For a Derive feature: {path, design, found, resolved, out_of_date, bodies (the source's names), sketches "
      "and parameters (made here)}. None for any other.");
  c.def("update", &updateFeature,
      "A Derive feature: take everything from its file again.");
}

void defineState(Class<PyFeature>& c) {
  c.def_property("suppressed", &featureSuppressed, &setFeatureSuppressed,
      "Whether it is switched off (its bodies pass through); set it to suppress or unsuppress the feature.");
  c.def_property_readonly("frozen", [](const PyFeature& f) { return f.feature().frozen != nullptr; },
      "Whether it keeps what it made when its file was saved instead of being computed (Phase 116: "
      "design.freeze).");
  c.def("unfreeze", &unfreezeFeature,
      "A frozen feature: compute it again from its inputs (it fails again if this program still cannot compute "
      "it).");
  c.def_property_readonly("skipped", [](const PyFeature& f) { return f.feature().skipped; },
      "A pattern's instances that are left out, by name (\"3\"; in a grid \"2.1\": third along, second across).");
  c.def("skip", &skipInstance, "instance"_a, "skipped"_a = true,
      "Leave an instance of a pattern out (or, with skipped=False, put it back): skip(3), skip(\"2.1\"). The "
      "original is not an instance.");
  c.def_property_readonly("health", notYet<Text, const PyFeature&>("Feature.health"),
      "\"ok\", \"warning\", \"error\", \"suppressed\", \"rolled_back\" or \"not_computed\".");
}

void defineGeometry(Class<PyFeature>& c) {
  defineFeatureFaces(c);
  c.def("side_faces", notYet<List, const PyFeature&, Object>("Feature.side_faces"), "of"_a = py::none(),
      "The faces a sweep made from its profile's curves; of=a sketch entity: from that one.");
  c.def("edges", notYet<List, const PyFeature&, Kwargs>("Feature.edges"),
      "The edges of the faces it made, on every body, with any filter of body.edges(): "
      "feature.edges(convexity=\"concave\").");
}

void defineReferences(Class<PyFeature>& c) {
  c.def_property_readonly("references", notYet<List, const PyFeature&>("Feature.references"),
      "Everything its inputs refer to (faces, edges, objects, profiles), each with what it means where the "
      "feature is in the timeline.");
  c.def_property_readonly("cross_references", notYet<List, const PyFeature&>("Feature.cross_references"),
      "What it refers to that is another component's: dicts of input (\"\" for something projected into a "
      "sketch), index, component and what.");
  c.def("break_reference", notYet<void, const PyFeature&, const Text&, Int>("Feature.break_reference"),
      "input"_a = "", "index"_a = 0,
      "Break a reference to another component (as cross_references lists it): what it gave stays as it is and "
      "follows its source no longer. For something projected into a sketch, and for the face or plane a sketch "
      "lies on.");
  c.def_property_readonly("lost_references", notYet<List, const PyFeature&>("Feature.lost_references"),
      "The references that mean nothing any more: repair each with replace() or drop().");
  c.def_property("visible", notYet<bool, const PyFeature&>("Feature.visible"),
      notYet<void, const PyFeature&, bool>("Feature.visible"),
      "Whether what it has of its own to show is shown: a sketch's curves, a work plane, axis or point. Hiding "
      "it changes nothing it is used for.");
  c.def_property_readonly("group", notYet<Object, const PyFeature&>("Feature.group"),
      "The group of the timeline it is in; None if in none.");
}

void defineTimelinePlace(Class<PyFeature>& c) {
  c.def_property_readonly("rolled_back",
      [](const PyFeature& f) { return designOf(f.ref).isRolledBack(f.feature().id); },
      "After the timeline's marker (design.roll_to): as if it had not been made yet.");
  c.def_property_readonly("depends_on", notYet<List, const PyFeature&>("Feature.depends_on"),
      "The features it cannot come before in the timeline: what it is made from.");
  c.def_property_readonly("dependants", notYet<List, const PyFeature&>("Feature.dependants"),
      "The features that fail without it, directly or through others: what remove(dependants=True) removes "
      "with it.");
  c.def("move_before", notYet<bool, const PyFeature&, const PyFeature&>("Feature.move_before"),
      "To just before another feature in the timeline. Refused, naming what is in the way, if it would come "
      "before something it depends on or after something that depends on it. False if it is there already.");
  c.def("move_after", notYet<bool, const PyFeature&, const PyFeature&>("Feature.move_after"),
      "To just after another feature; the same rules as move_before.");
  c.def("move_to_end", notYet<bool, const PyFeature&>("Feature.move_to_end"),
      "To the end of the timeline; the same rules as move_before.");
  c.def_property_readonly("message", [](const PyFeature& f) { return f.feature().message; },
      "Why, for a warning or an error.");
  c.def_property_readonly("ok",
      [](const PyFeature& f) {
        auto health = f.feature().health;
        return health == model::FeatureHealth::ok || health == model::FeatureHealth::warning;
      },
      "Whether it was computed: health ok or warning (False in error, suppressed, rolled back or not computed "
      "yet).");
}

void defineInputs(Class<PyFeature>& c) {
  c.def_property_readonly("inputs", notYet<Dict, const PyFeature&>("Feature.inputs"),
      "Every input by name: an expression, objects, names, an option, a flag, or None.");
  c.def("__getitem__", notYet<Object, const PyFeature&, const Text&>("Feature.__getitem__"));
  c.def("__setitem__", notYet<void, const PyFeature&, const Text&, Object>("Feature.__setitem__"));
  c.def("set", notYet<void, const PyFeature&, Kwargs>("Feature.set"),
      "Several inputs at once: f.set(distance=\"12 mm\", symmetric=True).");
  c.def("clear", notYet<void, const PyFeature&, const Text&>("Feature.clear"), "Leave an optional input unset.");
  c.def("value", notYet<double, const PyFeature&, const Text&>("Feature.value"),
      "A value input as a number in the design's units.");
  c.def("parameter", notYet<PyParameter, const PyFeature&, const Text&>("Feature.parameter"),
      "The parameter behind a value input (d1, d2, ...).");
}

void defineResults(Class<PyFeature>& c) {
  c.def_property_readonly("bodies", notYet<List, const PyFeature&>("Feature.bodies"),
      "The bodies it made or changed.");
  c.def_property_readonly("plane", notYet<Object, const PyFeature&>("Feature.plane"),
      "For a work plane: where it is \u2014 a point of it (origin), its normal and the X a sketch on it starts "
      "from. None for any other feature, or before it has been computed.");
  c.def_property_readonly("cosmetics", notYet<List, const PyFeature&>("Feature.cosmetics"),
      "What the feature shows without cutting it: the cosmetic threads of a Thread feature or a tapped Hole, "
      "each a dict (label, pitch, length, diameter, internal, left_hand, origin, axis).");
  c.def_property_readonly("thread", notYet<Object, const PyFeature&>("Feature.thread"),
      "For a hole made for a thread: the thread (key, label, major diameter, pitch, tap drill), whether the "
      "hole is tapped with it or only clears it, and how deep the thread goes (None: the whole depth). None "
      "for any other feature.");
  c.def_property_readonly("axis", notYet<Object, const PyFeature&>("Feature.axis"),
      "For a work axis: a point of it (origin) and its direction. None for any other feature.");
  c.def_property_readonly("point", notYet<Object, const PyFeature&>("Feature.point"),
      "For a work point: where it is, (x, y, z). None for any other feature.");
  c.def_property_readonly("sketch", notYet<Object, const PyFeature&>("Feature.sketch"),
      "Its Sketch, for a sketch feature; None for any other.");
  c.def("remove", notYet<Texts, const PyFeature&, bool>("Feature.remove"), "dependants"_a = false,
      "Delete it. Its dependants (feature.dependants) are left to fail, or with dependants=True go with it "
      "(their names are returned). Refused while a parameter outside what is deleted reads one of its values.");
}

}  // namespace

void defineFeatureMembers(Class<PyFeature>& c) {
  defineIdentity(c);
  defineState(c);
  defineGeometry(c);
  defineReferences(c);
  defineTimelinePlace(c);
  defineInputs(c);
  defineResults(c);
  // Another class is not equal rather than an error (see Design.__eq__).
  c.def("__eq__",
      [](const PyFeature& a, const PyFeature& b) { return a.feature().id == b.id && a.ref == b.ref; },
      py::is_operator());
  c.def("__hash__", [](const PyFeature& f) { return f.feature().id.value; });
  c.def("__repr__", &plainRepr<PyFeature>);
}

void defineReferenceMembers(Class<PyReference>& c) {
  c.def_property_readonly("input", notYet<Text, const PyReference&>("Reference.input"), "The input's key.");
  c.def_property_readonly("index", notYet<Int, const PyReference&>("Reference.index"),
      "Which of the input's references.");
  // The docstring keeps its wording; what the member gives is "face", "edge"
  // or "vertex" for a named sub-shape.
  c.def_property_readonly("kind", notYet<Text, const PyReference&>("Reference.kind"),
      "What the feature refers to: \"object\", \"profile\" or \"subshape\".");
  c.def_property_readonly("what", notYet<Text, const PyReference&>("Reference.what"),
      "In words: \"the edge between Extrude1/side:7 and Extrude1/end\".");
  c.def_property_readonly("matches", notYet<Int, const PyReference&>("Reference.matches"),
      "How many things it means where the feature is in the timeline: 1; more if what was named was split; 0: "
      "lost.");
  c.def_property_readonly("lost", notYet<bool, const PyReference&>("Reference.lost"),
      "Whether what it refers to is no longer there (replace it with replace()).");
  c.def_property_readonly("name", notYet<Object, const PyReference&>("Reference.name"),
      "The Name, for a face, edge or vertex; None otherwise.");
  c.def("replace", notYet<void, const PyReference&, Object>("Reference.replace"),
      "Put something else in its place: what the input takes (a Name, a body, a profile), or a list of them if "
      "it takes several. To pick the replacement on the bodies as the feature sees them, "
      "design.roll_before(feature) first and roll_to_end() after.");
  c.def("drop", notYet<void, const PyReference&>("Reference.drop"),
      "Take it out of the input. Refused for the only reference of an input that is needed.");
  c.def("__repr__", &plainRepr<PyReference>);
}

}  // namespace torv::kest::script
