/*
 * Tests the sketch edits that reshape pieces and corners from script: split, trim, extend, fillet,
 * chamfer and offset, plus move, rotate and scale. The fixture adds a near() helper and reads back
 * three things: the stored sketch, its constraints of one kind, and the expression or name of the
 * parameter a dimension uses. Each test can then check both what the script sees and what the
 * design holds. Several tests clear history first so that undoNames, which lists newest first,
 * holds only the edit under test.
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

// The sketch scope with what these tests read back: the stored sketch, the
// dimensions of a kind and their parameters' expressions.
struct SketchEditCorners : testing::SketchScope {
  explicit SketchEditCorners(const char* unit = "mm", const char* angle = "rad") : SketchScope(unit, angle) {
    run("def near(p, q, e=1e-6):\n    return all(abs(a - b) <= e for a, b in zip(p, q))\n");
  }
  // Dereferences the sketch found by id without a check, so the fixture's sketch must still be in
  // the design.
  const sketch::Sketch& stored() { return *design.findSketch(s.id); }
  // Returns pointers into the stored constraint list, in stored order; they stay valid only until
  // the sketch is next changed.
  std::vector<const sketch::Constraint*> ofKind(sketch::ConstraintKind kind) {
    std::vector<const sketch::Constraint*> found;
    for (const auto& c : stored().constraints)
      if (c.kind == kind) found.push_back(&c);
    return found;
  }
  std::string expressionOf(const sketch::Constraint& c) {
    const auto* parameter = design.parameters.findById(c.parameter);
    return parameter ? parameter->expression.text() : std::string("<none>");
  }
  std::string parameterNameOf(const sketch::Constraint& c) {
    const auto* parameter = design.parameters.findById(c.parameter);
    return parameter ? parameter->name : std::string("<none>");
  }
};

TEST(SketchEditCorners, SplittingALineInTheMiddleMakesOneNewPiece) {
  SketchEditCorners d;
  d.run("l = s.add_line((0, 0), (10, 0))");
  d.design.clearHistory();
  d.run("got = s.split(l, (4, 1))");
  // Split projects the picked point onto the line: (4, 1) lands at (4, 0), the original keeps
  // (0,0)–(4,0), and the one new piece runs (4,0)–(10,0).
  EXPECT_TRUE(d.holds("len(got) == 1 and near(l.end, (4, 0)) and near(got[0].start, (4, 0)) and near(got[0].end, (10, 0))"));
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Split"}));
  // A pick at x = 50 lies past the end at x = 10, which the message reports as the line's end.
  EXPECT_EQ(d.raised("s.split(l, (50, 0))"), "Error: \"Sketch1\": there is nothing to split there: it is the line's end");
}

TEST(SketchEditCorners, SplittingACircleOpensItUnderItsOwnId) {
  SketchEditCorners d;
  d.run("c = s.add_circle((0, 0), 5)\ngot = s.split(c, (0, 8))");
  // A circle is opened into an arc in place, so no new entity is returned and `c` now reads as an
  // arc.
  EXPECT_TRUE(d.holds("got == [] and c.kind == 'arc'"));
}

TEST(SketchEditCorners, TrimmingTakesThePickedPieceAway) {
  SketchEditCorners d;
  d.run("l = s.add_line((0, 0), (30, 0))");
  d.run("lone = s.add_line((0, 50), (10, 50))\ns.trim(lone, (5, 50))");
  // A line that nothing crosses is trimmed away whole, leaving only `l`.
  EXPECT_EQ(d.stored().entities.size(), 1u);
  d.run("a = s.add_line((10, -5), (10, 5))\nb = s.add_line((20, -5), (20, 5))");
  // With crossings at x = 10 and x = 20, a pick at x = 15 removes the middle piece: `l` keeps
  // (0,0)–(10,0) and a new piece starts at (20,0).
  d.run("got = s.trim(l, (15, 0.2))");
  EXPECT_TRUE(d.holds("len(got) == 1 and near(l.end, (10, 0)) and near(got[0].start, (20, 0))"));
}

TEST(SketchEditCorners, ExtendCarriesTheEndGivenOnToTheNextCurve) {
  SketchEditCorners d;
  d.run("l = s.add_line((0, 0), (10, 0))\nwall = s.add_line((20, -5), (20, 5))\nback = s.add_line((-8, -5), (-8, 5))");
  // Only the given start is carried on, so it reaches the line at x = -8 while the end stays short
  // of the wall at x = 20.
  d.run("s.extend(l.start_point)");
  EXPECT_TRUE(d.holds("near(l.start, (-8, 0)) and near(l.end, (10, 0))"));
  d.run("c = s.add_circle((50, 50), 2)\np = s.add_point((70, 70))");
  // A centre point passes the argument check and is refused by the sketch, while a free point is
  // refused at the argument check with its repr.
  EXPECT_EQ(d.raised("s.extend(c.center_point)"), "Error: \"Sketch1\": Extend takes an end of a line or of an arc");
  EXPECT_EQ(d.raised("s.extend(p)"),
            "Error: Extend takes an end of a line or of an arc (line.end_point), not " +
                py::repr(d.eval("p")).cast<std::string>() + ".");
}

TEST(SketchEditCorners, InInchesAFilletsRadiusDimensionReadsTheNumberGiven) {
  SketchEditCorners d("in");
  d.run("l1 = s.add_line((0, 0), (20, 0))\nl2 = s.add_line((0, 0), (0, 20))");
  d.design.clearHistory();
  d.run("a = s.fillet(l1, l2, 5)");
  EXPECT_TRUE(d.holds("a.kind == 'arc' and abs(a.radius - 5.0) < 1e-9"));
  const auto radii = d.ofKind(sketch::ConstraintKind::radius);
  ASSERT_EQ(radii.size(), 1u);
  // The number given, which the parameter table keeps with the design's unit.
  EXPECT_EQ(d.expressionOf(*radii[0]), "5 in");
  EXPECT_EQ(py::repr(d.eval("[c.expression for c in s.constraints if c.kind == 'radius']")).cast<std::string>(),
            "['5 in']");
  // The stored arc holds the 5 in as 5 × 25.4 = 127, while the dimension's expression keeps the
  // number as it was given.
  EXPECT_NEAR(std::get<sketch::Arc>(d.stored().findEntity(radii[0]->entities[0])->geometry).radius, 127.0, 1e-9);
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Fillet"}));
  // The same line twice makes no corner, and a number in place of a line fails the argument check
  // before any sketch check.
  EXPECT_EQ(d.raised("s.fillet(l1, l1, 1)"), "Error: \"Sketch1\": Fillet takes two lines that meet at a corner");
  EXPECT_EQ(d.raised("s.fillet(l1, 3, 1)"), "Error: Fillet takes two lines, not 3.");
}

TEST(SketchEditCorners, AFilletWhoseRadiusIsSetAlreadyLeavesNoArcEvenWhenTheScriptCatchesTheError) {
  SketchEditCorners d;
  // Lines that stop where a fillet of 5 would end, held there: the arc can
  // be made, but its radius is then set already and its dimension refused.
  const auto ids = d.draw(d.s, {sketch::Line{{5, 0}, {20, 0}}, sketch::Line{{0, 5}, {0, 20}}});
  using sketch::ConstraintKind;
  using sketch::PointRole;
  // The two starts sit where a radius-5 fillet at the origin would touch, and fixing them together
  // with each line's direction leaves the arc no freedom, so its radius dimension over-constrains.
  for (const auto& c : {sketch::makeConstraint(ConstraintKind::fix, {{.entity = ids[0], .role = PointRole::start}}, {}),
                        sketch::makeConstraint(ConstraintKind::fix, {{.entity = ids[1], .role = PointRole::start}}, {}),
                        sketch::makeConstraint(ConstraintKind::horizontal, {}, {ids[0]}),
                        sketch::makeConstraint(ConstraintKind::vertical, {}, {ids[1]})})
    ASSERT_FALSE(core::isError(d.design.addSketchConstraint(d.s.id, c)));
  // draw returns ids rather than script objects, so the design and both lines are put into the
  // scope by hand for use inside the transaction.
  d.scope["dd"] = py::cast(PyDesign{d.ref});
  d.scope["l1"] = py::cast(PyEntity{d.ref, d.s.id, ids[0]});
  d.scope["l2"] = py::cast(PyEntity{d.ref, d.s.id, ids[1]});
  const auto constraints = d.stored().constraints.size();
  // The script catches the error inside its own transaction; the checks after it show that the
  // arc, and any constraints made before the refusal, are gone anyway.
  d.run("said = ''\nwith dd.transaction('Round'):\n    try:\n        s.fillet(l1, l2, 5)\n"
        "    except q.Error as e:\n        said = str(e)\n");
  EXPECT_NE(d.eval("said").cast<std::string>().find("would over-constrain"), std::string::npos)
      << d.eval("said").cast<std::string>();
  EXPECT_EQ(d.stored().entities.size(), 2u);
  EXPECT_EQ(d.stored().constraints.size(), constraints);
}

TEST(SketchEditCorners, AChamfersSecondDistanceFollowsTheFirst) {
  SketchEditCorners d;
  d.run("l1 = s.add_line((0, 0), (20, 0))\nl2 = s.add_line((0, 0), (0, 20))");
  d.run("import math\nc = s.chamfer(l1, l2, 3)");
  EXPECT_TRUE(d.holds("c.kind == 'line' and abs(c.length - 3 * math.sqrt(2)) < 1e-9"));
  const auto distances = d.ofKind(sketch::ConstraintKind::distance);
  ASSERT_EQ(distances.size(), 2u);
  // Only the first distance carries the number; the second's expression is the first's parameter
  // name, so a change to one changes both.
  EXPECT_EQ(d.expressionOf(*distances[0]), "3 mm");
  EXPECT_EQ(d.expressionOf(*distances[1]), d.parameterNameOf(*distances[0]));
  const auto* corner = d.stored().findEntity(distances[0]->points[0].entity);
  ASSERT_NE(corner, nullptr);
  // The distance is measured from the corner point, which is kept as a construction entity.
  EXPECT_TRUE(corner->construction);
}

TEST(SketchEditCorners, OffsetCopiesFollowTheFirstDistance) {
  SketchEditCorners d;
  d.run("a = s.add_line((0, 0), (10, 0))\nb = s.add_line((10, 0), (10, 10))\nc = s.add_line((10, 10), (0, 10))");
  d.design.clearHistory();
  d.run("got = s.offset([a, b, c], -1)");
  // An offset of -1 puts the first copy's start at y = -1.
  EXPECT_TRUE(d.holds("len(got) == 3 and abs(got[0].start[1] + 1) < 1e-9"));
  const auto offsets = d.ofKind(sketch::ConstraintKind::offsetDistance);
  ASSERT_EQ(offsets.size(), 3u);
  // The first offset dimension holds the magnitude, 1 mm, and the other two refer to its parameter
  // by name.
  EXPECT_EQ(d.expressionOf(*offsets[0]), "1 mm");
  EXPECT_EQ(d.expressionOf(*offsets[1]), d.parameterNameOf(*offsets[0]));
  EXPECT_EQ(d.expressionOf(*offsets[2]), d.parameterNameOf(*offsets[0]));
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Offset"}));
  d.run("k = s.add_circle((50, 50), 10)");
  // For the circle of radius 10, an offset of 10 is taken inward and would leave nothing, so it is
  // refused.
  EXPECT_EQ(d.raised("s.offset(k, 10)"), "Error: \"Sketch1\": Offset: that far inward nothing is left of the circle");
  EXPECT_EQ(d.raised("s.offset('ab', 1)"), "Error: Offset takes an entity or a list of them, not 'ab'.");
}

TEST(SketchEditCorners, AnOffsetDistanceNeedsAValueUnlessDriven) {
  SketchEditCorners d;
  d.run("a = s.add_line((0, 0), (10, 0))\nb = s.add_line((0, 2), (10, 2))");
  // Without a value the call is refused, and driven takes only True, False or "if_redundant", so 1
  // is refused too.
  EXPECT_EQ(d.raised("s.offset_distance(a, b)"), "Error: Offset takes an expression (text) or a number, not None.");
  EXPECT_EQ(d.raised("s.offset_distance(a, b, driven=1)"), "Error: driven is True, False or \"if_redundant\", not 1.");
  EXPECT_EQ(d.raised("s.offset_distance(a, 'b', 3)"), "Error: Offset takes a curve and its offset, not 'b'.");
  d.run("k = s.offset_distance(a, b, 3)");
  EXPECT_TRUE(d.holds("k.kind == 'offset_distance'"));
  // The constraint moves b so that it lies 3 above a.
  EXPECT_TRUE(d.holds("abs(b.start[1] - a.start[1] - 3) < 1e-6"));
  d.run("c = s.add_line((0, 20), (10, 20))\ne = s.add_line((0, 25), (10, 25))");
  // As a driven constraint it is accepted even with an expression that means nothing, and the
  // stored constraint is marked driven; `e` is rebound to the constraint.
  d.run("e = s.offset_distance(c, e, 'nonsense', driven=True)");
  EXPECT_TRUE(d.stored().constraints.back().driven);
}

TEST(SketchEditMoves, MoveRotateAndScaleTakeTheDesignsUnits) {
  SketchEditCorners d("in", "deg");
  d.run("l = s.add_line((0, 0), (1, 0))");
  d.design.clearHistory();
  d.run("s.move(l, (1, 0))");
  // In inches, a move of 1 is stored as 25.4.
  EXPECT_NEAR(std::get<sketch::Line>(d.stored().entities[0].geometry).start.x, 25.4, 1e-9);
  d.run("s.rotate((l,), (1, 0), 90)");
  // After the move the line runs (1, 0)–(2, 0). Turning 90 degrees about (1, 0) keeps the start
  // and carries the end to (1, 1), and scaling by 2 from (1, 0) then puts the end at (1, 2).
  EXPECT_TRUE(d.holds("near(l.start, (1, 0)) and near(l.end, (1, 1))"));
  d.run("s.scale([l], (1, 0), 2)");
  EXPECT_TRUE(d.holds("near(l.end, (1, 2))"));
  // Each edit is one undo step, listed newest first.
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Scale", "Rotate", "Move"}));
}

TEST(SketchEditMoves, RefusalsNameTheArgumentOrTheSketch) {
  SketchEditCorners d;
  d.run("l = s.add_line((0, 0), (1, 0))");
  const struct {
    const char* call;
    const char* says;
  } cases[] = {
      {"s.move('abc', (1, 0))", "Error: Move takes an entity or a list of them, not 'abc'."},
      {"s.move([l, 2], (1, 0))", "Error: Move takes an entity or a list of them, not 2."},
      {"s.move(l, 1)", "Error: How far to move is (x, y), not 1."},
      {"s.rotate(l, None, 1)", "Error: What to turn about is (x, y), not None."},
      {"s.scale(l, 'o', 1)", "Error: What to scale from is (x, y), not 'o'."},
      {"s.move([], (1, 0))", "Error: \"Sketch1\": nothing was chosen"},
      {"s.move([l, l], (1, 0))", "Error: \"Sketch1\": an entity was chosen twice"},
      {"s.scale(l, (0, 0), 0)", "Error: \"Sketch1\": a scale must be more than nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(d.raised(c.call), c.says);
  }
  // None of the refused calls moved the line.
  EXPECT_TRUE(d.holds("l.start == (0.0, 0.0) and l.end == (1.0, 0.0)"));
}

TEST(SketchEditMoves, AnInstanceOfALastingPatternCannotBeMovedTurnedOrScaled) {
  SketchEditCorners d;
  d.run("c = s.add_circle((0, 0), 2)\np = s.add_pattern(c, 2, 10)\ni = p.instances[0][0]");
  // The message names Move, and the same text is expected from rotate and scale.
  const char* says =
      "Error: \"Sketch1\": Move: reference geometry is given from outside the sketch and cannot be changed in it";
  EXPECT_EQ(d.raised("s.move(i, (1, 0))"), says);
  EXPECT_EQ(d.raised("s.rotate(i, (0, 0), 1)"), says);
  EXPECT_EQ(d.raised("s.scale(i, (0, 0), 2)"), says);
}

}  // namespace
}  // namespace torv::kest::script
