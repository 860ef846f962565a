/*
 * Tests reading and editing single sketch entities from script: geometry in the design's units,
 * refusals for properties a kind lacks, point handles, reprs, construction, set, remove and full
 * constraint. The fixture switches angles to degrees, draws one entity of each kind into a fresh
 * scope and clears history. Its helpers evaluate script expressions as booleans, numbers or text,
 * and record() finds the stored entity by the id a script name reads.
 */
#include <string>
#include <vector>

#include <pybind11/embed.h>

#include "readers_one_fixtures.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;

// A sketch in millimetres and degrees with a line, a circle of radius 4, a
// quarter arc of radius 2, an ellipse, an elliptical arc and two splines,
// each a name in the scope beside the sketch `s`.
struct CompSkEntities : testing::ReadersOneDesign {
  // Initialised before the constructor body, so the sketch exists when the units are set and the
  // entities are drawn.
  PySketch s = sketch("Sketch1");
  py::dict scope;

  CompSkEntities() {
    // Only the angle unit changes; the copied settings keep everything else as it was.
    auto settings = design.settings;
    settings.units.angle = params::unitBySymbol("deg");
    EXPECT_FALSE(core::isError(design.setUnits(settings)));
    scope["q"] = py::module_::import("quorvane");
    scope["s"] = py::cast(s);
    py::exec("line = s.add_line((0, 0), (3, 4))\n"
             "c = s.add_circle((0, 0), 4)\n"
             "arc = s.add_arc((0, 0), 2, 0, 90)\n"
             "el = s.add_ellipse((0, 0), 6, 3, 30)\n"
             "ea = s.add_elliptical_arc((0, 0), 6, 3, 0, 90)\n"
             "sp2 = s.add_spline([(0, 0), (10, 0)])\n"
             "sp4 = s.add_spline([(0, 0), (5, 5), (10, 0), (15, 5)], fit=False)\n",
             scope);
    design.clearHistory();
  }
  bool holds(const std::string& expression) { return py::eval(expression, scope).cast<bool>(); }
  double number(const std::string& expression) { return py::eval(expression, scope).cast<double>(); }
  std::string text(const std::string& expression) { return py::eval(expression, scope).cast<std::string>(); }
  void run(const std::string& code) { py::exec(code, scope); }
  std::string raised(const std::string& code) { return testing::raisedIn(scope, code); }
  // Both lookups are dereferenced unchecked, so the name must refer to a live entity of `s`.
  const sketch::EntityRecord& record(const char* name) {
    return *design.findSketch(s.id)->findEntity(py::eval(std::string(name) + ".id", scope).cast<std::uint64_t>());
  }
};

TEST(CompSkEntities, GeometryReadsInTheDesignsUnits) {
  CompSkEntities d;
  EXPECT_TRUE(d.holds("line.start == (0.0, 0.0) and line.end == (3.0, 4.0)"));
  EXPECT_EQ(d.number("line.length"), 5.0);
  EXPECT_EQ(d.number("c.radius"), 4.0);
  // Exact comparison against 15-significant-digit literals shows that reads are rounded: the
  // circle's 2π·4 reads 25.1327412287183 and the quarter arc's 2π·2/4 reads 3.14159265358979.
  EXPECT_EQ(d.number("c.length"), 25.1327412287183);
  EXPECT_TRUE(d.holds("arc.start == (2.0, 0.0) and arc.end == (0.0, 2.0) and arc.center == (0.0, 0.0)"));
  EXPECT_EQ(d.number("arc.start_angle"), 0.0);
  // The arc was given 0 and 90 in degrees and reads back 90, not π/2.
  EXPECT_EQ(d.number("arc.end_angle"), 90.0);
  EXPECT_EQ(d.number("arc.length"), 3.14159265358979);
  EXPECT_TRUE(d.holds("(el.radius_x, el.radius_y, el.rotation) == (6.0, 3.0, 30.0)"));
  EXPECT_TRUE(d.holds("ea.start == (6.0, 0.0) and ea.end == (0.0, 3.0) and ea.end_angle == 90.0"));
  EXPECT_TRUE(d.holds("sp4.points == [(0.0, 0.0), (5.0, 5.0), (10.0, 0.0), (15.0, 5.0)] and sp4.end == (15.0, 5.0)"));
  // A point has length 0.
  EXPECT_EQ(d.number("s.add_point((1, 1)).length"), 0.0);
}

TEST(CompSkEntities, InDegreesAnArcReadsItsEnds) {
  CompSkEntities d;
  d.run("a = s.add_arc((0, 0), 10, 0, 90)\nb = s.add_arc_three_points((10, 0), (0, -10), (-10, 0))");
  EXPECT_TRUE(d.holds("a.start == (10.0, 0.0) and a.end == (0.0, 10.0)"));
  // An arc of radius 10 over 90 degrees reads 5π ≈ 15.707963267949.
  EXPECT_EQ(d.number("a.length"), 15.707963267949);
  // The three-point arc through (0, -10) reads from (-10, 0) to (10, 0), the same turning sense as
  // the 0-to-90 arc above.
  EXPECT_TRUE(d.holds("b.start == (-10.0, 0.0) and b.end == (10.0, 0.0)"));
}

TEST(CompSkEntities, AKindWithoutAValueSaysSo) {
  CompSkEntities d;
  const std::pair<const char*, const char*> cases[] = {
      {"c.start", "a circle has no start."},
      {"c.end", "a circle has no end."},
      {"line.center", "a line has no centre."},
      {"el.radius", "an ellipse has no radius."},
      {"c.radius_x", "a circle has no radius along an axis of its own (see radius)."},
      {"arc.rotation", "an arc has no rotation."},
      {"line.start_angle", "a line has no start angle."},
      {"el.end_angle", "an ellipse has no end angle."},
      {"c.points", "a circle has no list of points (see start, end, center)."},
      {"line.spline_points", "a line has no list of points (see start_point, end_point, center_point)."},
      {"arc.axis_points", "an arc has no axis ends."},
  };
  // Each message names the kind with its article and, where a related property exists, points to
  // it.
  for (const auto& [code, message] : cases) EXPECT_EQ(d.raised(code), std::string("Error: ") + message) << code;
}

TEST(CompSkEntities, PointsOfSplinesAndEllipsesComeInTheirOrder) {
  CompSkEntities d;
  EXPECT_TRUE(d.holds("sp2.spline_points == [sp2.start_point, sp2.end_point]"));
  // With fit=False the four given points are the start, nodes 1 and 2, and the end, whose index is
  // 0.
  EXPECT_TRUE(d.holds("[(p.which, p.index) for p in sp4.spline_points] == "
                      "[('start', 0), ('node', 1), ('node', 2), ('end', 0)]"));
  EXPECT_TRUE(d.holds("[(p.which, p.index) for p in ea.axis_points] == [('node', 0), ('node', 1)]"));
  EXPECT_TRUE(d.holds("line.start_point == line.start_point and line.start_point != line.end_point"));
  // Point handles compare by value but cannot be hashed, so putting one in a set raises TypeError.
  EXPECT_EQ(d.raised("{line.start_point}"), "TypeError");
}

TEST(CompSkEntities, ReprsNameKindIdAndRole) {
  CompSkEntities d;
  const auto id = std::to_string(d.record("line").id);
  EXPECT_EQ(d.text("repr(line)"), "<SketchEntity line " + id + ">");
  EXPECT_EQ(d.text("repr(line.start_point)"), "<SketchPoint start of " + id + ">");
  const auto spline = std::to_string(d.record("sp4").id);
  EXPECT_EQ(d.text("repr(sp4.spline_points[2])"), "<SketchPoint node 2 of " + spline + ">");
}

TEST(CompSkEntities, ConstructionIsOneStep) {
  CompSkEntities d;
  d.run("line.construction = True");
  EXPECT_TRUE(d.record("line").construction);
  EXPECT_TRUE(d.holds("line.construction"));
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Construction"}));
  // A single undo clears the flag again, matching the single "Construction" step.
  EXPECT_TRUE(d.design.undo());
  EXPECT_FALSE(d.record("line").construction);
}

TEST(CompSkEntities, SetGivesGeometryAnewInTheDesignsUnits) {
  CompSkEntities d;
  d.run("arc.set(radius=5, end_angle=180)");
  const auto arc = std::get<sketch::Arc>(d.record("arc").geometry);
  EXPECT_NEAR(arc.radius, 5, 1e-9);
  // An end_angle of 180 in degrees is stored as π radians.
  EXPECT_NEAR(arc.end, M_PI, 1e-9);
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Edit sketch entity"}));
  EXPECT_TRUE(d.design.undo());
  EXPECT_NEAR(std::get<sketch::Arc>(d.record("arc").geometry).radius, 2, 1e-9);
  d.run("sp4.set(points=[(1, 1), (2, 2), (3, 1), (4, 2)])");
  // Setting new points keeps the spline's fit as False.
  EXPECT_TRUE(d.holds("sp4.points[0] == (1.0, 1.0) and sp4.fit is False"));
}

TEST(CompSkEntities, SetRefusalsChangeNothing) {
  CompSkEntities d;
  const std::pair<const char*, const char*> cases[] = {
      {"line.set(radius=1)", "Error: a line has no \"radius\" to set."},
      {"line.set(end=(1, 2, 3))", "Error: A line's end is (x, y), not (1, 2, 3)."},
      {"c.set(radius=0)", "Error: \"Sketch1\": a circle's radius must be more than nothing"},
      {"sp4.set(points=[(0, 0), (1, 1), (2, 0)])", "Error: \"Sketch1\": a spline keeps the number of points it has"},
  };
  for (const auto& [code, message] : cases) {
    EXPECT_EQ(d.raised(code), message) << code;
    // No refused set leaves an undo step, and the check after the loop shows the geometry
    // unchanged.
    EXPECT_TRUE(d.design.undoNames().empty()) << code;
  }
  EXPECT_TRUE(d.holds("line.end == (3.0, 4.0) and c.radius == 4.0 and len(sp4.points) == 4"));
}

TEST(CompSkEntities, RemoveTakesTheConstraintsAlongAndOneUndoBringsThemBack) {
  CompSkEntities d;
  d.run("other = s.add_line((3, 4), (9, 4))\nend = line.end_point");
  sketch::Constraint joined{.kind = sketch::ConstraintKind::coincident};
  joined.points = {{.entity = d.record("line").id, .role = sketch::PointRole::end},
                   {.entity = d.record("other").id, .role = sketch::PointRole::start}};
  // core::valueOf takes the constraint id out of the result, and the id is then wrapped for script
  // as `j`.
  const auto j = core::valueOf(d.design.addSketchConstraint(d.s.id, joined));
  d.scope["j"] = py::cast(PyConstraint{d.ref, d.s.id, j});
  EXPECT_TRUE(d.holds("other.constraints == [j] and line.constraints == [j]"));
  d.run("line.remove()");
  EXPECT_EQ(d.design.undoNames().front(), "Delete sketch entity");
  // Removing the line takes j with it, so the other line has no constraints left.
  EXPECT_TRUE(d.holds("other.constraints == []"));
  EXPECT_EQ(d.raised("line.id"), "Error: This sketch entity is no longer in the design.");
  EXPECT_EQ(d.raised("repr(line)"), "Error: This sketch entity is no longer in the design.");
  EXPECT_EQ(d.raised("end.at"), "Error: This sketch point is no longer in the design.");
  // After removal the handles are stale: reads from the design fail, but which and equality still
  // answer.
  EXPECT_EQ(d.text("end.which"), "end");
  EXPECT_TRUE(d.holds("line == line"));
  // One undo brings back both the line and j.
  EXPECT_TRUE(d.design.undo());
  EXPECT_TRUE(d.holds("line.constraints == [j]"));
}

TEST(CompSkEntities, AFreeEntityIsNotFullyConstrained) {
  CompSkEntities d;
  EXPECT_FALSE(d.holds("line.fully_constrained"));
  sketch::Constraint fix{.kind = sketch::ConstraintKind::fix};
  // A fix on the whole line is enough for it to read as fully constrained.
  fix.entities = {d.record("line").id};
  ASSERT_FALSE(core::isError(d.design.addSketchConstraint(d.s.id, fix)));
  EXPECT_TRUE(d.holds("line.fully_constrained"));
}

}  // namespace
}  // namespace torv::kest::script
