/*
 * Registers the Python-facing members of Design and Group on their pybind11 classes. Each define
 * helper takes the class and adds one topic's properties and methods. It binds them to free
 * functions or to small lambdas that resolve the design through designOf before reading it.
 * defineDesignDocumentMembers runs the five Design helpers in turn, while equality and repr, and
 * the Group members, have their own entry points. The docstrings given here are what Python's
 * help() shows scripts.
 */
#include <pybind11/stl.h>

#include "design_core.hpp"
#include "design_edits.hpp"
#include "feature_timeline.hpp"
#include "material_access.hpp"
#include "member_stubs.hpp"
#include "torv/script/script_error.hpp"

// Design's members as a document, a structure, a timeline and an undo
// history, and the two small classes that go with them.
namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;
using namespace member_types;

namespace {

void defineDocument(Class<PyDesign>& c) {
  // A read-only property takes only a getter; this one reads the identifier off the model on each
  // access.
  c.def_property_readonly("identifier", [](const PyDesign& d) { return designOf(d.ref).identifier; },
      "The identifier the design keeps across saves and renames (how external links know it).");
  c.def_property_readonly("path", &designPath,
      "The file it was opened from or last saved to; None for a design never saved.");
  c.def_property_readonly("freezable", &designFreezable,
      "The features that fail now and computed when the file was saved by another geometry kernel: what "
      "freeze() can keep (KEST-04-08-003).");
  // freezeFeature refuses a feature of another design and makes its change as one undo step named
  // after the feature.
  c.def("freeze", &freezeFeature, "feature"_a,
      "Keep, for a feature in freezable, what it made when the file was saved: it is no longer computed (a "
      "warning says so) and what follows it works on those bodies. feature.unfreeze() computes it again.");
  c.def_property_readonly("notes",
      [](const PyDesign& d) {
        (void)designOf(d.ref);
        return d.ref->notes;
      },
      "What opening its file said, in sentences: what could not be read or found, and - when its results were "
      "made by another kernel - every feature whose health and every body whose mass properties differ now "
      "(Phase 116). Empty for a design not opened from a file.");
  c.def_property_readonly("units", &designUnits,
      "The design's units: a dict of length, angle, mass and time symbols, and the precision shown.");
  // Every argument defaults to None, and setDesignUnits leaves a slot unchanged when its argument
  // is None, so set_units(length="mm") alters only the length unit.
  c.def("set_units", &setDesignUnits,
      "length"_a = py::none(), "angle"_a = py::none(), "mass"_a = py::none(), "time"_a = py::none(),
      "precision"_a = py::none(), "How values are shown and typed. No value changes.");
  // def_property pairs a getter with a setter: assigning design.author goes through
  // setDesignAuthor as one undo step named "Edit properties".
  c.def_property("author", &designAuthor, &setDesignAuthor,
      "The author written in the file's properties; set it to change it.");
  // part_number and description are fields of the design's properties record; their setters copy
  // the record, replace one field and put it back whole in one undo step.
  c.def_property("part_number", &designPartNumber, &setDesignPartNumber,
      "The design's part number (its top component's); set it to change it.");
  c.def_property("description", &designDescription, &setDesignDescription,
      "The design's own description (its top component's, for the bill of materials); set it to change it.");
}

void defineMaterialsAndMeasuring(Class<PyDesign>& c) {
  c.def_property_readonly("parameters",
      [](const PyDesign& d) {
        (void)designOf(d.ref);
        // A PyParameters wrapper is built from the holder alone on each access.
        return PyParameters{d.ref};
      },
      "Its parameters: look one up by name (design.parameters[\"width\"]), add with add().");
  c.def_property_readonly("materials", &designMaterials,
      "The materials the design has its own definition of, each a dict of its figures.");
  c.def("material", &designMaterial,
      "The design's definition of a material, or None.");
  c.def("define_material", &defineMaterial,
      "A material of the design's own, or new figures for one it has: density (kg/m^3), youngs_modulus (GPa), "
      "poissons_ratio, yield_strength and ultimate_strength (MPa), thermal_expansion (um/(m K)), "
      "thermal_conductivity (W/(m K)), specific_heat (J/(kg K)), category, color (0xRRGGBB), metalness, "
      "roughness. It starts from what the design has, else from the libraries' material of that name.");
  c.def("remove_material", &removeDesignMaterial,
      "Refused while anything is made of it.");
  c.def("mass_properties", &designMassProperties,
      "bodies"_a = py::none(),
      "Of the whole design as it is assembled, or of the bodies given (each in its own component's "
      "coordinates). See Body.mass_properties.");
  // Only a is required; b, a_in and b_in default to None, so measure(x) describes one thing and
  // measure(x, y) adds the comparison keys.
  c.def("measure", &designMeasure, "a"_a,
      "b"_a = py::none(), "a_in"_a = py::none(), "b_in"_a = py::none(),
      "Measure a face, an edge or a corner (a Name), or a plane, an axis or a point: {'a': {kind, what, point, "
      "area / length / radius / diameter / direction}}; with a second thing also 'b', 'distance' (the least), "
      "'point_a', 'point_b', 'delta' (from a to b along x, y, z) and 'angle' (None when one has no direction). "
      "a_in / b_in: the occurrence (or list of them, from the design down) of the instance a thing is in.");
}

void defineStructure(Class<PyDesign>& c) {
  // Each access builds a fresh PyComponent for the root id; no wrapper is cached.
  c.def_property_readonly("root", [](const PyDesign& d) { return PyComponent{d.ref, designOf(d.ref).root}; },
      "The top component.");
  c.def_property_readonly("components", &designComponents,
      "Every component, the root first.");
  c.def_property_readonly("bodies", &designBodies,
      "Every body of every component.");
  c.def_property_readonly("features", &designFeatures, "The timeline.");
  c.def_property_readonly("groups", &designGroups,
      "The groups of features in the timeline.");
  // name defaults to an empty string, which addGroup takes as the request for an automatic name.
  c.def("add_group", &addGroup, "features"_a,
      "name"_a = "",
      "Make a group of features that follow one another in the timeline (none in a group already). Without a "
      "name: Group1, Group2, ...");
  c.def_property_readonly("cross_references", &designCrossReferences,
      "Every reference from a feature of one component to something of another, in the timeline's order.");
  c.def_property_readonly("views", &viewNames,
      "The names of the views kept with the design (design.view(name) for one).");
  c.def("view", &designView,
      "A kept view as a dict: eye (the direction from the model to the eye), up, target, centre (the middle of "
      "the picture in the camera's own coordinates), height (how much of the model the picture shows, bottom "
      "to top) and perspective.");
  // The defaults give an upright orthographic view: up along +z, aimed at the origin, centre (0,
  // 0) and height 100. saveDesignView scales target, centre and height by the design's length
  // factor but stores eye and up as given.
  c.def("save_view",
      &saveDesignView,
      "name"_a, "eye"_a, "up"_a = py::make_tuple(0.0, 0.0, 1.0), "target"_a = py::make_tuple(0.0, 0.0, 0.0),
      "centre"_a = py::make_tuple(0.0, 0.0), "height"_a = 100.0, "perspective"_a = false,
      "Keep a view with the design under a name (a view of that name is replaced). Lengths are in the design's "
      "unit.");
  c.def("remove_view", &removeView, "Forget a kept view.");
}

void defineTimeline(Class<PyDesign>& c) {
  c.def_property_readonly("marker", &designMarker,
      "The feature the timeline's marker stands before; None when it is at the end (nothing rolled back).");
  c.def("roll_to", &rollTo,
      "Roll the timeline back (or forward) to just after a feature: the design is as it was there, the later "
      "features are rolled_back, and new features are added there. Edit the feature, then roll_to_end().");
  c.def("roll_before", &rollBefore,
      "The marker to just before a feature.");
  c.def("roll_to_end", &rollToEnd,
      "The marker back to the end of the timeline: everything is computed again.");
  c.def("feature", &featureNamed, "A feature by its name.");
  c.def_property_readonly("errors", &designErrors, "The features in error.");
  c.def_property_readonly("feature_types", &designFeatureTypes,
      "The feature types and their inputs: the schema add_feature() goes by.");
  // The members for adding features are registered last in the timeline group, after
  // feature_types, which describes the schema they follow.
  defineDesignAddFeature(c);
}

void defineUndo(Class<PyDesign>& c) {
  // The holder goes through designOf before the transaction wrapper is made. The wrapper carries
  // the holder and the step name, which is "Script" unless one is given.
  c.def("transaction",
      [](const PyDesign& d, const std::string& name) {
        (void)designOf(d.ref);
        return PyTransaction{d.ref, name};
      },
      "name"_a = "Script", "One undo step, regenerated once at its end; an exception inside undoes it all.");
  c.def("regenerate", &regenerated, "everything"_a = false,
      "Bring the bodies up to date now. Returns what was recomputed and how many errors and warnings there are.");
  c.def_property_readonly("needs_regeneration", [](const PyDesign& d) { return designOf(d.ref).needsRegen(); },
      "Whether a change has left features to compute again (regenerate() does).");
  // The design itself refuses both while a transaction is open on it.
  c.def("undo", [](const PyDesign& d) { return designOf(d.ref).undo(); }, "False if there is nothing to undo.");
  c.def("redo", [](const PyDesign& d) { return designOf(d.ref).redo(); },
      "Do again what undo last undid; False if there is nothing to redo.");
  c.def_property_readonly("undo_names", [](const PyDesign& d) { return designOf(d.ref).undoNames(); },
      "What undo would undo, most recent first.");
  // path defaults to None, meaning the holder's current path; a design never saved must be given
  // one.
  c.def("save", &saveDesignFile, "path"_a = py::none(),
      "Write the design to its file, or to `path` (which becomes its file).");
}

}  // namespace

// Entry point for the Design members: runs the five topic helpers above in turn on the same class.
void defineDesignDocumentMembers(Class<PyDesign>& c) {
  defineDocument(c);
  defineMaterialsAndMeasuring(c);
  defineStructure(c);
  defineTimeline(c);
  defineUndo(c);
}

// Equality is identity of the holder. Two wrappers made from one holder compare equal, while the
// same file opened twice through openDesignFile gets two holders and compares unequal.
void defineDesignProtocolMembers(Class<PyDesign>& c) {
  // Another class is not equal rather than an error (the operator answers
  // NotImplemented), so `design == None` and `in` over mixed lists work.
  c.def("__eq__",
      [](const PyDesign& a, const PyDesign& b) {
        (void)designOf(a.ref);
        return a.ref == b.ref;
      },
      py::is_operator());
  // repr shows the root component's name and the feature count, for example <Design Bracket: 12
  // features>.
  c.def("__repr__", &designRepr);
}

// PyGroup has its own class; its members are bound to free functions in the same pattern as
// Design's.
void defineGroupMembers(Class<PyGroup>& c) {
  c.def_property("name", &groupName, &renameGroup,
      "Its name in the timeline; set it to rename the group.");
  c.def_property("collapsed", &groupCollapsed, &setGroupCollapsed,
      "Whether the timeline shows the group closed; set it to close or open it.");
  c.def_property_readonly("features", &groupFeatures,
      "In the timeline's order.");
  c.def("remove", &removeGroup, "The group goes; its features stay.");
  c.def("__repr__", &groupRepr);
}

}  // namespace torv::kest::script
