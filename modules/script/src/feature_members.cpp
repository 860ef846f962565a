/*
 * Registers the Python members of Feature and Reference on their pybind11 classes.
 * defineFeatureMembers calls one helper per group (identity, state, geometry, references, timeline
 * place, inputs, results) and then adds equality, hashing and repr. The helpers bind names,
 * docstrings and default arguments to functions from the included headers or to small lambdas. The
 * lambdas call f.feature() or r.reference() each time a property is read rather than holding a
 * copy, so reads follow later edits to the design.
 */
#include <pybind11/stl.h>

#include "design_edits.hpp"
#include "feature_input_members.hpp"
#include "feature_references.hpp"
#include "feature_results.hpp"
#include "feature_timeline.hpp"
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
  // id.value is the plain integer of the feature id, the same number __hash__ returns.
  c.def_property_readonly("id", [](const PyFeature& f) { return f.feature().id.value; }, "Its id in the design.");
  // Reading goes through featureName and writing through renameFeature, so one property both shows
  // and changes the name.
  c.def_property("name", &featureName, &renameFeature,
      "Its name in the timeline; set it to rename the feature.");
  c.def_property_readonly("type", [](const PyFeature& f) { return f.feature().type; },
      "The feature type's key: \"extrude\", \"fillet\", \"sketch\", ...");
  // Each read makes a new PyComponent on the same design reference with the feature's component
  // id.
  c.def_property_readonly("component", [](const PyFeature& f) { return PyComponent{f.ref, f.feature().component}; },
      "The component the feature is in (whose bodies it works on when none are given).");
  // featureDerived returns None for a feature without Derive data, which is how "any other" is
  // told apart.
  c.def_property_readonly("derived", &featureDerived,
      "For a Derive feature: {path, design, found, resolved, out_of_date, bodies (the source's names), sketches "
      "and parameters (made here)}. None for any other.");
  c.def("update", &updateFeature,
      "A Derive feature: take everything from its file again.");
}

void defineState(Class<PyFeature>& c) {
  c.def_property("suppressed", &featureSuppressed, &setFeatureSuppressed,
      "Whether it is switched off (its bodies pass through); set it to suppress or unsuppress the feature.");
  // frozen holds a pointer to the kept result; the property reports only whether it is set.
  c.def_property_readonly("frozen", [](const PyFeature& f) { return f.feature().frozen != nullptr; },
      "Whether it keeps what it made when its file was saved instead of being computed (Phase 116: "
      "design.freeze).");
  // unfreezeFeature refuses a feature that is not frozen and otherwise clears the kept result as
  // one undo step.
  c.def("unfreeze", &unfreezeFeature,
      "A frozen feature: compute it again from its inputs (it fails again if this program still cannot compute "
      "it).");
  c.def_property_readonly("skipped", [](const PyFeature& f) { return f.feature().skipped; },
      "A pattern's instances that are left out, by name (\"3\"; in a grid \"2.1\": third along, second across).");
  // skipped defaults to True, so skip(3) leaves instance 3 out; the instance is passed on as its
  // str(), so 3 and "3" name the same instance.
  c.def("skip", &skipInstance, "instance"_a, "skipped"_a = true,
      "Leave an instance of a pattern out (or, with skipped=False, put it back): skip(3), skip(\"2.1\"). The "
      "original is not an instance.");
  c.def_property_readonly("health", &featureHealth,
      "\"ok\", \"warning\", \"error\", \"suppressed\", \"rolled_back\" or \"not_computed\".");
}

void defineGeometry(Class<PyFeature>& c) {
  defineFeatureFaces(c);
  // of defaults to None, which asks for the faces from every curve of the profile.
  c.def("side_faces", &featureSideFaces, "of"_a = py::none(),
      "The faces a sweep made from its profile's curves; of=a sketch entity: from that one.");
  c.def("edges", &featureEdges,
      "The edges of the faces it made, on every body, with any filter of body.edges(): "
      "feature.edges(convexity=\"concave\").");
}

void defineReferences(Class<PyFeature>& c) {
  c.def_property_readonly("references", &featureReferences,
      "Everything its inputs refer to (faces, edges, objects, profiles), each with what it means where the "
      "feature is in the timeline.");
  c.def_property_readonly("cross_references", &featureCrossReferences,
      "What it refers to that is another component's: dicts of input (\"\" for something projected into a "
      "sketch), index, component and what.");
  // With its defaults, input "" and index 0, this breaks the first reference projected into a
  // sketch, matching the "" that cross_references uses for projections.
  c.def("break_reference", &breakFeatureReference,
      "input"_a = "", "index"_a = 0,
      "Break a reference to another component (as cross_references lists it): what it gave stays as it is and "
      "follows its source no longer. For something projected into a sketch, and for the face or plane a sketch "
      "lies on.");
  c.def_property_readonly("lost_references", &featureLostReferences,
      "The references that mean nothing any more: repair each with replace() or drop().");
  c.def_property("visible", &featureVisible, &setFeatureVisible,
      "Whether what it has of its own to show is shown: a sketch's curves, a work plane, axis or point. Hiding "
      "it changes nothing it is used for.");
  c.def_property_readonly("group", &featureGroup,
      "The group of the timeline it is in; None if in none.");
}

void defineTimelinePlace(Class<PyFeature>& c) {
  // The answer depends on where the design's marker is, so it can change after design.roll_to
  // without any edit to the feature.
  c.def_property_readonly("rolled_back",
      [](const PyFeature& f) { return designOf(f.ref).isRolledBack(f.feature().id); },
      "After the timeline's marker (design.roll_to): as if it had not been made yet.");
  c.def_property_readonly("depends_on", &featureDependsOn,
      "The features it cannot come before in the timeline: what it is made from.");
  c.def_property_readonly("dependants", &featureDependants,
      "The features that fail without it, directly or through others: what remove(dependants=True) removes "
      "with it.");
  c.def("move_before", &moveFeatureBefore,
      "To just before another feature in the timeline. Refused, naming what is in the way, if it would come "
      "before something it depends on or after something that depends on it. False if it is there already.");
  c.def("move_after", &moveFeatureAfter,
      "To just after another feature; the same rules as move_before.");
  c.def("move_to_end", &moveFeatureToEnd,
      "To the end of the timeline; the same rules as move_before.");
  c.def_property_readonly("message", [](const PyFeature& f) { return f.feature().message; },
      "Why, for a warning or an error.");
  c.def_property_readonly("ok",
      [](const PyFeature& f) {
        auto health = f.feature().health;
        // Only these two healths count as computed; suppressed, rolled_back, not_computed and
        // error all give False.
        return health == model::FeatureHealth::ok || health == model::FeatureHealth::warning;
      },
      "Whether it was computed: health ok or warning (False in error, suppressed, rolled back or not computed "
      "yet).");
}

void defineInputs(Class<PyFeature>& c) {
  c.def_property_readonly("inputs", &featureInputs,
      "Every input by name: an expression, objects, names, an option, a flag, or None.");
  // Indexing reads and sets one input by key with the same conversions as inputs: f["distance"] =
  // "12 mm" is one undo step.
  c.def("__getitem__", &featureInput);
  c.def("__setitem__", &setFeatureInputValue);
  // set takes keyword arguments only, so each key is a Python identifier.
  c.def("set", &setFeatureInputs,
      "Several inputs at once: f.set(distance=\"12 mm\", symmetric=True).");
  c.def("clear", &clearFeatureInput, "Leave an optional input unset.");
  // value gives the computed number; parameter gives the parameter object behind the same input.
  c.def("value", &featureInputNumber,
      "A value input as a number in the design's units.");
  c.def("parameter", &featureInputParameter,
      "The parameter behind a value input (d1, d2, ...).");
}

void defineResults(Class<PyFeature>& c) {
  c.def_property_readonly("bodies", &featureBodies,
      "The bodies it made or changed.");
  c.def_property_readonly("plane", &featurePlane,
      "For a work plane: where it is \u2014 a point of it (origin), its normal and the X a sketch on it starts "
      "from. None for any other feature, or before it has been computed.");
  c.def_property_readonly("cosmetics", &featureCosmetics,
      "What the feature shows without cutting it: the cosmetic threads of a Thread feature or a tapped Hole, "
      "each a dict (label, pitch, length, diameter, internal, left_hand, origin, axis).");
  c.def_property_readonly("thread", &featureThread,
      "For a hole made for a thread: the thread (key, label, major diameter, pitch, tap drill), whether the "
      "hole is tapped with it or only clears it, and how deep the thread goes (None: the whole depth). None "
      "for any other feature.");
  c.def_property_readonly("axis", &featureAxis,
      "For a work axis: a point of it (origin) and its direction. None for any other feature.");
  c.def_property_readonly("point", &featurePoint,
      "For a work point: where it is, (x, y, z). None for any other feature.");
  c.def_property_readonly("sketch", &featureSketch,
      "Its Sketch, for a sketch feature; None for any other.");
  // dependants defaults to False, so a plain remove() leaves the dependants in place to fail.
  c.def("remove", &removeFeature, "dependants"_a = false,
      "Delete it. Its dependants (feature.dependants) are left to fail, or with dependants=True go with it "
      "(their names are returned). Refused while a parameter outside what is deleted reads one of its values.");
}

}  // namespace

void defineFeatureMembers(Class<PyFeature>& c) {
  // The groups are added in turn; none of them defines __eq__, __hash__ or __repr__, which are
  // added last.
  defineIdentity(c);
  defineState(c);
  defineGeometry(c);
  defineReferences(c);
  defineTimelinePlace(c);
  defineInputs(c);
  defineResults(c);
  // Another class is not equal rather than an error (see Design.__eq__).
  // Neither looks the feature up: a wrapper of a deleted one still compares.
  c.def("__eq__", [](const PyFeature& a, const PyFeature& b) { return a.id == b.id && a.ref == b.ref; },
      py::is_operator());
  // The hash uses the id alone, so equal wrappers always share a hash; features with the same id
  // in two designs share one too but compare unequal.
  c.def("__hash__", [](const PyFeature& f) { return f.id.value; });
  // featureRepr gives the text Python shows for a feature.
  c.def("__repr__", &featureRepr);
}

void defineReferenceMembers(Class<PyReference>& c) {
  // key and index together locate the reference inside its feature's inputs, as break_reference's
  // input and index do.
  c.def_property_readonly("input", [](const PyReference& r) { return r.reference().key; }, "The input's key.");
  c.def_property_readonly("index", [](const PyReference& r) { return r.reference().index; },
      "Which of the input's references.");
  // The docstring keeps its wording; what the member gives is "face", "edge"
  // or "vertex" for a named sub-shape.
  c.def_property_readonly("kind", &referenceKind,
      "What the feature refers to: \"object\", \"profile\" or \"subshape\".");
  c.def_property_readonly("what", [](const PyReference& r) { return r.reference().text; },
      "In words: \"the edge between Extrude1/side:7 and Extrude1/end\".");
  c.def_property_readonly("matches", [](const PyReference& r) { return r.reference().matches; },
      "How many things it means where the feature is in the timeline: 1; more if what was named was split; 0: "
      "lost.");
  // lost is just matches == 0, so a split reference with 2 matches is not lost.
  c.def_property_readonly("lost", [](const PyReference& r) { return r.reference().matches == 0; },
      "Whether what it refers to is no longer there (replace it with replace()).");
  c.def_property_readonly("name", &referenceName,
      "The Name, for a face, edge or vertex; None otherwise.");
  // replaceReference takes a single item or a list, as the input itself does.
  c.def("replace", &replaceReference,
      "Put something else in its place: what the input takes (a Name, a body, a profile), or a list of them if "
      "it takes several. To pick the replacement on the bodies as the feature sees them, "
      "design.roll_before(feature) first and roll_to_end() after.");
  c.def("drop", &dropReference,
      "Take it out of the input. Refused for the only reference of an input that is needed.");
  // referenceRepr gives the text Python shows for a reference.
  c.def("__repr__", &referenceRepr);
}

}  // namespace torv::kest::script
