/*
 * Runs Python snippets in one scope dict that holds the module `q`, the root component `c` and a
 * box shape, then checks the model and its undo history from C++. Each test confirms that a script
 * call adding components, bodies, occurrences, sketches or a mirror is one undo step with its own
 * label, that undo takes back only the latest one, and that a refused call raises the expected
 * message and adds no step.
 */
#include <string>
#include <vector>

#include <pybind11/embed.h>

#include "readers_one_fixtures.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;

// An empty design in the given unit: `c` is its root component, `box` a
// shape of a 10 mm cube.
struct CompSkContents : testing::ReadersOneDesign {
  // These are the globals for every exec and eval, so names a snippet binds (a, b, o, w) stay
  // visible to later run, holds and raised calls.
  py::dict scope;

  explicit CompSkContents(const char* unit = "mm") : ReadersOneDesign(unit) {
    // History is cleared after the fixture is built, so undoNames lists only steps taken by the
    // snippets.
    design.clearHistory();
    scope["q"] = py::module_::import("quorvane");
    scope["c"] = py::cast(PyComponent{ref, design.root});
    scope["box"] = py::cast(PyShape{testing::readersOneOk(geom::makeBox(geom::Frame{}, 10, 10, 10))});
  }
  bool holds(const std::string& expression) { return py::eval(expression, scope).cast<bool>(); }
  void run(const std::string& code) { py::exec(code, scope); }
  std::string raised(const std::string& code) { return testing::raisedIn(scope, code); }
  const model::Component& root() { return *design.findComponent(design.root); }
};

// Components are numbered Component1 and Component2 in the order made. Without `at` the placement
// is the identity. Undo removes only the second, leaving one occurrence.
TEST(CompSkContents, TwoNewComponentsAreNumberedAndEachIsOneStep) {
  CompSkContents d;
  d.run("a = c.add_component()\nb = c.add_component()");
  EXPECT_TRUE(d.holds("[o.component.name for o in (a, b)] == ['Component1', 'Component2']"));
  ASSERT_EQ(d.root().occurrences.size(), 2u);
  EXPECT_EQ(d.design.findOccurrence(d.root().occurrences[0])->transform, math::Matrix4::identity());
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"New component", "New component"}));
  EXPECT_TRUE(d.design.undo());
  EXPECT_EQ(d.root().occurrences.size(), 1u);
}

// In inches, at=(10, 0, 0) moves the origin to x = 10 × 25.4 = 254 mm. A matrix scaled by 2 is
// refused, as is a two-number list, and neither adds a step or an occurrence.
TEST(CompSkContents, PlacementsAreReadInTheDesignsUnitAndMustBeRigid) {
  CompSkContents d("in");
  d.run("a = c.add_component('Moved', at=(10, 0, 0))");
  const auto* placed = d.design.findOccurrence(d.root().occurrences.at(0));
  EXPECT_NEAR(placed->transform.transformPoint({0, 0, 0}).x, 254.0, 1e-9);
  EXPECT_EQ(d.raised("c.add_component(at=[2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1])"),
            "Error: a component can only be moved and turned, not scaled, mirrored or sheared");
  EXPECT_EQ(d.raised("c.add_component(at=[1, 2])"), "Error: A placement is (x, y, z) or sixteen numbers, row by row.");
  EXPECT_EQ(d.design.undoNames().size(), 1u);
  EXPECT_EQ(d.root().occurrences.size(), 1u);
}

// Bodies are named Body1 and Body2. add_component_from moves b1 into a new "Holder", and take
// moves b2 there too. Undoing the take returns b2 to c. An empty list and a non-object are
// refused.
TEST(CompSkContents, BodiesAddedMovedAndMadeIntoAComponent) {
  CompSkContents d;
  d.run("b1 = c.add_body(box)\nb2 = c.add_body(box)");
  EXPECT_TRUE(d.holds("[b.name for b in c.bodies] == ['Body1', 'Body2']"));
  EXPECT_EQ(d.design.undoNames().front(), "Add body");
  d.run("o = c.add_component_from(b1, 'Holder')");
  EXPECT_TRUE(d.holds("o.component.bodies == [b1] and c.bodies == [b2]"));
  EXPECT_EQ(d.design.undoNames().front(), "New component");
  d.run("o.component.take([b2])");
  EXPECT_TRUE(d.holds("o.component.bodies == [b1, b2] and c.bodies == []"));
  EXPECT_EQ(d.design.undoNames().front(), "Move bodies");
  EXPECT_TRUE(d.design.undo());
  EXPECT_TRUE(d.holds("c.bodies == [b2]"));
  EXPECT_EQ(d.raised("c.add_component_from([])"), "Error: no body was given");
  EXPECT_EQ(d.raised("c.take(['x'])"), "Error: 'x' is not an object of the design.");
}

// The step label comes from the placed component's name ("Place Wheel"). Placing Wheel inside
// itself is refused. Undo removes only the second placement.
TEST(CompSkContents, AnOccurrenceIsLabelledByWhatItPlaces) {
  CompSkContents d;
  d.run("w = c.add_component('Wheel').component\nsecond = c.add_occurrence(w, at=(5, 0, 0))");
  EXPECT_EQ(d.design.undoNames().front(), "Place Wheel");
  EXPECT_TRUE(d.holds("second.component == w and len(c.occurrences) == 2"));
  const auto message = d.raised("w.add_occurrence(w)");
  EXPECT_NE(message.find("it would contain itself"), std::string::npos) << message;
  EXPECT_TRUE(d.design.undo());
  EXPECT_TRUE(d.holds("len(c.occurrences) == 1"));
}

// The plane defaults to 'xy', or can be an origin id from c.origin('yz'). Plane words are matched
// exactly, so 'XY' is refused. Each sketch is its own step.
TEST(CompSkContents, SketchesGoOnAPlaneWordOrAnId) {
  CompSkContents d;
  d.run("s = c.add_sketch()\nt = c.add_sketch(c.origin('yz'), 'Side')");
  EXPECT_TRUE(d.holds("c.sketches == [s, t] and t.name == 'Side'"));
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"New sketch", "New sketch"}));
  EXPECT_EQ(d.raised("c.add_sketch('XY')"), "Error: \"XY\" is not a plane (xy, xz, yz).");
  EXPECT_TRUE(d.design.undo());
  EXPECT_TRUE(d.holds("c.sketches == [s]"));
}

// History is cleared before the mirror, so undoNames holds exactly that one step. The mirror makes
// a new component and a third occurrence. A component with no bodies is refused and leaves the
// history empty.
TEST(CompSkContents, AMirroredComponentIsOneStep) {
  CompSkContents d;
  d.run("o = c.add_component('Part')\no.component.add_body(box)\nempty = c.add_component('Empty')");
  d.design.clearHistory();
  d.run("m = c.mirror_component(o, c.origin('yz'))");
  EXPECT_TRUE(d.holds("m.component != o.component and len(c.occurrences) == 3"));
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Mirror component"}));
  EXPECT_TRUE(d.design.undo());
  EXPECT_TRUE(d.holds("len(c.occurrences) == 2"));
  const auto message = d.raised("c.mirror_component(empty, c.origin('yz'))");
  EXPECT_NE(message.find("has no bodies to mirror"), std::string::npos) << message;
  EXPECT_TRUE(d.design.undoNames().empty());
}

}  // namespace
}  // namespace torv::kest::script
