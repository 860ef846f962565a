/*
 * Drives a sketch's Python dimension methods through an embedded interpreter. Each test checks
 * both the returned Python constraint and the sketch::Constraint stored in the design. The fixture
 * draws its entities and then clears the history, so undo names show only the dimension steps. The
 * looped tests reuse one fixture and undo each case before the next, so a failed undo leaves
 * constraints that skew every later case.
 */
#include <string>
#include <vector>

#include <pybind11/embed.h>

#include "sketch_scope_fixture.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;

// A slanted line, a level line, a construction line, a circle, an arc, an
// ellipse and a point, drawn before the history is cleared.
struct SketchConsDimensions : testing::SketchScope {
  explicit SketchConsDimensions(const char* unit = "mm", const char* angle = "rad") : SketchScope(unit, angle) {
    run("l = s.add_line((0, 0), (6, 8))\n"
        "h = s.add_line((0, 20), (10, 20))\n"
        "axis = s.add_line((50, -10), (50, 10), construction=True)\n"
        "c = s.add_circle((30, 0), 5)\n"
        "a = s.add_arc((0, -30), 4, 0, 1.5)\n"
        "e = s.add_ellipse((0, 60), 6, 3)\n"
        "p = s.add_point((40, 0))");
    // Clearing here keeps the drawing steps out of undoNames(). That way front() is the dimension
    // just added, and an empty list means the call recorded nothing.
    design.clearHistory();
  }
  // Reads the sketch back from the design by its id, so checks see what was stored rather than
  // what the Python wrapper reports.
  const sketch::Sketch& stored() { return *design.findSketch(s.id); }
  // The most recently appended constraint: the tests read option and the stored value from here,
  // on the C++ side.
  const sketch::Constraint& last() { return stored().constraints.back(); }
};

TEST(SketchConsDimensions, EachMethodBuildsItsKindUnderItsLabel) {
  SketchConsDimensions d;
  struct Case {
    // The call is prefixed with "k = ". points and entities are Python list literals compared with
    // ==. option is the stored flag that the case expects, 1 for other_side=True and far=True.
    const char* call;
    const char* kind;
    const char* label;
    const char* points;
    const char* entities;
    int option;
  };
  // distance(p, h) and distance(h, p) both give a line_distance that lists the point first, so the
  // order of point and line does not matter. length() of a line becomes a distance between its two
  // ends, while length() of an arc becomes arc_length on the arc itself.
  const Case cases[] = {
      {"s.distance(l.start_point, l.end_point, 10)", "distance", "Distance", "[l.start_point, l.end_point]", "[]", 0},
      {"s.distance(p, h, 7)", "line_distance", "Distance", "[p.point]", "[h]", 0},
      {"s.distance(h, p, 7)", "line_distance", "Distance", "[p.point]", "[h]", 0},
      {"s.horizontal_distance(l.start_point, l.end_point, 4)", "horizontal_distance", "Horizontal distance",
       "[l.start_point, l.end_point]", "[]", 0},
      {"s.vertical_distance(l.start_point, p, 4)", "vertical_distance", "Vertical distance", "[l.start_point, p.point]",
       "[]", 0},
      {"s.length(h, 12)", "distance", "Distance", "[h.start_point, h.end_point]", "[]", 0},
      {"s.length(a, 5)", "arc_length", "Arc length", "[]", "[a]", 0},
      {"s.radius(a, 3)", "radius", "Radius", "[]", "[a]", 0},
      {"s.diameter(c, 8)", "diameter", "Diameter", "[]", "[c]", 0},
      {"s.angle(l, h, 1, other_side=True)", "angle", "Angle", "[]", "[l, h]", 1},
      {"s.angle_at(l.start_point, l.end_point, p, 0.5)", "angle", "Angle", "[l.start_point, l.end_point, p.point]",
       "[]", 0},
      {"s.circle_distance(p, c, 3, far=True)", "circle_distance", "Distance", "[p.point]", "[c]", 1},
      {"s.linear_diameter(p, axis, 30)", "linear_diameter", "Linear diameter", "[p.point]", "[axis]", 0},
  };
  // Each case adds exactly one constraint, checks it, then undoes it, so every case starts from an
  // empty constraint list.
  for (const auto& c : cases) {
    d.run(std::string("k = ") + c.call);
    EXPECT_EQ(d.eval("k.kind").cast<std::string>(), c.kind) << c.call;
    EXPECT_TRUE(d.holds(std::string("k.points == ") + c.points)) << c.call;
    EXPECT_TRUE(d.holds(std::string("k.entities == ") + c.entities)) << c.call;
    EXPECT_EQ(d.last().option, c.option) << c.call;
    EXPECT_TRUE(d.holds("k.parameter is not None and not k.driven")) << c.call;
    // The step is recorded under the label of its kind. Several kinds share "Distance", so the
    // label cannot tell them apart.
    EXPECT_EQ(d.design.undoNames().front(), c.label) << c.call;
    EXPECT_TRUE(d.design.undo()) << c.call;
    EXPECT_TRUE(d.stored().constraints.empty()) << c.call;
  }
}

// In an inch design, l (length 10) gets value 10 and the text "10 in", but the stored value is in
// millimetres: 10 × 25.4 = 254. A text value is kept verbatim, and '2 in * 2.5' evaluates to 5 in.
TEST(SketchConsDimensions, ADrivingDistanceMovesThePointsAndKeepsItsText) {
  SketchConsDimensions d("in");
  d.run("k = s.distance(l.start_point, l.end_point, 10)");
  EXPECT_TRUE(d.holds("abs(l.length - 10) < 1e-9 and k.value == 10.0 and k.expression == '10 in'"));
  EXPECT_NEAR(d.last().value, 254.0, 1e-6);
  d.run("w = s.distance(h.start_point, h.end_point, '2 in * 2.5')");
  EXPECT_TRUE(d.holds("w.expression == '2 in * 2.5' and abs(h.length - 5) < 1e-9"));
  // A driven one never reads its value.
  d.run("r = s.radius(c, object(), driven=True)");
  // A driven dimension gets no parameter.
  EXPECT_TRUE(d.holds("r.driven and r.parameter is None"));
}

// Each bad call fails on its first wrong argument in position order and leaves nothing stored and
// no undo step. Messages are compared by prefix because some end with an object's repr: a line
// shows as "<...".
TEST(SketchConsDimensions, ArgumentsAreReadInOrderBeforeAnyChange) {
  SketchConsDimensions d;
  const std::pair<const char*, const char*> cases[] = {
      {"s.distance(l.start_point, l.end_point)", "Error: Distance takes an expression (text) or a number, not None."},
      {"s.distance(l.start_point, 'x', 3)",
       "Error: Distance takes two points, a point and a line, or two lines, not 'x'."},
      {"s.distance(5, h, 3)", "Error: Distance takes two points, a point and a line, or two lines, not 5."},
      {"s.horizontal_distance(l, p, 3)", "Error: Horizontal distance takes two points, not <"},
      {"s.length(5, 3)", "Error: Length takes a line or an arc, not 5."},
      {"s.length(c, 3)", "Error: Length takes a line or an arc, not a circle."},
      {"s.length(p, 3)", "Error: Length takes a line or an arc, not a point."},
      {"s.radius('c', 3)", "Error: Radius takes a circle or an arc, not 'c'."},
      {"s.diameter(None, 3)", "Error: Diameter takes a circle or an arc, not None."},
      {"s.angle(l, 2, 3)", "Error: Angle takes two lines, not 2."},
      {"s.angle_at(1, p, p, 3)", "Error: An angle at a corner takes three points, not 1."},
      {"s.circle_distance(c, c, 3)", "Error: A distance to a circle takes a point and a circle or an arc, not "},
      {"s.linear_diameter(p, 4, 3)", "Error: A linear diameter takes a point and a centre line, not 4."},
      {"s.distance(l.start_point, l.end_point, 3, driven='no')",
       "Error: driven is True, False or \"if_redundant\", not 'no'."},
      {"s.distance(l.start_point, l.end_point, [3])",
       "Error: Distance takes an expression (text) or a number, not [3]."},
      {"s.dimension('a')", "Error: A dimension takes points and entities of the sketch, not 'a'."},
      {"s.dimension(l, at=5)", "Error: Where the dimension is put is (x, y), not 5."},
  };
  for (const auto& [call, message] : cases) {
    const auto got = d.raised(call);
    EXPECT_EQ(got.substr(0, std::string(message).size()), message) << call;
    EXPECT_TRUE(d.stored().constraints.empty()) << call;
    EXPECT_TRUE(d.design.undoNames().empty()) << call;
  }
}

// Once r[2] has length 10, the sketch refuses a driving length on r[0] and suggests a driven one.
// driven='if_redundant' makes it driven, keeping value 10 and no parameter. driven=True on the
// same two points is still refused, because a distance between them exists already.
TEST(SketchConsDimensions, ADimensionTheSketchDecidesIsRefusedOrMadeDriven) {
  SketchConsDimensions d;
  d.run("r = s.add_rectangle((0, 100), (10, 105))\ns.length(r[2], 10)");
  const auto refused = d.raised("s.length(r[0], 10)");
  const std::string ending = ". It can be added as a driven dimension.";
  ASSERT_GE(refused.size(), ending.size());
  EXPECT_EQ(refused.substr(refused.size() - ending.size()), ending);
  d.run("k = s.length(r[0], 10, driven='if_redundant')");
  EXPECT_TRUE(d.holds("k.driven and k.value == 10.0 and k.parameter is None"));
  EXPECT_EQ(d.raised("s.distance(r[0].start_point, r[0].end_point, driven=True)"),
            "Error: \"Sketch1\": Distance: these two points have a distance already (change its value)");
}

TEST(SketchConsDimensions, TheGeneralDimensionChoosesByPicksAndPlace) {
  SketchConsDimensions d;
  struct Case {
    const char* call;
    const char* kind;
    const char* value;
  };
  // Worked numbers: l runs (0,0)→(6,8), so its length is 10, with 6 across and 8 up. A place above
  // it picks the horizontal distance and one beside it the vertical. p (40,0) is 10 from the axis
  // x=50: placed beyond the axis it gives the linear diameter 20, placed between them the line
  // distance 10. p is 10 from the circle's centre (30,0), radius 5, so placed at (20,0) on the far
  // side it gives 5 + 10 = 15.
  const Case cases[] = {
      {"s.dimension(l)", "distance", "10.0"},
      {"s.dimension(l, at=(3, 50))", "horizontal_distance", "6.0"},
      {"s.dimension(l, at=(40, 4))", "vertical_distance", "8.0"},
      {"s.dimension(h, at=(5, 40))", "distance", "10.0"},
      {"s.dimension(c)", "diameter", "10.0"},
      {"s.dimension(a)", "radius", "4.0"},
      {"s.dimension(l.start_point, l.end_point, p)", "angle", nullptr},
      {"s.dimension(p, axis, at=(60, 0))", "linear_diameter", "20.0"},
      {"s.dimension(p, axis, at=(45, 0))", "line_distance", "10.0"},
      {"s.dimension(p, c, at=(20, 0))", "circle_distance", "15.0"},
  };
  for (const auto& c : cases) {
    d.run(std::string("k = ") + c.call);
    EXPECT_EQ(d.eval("k.kind").cast<std::string>(), c.kind) << c.call;
    EXPECT_TRUE(d.holds("not k.driven and k.parameter is not None")) << c.call;
    if (c.value) {
      EXPECT_TRUE(d.holds(std::string("k.value == ") + c.value)) << c.call;
    }
    EXPECT_TRUE(d.design.undo()) << c.call;
  }
  // The loop undid every case, so this adds a fresh circle distance and reads its text in the
  // default millimetres.
  EXPECT_EQ(d.eval("s.dimension(p, c, at=(20, 0)).expression").cast<std::string>(), "15 mm");
  const std::string refused = d.raised("s.dimension(e)");
  // An ellipse has no general dimension, so the call is refused.
  EXPECT_EQ(refused.rfind("Error: a dimension is of a line, a circle or an arc", 0), 0u) << refused;
}

TEST(SketchConsDimensions, TheGeneralDimensionIsInTheDesignsUnits) {
  // Degrees and inches: the angle is taken at the first point, between rays to (6,8) and (40,0),
  // so it is atan(8/6) ≈ 53.13°. h's 10 in is stored as 254 mm.
  SketchConsDimensions d("in", "deg");
  d.run("k = s.dimension(l.start_point, l.end_point, p)");
  EXPECT_TRUE(d.holds("k.kind == 'angle' and abs(k.value - 53.130102354156) < 1e-9"));
  d.run("m = s.dimension(h)");
  EXPECT_TRUE(d.holds("m.value == 10.0 and m.expression == '10 in'"));
  EXPECT_NEAR(d.last().value, 254.0, 1e-9);
}

}  // namespace
}  // namespace torv::kest::script
