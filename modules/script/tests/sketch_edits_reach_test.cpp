/*
 * Tests reaching outside the sketch from script: projecting body faces, edges and other sketches'
 * entities, dragging points and entities under the constraints, and intersecting a body with the
 * sketch plane. The fixture adds a cube, names a face and an edge of it in the scope, and then
 * clears history so each test's undo names are its own. Tests check the returned entities in
 * script, then the stored entities and undo names through the design.
 */
#include <string>
#include <vector>

#include <pybind11/embed.h>

#include "sketch_scope_fixture.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/sketch/edit.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;

// A 10 mm cube at the origin as `box`, its top face (parallel to the
// sketch) as `top` and an upright edge as `edge`.
struct SketchEditReach : testing::SketchScope {
  // The cube is made during member initialisation, before the constructor body names its face and
  // edge in the scope.
  model::BodyId body = cube();
  SketchEditReach() {
    scope["box"] = py::cast(PyBody{ref, body});
    scope["top"] = py::cast(name(body, 0, 5));
    scope["edge"] = py::cast(name(body, 1, 0));
    design.clearHistory();
  }
  const sketch::Sketch& stored() { return *design.findSketch(s.id); }
};

TEST(SketchEditReach, AFaceProjectsAsItsFourEdgesOnce) {
  SketchEditReach d;
  d.run("got = s.project(top)");
  EXPECT_TRUE(d.holds("len(got) == 4 and all(e.reference and e.kind == 'line' for e in got)"));
  // A second projection of the same face adds nothing and returns an empty list, yet it still
  // records its own undo step.
  EXPECT_TRUE(d.holds("s.project(top) == []"));
  EXPECT_EQ(d.stored().entities.size(), 4u);
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Project", "Project"}));
}

TEST(SketchEditReach, NamesComeFirstThenEntitiesWhateverTheOrderGiven) {
  SketchEditReach d;
  const PySketch later = d.sketch("Sketch2");
  d.scope["s2"] = py::cast(later);
  // An entity of the earlier sketch, then an upright edge that is seen as a
  // point: the point comes first.
  d.run("l = s.add_line((0, 0), (5, 5))\ngot = s2.project([l, edge])");
  // The result lists the point from the edge before the line from `l`, even though `l` was given
  // first.
  EXPECT_EQ(py::repr(d.eval("[e.kind for e in got]")).cast<std::string>(), "['point', 'line']");
  const auto& made = d.design.findSketch(later.id)->entities;
  ASSERT_EQ(made.size(), 2u);
  const auto& fromLine = std::get<sketch::Line>(made[1].geometry);
  EXPECT_NEAR(fromLine.end.x, 5.0, 1e-9);
  // The returned script entity's id matches the stored line's id.
  EXPECT_TRUE(d.holds("got[1].id == " + std::to_string(made[1].id)));
}

TEST(SketchEditReach, WhatCannotBeProjectedIsRefusedAndNothingOfTheListStays) {
  SketchEditReach d;
  d.run("l = s.add_line((0, 0), (5, 5))");
  EXPECT_EQ(d.raised("s.project('abc')"),
            "Error: Project takes faces, edges or vertices of a body (body.face(n), body.edge(n), body.vertex(n)) or "
            "entities of another sketch, not 'abc'.");
  const auto entities = d.stored().entities.size();
  // Each mixed list holds something that is refused; the entity count afterwards shows that the
  // accepted items were not kept either.
  EXPECT_NE(d.raised("s.project([edge, l])"), "");
  EXPECT_EQ(d.stored().entities.size(), entities);
  EXPECT_NE(d.raised("s.project([top, 5])"), "");
  EXPECT_EQ(d.stored().entities.size(), entities);
}

TEST(SketchEditReach, AFreePointGoesWhereItIsDraggedAndAFixedOneStays) {
  SketchEditReach d;
  d.run("p = s.add_point((1, 1))");
  // drag returns True when the point could be moved to the target.
  EXPECT_TRUE(d.holds("s.drag(p, (5, 5)) is True"));
  EXPECT_TRUE(d.holds("p.at == (5.0, 5.0)"));
  EXPECT_EQ(d.design.undoNames().front(), "Drag");
  d.run("f = s.add_point((2, 2))");
  auto fixed = sketch::makeConstraint(sketch::ConstraintKind::fix, {}, {d.eval("f.id").cast<std::uint64_t>()});
  ASSERT_FALSE(core::isError(d.design.addSketchConstraint(d.s.id, fixed)));
  // Once the point is fixed, the drag returns False and the point keeps (2, 2).
  EXPECT_TRUE(d.holds("s.drag(f.point, (7, 7)) is False"));
  EXPECT_TRUE(d.holds("f.at == (2.0, 2.0)"));
}

TEST(SketchEditReach, ALineIsCarriedByItsMiddleWhenNoGrabIsGiven) {
  SketchEditReach d;
  d.run("l = s.add_line((0, 0), (10, 0))");
  // With no grab, the line is held at its middle (5, 0) and carried to (5, 3), a shift of (0, 3).
  EXPECT_TRUE(d.holds("s.drag(l, (5, 3))"));
  d.run("def near(p, q, e=1e-6):\n    return all(abs(a - b) <= e for a, b in zip(p, q))\n");
  EXPECT_TRUE(d.holds("near(l.start, (0, 3)) and near(l.end, (10, 3))"));
  // Grabbing at (0, 3), which is now the start, and dragging to (5, 5) shifts the whole line by
  // (5, 2).
  EXPECT_TRUE(d.holds("s.drag(l, (5, 5), grab=(0, 3))"));
  EXPECT_TRUE(d.holds("near(l.start, (5, 5)) and near(l.end, (15, 5))"));
}

TEST(SketchEditReach, DragRefusesWhatIsNotOfThisSketch) {
  SketchEditReach d;
  const PySketch other = d.sketch("Sketch2");
  d.scope["s2"] = py::cast(other);
  d.run("p = s2.add_point((1, 1))\nl = s2.add_line((0, 0), (1, 0))");
  const struct {
    const char* call;
    const char* says;
  } cases[] = {
      {"s.drag(p.point, (5, 5))", "Error: That point is not of this sketch."},
      {"s.drag(l, (5, 5))", "Error: That entity is not of this sketch."},
      {"s.drag(5, (5, 5))", "Error: Drag takes a point or an entity of the sketch, not 5."},
      {"s.drag(5, 'x')", "Error: Where to drag to is (x, y), not 'x'."},
      {"s.drag(s.add_line((0, 0), (1, 0)), (5, 5), grab=[1])", "Error: Where it is taken is (x, y), not [1]."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(d.raised(c.call), c.says);
  }
  // The refused drags left the other sketch's point at (1, 1); the last case adds a line to `s`
  // before its grab is refused.
  EXPECT_TRUE(d.holds("p.at == (1.0, 1.0)"));
}

TEST(SketchEditReach, IntersectingABodyThePlaneMissesIsRefused) {
  SketchEditReach d;
  // The box's frame origin is at z = 20, and the test expects the sketch plane not to cut it.
  const auto far = d.addBody(testing::readersOneOk(geom::makeBox(geom::Frame{.origin = {0, 0, 20}}, 5, 5, 5)), "Far");
  d.scope["far"] = py::cast(PyBody{d.ref, far});
  EXPECT_EQ(d.raised("s.intersect(far)"), "Error: \"Sketch1\": the sketch's plane does not cut \"Far\"");
  EXPECT_TRUE(d.stored().entities.empty());
}

TEST(SketchEditReach, ADraggedEndKeepsItsLinesLengthAndStopsShortOfTooFar) {
  SketchEditReach d;
  d.run("l = s.add_line((0, 0), (10, 0))");
  const auto id = d.eval("l.id").cast<std::uint64_t>();
  using sketch::ConstraintKind;
  using sketch::PointRole;
  ASSERT_FALSE(core::isError(d.design.addSketchConstraint(
      d.s.id, sketch::makeConstraint(ConstraintKind::fix, {{.entity = id, .role = PointRole::start}}, {}))));
  ASSERT_FALSE(core::isError(d.design.addSketchDimension(
      d.s.id, sketch::makeConstraint(ConstraintKind::distance,
                                     {{.entity = id, .role = PointRole::start}, {.entity = id, .role = PointRole::end}}, {}),
      "10", false)));
  // With the start fixed and the length held at 10, (0, 10) can be reached, so the end goes there.
  EXPECT_TRUE(d.holds("s.drag(l.end_point, (0, 10))"));
  EXPECT_TRUE(d.holds("abs(l.length - 10) < 1e-6"));
  // (0, 50) lies 50 from the fixed start, beyond the held length, so the drag returns False and
  // the length stays 10.
  EXPECT_TRUE(d.holds("s.drag(l.end_point, (0, 50)) is False"));
  EXPECT_TRUE(d.holds("abs(l.length - 10) < 1e-6"));
}

}  // namespace
}  // namespace torv::kest::script
