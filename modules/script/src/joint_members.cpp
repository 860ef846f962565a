/*
 * Registers the members that scripts see on the JointOrigin and Joint pybind11 classes. Getters
 * call the readers in joint_readers and joint_edits, and setters call the edit functions, each of
 * which is its own undo step. lock and unlock share lockJoint and differ only in the flag.
 * Equality compares the wrapper's ref and id, not the joint's contents.
 */
#include <pybind11/stl.h>

#include "joint_edits.hpp"
#include "joint_readers.hpp"
#include "member_tables.hpp"
#include "occurrence_members.hpp"
#include "torv/script/script_error.hpp"

// The JointOrigin and Joint classes' members in their order. Reading what
// a joint is and where its sides are is done here; changing and driving
// joints is in joint_edits.
namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;

void defineJointOriginMembers(Class<PyJointOrigin>& cls) {
  // Reports the kind that jointOriginKindName gives for the stored snap.
  cls.def_property_readonly("snap",
      [](const PyJointOrigin& o) { return std::string(model::jointOriginKindName(o.origin.snap)); },
      "How the origin was found: \"centre\", \"middle\", \"end\", \"corner\", \"face\", \"fixed\", ...");
  cls.def("__repr__", &jointOriginRepr);
}


void defineJointMembers(Class<PyJoint>& cls) {
  // The id is read from the joint record, while __eq__ compares the id held in the wrapper.
  cls.def_property_readonly("id", [](const PyJoint& j) { return j.joint().id; },
      "Its id in the design.");
  cls.def_property("name", &jointName, &renameJoint,
      "Its name; set it to rename the joint.");
  cls.def_property("type", &jointType, &setJointType,
      "\"rigid\", \"revolute\", \"slider\", \"cylindrical\", \"pin_slot\", \"planar\" or \"ball\"; set "
      "it to change the type.");
  cls.def_property_readonly("health", &jointHealth,
      "\"ok\", \"warning\", \"error\", \"suppressed\" or \"not_computed\", as the last placing left it.");
  cls.def_property_readonly("message", [](const PyJoint& j) { return j.joint().message; },
      "Why it is in error or has a warning; empty when it is fine.");
  cls.def_property_readonly("component",
      [](const PyJoint& j) -> py::object { return py::cast(PyComponent{j.ref, j.joint().component}); },
      "The component the joint belongs to (whose occurrences it places).");
  // jointSideDict fills in only the snap and the last occurrence of the side's path.
  cls.def_property_readonly("one", [](const PyJoint& j) { return jointSideDict(j.ref, j.joint().one); },
      "Its first side: a dict of the occurrence path, the origin's snap and what it is on.");
  cls.def_property_readonly("two", [](const PyJoint& j) { return jointSideDict(j.ref, j.joint().two); },
      "Its second side: a dict of the occurrence path, the origin's snap and what it is on.");
  cls.def_property("flip", &jointFlip, &setJointFlip,
      "Whether the second origin's Z points the same way as the first's (the default is face to face); "
      "set it to flip.");
  cls.def_property("suppressed", &jointSuppressed, &setJointSuppressed,
      "Whether it is switched off (it places nothing); set it to suppress or unsuppress the joint.");
  // Any subset of the four keywords may be given; they are applied together or not at all.
  cls.def("set", &setJointValues,
      "Its values: offset_x, offset_y, offset_z (along the first origin's axes), angle (about its Z); "
      "numbers in the design's units or expressions.");
  cls.def("value", &jointValue,
      "The parameter of one of its values: \"offset_x\", \"offset_y\", \"offset_z\" or \"angle\".");
  cls.def_property_readonly("motion", &jointMotion,
      "How far it has moved along what it leaves free, now: angle (revolute, cylindrical, pin-slot, "
      "planar), slide (slider, cylindrical, pin-slot), x and y (planar), turn (ball); none for a rigid "
      "joint.");
  cls.def("drive", &driveJoint,
      "Drive what it leaves free at a value: drive(angle=30) or drive(slide=\"stroke / 2\"); None: "
      "free again.");
  cls.def("limits", &setJointLimits,
      "key"_a, "least"_a = py::none(), "most"_a = py::none(), "rest"_a = py::none(),
      "Limits of a motion it leaves free (\"angle\", \"slide\", \"x\", \"y\"): the least, the most, "
      "the rest value; None: none.");
  // The lambda fixes the flag; the key defaults to "angle" for both lock and unlock.
  cls.def("lock", [](const PyJoint& j, const std::string& key) { lockJoint(j, key, true); },
      "key"_a = "angle",
      "Hold a motion where it is now.");
  cls.def("unlock", [](const PyJoint& j, const std::string& key) { lockJoint(j, key, false); },
      "key"_a = "angle",
      "Free the motion `key` (\"angle\", \"slide\", ...) that lock() held at its present value.");
  cls.def_property_readonly("settings", &jointSettings,
      "Each motion's drive, lock and limits that are set: {key: {drive, locked, least, most, rest}}.");
  cls.def("remove", &removeJoint,
      "Delete the joint and the parameters of its offsets and angle (one undo step).");
  // Two wrappers are equal when they share a ref and an id, even if the joint is gone. With
  // is_operator, pybind11 returns NotImplemented when the other side is not a Joint.
  cls.def("__eq__", [](const PyJoint& a, const PyJoint& b) { return a.ref == b.ref && a.id == b.id; },
      py::is_operator());
  cls.def("__repr__", &jointRepr);
}


}  // namespace torv::kest::script
