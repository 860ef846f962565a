#include <pybind11/stl.h>

#include "joint_readers.hpp"
#include "member_tables.hpp"
#include "torv/script/script_error.hpp"

// The JointOrigin and Joint classes' members in their order. Reading what
// a joint is and where its sides are is done here; changing and driving
// joints arrive with the assembly editing services.
namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;

void defineJointOriginMembers(Class<PyJointOrigin>& cls) {
  cls.def_property_readonly("snap",
      [](const PyJointOrigin& o) { return std::string(model::jointOriginKindName(o.origin.snap)); },
      "How the origin was found: \"centre\", \"middle\", \"end\", \"corner\", \"face\", \"fixed\", ...");
  cls.def("__repr__", &plainRepr<PyJointOrigin>);
}


void defineJointMembers(Class<PyJoint>& cls) {
  cls.def_property_readonly("id", [](const PyJoint& j) { return j.joint().id; },
      "Its id in the design.");
  cls.def_property("name", [](const PyJoint&) -> py::object { notAvailableYet("Joint.name"); },
      [](PyJoint&, const std::string&) { notAvailableYet("Joint.name"); },
      "Its name; set it to rename the joint.");
  cls.def_property("type", [](const PyJoint&) -> py::object { notAvailableYet("Joint.type"); },
      [](PyJoint&, const std::string&) { notAvailableYet("Joint.type"); },
      "\"rigid\", \"revolute\", \"slider\", \"cylindrical\", \"pin_slot\", \"planar\" or \"ball\"; set "
      "it to change the type.");
  cls.def_property_readonly("health", [](const PyJoint&) -> py::object { notAvailableYet("Joint.health"); },
      "\"ok\", \"warning\", \"error\", \"suppressed\" or \"not_computed\", as the last placing left it.");
  cls.def_property_readonly("message", [](const PyJoint& j) { return j.joint().message; },
      "Why it is in error or has a warning; empty when it is fine.");
  cls.def_property_readonly("component",
      [](const PyJoint& j) -> py::object { return py::cast(PyComponent{j.ref, j.joint().component}); },
      "The component the joint belongs to (whose occurrences it places).");
  cls.def_property_readonly("one", [](const PyJoint& j) { return jointSideDict(j.ref, j.joint().one); },
      "Its first side: a dict of the occurrence path, the origin's snap and what it is on.");
  cls.def_property_readonly("two", [](const PyJoint& j) { return jointSideDict(j.ref, j.joint().two); },
      "Its second side: a dict of the occurrence path, the origin's snap and what it is on.");
  cls.def_property("flip", [](const PyJoint&) -> py::object { notAvailableYet("Joint.flip"); },
      [](PyJoint&, bool) { notAvailableYet("Joint.flip"); },
      "Whether the second origin's Z points the same way as the first's (the default is face to face); "
      "set it to flip.");
  cls.def_property("suppressed", [](const PyJoint&) -> py::object { notAvailableYet("Joint.suppressed"); },
      [](PyJoint&, bool) { notAvailableYet("Joint.suppressed"); },
      "Whether it is switched off (it places nothing); set it to suppress or unsuppress the joint.");
  cls.def("set", [](const PyJoint&, const py::kwargs&) -> void { notAvailableYet("Joint.set"); },
      "Its values: offset_x, offset_y, offset_z (along the first origin's axes), angle (about its Z); "
      "numbers in the design's units or expressions.");
  cls.def("value", [](const PyJoint&, const std::string&) -> double { notAvailableYet("Joint.value"); },
      "The parameter of one of its values: \"offset_x\", \"offset_y\", \"offset_z\" or \"angle\".");
  cls.def_property_readonly("motion", [](const PyJoint&) -> py::object { notAvailableYet("Joint.motion"); },
      "How far it has moved along what it leaves free, now: angle (revolute, cylindrical, pin-slot, "
      "planar), slide (slider, cylindrical, pin-slot), x and y (planar), turn (ball); none for a rigid "
      "joint.");
  cls.def("drive", [](const PyJoint&, const py::kwargs&) -> void { notAvailableYet("Joint.drive"); },
      "Drive what it leaves free at a value: drive(angle=30) or drive(slide=\"stroke / 2\"); None: "
      "free again.");
  cls.def("limits", [](const PyJoint&, const std::string&, py::object, py::object, py::object) -> void {
        notAvailableYet("Joint.limits"); },
      "key"_a, "least"_a = py::none(), "most"_a = py::none(), "rest"_a = py::none(),
      "Limits of a motion it leaves free (\"angle\", \"slide\", \"x\", \"y\"): the least, the most, "
      "the rest value; None: none.");
  cls.def("lock", [](const PyJoint&, const std::string&) -> void { notAvailableYet("Joint.lock"); },
      "key"_a = "angle",
      "Hold a motion where it is now.");
  cls.def("unlock", [](const PyJoint&, const std::string&) -> void { notAvailableYet("Joint.unlock"); },
      "key"_a = "angle",
      "Free the motion `key` (\"angle\", \"slide\", ...) that lock() held at its present value.");
  cls.def_property_readonly("settings", [](const PyJoint&) -> py::object { notAvailableYet("Joint.settings"); },
      "Each motion's drive, lock and limits that are set: {key: {drive, locked, least, most, rest}}.");
  cls.def("remove", [](const PyJoint&) -> void { notAvailableYet("Joint.remove"); },
      "Delete the joint and the parameters of its offsets and angle (one undo step).");
  cls.def("__eq__", [](const PyJoint& a, const PyJoint& b) { return a.ref == b.ref && a.id == b.id; },
      py::is_operator());
  cls.def("__repr__", &plainRepr<PyJoint>);
}


}  // namespace torv::kest::script
