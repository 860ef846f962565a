/*
 * Tests the sketch drawing calls that snap picked positions onto nearby geometry and add matching
 * constraints. It also tests infer_line, which reports the snaps and hints without changing the
 * design, and auto_constrain. The fixture defines a Python near() for tolerant coordinate checks.
 * constraintKeysFrom() lists the kinds of the constraints added after a given index, so a test
 * takes the constraint count before a call and compares only what that call added. Undo names come
 * back newest first and show how each call was recorded.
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

// The sketch scope with a helper that compares (x, y) pairs to a micrometre
// of a nanometre, and the keys of the constraints made since a mark.
struct SketchEditDrawing : testing::SketchScope {
  explicit SketchEditDrawing(const char* unit = "mm", const char* angle = "rad") : SketchScope(unit, angle) {
    // near() zips the two tuples and takes each coordinate difference against e, 1e-9 unless
    // given.
    run("def near(p, q, e=1e-9):\n    return all(abs(a - b) <= e for a, b in zip(p, q))\n");
  }
  const sketch::Sketch& stored() { return *design.findSketch(s.id); }
  // Indexes from first to the current end and maps each kind through sketch::constraintKey. A
  // first at or past the end gives an empty list.
  std::vector<std::string> constraintKeysFrom(std::size_t first) {
    std::vector<std::string> keys;
    for (auto i = first; i < stored().constraints.size(); ++i)
      keys.emplace_back(sketch::constraintKey(stored().constraints[i].kind));
    return keys;
  }
};

// Start (10.4, 0.3) is within reach of base's end (10, 0), so it lands there and becomes
// coincident. The nearly upright end (10.3, 20) is pulled to x = 10 and the line is held vertical.
// suppress=True keeps both positions exactly as given and adds no constraints.
TEST(SketchEditDrawing, ALineNearAnEndAndNearlyUprightLandsAndIsHeld) {
  SketchEditDrawing d;
  d.run("base = s.add_line((0, 0), (10, 0))");
  d.design.clearHistory();
  const auto before = d.stored().constraints.size();
  d.run("l = s.draw_line((10.4, 0.3), (10.3, 20))");
  EXPECT_TRUE(d.holds("near(l.start, (10.0, 0.0)) and near(l.end, (10.0, 20.0))"));
  EXPECT_EQ(d.constraintKeysFrom(before), (std::vector<std::string>{"coincident", "vertical"}));
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Line"}));

  const auto mark = d.stored().constraints.size();
  d.run("m = s.draw_line((10.4, 0.3), (10.3, 20), suppress=True)");
  EXPECT_TRUE(d.holds("m.start == (10.4, 0.3) and m.end == (10.3, 20.0)"));
  EXPECT_TRUE(d.constraintKeysFrom(mark).empty());
}

TEST(SketchEditDrawing, ReachIsStrictAndInTheDesignsUnit) {
  SketchEditDrawing d("in");
  d.run("p = s.add_point((0, 0))");
  d.run("a = s.draw_point((1, 0))");
  EXPECT_TRUE(d.holds("a.at == (1.0, 0.0)"));
  d.run("b = s.draw_point((0, 1), reach=1.01)");
  EXPECT_TRUE(d.holds("near(b.at, (0.0, 0.0))"));
  EXPECT_EQ(d.constraintKeysFrom(0), (std::vector<std::string>{"coincident"}));
}

// (5, 2.5) is 0.5 from q but 2.5 from the line's middle, so it lands on q first. (5.2, 0.5) is
// about 0.54 from the middle (5, 0) and lands there as a midpoint. Index 1 skips the earlier
// coincident.
TEST(SketchEditDrawing, APointLandsOnAPointBeforeAMiddleAndOnAMiddleWithMidpoint) {
  SketchEditDrawing d;
  d.run("l = s.add_line((0, 0), (10, 0))\nq = s.add_point((5, 3))");
  d.run("a = s.draw_point((5, 2.5))");
  EXPECT_TRUE(d.holds("near(a.at, (5.0, 3.0))"));
  EXPECT_EQ(d.constraintKeysFrom(0), (std::vector<std::string>{"coincident"}));
  d.run("b = s.draw_point((5.2, 0.5))");
  EXPECT_TRUE(d.holds("near(b.at, (5.0, 0.0))"));
  EXPECT_EQ(d.constraintKeysFrom(1), (std::vector<std::string>{"midpoint"}));
}

// A rectangle gives four lines starting at its corners in order, with eight constraints, and
// construction=True marks all four. A 7-sided polygon adds a construction circle after its sides.
// A slot ends with a construction line. A circle comes back as a single entity rather than a list.
TEST(SketchEditDrawing, ShapesComeBackInTheirOrderAndConstructionMarksThemAll) {
  SketchEditDrawing d;
  d.run("r = s.draw_rectangle((0, 0), (20, 10), construction=True)");
  EXPECT_TRUE(d.holds("[e.kind for e in r] == ['line'] * 4 and all(e.construction for e in r)"));
  EXPECT_TRUE(d.holds("near(r[0].start, (0, 0)) and near(r[1].start, (20, 0)) and near(r[2].start, (20, 10))"));
  EXPECT_EQ(d.stored().constraints.size(), 8u);

  d.run("p = s.draw_polygon((100, 0), (110, 0), 7)");
  EXPECT_TRUE(d.holds("[e.kind for e in p] == ['line'] * 7 + ['circle'] and p[7].construction"));
  d.run("t = s.draw_slot((0, 50), (30, 50), 6)");
  EXPECT_TRUE(d.holds("[e.kind for e in t] == ['line', 'arc', 'line', 'arc', 'line'] and t[4].construction"));
  EXPECT_TRUE(d.holds("type(s.draw_circle((0, -50), (5, -50))) is q.SketchEntity"));
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Circle", "Slot", "Polygon", "Rectangle"}));
}

// The rim point (20.3, 0.2) lands on the line's start (20, 0), which makes the radius 20 and puts
// that end on the circle.
TEST(SketchEditDrawing, ACircleRimLandingOnALineEndPutsThatEndOnTheCircle) {
  SketchEditDrawing d;
  d.run("l = s.add_line((20, 0), (20, 30))");
  const auto before = d.stored().constraints.size();
  d.run("c = s.draw_circle((0, 0), (20.3, 0.2))");
  EXPECT_TRUE(d.holds("abs(c.radius - 20.0) < 1e-9"));
  EXPECT_EQ(d.constraintKeysFrom(before), (std::vector<std::string>{"point_on_curve"}));
}

// From l's end (10,0), heading +X, an arc to (10,10) has its centre at (10,5) and radius 5.
// reach=0 keeps the target from snapping onto the line. The sweep is taken modulo 2π so the middle
// angle is right even when the end angle is below the start.
TEST(SketchEditDrawing, ATangentArcContinuesFromALineEnd) {
  SketchEditDrawing d;
  d.run("l = s.add_line((0, 0), (10, 0))");
  d.run("a = s.draw_tangent_arc(l.end_point, (10, 10), reach=0)");
  EXPECT_TRUE(d.holds("near(a.center, (10.0, 5.0)) and abs(a.radius - 5.0) < 1e-9"));
  // From the start the arc leaves toward negative X: it bulges through (-5, 5).
  d.run("b = s.draw_tangent_arc(l.start_point, (0, 10), reach=0)");
  d.run("import math\nsweep = (b.end_angle - b.start_angle) % (2 * math.pi)\nmid = b.start_angle + sweep / 2");
  EXPECT_TRUE(d.holds("near(b.center, (0.0, 5.0)) and abs(math.cos(mid) + 1) < 1e-9"));
  EXPECT_EQ(d.raised("s.draw_tangent_arc(l, (10, 10))"),
            "Error: A tangent arc continues from an end of a line or of an arc (line.end_point), not " +
                d.eval("repr(l)").cast<std::string>() + ".");
  d.run("c = s.add_circle((50, 50), 3)");
  // A circle's centre passes the argument check, so the sketch itself refuses it with the sketch's
  // name.
  EXPECT_EQ(d.raised("s.draw_tangent_arc(c.center_point, (60, 60))"),
            "Error: \"Sketch1\": a tangent arc continues from an end of a line or of an arc, not of a circle");
}

TEST(SketchEditDrawing, AnArcRunsCounterClockwiseWhicheverEndCameFirst) {
  SketchEditDrawing d;
  // The third point (0,-10) picks the lower half. Running counter-clockwise through it means the
  // arc starts at (-10,0) and ends at (10,0), though (10,0) was given first.
  d.run("a = s.draw_arc((10, 0), (-10, 0), (0, -10))");
  EXPECT_TRUE(d.holds("near(a.start, (-10.0, 0.0)) and near(a.end, (10.0, 0.0)) and near(a.center, (0, 0))"));
}

TEST(SketchEditDrawing, RefusalsNameTheArgumentOrTheSketchAndChangeNothing) {
  SketchEditDrawing d;
  d.run("l = s.add_line((0, 0), (10, 0))");
  // History cleared so that any refused call that still recorded a step would show in undoNames().
  d.design.clearHistory();
  const struct {
    const char* call;
    const char* says;
  } cases[] = {
      {"s.draw_spline([(0, 0)])", "Error: \"Sketch1\": a spline needs at least two points"},
      {"s.draw_spline('ab')", "Error: A spline's points are a list of (x, y), not 'ab'."},
      {"s.draw_spline([(0, 0), 5])", "Error: A spline's point is (x, y), not 5."},
      {"s.draw_polygon((0, 0), (5, 0), 65)", "Error: \"Sketch1\": a polygon has from 3 to 64 sides"},
      {"s.draw_polygon((0, 0), (5, 0), 2**40 + 5)", "Error: \"Sketch1\": a polygon has from 3 to 64 sides"},
      {"s.draw_line((0, 0), 'x')", "Error: A line's end is (x, y), not 'x'."},
      {"s.draw_line((0, 0), (5, 5), toward=3)", "Error: toward takes a line or a list of lines, not 3."},
      {"s.draw_arc((0, 0), (5, 0), None)", "Error: A point of an arc is (x, y), not None."},
      {"s.draw_circle((0, 0), [1])", "Error: A point of a circle's rim is (x, y), not [1]."},
      {"s.draw_rectangle((0, 0), (5, 0), reach=0)", "Error: \"Sketch1\": a rectangle needs two corners that differ both ways"},
  };
  const auto entities = d.stored().entities.size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(d.raised(c.call), c.says);
    EXPECT_EQ(d.stored().entities.size(), entities);
    EXPECT_TRUE(d.design.undoNames().empty());
  }
}

TEST(SketchEditDrawing, AClosedDesignIsRefused) {
  SketchEditDrawing d;
  // With the reference's design cleared, both drawing and inference report the design closed.
  d.ref->design = nullptr;
  EXPECT_EQ(d.raised("s.draw_point((0, 0))"), "Error: The design is closed.");
  EXPECT_EQ(d.raised("s.infer_line((0, 0), (1, 1))"), "Error: The design is closed.");
}

// A rise of 0.001 over 10 is made level and hinted horizontal on the end, while a rise of 1 is
// left alone. The dict keys come in a fixed order, and inference records no undo step.
TEST(SketchEditInference, ANearlyLevelLineIsMadeLevelAndAFarOneIsLeft) {
  SketchEditDrawing d;
  EXPECT_TRUE(d.holds("s.infer_line((0, 0), (10, 0.001)) == {'start': (0.0, 0.0), 'end': (10.0, 0.0), "
                      "'start_hints': [], 'end_hints': [('horizontal', None)]}"));
  EXPECT_TRUE(d.holds("list(s.infer_line((0, 0), (10, 0.001))) == ['start', 'end', 'start_hints', 'end_hints']"));
  EXPECT_TRUE(d.holds("s.infer_line((0, 0), (10, 1)) == {'start': (0.0, 0.0), 'end': (10.0, 1.0), "
                      "'start_hints': [], 'end_hints': []}"));
  EXPECT_TRUE(d.design.undoNames().empty());
}

TEST(SketchEditInference, AStartNearAnEndIsCoincidentWithThatPoint) {
  SketchEditDrawing d;
  d.run("l = s.add_line((0, 0), (10, 0))");
  // The start lands on l's end and the hint names that point. suppress=True returns the raw
  // positions with no hints.
  d.run("i = s.infer_line((10.3, 0.2), (30, 17))");
  EXPECT_TRUE(d.holds("i['start'] == (10.0, 0.0)"));
  EXPECT_TRUE(d.holds("i['start_hints'] == [('coincident', l.end_point)]"));
  d.run("j = s.infer_line((10.3, 0.2), (30, 0.1), suppress=True)");
  EXPECT_TRUE(d.holds("j == {'start': (10.3, 0.2), 'end': (30.0, 0.1), 'start_hints': [], 'end_hints': []}"));
}

TEST(SketchEditInference, ReachIsInTheLengthUnitAndTowardIsReadFirst) {
  // In metres, (0.9, 0.3) is 0.5 from p and lands on it. With both bad, toward is reported before
  // the start, showing the order in which arguments are read.
  SketchEditDrawing d("m");
  d.run("p = s.add_point((0.5, 0))");
  EXPECT_TRUE(d.holds("s.infer_line((0.9, 0.3), (9, 7))['start'] == (0.5, 0.0)"));
  EXPECT_EQ(d.raised("s.infer_line('x', 'y', toward='a')"), "Error: toward takes a line or a list of lines, not 'a'.");
  EXPECT_EQ(d.raised("s.infer_line('x', 'y')"), "Error: A line's start is (x, y), not 'x'.");
}

// The shared end gives one coincident, and a and b are marked horizontal and vertical. A second
// run finds nothing new but still records a named step.
TEST(SketchEditAutoConstrain, EndsThatMeetAreJoinedOnceAndTheStepIsNamed) {
  SketchEditDrawing d;
  d.run("a = s.add_line((0, 0), (10, 0))\nb = s.add_line((10, 0), (10, 10))");
  d.design.clearHistory();
  d.run("got = s.auto_constrain()");
  EXPECT_TRUE(d.holds("sorted(c.kind for c in got) == ['coincident', 'horizontal', 'vertical']"));
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Auto-constrain"}));
  EXPECT_TRUE(d.holds("s.auto_constrain() == []"));
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Auto-constrain", "Auto-constrain"}));
}

TEST(SketchEditAutoConstrain, TheToleranceIsInTheLengthUnitAndNeverBelowNothing) {
  // -1 finds nothing. 0.5 in is 12.7 mm, more than the 10 mm gap, so the ends are joined. A text
  // tolerance is reported only as "RuntimeError".
  SketchEditDrawing d("in");
  // Ends 10 mm apart on a slant, so only a coincidence could be found.
  d.draw(d.s, {sketch::Line{{0, 0}, {40, 30}}, sketch::Line{{50, 30}, {70, 100}}});
  EXPECT_TRUE(d.holds("s.auto_constrain(-1) == []"));
  EXPECT_EQ(d.eval("[c.kind for c in s.auto_constrain(0.5)]").attr("__repr__")().cast<std::string>(), "['coincident']");
  EXPECT_EQ(d.raised("s.auto_constrain('x')"), "RuntimeError");
}

TEST(SketchEditDrawing, ALineBetweenTwoFixedPointsAtOneHeightIsNotMadeLevelAgain) {
  SketchEditDrawing d;
  // Both points are fixed at the same height, so the line between them gets its two coincidents
  // and no horizontal.
  const auto ids = d.draw(d.s, {sketch::Point{{0, 0}}, sketch::Point{{10, 0}}});
  for (auto id : ids)
    ASSERT_FALSE(core::isError(
        d.design.addSketchConstraint(d.s.id, sketch::makeConstraint(sketch::ConstraintKind::fix, {}, {id}))));
  const auto before = d.stored().constraints.size();
  d.run("l = s.draw_line((0.2, 0.1), (9.9, -0.1))");
  EXPECT_EQ(d.constraintKeysFrom(before), (std::vector<std::string>{"coincident", "coincident"}));
}

TEST(SketchEditDrawing, WithNoReachNothingLandsButTheDirectionStillHolds) {
  SketchEditDrawing d;
  d.run("p = s.add_point((0, 0))");
  const auto before = d.stored().constraints.size();
  // reach=0 leaves the start unsnapped at (0.1, 0.1), yet the end is still levelled to y = 0.1 and
  // held horizontal.
  d.run("l = s.draw_line((0.1, 0.1), (10, 0.2), reach=0)");
  EXPECT_TRUE(d.holds("l.start == (0.1, 0.1) and near(l.end, (10, 0.1))"));
  EXPECT_EQ(d.constraintKeysFrom(before), (std::vector<std::string>{"horizontal"}));
}

}  // namespace
}  // namespace torv::kest::script
