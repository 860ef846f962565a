/*
 * Exercises the sketch's copying edits from script: rectangular and circular patterns, plain
 * copies and mirror images. Each test builds a fixture that already holds a radius-2 circle `c`
 * and runs script code against it. It then checks the returned entities' geometry through script
 * expressions, and the stored sketch, its constraints and the undo names through the design.
 * Refused calls are checked by their exact message, and the rectangular test also confirms that
 * refusals leave the entity count unchanged.
 */
#include <string>
#include <vector>

#include <pybind11/embed.h>

#include "sketch_scope_fixture.hpp"
#include "torv/sketch/edit.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;

// The sketch scope with a circle of radius 2 about the origin as `c`.
struct SketchEditCopies : testing::SketchScope {
  explicit SketchEditCopies(const char* unit = "mm", const char* angle = "rad") : SketchScope(unit, angle) {
    // near compares two coordinate tuples pairwise within e, so results that come out of
    // trigonometry can be checked without exact equality.
    run("def near(p, q, e=1e-6):\n    return all(abs(a - b) <= e for a, b in zip(p, q))\n");
    run("c = s.add_circle((0, 0), 2)");
    // Clearing history after the setup drawing makes undoNames in each test list only that test's
    // own edits.
    design.clearHistory();
  }
  const sketch::Sketch& stored() { return *design.findSketch(s.id); }
};

TEST(SketchEditCopies, ARectangularPatternMakesItsCopiesRowByRow) {
  SketchEditCopies d("in");
  d.run("got = s.pattern_rectangular(c, (10, 0), 3, (0, 10), 2)");
  // Counts of 3 along (10, 0) and 2 along (0, 10) give a 3 by 2 grid with the original in the
  // first cell, so the five copies run (10,0), (20,0), then the second row from (0,10), read back
  // in inches.
  EXPECT_TRUE(d.holds("[e.center for e in got] == [(10.0, 0.0), (20.0, 0.0), (0.0, 10.0), (10.0, 10.0), (20.0, 10.0)]"));
  EXPECT_TRUE(d.holds("not any(e.reference for e in got)"));
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Pattern"}));
  const auto entities = d.stored().entities.size();
  // The instance limit, a zero second spacing and a count of one are each refused; the final check
  // shows that none of these refusals left entities behind.
  EXPECT_EQ(d.raised("s.pattern_rectangular(c, (1, 0), 1001)"),
            "Error: \"Sketch1\": a pattern has at most 1000 instances");
  EXPECT_EQ(d.raised("s.pattern_rectangular(c, (1, 0), 3, count2=2)"),
            "Error: \"Sketch1\": a pattern's instances must be some way apart");
  EXPECT_EQ(d.raised("s.pattern_rectangular(c, (1, 0), 1)"),
            "Error: \"Sketch1\": a pattern needs at least two of what it repeats");
  EXPECT_EQ(d.raised("s.pattern_rectangular(c, 'x', 2)"), "Error: A pattern's spacing is (x, y), not 'x'.");
  EXPECT_EQ(d.stored().entities.size(), entities);
}

TEST(SketchEditCopies, ACircularPatternSpreadsOverAWholeTurnOrItsAngle) {
  SketchEditCopies d("mm", "deg");
  d.run("k = s.add_circle((10, 0), 1)");
  // Four instances over a whole turn step by 360/4 = 90 degrees, so the three copies of the circle
  // at (10, 0) land at (0, 10), (-10, 0) and (0, -10).
  d.run("got = s.pattern_circular(k, (0, 0), 4)");
  EXPECT_TRUE(d.holds("near(got[0].center, (0, 10)) and near(got[1].center, (-10, 0)) and near(got[2].center, (0, -10))"));
  // With an angle given, three instances span it in two steps of 90/2 = 45 degrees, giving
  // (10·√0.5, 10·√0.5) and then (0, 10); a negative angle turns the other way.
  d.run("two = s.pattern_circular(k, (0, 0), 3, 90)");
  EXPECT_TRUE(d.holds("len(two) == 2 and near(two[0].center, (10 * 0.5 ** 0.5, 10 * 0.5 ** 0.5)) and near(two[1].center, (0, 10))"));
  d.run("back = s.pattern_circular(k, (0, 0), 3, -90)");
  EXPECT_TRUE(d.holds("near(back[1].center, (0, -10))"));
  EXPECT_NE(d.raised("s.pattern_circular(k, (0, 0), 3, 0)"), "");
  EXPECT_EQ(d.raised("s.pattern_circular(k, k, 3)"),
            "Error: A pattern's centre is (x, y), not " + py::repr(d.eval("k")).cast<std::string>() + ".");
}

TEST(SketchEditCopies, ACopyCarriesTheConstraintsAmongTheOriginalsButNotTheirDimensions) {
  SketchEditCopies d;
  d.run("a = s.add_line((0, 0), (10, 0))\nb = s.add_line((10, 0), (10, 10))");
  const auto a = d.eval("a.id").cast<std::uint64_t>();
  const auto b = d.eval("b.id").cast<std::uint64_t>();
  using sketch::ConstraintKind;
  using sketch::PointRole;
  ASSERT_FALSE(core::isError(d.design.addSketchConstraint(
      d.s.id, sketch::makeConstraint(ConstraintKind::coincident,
                                     {{.entity = a, .role = PointRole::end}, {.entity = b, .role = PointRole::start}}, {}))));
  ASSERT_FALSE(core::isError(d.design.addSketchDimension(
      d.s.id, sketch::makeConstraint(ConstraintKind::distance,
                                     {{.entity = a, .role = PointRole::start}, {.entity = a, .role = PointRole::end}}, {}),
      "10", false)));
  const auto before = d.stored().constraints.size();
  d.run("got = s.copy([a, b], (0, 30))");
  EXPECT_TRUE(d.holds("len(got) == 2 and near(got[0].start, (0, 30)) and near(got[1].end, (10, 40))"));
  // Only the coincident joining a's end to b's start is carried over between the copies; the
  // distance dimension on a is not, so the count grows by exactly one.
  EXPECT_EQ(d.stored().constraints.size(), before + 1);
  EXPECT_EQ(d.stored().constraints.back().kind, ConstraintKind::coincident);
  EXPECT_EQ(d.design.undoNames().front(), "Copy");
}

TEST(SketchEditCopies, AMirrorImageIsHeldToItsOriginal) {
  SketchEditCopies d;
  d.run("axis = s.add_line((0, -10), (0, 10))\nl = s.add_line((2, 0), (5, 3))\ngot = s.mirror(l, axis)");
  // Mirroring in the line x = 0 negates x, so (2, 0)–(5, 3) becomes (-2, 0)–(-5, 3).
  EXPECT_TRUE(d.holds("len(got) == 1 and near(got[0].start, (-2, 0)) and near(got[0].end, (-5, 3))"));
  EXPECT_EQ(d.raised("s.mirror([l, axis], axis)"),
            "Error: \"Sketch1\": the line to mirror in cannot be mirrored in itself");
  EXPECT_EQ(d.raised("s.mirror(l, 'axis')"), "Error: Mirror takes the line to mirror in, not 'axis'.");
  EXPECT_EQ(d.raised("s.copy(l, 3)"), "Error: How far away the copy is is (x, y), not 3.");
}

}  // namespace
}  // namespace torv::kest::script
