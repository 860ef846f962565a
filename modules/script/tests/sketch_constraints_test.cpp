/*
 * Tests the sketch's constraint methods and the SketchConstraint wrappers they return. Methods
 * such as coincident and fix choose their kind from the argument types. They refuse arguments that
 * fit no form, or belong to another sketch, before changing anything. Dimensions take an
 * expression or a number, are held by a parameter in the design's table, and switch between
 * driving and driven. The sketch reports its freedoms, free entities and unsolvable constraints,
 * and the members tried answer a closed design with one refusal.
 */
#include <string>
#include <vector>

#include <pybind11/embed.h>

#include "sketch_scope_fixture.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;

// A free line `l` and a circle `c` of radius 5, drawn before the history is
// cleared.
struct SketchConsConstraints : testing::SketchScope {
  // The entities are drawn before the history is cleared, so each test starts with no undo steps
  // and no constraints.
  explicit SketchConsConstraints(const char* unit = "mm", const char* angle = "rad") : SketchScope(unit, angle) {
    run("l = s.add_line((0, 0), (10, 0))\nc = s.add_circle((30, 0), 5)\nl2 = s.add_line((0, 10), (10, 12))");
    design.clearHistory();
  }
  const sketch::Sketch& stored() { return *design.findSketch(s.id); }
};

// A line's two end points each have two coordinates, so it has four freedoms, and fixing it
// removes all of them.
TEST(SketchConsConstraints, AFreeLineHasFourFreedomsAndIsListedFree) {
  testing::SketchScope empty;
  EXPECT_EQ(empty.eval("s.dof").cast<int>(), 0);
  EXPECT_TRUE(empty.holds("s.fully_constrained is True and s.free_entities == [] and s.unsolved == []"));
  empty.run("l = s.add_line((0, 0), (10, 0))");
  EXPECT_EQ(empty.eval("s.dof").cast<int>(), 4);
  EXPECT_TRUE(empty.holds("s.free_entities == [l] and s.fully_constrained is False"));
  empty.run("s.fix(l)");
  EXPECT_TRUE(empty.holds("s.dof == 0 and s.fully_constrained and s.free_entities == []"));
}

TEST(SketchConsConstraints, EachFormIsChosenByTheArgumentsTypes) {
  SketchConsConstraints d;
  struct Case {
    const char* call;
    const char* kind;
    const char* points;
    const char* entities;
  };
  // Two points give a plain coincident. A curve on either side turns it into point_on_curve
  // holding the point and the curve. fix holds a point or an entity, matching what it is given.
  const Case cases[] = {
      {"s.coincident(l.end_point, l2.start_point)", "coincident", "[l.end_point, l2.start_point]", "[]"},
      {"s.coincident(l.end_point, c)", "point_on_curve", "[l.end_point]", "[c]"},
      {"s.coincident(c, l.end_point)", "point_on_curve", "[l.end_point]", "[c]"},
      {"s.fix(l.start_point)", "fix", "[l.start_point]", "[]"},
      {"s.fix(c)", "fix", "[]", "[c]"},
      {"s.midpoint(c.center_point, l)", "midpoint", "[c.center_point]", "[l]"},
      {"s.symmetric(l.start_point, l.end_point, l2)", "symmetric", "[l.start_point, l.end_point]", "[l2]"},
  };
  for (const auto& c : cases) {
    d.run(std::string("k = ") + c.call);
    EXPECT_EQ(d.eval("k.kind").cast<std::string>(), c.kind) << c.call;
    EXPECT_TRUE(d.holds(std::string("k.points == ") + c.points)) << c.call;
    EXPECT_TRUE(d.holds(std::string("k.entities == ") + c.entities)) << c.call;
    // A wrapper equals the stored constraint and hashes to its id, so wrappers made at different
    // times compare equal.
    EXPECT_TRUE(d.holds("k == s.constraints[-1] and hash(k) == hash(s.constraints[-1]) == k.id")) << c.call;
    EXPECT_TRUE(d.holds("k.value is None and k.expression is None and k.parameter is None")) << c.call;
    EXPECT_TRUE(d.holds("k.driven is False and repr(k) == '<SketchConstraint ' + k.kind + '>'")) << c.call;
    // A point_on_curve made through coincident is labelled "Coincident", while the other kinds
    // carry their kind's constraintLabel.
    const std::string label = std::string(c.kind) == "point_on_curve" ? "Coincident"
                                                                       : std::string(sketch::constraintLabel(
                                                                             d.stored().constraints.back().kind));
    EXPECT_EQ(d.design.undoNames().front(), label) << c.call;
    EXPECT_TRUE(d.design.undo()) << c.call;
    EXPECT_TRUE(d.stored().constraints.empty()) << c.call;
  }
}

// A point entity is fixed as an entity, but in coincident it stands as its own point, whose which
// is 'point'.
TEST(SketchConsConstraints, APointEntityIsFixedAsAnEntityAndCoincidesAsAPoint) {
  SketchConsConstraints d;
  d.run("p = s.add_point((3, 4))\nf = s.fix(p)");
  EXPECT_TRUE(d.holds("f.entities == [p] and f.points == []"));
  d.run("k = s.coincident(p, l2.end_point)");
  EXPECT_TRUE(d.holds("k.kind == 'coincident' and k.points[0] == p.point and k.points[0].which == 'point'"));
}

// Each message ends with the offending value when one argument alone fits no form. No case leaves
// a constraint or an undo step.
TEST(SketchConsConstraints, ArgumentsThatFitNoFormAreRefusedBeforeAnyChange) {
  SketchConsConstraints d;
  const std::pair<const char*, const char*> cases[] = {
      {"s.coincident(l, c)", "Error: Coincident takes two points, or a point and a curve."},
      {"s.coincident(l.end_point, 5)", "Error: Coincident takes two points, or a point and a curve, not 5."},
      {"s.fix(5)", "Error: Fix takes an entity or a point, not 5."},
      {"s.midpoint(5, l)", "Error: Midpoint takes a point and a line or an arc."},
      {"s.midpoint(c.center_point, 'x')", "Error: Midpoint takes a point and a line or an arc, not 'x'."},
      {"s.symmetric(l.start_point, l, l2)", "Error: Symmetric takes two points and the line they mirror in."},
      {"s.symmetric(l.start_point, l.end_point, None)",
       "Error: Symmetric takes two points and the line they mirror in, not None."},
  };
  for (const auto& [call, message] : cases) {
    EXPECT_EQ(d.raised(call), message) << call;
    EXPECT_TRUE(d.stored().constraints.empty()) << call;
    EXPECT_TRUE(d.design.undoNames().empty()) << call;
  }
}

// Ownership is checked first, so a point or entity of Sketch2 is refused as another sketch's even
// where the 5 would also be refused.
TEST(SketchConsConstraints, APointOfAnotherSketchIsRefusedBeforeTheMethodsOwnCheck) {
  SketchConsConstraints d;
  auto other = d.sketch("Sketch2");
  d.scope["t"] = py::cast(other);
  d.run("m = t.add_line((0, 0), (1, 1))");
  EXPECT_EQ(d.raised("s.coincident(m.start_point, 5)"), "Error: That point is of another sketch.");
  EXPECT_EQ(d.raised("s.midpoint(m.start_point, 5)"), "Error: That point is of another sketch.");
  EXPECT_EQ(d.raised("s.fix(m.end_point)"), "Error: That point is of another sketch.");
  EXPECT_EQ(d.raised("s.fix(m)"), "Error: That entity is of another sketch.");
}

TEST(SketchConsConstraints, ADrivingDimensionHoldsItsExpressionAndParameter) {
  SketchConsConstraints d;
  EXPECT_EQ(d.raised("s.distance(l.start_point, l.end_point)"),
            "Error: Distance takes an expression (text) or a number, not None.");
  // The new dimension gets its own parameter, here d1, and solving moves the line to length 20.
  d.run("k = s.distance(l.start_point, l.end_point, 20)");
  // The parameter table writes the design's unit into a bare number.
  EXPECT_TRUE(d.holds("k.kind == 'distance' and k.expression == '20 mm' and k.value == 20.0 and k.driven is False"));
  const auto parameter = d.eval("k.parameter").cast<PyParameter>();
  EXPECT_EQ(d.design.parameters.findById(parameter.id)->name, "d1");
  EXPECT_TRUE(d.holds("l.length == 20 and repr(k) == '<SketchConstraint distance 20 mm>'"));

  // True is refused even though Python's bool is a number, so it is not read as 1.
  EXPECT_EQ(d.raised("k.value = True"), "Error: A dimension's value takes an expression (text) or a number, not True.");
  EXPECT_EQ(d.raised("k.expression = None"),
            "Error: A dimension's value takes an expression (text) or a number, not None.");
  d.run("k.value = 30");
  EXPECT_TRUE(d.holds("k.expression == '30 mm' and l.length == 30"));
  EXPECT_EQ(d.design.undoNames().front(), "Edit dimension");
  d.run("k.expression = '2 * 12.5 mm'");
  EXPECT_TRUE(d.holds("k.expression == '2 * 12.5 mm' and k.value == 25.0"));

  // Making the dimension driven removes its parameter and keeps the measured 25. Making it driving
  // again creates a parameter holding 25.
  d.run("k.driven = True");
  EXPECT_EQ(d.design.undoNames().front(), "Make driven");
  EXPECT_TRUE(d.holds("k.driven and k.expression is None and k.parameter is None and k.value == 25.0"));
  EXPECT_EQ(d.design.parameters.findById(parameter.id), nullptr);
  EXPECT_EQ(d.eval("repr(k)").cast<std::string>(), "<SketchConstraint distance 25 mm (driven)>");
  d.run("k.driven = False");
  EXPECT_EQ(d.design.undoNames().front(), "Make driving");
  EXPECT_TRUE(d.holds("k.expression.startswith('25') and k.value == 25.0 and k.parameter is not None"));
}

// A driven radius needs no value and reads the circle's 5 mm. driven takes only True, False or
// "if_redundant", so 'yes', 1 and None add nothing.
TEST(SketchConsConstraints, ADrivenRadiusPrintsWithItsUnitAndAMark) {
  SketchConsConstraints d;
  d.run("r = s.radius(c, driven=True)");
  EXPECT_EQ(d.eval("repr(r)").cast<std::string>(), "<SketchConstraint radius 5 mm (driven)>");
  EXPECT_EQ(d.raised("s.radius(c, driven='yes')"), "Error: driven is True, False or \"if_redundant\", not 'yes'.");
  EXPECT_EQ(d.raised("s.radius(c, 5, driven=1)"), "Error: driven is True, False or \"if_redundant\", not 1.");
  EXPECT_EQ(d.raised("s.radius(c, driven=None)"), "Error: driven is True, False or \"if_redundant\", not None.");
  EXPECT_EQ(d.stored().constraints.size(), 1u);
}

// The 30 degrees given is stored as pi/6 radians and reads back as 30.
TEST(SketchConsConstraints, AnAngleReadsInTheDesignsAngleUnit) {
  SketchConsConstraints d("mm", "deg");
  d.run("a = s.angle(l, l2, 30)");
  EXPECT_TRUE(d.holds("abs(a.value - 30) < 1e-9 and a.expression.startswith('30 ')"));
  EXPECT_NEAR(d.stored().constraints.back().value, M_PI / 6, 1e-9);
}

// Comparing with an unrelated object gives False instead of raising, so a constraint can be found
// in a mixed list.
TEST(SketchConsConstraints, EqualityAnswersOtherObjectsWithFalse) {
  SketchConsConstraints d;
  d.run("k = s.horizontal(l2)");
  EXPECT_TRUE(d.holds("(k == None) is False and (k != 5) is True"));
  EXPECT_TRUE(d.holds("k in [None, 5, s.constraints[0]]"));
  EXPECT_TRUE(d.holds("len({k, s.constraints[0]}) == 1"));
}

// Removing the dimension deletes its parameter in the same step. The old wrapper then refuses
// every member it is asked for.
TEST(SketchConsConstraints, RemovingADimensionTakesItsParameterWithIt) {
  SketchConsConstraints d;
  d.run("k = s.diameter(c, 12)\np = k.parameter");
  const auto parameter = d.eval("p").cast<PyParameter>();
  d.run("k.remove()");
  EXPECT_EQ(d.design.undoNames().front(), "Delete constraint");
  EXPECT_TRUE(d.stored().constraints.empty());
  EXPECT_EQ(d.design.parameters.findById(parameter.id), nullptr);
  EXPECT_EQ(d.raised("k.value"), "Error: This sketch constraint is no longer in the design.");
  EXPECT_EQ(d.raised("k.remove()"), "Error: This sketch constraint is no longer in the design.");
  EXPECT_TRUE(d.holds("s.constraints == []"));
  // The undo brings the same constraint back under the old wrapper.
  EXPECT_TRUE(d.design.undo());
  EXPECT_TRUE(d.holds("k.value == 12.0 and s.constraints == [k]"));
}

// A second horizontal on l2 is refused by the design and leaves no step. Inside a transaction, a
// caught refusal keeps the first fix under the single 'Held' step.
TEST(SketchConsConstraints, ARefusalOfTheDesignLeavesNoStep) {
  SketchConsConstraints d;
  d.run("s.horizontal(l2)");
  d.design.clearHistory();
  EXPECT_NE(d.raised("s.horizontal(l2)"), "");
  EXPECT_EQ(d.stored().constraints.size(), 1u);
  EXPECT_TRUE(d.design.undoNames().empty());
  d.scope["d"] = py::cast(PyDesign{d.ref});
  d.run("with d.transaction('Held'):\n"
        "    s.fix(c)\n"
        "    try:\n"
        "        s.fix(c)\n"
        "    except q.Error:\n"
        "        pass\n");
  EXPECT_EQ(d.stored().constraints.size(), 2u);
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Held"}));
}

// A 3-4-5 triangle closed by coincidents solves with nothing unsolved.
TEST(SketchConsConstraints, AValueTheSketchCannotMeetIsListedUnsolved) {
  testing::SketchScope d;
  d.run("a = s.add_line((0, 0), (3, 0))\nb = s.add_line((3, 0), (3, 4))\nc = s.add_line((3, 4), (0, 0))\n"
        "s.coincident(a.end_point, b.start_point)\ns.coincident(b.end_point, c.start_point)\n"
        "s.coincident(c.end_point, a.start_point)\n"
        "la = s.length(a, 3)\nlb = s.length(b, 4)\nlc = s.length(c, 5)");
  EXPECT_TRUE(d.holds("s.unsolved == []"));
  // The long side set past the sum of the others, behind the sketch's back.
  const auto parameter = d.eval("lc.parameter").cast<PyParameter>();
  // The parameter is set directly, bypassing the sketch, so lengths 3, 4 and 100 cannot close.
  // unsolved then lists constraints drawn from s.constraints.
  ASSERT_FALSE(core::isError(d.design.parameters.setExpression(parameter.id, "100 mm")));
  EXPECT_TRUE(d.holds("len(s.unsolved) > 0 and all(k in s.constraints for k in s.unsolved)"));
}

// Each listed member refuses with the same text, while == and hash still answer with no design
// behind them.
TEST(SketchConsConstraints, AClosedDesignIsSaidByEveryMember) {
  SketchConsConstraints d;
  d.run("k = s.coincident(l.end_point, l2.start_point)");
  d.ref->design = nullptr;
  for (const char* call : {"k.value", "k.expression", "k.parameter", "k.points", "k.entities", "k.remove()",
                           "repr(k)", "k.driven = True", "s.constraints", "s.dof", "s.fully_constrained",
                           "s.free_entities", "s.unsolved", "s.fix(l)"})
    EXPECT_EQ(d.raised(call), "Error: The design is closed.") << call;
  EXPECT_TRUE(d.holds("k == k and hash(k) > 0"));
  d.ref->design = &d.design;
}

}  // namespace
}  // namespace torv::kest::script
