/*
 * Tests sketch patterns made from Python: rows, two-way grids and patterns around a point, plus
 * the refusals, undo names and reprs. The fixture is built in a chosen length and angle unit. It
 * defines a near() helper, draws a circle c and clears the history, so each test's undo list holds
 * only its own steps. Patterns are read back both through Python expressions and through the
 * stored sketch and parameter table.
 */
#include <string>
#include <vector>

#include <pybind11/embed.h>

#include "sketch_scope_fixture.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;

// The sketch scope with a circle of radius 2 about the origin as `c`.
struct SketchEditPatterns : testing::SketchScope {
  // The history is cleared after the circle is drawn, so the undo list starts empty for the test.
  explicit SketchEditPatterns(const char* unit = "mm", const char* angle = "rad") : SketchScope(unit, angle) {
    run("def near(p, q, e=1e-6):\n    return all(abs(a - b) <= e for a, b in zip(p, q))\n");
    run("c = s.add_circle((0, 0), 2)");
    design.clearHistory();
  }
  // Dereferences the lookup directly, so the sketch must still exist in the design.
  const sketch::Sketch& stored() { return *design.findSketch(s.id); }
  // Evaluates the expression to a Parameter wrapper and returns the value stored in the parameter
  // table, not the value as typed in Python.
  double parameterValue(const char* expression) {
    return design.parameters.findById(eval(expression).cast<PyParameter>().id)->value.value;
  }
};

// A count of 4 includes the original, so three instances follow at 10, 20 and 30. In inches, the
// spacing of 10 is stored as 254 (10 × 25.4), which shows the stored value is in millimetres.
TEST(SketchEditPatterns, ARowOfFourMakesThreeReferenceInstances) {
  SketchEditPatterns d("in");
  d.run("p = s.add_pattern(c, 4, 10)");
  EXPECT_TRUE(d.holds("len(p.instances) == 3 and all(len(i) == 1 for i in p.instances)"));
  EXPECT_TRUE(d.holds("[i[0].center for i in p.instances] == [(10.0, 0.0), (20.0, 0.0), (30.0, 0.0)]"));
  EXPECT_TRUE(d.holds("all(i[0].reference for i in p.instances) and p.sources == [c]"));
  EXPECT_DOUBLE_EQ(d.parameterValue("p.count"), 4.0);
  EXPECT_NEAR(d.parameterValue("p.spacing"), 254.0, 1e-9);
  EXPECT_TRUE(d.holds("p.count2 is None and p.spacing2 is None and p.angle is None and p.kind == 'rectangular'"));
  EXPECT_EQ(py::repr(d.eval("p")).cast<std::string>(), "<SketchPattern rectangular of 1>");
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Pattern"}));
}

// Changing the count parameter directly does not refresh the instances at once. The add_point edit
// makes the sketch recompute, and 6 then gives five instances.
TEST(SketchEditPatterns, ANewCountShowsAtTheNextSketchEdit) {
  SketchEditPatterns d;
  d.run("p = s.add_pattern(c, 4, 10)");
  const auto count = d.eval("p.count").cast<PyParameter>().id;
  ASSERT_FALSE(core::isError(d.design.parameters.setExpression(count, "6")));
  d.run("s.add_point((100, 100))");
  EXPECT_TRUE(d.holds("len(p.instances) == 5"));
}

// Two columns by three rows is six places less the original, so five instances. The last sits one
// spacing of 10 along x and two spacings of 5 along y, at (10, 10).
TEST(SketchEditPatterns, ASecondRowNeedsBothItsCountAndItsSpacing) {
  SketchEditPatterns d;
  d.run("r = s.add_pattern(c, 2, 10, count2=3, spacing2=5)");
  EXPECT_TRUE(d.holds("len(r.instances) == 5 and near(r.instances[4][0].center, (10, 10))"));
  EXPECT_TRUE(d.holds("r.count2 is not None and r.spacing2 is not None"));
  const struct {
    const char* call;
    const char* says;
  } cases[] = {
      {"s.add_pattern(c, 4, 10, count2=2)", "Error: A second row needs both count2 and spacing2."},
      {"s.add_pattern(c, True, 10)", "Error: Count takes an expression (text) or a number, not True."},
      {"s.add_pattern(c, 4, None)", "Error: Spacing takes an expression (text) or a number, not None."},
      {"s.add_pattern('c', 4, 10)", "Error: A pattern takes an entity or a list of them, not 'c'."},
      {"s.add_pattern(c, 4, 10, direction=5)", "Error: A pattern's direction is (x, y), not 5."},
      {"s.add_pattern(c, 4, 10, direction=(0, 0))", "Error: \"Sketch1\": Pattern: a direction must be one"},
      {"s.add_pattern(c, 41, 1, count2=25, spacing2=1)", "Error: \"Sketch1\": Pattern: a pattern has at most 1000 instances"},
      {"s.add_pattern(r.instances[0], 2, 10)",
       "Error: \"Sketch1\": Pattern: an instance of a pattern cannot itself be repeated (repeat its original)"},
      {"s.add_circular_pattern(c, (0, 0), 3)",
       "Error: A pattern goes round a point of the sketch (circle.center_point, a point entity), not (0, 0)."},
  };
  // Every refusal below must leave the stored entity count as it was.
  const auto entities = d.stored().entities.size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(d.raised(c.call), c.says);
    EXPECT_EQ(d.stored().entities.size(), entities);
  }
  // A count of 2.5 gets past the Python-side checks and is refused by the sketch, whose message
  // begins with "Count (".
  EXPECT_EQ(d.raised("s.add_pattern(c, 2.5, 10)").rfind("Error: \"Sketch1\": Pattern: Count (", 0), 0u);
}

// Four around the origin from (10, 0) go in 90° steps, so instance 0 lands at (0, 10) and instance
// 2 at (0, -10). With angle=90 and three copies the step is 45°, so instance 1 lands at 90°, which
// is (0, 10).
TEST(SketchEditPatterns, ARoundPatternSpreadsOverAWholeTurnOrOverItsAngle) {
  SketchEditPatterns d("mm", "deg");
  d.run("k = s.add_circle((10, 0), 1)\np = s.add_circular_pattern(k, c.center_point, 4)");
  EXPECT_TRUE(d.holds("near(p.instances[0][0].center, (0, 10)) and near(p.instances[2][0].center, (0, -10))"));
  EXPECT_TRUE(d.holds("p.kind == 'circular' and p.spacing is None and p.angle is not None"));
  d.run("h = s.add_circular_pattern(k, c.center_point, 3, angle=90)");
  EXPECT_TRUE(d.holds("near(h.instances[1][0].center, (0, 10))"));
  EXPECT_EQ(py::repr(d.eval("h")).cast<std::string>(), "<SketchPattern circular of 1>");
}

// Patterns are addressed by position. Removing a moves b's pattern to index 0, so b's index 1
// reads as gone, while a now reads the two-source pattern. Removing k, a source of that pattern,
// takes the pattern and its instances with it, leaving only c.
TEST(SketchEditPatterns, APatternIsKnownByItsPlace) {
  SketchEditPatterns d;
  d.run("a = s.add_pattern(c, 2, 10)\nk = s.add_circle((0, 50), 1)\nb = s.add_pattern([c, k], 3, 10, direction=(0, 1))");
  EXPECT_TRUE(d.holds("len(s.patterns) == 2"));
  d.run("a.remove()");
  EXPECT_EQ(d.design.undoNames().front(), "Delete pattern");
  EXPECT_EQ(d.raised("b.kind"), "Error: This pattern is no longer in the design.");
  EXPECT_EQ(py::repr(d.eval("a")).cast<std::string>(), "<SketchPattern rectangular of 2>");
  d.run("k.remove()");
  EXPECT_TRUE(d.holds("s.patterns == []"));
  EXPECT_EQ(d.stored().entities.size(), 1u);
}

}  // namespace
}  // namespace torv::kest::script
