/*
 * Checks the Python surface of the assembly classes. It covers which members each class defines
 * and in what order, the signatures at the head of their docstrings, equality and hashing, the
 * errors for a closed design or a removed object, and the occurrence path a joint origin resolves
 * to. The ClassesTwoAssembly fixture builds a small assembly in C++ and binds a wrapper for each
 * part into one scope dict. It also defines classes_two_members, which lists a class's own
 * attributes in definition order. Snippets are then run in that scope, through eval, holds, text
 * and raised.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <pybind11/embed.h>
#include <pybind11/stl.h>

#include "readers_one_fixtures.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using model::OccurrenceId;

// The root places "Bracket" twice and "Frame" once; Bracket holds a block
// and places "Pin". Each wrapper is a name in the scope the snippets run
// in, with the module as `q`.
struct ClassesTwoAssembly : testing::ReadersOneDesign {
  // first and second are two placements of the same Bracket component. frame places a separate
  // component, and pin is placed inside Bracket, not in the root.
  OccurrenceId first, second, frame, pin;
  model::ComponentId bracket, pinComponent;
  model::BodyId block;
  py::dict scope;

  ClassesTwoAssembly() {
    using testing::readersOneOk;
    first = readersOneOk(design.addComponent(design.root, "Bracket", math::Matrix4::identity()));
    bracket = design.findOccurrence(first)->component;
    // placeComponent reuses bracket rather than making a new component, so Bracket has two
    // occurrences, 50 apart along x, named Bracket:1 and Bracket:2.
    second = readersOneOk(design.placeComponent(design.root, bracket, math::Matrix4::translation({50, 0, 0})));
    frame = readersOneOk(design.addComponent(design.root, "Frame", math::Matrix4::identity()));
    // Pin is added under bracket. Any path down to it must go through one of Bracket's two
    // occurrences.
    pin = readersOneOk(design.addComponent(bracket, "Pin", math::Matrix4::identity()));
    pinComponent = design.findOccurrence(pin)->component;
    block = readersOneOk(
        design.addBody(bracket, readersOneOk(geom::makeBox(geom::Frame{}, 10, 10, 10)), "Block"));
    scope["q"] = py::module_::import("quorvane");
    scope["root"] = py::cast(PyComponent{ref, design.root});
    scope["bracket"] = py::cast(PyComponent{ref, bracket});
    scope["first"] = py::cast(PyOccurrence{ref, first});
    scope["second"] = py::cast(PyOccurrence{ref, second});
    scope["frame"] = py::cast(PyOccurrence{ref, frame});
    scope["pin"] = py::cast(PyOccurrence{ref, pin});
    scope["face"] = py::cast(name(block, 0, 0));
    scope["edge"] = py::cast(name(block, 1, 0));
    scope["d"] = py::cast(PyDesign{ref});
    // Python class dicts keep insertion order, so the list follows the order the bindings were
    // defined. __hash__ is dropped only when it is None, which Python sets for a class that
    // defines __eq__ without __hash__.
    py::exec("def classes_two_members(cls):\n"
             "    return [n for n, v in cls.__dict__.items()\n"
             "            if n not in ('__module__', '__doc__', '__init__') and not (n == '__hash__' and v is None)]\n",
             scope);
  }
  py::object eval(const std::string& expression) { return py::eval(expression, scope); }
  bool holds(const std::string& expression) { return eval(expression).cast<bool>(); }
  std::string text(const std::string& expression) { return eval(expression).cast<std::string>(); }
  std::string raised(const std::string& code) { return testing::raisedIn(scope, code); }
  // Casts the result to the bound PyJointOrigin and copies out its model origin, so a test can
  // read the path and geometry directly.
  model::JointOrigin origin(const std::string& expression) {
    return eval(expression).cast<const PyJointOrigin&>().origin;
  }
};

// The counts pin each class's whole surface: adding or removing a binding changes the count and
// fails the test. Each class starts with the named member and ends with __repr__.
TEST(ClassesTwoAssemblySurface, EachClassHasItsMembersInOrder) {
  ClassesTwoAssembly a;
  struct Row {
    const char* cls;
    std::size_t count;
    const char* first;
  };
  for (auto row : {Row{"Component", 46, "id"}, Row{"Occurrence", 17, "origin_at"}, Row{"JointOrigin", 2, "snap"},
                   Row{"Joint", 21, "id"}}) {
    SCOPED_TRACE(row.cls);
    auto names = a.eval(std::string("classes_two_members(q.") + row.cls + ")").cast<std::vector<std::string>>();
    ASSERT_EQ(names.size(), row.count);
    EXPECT_EQ(names.front(), row.first);
    EXPECT_EQ(names.back(), "__repr__");
  }
  // Made again once Sketch and Design exist, in their own places.
  EXPECT_TRUE(a.holds("(lambda n: n[n.index('save_as_external') + 1] == 'open_file' and "
                      "n[n.index('add_feature') + 1] == 'add_sketch')(classes_two_members(q.Component))"));
}

// pybind11 puts the signature on the first line of __doc__, so only the text up to the first
// newline is compared. This also checks the Python type names given for each parameter.
TEST(ClassesTwoAssemblySurface, SignaturesNameTheClassesTheMembersTake) {
  ClassesTwoAssembly a;
  struct Row {
    const char* member;
    const char* signature;
  };
  for (auto row : {
           Row{"add_joint", "add_joint(self: quorvane.Component, one: quorvane.JointOrigin, two: quorvane.JointOrigin, "
                            "type: str = 'rigid', offset: object = None, angle: object = None, flip: bool = False, "
                            "name: str = '') -> quorvane.Joint"},
           Row{"add_motion_link", "add_motion_link(self: quorvane.Component, first: quorvane.Joint, "
                                  "second: quorvane.Joint, first_key: str = 'angle', second_key: str = 'angle', "
                                  "ratio: object = 1.0, offset: object = None, name: str = '') -> int"},
           Row{"add_occurrence", "add_occurrence(self: quorvane.Component, component: quorvane.Component, "
                                 "at: object = None) -> quorvane.Occurrence"},
           Row{"mirror_component", "mirror_component(self: quorvane.Component, occurrence: quorvane.Occurrence, "
                                   "plane: int, name: str = '') -> quorvane.Occurrence"},
           Row{"add_sketch", "add_sketch(self: quorvane.Component, plane: object = 'xy', name: str = '') -> "
                             "quorvane.Sketch"},
           Row{"open_file", "open_file(self: quorvane.Component) -> quorvane.Design"},
           Row{"origin_at", "origin_at(self: quorvane.Component, snap: str, *args, point: object = None) -> "
                            "quorvane.JointOrigin"},
       }) {
    auto doc = a.text(std::string("q.Component.") + row.member + ".__doc__");
    EXPECT_EQ(doc.substr(0, doc.find('\n')), row.signature);
  }
  EXPECT_EQ(a.raised("bracket.open_file()"), "Error: \"Bracket\" is this design's own: it has no file of its own.");
}

// Two wrappers of one id compare equal and hash alike, so a set holds one of them. Comparing with
// other types gives False rather than raising.
TEST(ClassesTwoComponent, IdRootAndEquality) {
  ClassesTwoAssembly a;
  EXPECT_TRUE(a.holds("root.is_root and not bracket.is_root"));
  EXPECT_EQ(a.eval("bracket.id").cast<std::uint64_t>(), a.bracket.value);
  a.scope["again"] = py::cast(PyComponent{a.ref, a.bracket});
  EXPECT_TRUE(a.holds("bracket == again and hash(bracket) == hash(again) and len({bracket, again}) == 1"));
  EXPECT_TRUE(a.holds("bracket != root and bracket != first and bracket != 3"));
  EXPECT_EQ(a.text("bracket.name"), "Bracket");
  // The bracket wrapper was made with this same ref, so after the design is set to null, each read
  // raises "The design is closed."
  a.ref->design = nullptr;
  EXPECT_EQ(a.raised("bracket.id"), "Error: The design is closed.");
  EXPECT_EQ(a.raised("bracket.is_root"), "Error: The design is closed.");
}

// An occurrence's name is its component's name with a count of its placements, starting at 1. Id
// 999 is not in the design, so reads raise.
TEST(ClassesTwoOccurrence, NameWhatAndWhereItIsPlaced) {
  ClassesTwoAssembly a;
  EXPECT_EQ(a.text("first.name"), "Bracket:1");
  EXPECT_EQ(a.text("second.name"), "Bracket:2");
  EXPECT_TRUE(a.holds("second.parent == root and second.component == bracket and pin.parent == bracket"));
  EXPECT_EQ(a.eval("second.id").cast<std::uint64_t>(), a.second.value);
  a.scope["again"] = py::cast(PyOccurrence{a.ref, a.second});
  EXPECT_TRUE(a.holds("second == again and hash(second) == hash(again) and second != first"));
  a.scope["gone"] = py::cast(PyOccurrence{a.ref, OccurrenceId{999}});
  EXPECT_EQ(a.raised("gone.name"), "Error: This occurrence is no longer in the design.");
  EXPECT_TRUE(a.holds("second.visible"));
}

// 'center' is refused with the list of accepted words. The root's path is empty, and a component
// or a nested occurrence is reached through its first placement unless inside= picks another.
// Frame does not hold Pin. A number is not geometry.
TEST(ClassesTwoOrigins, TheWordThePicksAndThePathDownToThem) {
  ClassesTwoAssembly a;
  EXPECT_EQ(a.raised("first.origin_at('center', edge)"),
            "Error: \"center\" is not a joint origin: centre, middle, face_centre, vertex, point, origin, "
            "between_faces or edges_crossing.");
  EXPECT_EQ(a.text("bracket.origin_at('fixed').snap"), "fixed");
  EXPECT_EQ(a.text("second.origin_at('face_centre', face).snap"), "face_centre");

  auto onSecond = a.origin("second.origin_at('centre', edge)");
  EXPECT_EQ(onSecond.path, std::vector<OccurrenceId>{a.second});
  ASSERT_EQ(onSecond.geometry.size(), 1u);
  // A component is reached through its first place; the root through none.
  EXPECT_EQ(a.origin("bracket.origin_at('origin')").path, std::vector<OccurrenceId>{a.first});
  EXPECT_TRUE(a.origin("root.origin_at('origin')").path.empty());
  EXPECT_EQ(a.origin("pin.origin_at('origin')").path, (std::vector<OccurrenceId>{a.first, a.pin}));
  EXPECT_EQ(a.origin("pin.origin_at('origin', inside=second)").path, (std::vector<OccurrenceId>{a.second, a.pin}));
  EXPECT_EQ(a.raised("pin.origin_at('origin', inside=frame)"), "Error: \"Pin:1\" is not placed in \"Frame:1\".");
  // Not an occurrence: the binding layer's cast error.
  EXPECT_EQ(a.raised("pin.origin_at('origin', inside=bracket)"), "RuntimeError");
  EXPECT_EQ(a.raised("first.origin_at('centre', 5)"),
            "Error: A joint origin is taken from faces, edges or vertices (body.face(n), feature.end_faces[0], ...).");
}

TEST(ClassesTwoJoint, WhatItIsAndItsSides) {
  ClassesTwoAssembly a;
  // Both sides snap to the origin of a Bracket placement, and the joint is added in C++. The
  // script side only reads it back.
  model::JointOrigin one{.path = {a.first}, .snap = model::JointOriginKind::origin};
  model::JointOrigin two{.path = {a.second}, .snap = model::JointOriginKind::origin};
  auto id = testing::readersOneOk(
      a.design.addJoint(a.design.root, model::JointType::rigid, one, two, "0", "0", "0", "0", ""));
  a.scope["joint"] = py::cast(PyJoint{a.ref, id});
  a.scope["again"] = py::cast(PyJoint{a.ref, id});
  EXPECT_EQ(a.eval("joint.id").cast<std::uint64_t>(), id);
  EXPECT_EQ(a.text("joint.message"), a.design.joint(id)->message);
  EXPECT_TRUE(a.holds("joint.component == root"));
  EXPECT_TRUE(a.holds("joint.one == {'snap': 'origin', 'occurrence': first}"));
  EXPECT_TRUE(a.holds("joint.two['occurrence'] == second"));
  EXPECT_TRUE(a.holds("joint == again and joint != 1"));
  // Unlike Component and Occurrence, a Joint compares by value but cannot be hashed, so putting it
  // in a set raises TypeError.
  EXPECT_EQ(a.raised("{joint}"), "TypeError");
  EXPECT_EQ(a.text("joint.type"), "rigid");
  // An id 100 past the real one names no joint, so reading its side raises.
  a.scope["gone"] = py::cast(PyJoint{a.ref, id + 100});
  EXPECT_EQ(a.raised("gone.one"), "Error: This joint is no longer in the design.");
}

// In Design's member list, 52 names run without a break from "joints" to "render", after "save"
// and before "__eq__". Chosen positions inside the run are checked by index.
TEST(ClassesTwoDesign, AssemblyDrawingAndExchangeMembersRunTogether) {
  ClassesTwoAssembly a;
  auto names = a.eval("classes_two_members(q.Design)").cast<std::vector<std::string>>();
  auto at = std::find(names.begin(), names.end(), "joints");
  // The assert guards at[-1] and at[52] from reading outside the vector.
  ASSERT_TRUE(at != names.begin() && std::distance(at, names.end()) > 52);
  EXPECT_EQ(at[-1], "save");
  EXPECT_EQ(at[52], "__eq__");
  std::vector<std::string> run(at, at + 52);
  struct Row {
    std::size_t index;
    const char* name;
  };
  for (auto row : {Row{0, "joints"}, Row{2, "contact_set"}, Row{3, "add_view"}, Row{17, "fill_title_blocks"},
                   Row{18, "exploded_views"}, Row{38, "resolve_externals"}, Row{39, "export"}, Row{51, "render"}}) {
    EXPECT_EQ(run[row.index], row.name) << row.index;
  }
  // Reading d.joints raises nothing. export_solids and add_note on a missing file raise the
  // messages shown.
  EXPECT_EQ(a.raised("j = d.joints"), "");
  EXPECT_EQ(a.raised("d.export_solids('x.dwg')"), "Error: Design.export_solids is not available yet.");
  EXPECT_EQ(a.raised("q.add_note('a.dwg', 'Note', (10, 10))"), "Error: a.dwg cannot be found");
  // rfind with position 0 matches only at the start, so this checks the docstring begins with the
  // signature, a blank line and its description.
  EXPECT_EQ(a.text("q.new_drawing.__doc__").rfind(
                "new_drawing(path: str, sheets: list = ['A3'], standard: str = 'iso', template: object = None, "
                "title_block: bool = True) -> list\n\nA new drawing file",
                0),
            0u);
}

}  // namespace
}  // namespace torv::kest::script
