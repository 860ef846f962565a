/*
 * Registers the Python members of the Component and Occurrence classes through pybind11, each
 * bound to a free function from the included headers, with keyword defaults and a docstring.
 * defineComponentMembers and defineOccurrenceMembers receive class objects created elsewhere and
 * fill them in the order the members are to be listed. Joint origins are resolved here: both
 * origin_at members build a list of occurrence ids running down from the top of the design and
 * pass it to jointOriginFrom with the snap word, the picked elements and an optional point. Two
 * Component members are registered once in place, then registered again by
 * resetComponentSignatures after Sketch and Design exist.
 */
#include <pybind11/stl.h>

#include "component_contents.hpp"
#include "component_properties.hpp"
#include "external_designs.hpp"
#include "joint_adders.hpp"
#include "joint_readers.hpp"
#include "member_tables.hpp"
#include "occurrence_members.hpp"
#include "torv/core/error.hpp"
#include "torv/script/script_error.hpp"

// The Component and Occurrence classes' members in their order. What names
// them and where joint origins lie is done here; the editing of occurrences,
// the assembly adders and the links to other files are in their own files.
namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;

namespace {

// On the component itself, reached from the top by the first occurrences
// that place it; it need not be looked up.
PyJointOrigin componentOriginAt(const PyComponent& c, const std::string& snap, const py::args& picks,
                                const py::object& point) {
  // occurrencePathTo is given the component's own id, and nothing is appended after it, whereas
  // occurrencePath below passes a parent's id and then adds the occurrence. The path therefore
  // ends at the component itself.
  return jointOriginFrom(c.ref, occurrencePathTo(designOf(c.ref), c.id), snap, picks, point);
}

// The path runs down to this occurrence through the first places of its
// parent, or through `inside`, a place of that parent, when given.
std::vector<model::OccurrenceId> occurrencePath(const PyOccurrence& o, const py::object& inside) {
  // The design is fetched once and used by both branches.
  const auto& design = designOf(o.ref);
  // Without `inside`, the path runs to the parent component and then reaches this occurrence. For
  // example, if occurrencePathTo(parent) gives [a, b], the result is [a, b, o.id].
  if (inside.is_none()) {
    auto path = occurrencePathTo(design, o.occurrence().parent);
    path.push_back(o.id);
    return path;
  }
  // `inside` must be an Occurrence: the pybind11 cast throws for anything else, before any check
  // on the path is made.
  const auto& through = inside.cast<const PyOccurrence&>().occurrence();
  const auto& here = o.occurrence();
  // The chosen place must be an occurrence of this occurrence's parent component. Otherwise the
  // ids would not form a connected path, so it is refused with both names quoted.
  if (here.parent != through.component)
    raiseScriptError(core::quoted(here.name) + " is not placed in " + core::quoted(through.name) + ".");
  // The path goes to the parent of `through`, then to `through`, then to this occurrence. For
  // example, [a] becomes [a, through.id, o.id], which picks that one place of the parent instead
  // of its first.
  auto path = occurrencePathTo(design, through.parent);
  path.push_back(through.id);
  path.push_back(o.id);
  return path;
}

// Only the path differs from componentOriginAt; the snap word, the picks and the point are passed
// on unchanged.
PyJointOrigin occurrenceOriginAt(const PyOccurrence& o, const std::string& snap, const py::args& picks,
                                 const py::object& point, const py::object& inside) {
  return jointOriginFrom(o.ref, occurrencePath(o, inside), snap, picks, point);
}

// Sketch and Design are registered after Component, and a signature names
// only the classes registered when it is made: these two members are made
// in their place, then made again once both exist (resetComponentSignatures).
// Setting an existing attribute keeps its place among the class's members.
void defineComponentOpenFile(const py::handle& cls) {
  // py::sibling(py::none()) gives the function no earlier overload to chain onto. When
  // resetComponentSignatures builds it again, the new function replaces the old one instead of
  // being added as a second overload.
  py::cpp_function member(&openComponentFile,
      py::name("open_file"), py::is_method(cls), py::sibling(py::none()),
      "The design file placed here, opened to be changed (edit it, save it, then update() this "
      "component).");
  // The member is assigned with setattr, not cls.def. This is what lets the second call overwrite
  // the first in place.
  py::setattr(cls, "open_file", member);
}

void defineComponentAddSketch(const py::handle& cls) {
  // The defaults are plane "xy" and an empty name. addComponentSketch decides what an empty name
  // becomes.
  py::cpp_function member(&addComponentSketch,
      py::name("add_sketch"), py::is_method(cls), py::sibling(py::none()),
      "plane"_a = "xy", "name"_a = "",
      "A new, empty Sketch on one of this component's planes: \"xy\", \"xz\", \"yz\" (or origin(...)); "
      "on a work plane (the feature); or on a flat face of one of its bodies (body.face(n)). On a work "
      "plane or a face it follows it when the design changes.");
  py::setattr(cls, "add_sketch", member);
}

}  // namespace

// The order of these calls is the order of the class's members. For this reason the two
// re-registered members are also defined here, at their own places, and are not left to
// resetComponentSignatures.
void defineComponentMembers(Class<PyComponent>& cls) {
  // Python receives the raw value held in the model's id, not a wrapped id type.
  cls.def_property_readonly("id", [](const PyComponent& c) { return c.component().id.value; },
      "Its id in the design.");
  // The setter goes through renameComponent, which makes the rename one undo step.
  cls.def_property("name", &componentName, &renameComponent,
      "Its name; set it to rename the component (its occurrences are renamed with it).");
  cls.def_property("material", &componentMaterial, &setComponentMaterialNamed,
      "What its bodies are made of unless they have their own. A name the design does not have yet is "
      "taken from the material libraries.");
  cls.def_property("part_number", &componentPartNumber, &setComponentPartNumber,
      "The part number the bill of materials shows; set it to change it.");
  cls.def_property("description", &componentDescription, &setComponentDescription,
      "The description the bill of materials shows; set it to change it.");
  cls.def_property("custom_properties", &componentCustom, &setComponentCustom,
      "Further fields by name (a dict of text); they become columns of the bill of materials.");
  cls.def_property("bom_structure", &componentBomStructure, &setComponentBomStructure,
      "How it counts in a bill of materials: normal, phantom (its children in its place), reference "
      "(left out), purchased (its children not listed).");
  // partsOnly is passed straight to componentBom, which returns one dict per BOM row.
  cls.def("bom", &componentBom,
      "parts_only"_a = false,
      "Its bill of materials: a dict a line (item, level, component, name, part_number, description, "
      "material, quantity, mass of one in the design's mass unit or None, custom). Structured by "
      "levels, or parts_only=True: every part once, quantities multiplied.");
  cls.def("export_bom", &exportComponentBom,
      "path"_a, "parts_only"_a = false,
      "Writes its bill of materials to a .csv or an .xlsx file.");
  cls.def("mass_properties", &componentMassProperties,
      "children"_a = true,
      "As a body's, of its bodies and (children=True) of everything placed in it, in its own "
      "coordinates.");
  // A component is the top one exactly when its id equals the design's root id. No flag is stored
  // for this.
  cls.def_property_readonly("is_root", [](const PyComponent& c) { return c.id == designOf(c.ref).root; },
      "Whether it is the design's own (top) component.");
  cls.def_property_readonly("bodies", &componentBodies,
      "Its bodies, in the order they were made.");
  cls.def_property_readonly("occurrences", &componentOccurrences,
      "The components placed in it.");
  cls.def_property_readonly("features", &componentFeatures,
      "In timeline order.");
  cls.def("origin_visible", &componentOriginVisible,
      "Whether an origin plane (\"xy\", \"xz\", \"yz\"), axis (\"x\", \"y\", \"z\") or the \"point\" "
      "is shown.");
  cls.def("show_origin", &showComponentOrigin,
      "which"_a, "shown"_a = true,
      "Show or hide an origin element (it is there to be used either way).");
  cls.def("origin", &componentOrigin,
      "The id of an origin plane (\"xy\", \"xz\", \"yz\"), axis (\"x\", \"y\", \"z\") or the "
      "\"point\", for an input that takes one.");
  // `at` defaults to None. The placement is read by addChildComponent, not here.
  cls.def("add_component", &addChildComponent,
      "name"_a = "", "at"_a = py::none(),
      "A new, empty component placed here. Returns its occurrence.");
  cls.def("add_component_from", &addComponentFrom,
      "bodies"_a, "name"_a = "",
      "A new component placed here that holds these bodies. The features that make them stay where "
      "they are and go on working on them. Returns its occurrence.");
  cls.def("take", &takeBodies,
      "bodies"_a,
      "Move bodies into this component.");
  // insertComponentFile takes the path, an optional placement and a name. Its result is the new
  // occurrence.
  cls.def("insert", &insertComponentFile,
      "path"_a, "at"_a = py::none(), "name"_a = "",
      "Place another design's file here as an external component: the design keeps a link to the file "
      "and the shapes it has now, not a copy of it. It cannot be changed here. Returns its occurrence.");
  cls.def_property_readonly("external", &componentExternal,
      "For another design's file placed here: {path (as saved, relative to this design's folder), "
      "design (its identifier), stamp, found, resolved, out_of_date}. None for a component of this "
      "design's own.");
  cls.def("update", &updateComponentLink,
      "Take another design's file's shapes again (it has changed): what refers to its bodies follows.");
  cls.def("break_link", &breakComponentLink,
      "Make another design's file placed here this design's own, as it is now.");
  cls.def("save_as_external", &saveComponentAsExternal,
      "path"_a,
      "Write this component - its features, sketches and the components in it - as a design file of "
      "its own, and place that file here instead: what refers to its bodies follows.");
  // This is its place in the member order, between save_as_external and origin_at.
  // resetComponentSignatures later replaces it without moving it.
  defineComponentOpenFile(cls);
  // Unlike Occurrence.origin_at, this has no `inside`: the path always runs through the first
  // occurrences that place the component.
  cls.def("origin_at", &componentOriginAt,
      "snap"_a, "point"_a = py::none(),
      "A joint origin on this component itself (as occurrence.origin_at).");
  // The adders bound here and below (addJoint, addRigidGroup, addComponentPattern and others) come
  // from joint_adders.hpp. This file only fixes their Python signatures and defaults.
  cls.def("add_joint", &addJoint,
      "one"_a, "two"_a, "type"_a = "rigid", "offset"_a = py::none(), "angle"_a = py::none(), "flip"_a = false,
      "name"_a = "",
      "A joint of this component between two origins of what is placed in it "
      "(occurrence.origin_at(...)): the second side's component is moved so that its origin meets the "
      "first, face to face (flip=True: the same way), offset along the first's axes and turned by "
      "angle about its Z. A grounded component does not move.");
  cls.def("add_as_built_joint", &addAsBuiltJoint,
      "one"_a, "two"_a, "type"_a = "revolute", "name"_a = "",
      "An as-built joint: `two` (an occurrence) stays where it is, related to the origin `one` - the "
      "axis of a revolute, for one; nothing moves.");
  cls.def("add_rigid_group", &addRigidGroup,
      "occurrences"_a, "name"_a = "",
      "Occurrences placed here that move as one, keeping the places they have now. Returns its id.");
  cls.def("add_component_pattern", &addComponentPattern,
      "occurrences"_a, "axis"_a, "count"_a, "distance"_a = py::none(), "angle"_a = py::none(), "name"_a = "",
      "Occurrences placed here repeated: a row along an axis (distance: from one to the next) or a "
      "ring round it (angle: the whole of it; True or 360: evenly all round). count includes what is "
      "repeated. Returns its id; the instances follow it.");
  cls.def("add_exploded_view", &addExplodedView,
      "name"_a = "",
      "A new, empty exploded view of this component; returns its id (design.explode adds its steps).");
  cls.def("capture_position", &capturePosition,
      "name"_a = "",
      "A positional representation of every free motion of this component's joints as they are now; "
      "returns its id.");
  cls.def("add_position", &addPosition,
      "name"_a, "values"_a,
      "A positional representation: [(joint, \"angle\" | \"slide\" | \"x\" | \"y\", value), ...], a "
      "value typed or a number in the design's units. Returns its id.");
  // The plane is an integer id, as returned by origin(...). It is passed as is to
  // mirrorComponentOf.
  cls.def("mirror_component", &mirrorComponentOf,
      "occurrence"_a, "plane"_a, "name"_a = "",
      "A new component placed here holding the mirror image of the occurrence's bodies in the plane "
      "(an origin or work plane of this component): it follows the original. Returns its occurrence.");
  cls.def("add_motion_link", &addMotionLink,
      "first"_a, "second"_a, "first_key"_a = "angle", "second_key"_a = "angle", "ratio"_a = 1.0,
      "offset"_a = py::none(), "name"_a = "",
      "The second joint's motion follows the first's: ratio times it, plus offset (a gear pair: angle "
      "to angle, ratio -teeth1/teeth2; a rack: angle to slide, ratio the pinion's pitch radius as a "
      "length). Returns its id.");
  cls.def_property_readonly("joints", [](const PyComponent&) -> py::object { notAvailableYet("Component.joints"); },
      "The joints that belong to it.");
  cls.def("derive", &deriveFromFile,
      "path"_a, "bodies"_a = true, "sketches"_a = false, "parameters"_a = false, "mirror"_a = "none",
      "scale"_a = "1", "name"_a = "",
      "A Derive feature: another design's bodies (True: all; a list of their names), sketches (True: "
      "every one on an origin plane; a list) and user parameters (True: all; a list) taken into this "
      "component, following that file when updated. mirror: \"none\", \"xy\", \"xz\", \"yz\"; scale: a "
      "number. Its sketches can be extruded, its parameters read; they are read-only copies of the "
      "source's.");
  // A second occurrence shares the given component; `at` is optional, as for add_component.
  cls.def("add_occurrence", &addOccurrence,
      "component"_a, "at"_a = py::none(),
      "Another occurrence of an existing component.");
  // The shape is taken as it is, without a feature to remake it.
  cls.def("add_body", &addComponentBody,
      "shape"_a, "name"_a = "",
      "A body given as a shape (it has no feature).");
  defineComponentAddFeature(cls);
  // This is the first registration, made before Sketch exists; resetComponentSignatures repeats
  // it.
  defineComponentAddSketch(cls);
  cls.def_property_readonly("sketches", &componentSketches,
      "Its sketches, in the timeline's order.");
  // Two handles are equal only if they share both the design reference and the component id. The
  // same id in another design compares unequal.
  cls.def("__eq__", [](const PyComponent& a, const PyComponent& b) { return a.ref == b.ref && a.id == b.id; },
      py::is_operator());
  // The hash uses only the id, so equal handles always hash alike. Components of different designs
  // with the same id collide but stay unequal.
  cls.def("__hash__", [](const PyComponent& c) { return c.id.value; });
  cls.def("__repr__", &componentRepr);
}


// Same pattern as defineComponentMembers: the order of the calls is the order of the members.
void defineOccurrenceMembers(Class<PyOccurrence>& cls) {
  // `inside` defaults to None, which makes occurrencePath use the first places of the parent.
  cls.def("origin_at", &occurrenceOriginAt,
      "snap"_a, "point"_a = py::none(), "inside"_a = py::none(),
      "A joint origin on this occurrence: origin_at(\"centre\", edge), \"middle\" (edge), "
      "\"face_centre\" (face), \"vertex\" (vertex), \"point\" (point=work point), \"origin\", "
      "\"between_faces\" (face, face), \"edges_crossing\" (edge, edge). The faces, edges and vertices "
      "are those of its component's bodies.");
  // As with Component.id, the raw value of the occurrence's id is returned.
  cls.def_property_readonly("id", [](const PyOccurrence& o) { return o.occurrence().id.value; },
      "Its id in the design.");
  cls.def_property_readonly("name", [](const PyOccurrence& o) { return o.occurrence().name; },
      "\"Bracket:2\".");
  // Each read builds a fresh PyComponent from the design reference and the stored id. Comparing
  // results needs __eq__, not `is`.
  cls.def_property_readonly("component",
      [](const PyOccurrence& o) -> py::object { return py::cast(PyComponent{o.ref, o.occurrence().component}); },
      "What is placed.");
  // The parent is the component the occurrence is placed in, wrapped the same way as `component`.
  cls.def_property_readonly("parent",
      [](const PyOccurrence& o) -> py::object { return py::cast(PyComponent{o.ref, o.occurrence().parent}); },
      "Where it is placed.");
  // The getter and setter are occurrenceTransform and setOccurrenceTransform. The setter accepts
  // either sixteen numbers or (x, y, z).
  cls.def_property("transform", &occurrenceTransform, &setOccurrenceTransform,
      "Sixteen numbers, row by row; set it with those or with (x, y, z).");
  cls.def_property("visible", &occurrenceVisible, &setOccurrenceVisible,
      "Whether it is shown; set it to show or hide it (design state: saved and undone).");
  cls.def_property("flexible", &occurrenceFlexible, &setOccurrenceFlexible,
      "A sub-assembly placed here that may move within itself independently of its other places "
      "(True), or as its component is (False).");
  cls.def_property("grounded", &occurrenceGrounded, &setOccurrenceGrounded,
      "Whether it is fixed where it is (the assembly solver does not move it); set it to ground or "
      "free it.");
  cls.def_property("appearance", &occurrenceAppearance, &setOccurrenceAppearance,
      "A look of this occurrence's own, drawn instead of its bodies' (as Body.appearance is given); "
      "None for none.");
  // removeOccurrence takes no arguments besides the occurrence.
  cls.def("remove", &removeOccurrence,
      "A component left with no occurrence goes with all it holds.");
  cls.def("copy", &copyOccurrence,
      "at"_a = py::none(),
      "Another occurrence of the same component, beside this one (copy and paste): they share "
      "everything but their place.");
  cls.def("copy_new", &copyOccurrenceNew,
      "at"_a = py::none(), "name"_a = "",
      "An independent copy (Paste New): a new component with copies of this one's features, sketches "
      "and bodies. Changing one leaves the other.");
  // The place is an index among the parent's occurrences, 0 being the first.
  cls.def("move_to", &moveOccurrenceTo,
      "place"_a,
      "Its place among its parent's occurrences (0 is the first).");
  // Equality and hashing follow the Component rules: the same design reference and the same id.
  cls.def("__eq__", [](const PyOccurrence& a, const PyOccurrence& b) { return a.ref == b.ref && a.id == b.id; },
      py::is_operator());
  cls.def("__hash__", [](const PyOccurrence& o) { return o.id.value; });
  cls.def("__repr__", &occurrenceRepr);
}


// This must run after Sketch and Design are registered, so that the rebuilt signatures can name
// them. It looks up the Python type already registered for PyComponent.
void resetComponentSignatures() {
  const auto cls = py::type::of<PyComponent>();
  defineComponentOpenFile(cls);
  defineComponentAddSketch(cls);
}

}  // namespace torv::kest::script
