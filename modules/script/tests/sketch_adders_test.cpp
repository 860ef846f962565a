/*
 * Tests the sketch's add_* methods as a script calls them. Each adds one entity of its kind to the
 * stored sketch, converting lengths and angles from the design's units. Each records one undo step
 * under a label such as "Sketch line". Refused calls leave the sketch and history unchanged, and a
 * transaction groups several additions into one step. Once the design reference is cleared, the
 * adders refuse with "The design is closed."
 */
#include <string>
#include <vector>

#include <pybind11/embed.h>

#include "sketch_scope_fixture.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;

// The sketch scope, with what these tests read back.
struct CompSkAdders : testing::SketchScope {
  using SketchScope::SketchScope;
  // Looks the sketch up by id on each call, so it reflects what undo and redo changed.
  const sketch::Sketch& stored() { return *design.findSketch(s.id); }
  const sketch::EntityRecord& last() { return stored().entities.back(); }
};

// 1 and 2 inches are stored as 25.4 and 50.8 mm, while the wrapper's at reads back in the design
// unit as (1.0, 2.0).
TEST(CompSkAdders, InInchesAPointIsStoredInMillimetresAndOneUndoTakesItBack) {
  CompSkAdders d("in");
  d.run("p = s.add_point((1, 2))");
  const auto* point = std::get_if<sketch::Point>(&d.last().geometry);
  ASSERT_NE(point, nullptr);
  EXPECT_NEAR(point->at.x, 25.4, 1e-12);
  EXPECT_NEAR(point->at.y, 50.8, 1e-12);
  EXPECT_EQ(d.eval("p.id").cast<std::uint64_t>(), d.last().id);
  EXPECT_TRUE(d.eval("p.at == (1.0, 2.0)").cast<bool>());
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Sketch point"}));
  EXPECT_TRUE(d.design.undo());
  EXPECT_TRUE(d.stored().entities.empty());
}

// Evaluating the call with .kind both adds the entity and reads its kind text, which must match
// entityKey. The addition is then undone and redone, so the entity stays and before grows by one
// per case.
TEST(CompSkAdders, EachAdderMakesItsKindUnderItsLabel) {
  CompSkAdders d("mm", "deg");
  struct Case {
    const char* call;
    sketch::EntityKind kind;
    const char* label;
  };
  const Case cases[] = {
      {"s.add_point([1, 2])", sketch::EntityKind::point, "Sketch point"},
      {"s.add_line((0, 0), (10, 5))", sketch::EntityKind::line, "Sketch line"},
      {"s.add_circle((0, 0), 4)", sketch::EntityKind::circle, "Sketch circle"},
      {"s.add_arc((0, 0), 10, 0, 90)", sketch::EntityKind::arc, "Sketch arc"},
      {"s.add_ellipse((0, 0), 6, 3, 30)", sketch::EntityKind::ellipse, "Sketch ellipse"},
      {"s.add_elliptical_arc((0, 0), 6, 3, 0, 90)", sketch::EntityKind::ellipticalArc, "Sketch elliptical arc"},
      {"s.add_spline([(0, 0), (5, 5), (10, 0)], fit=False)", sketch::EntityKind::spline, "Sketch spline"},
      {"s.add_arc_through((0, 0), (10, 0), (0, 3))", sketch::EntityKind::arc, "Sketch arc"},
      {"s.add_arc_three_points((10, 0), (0, 10), (-10, 0))", sketch::EntityKind::arc, "Sketch arc"},
  };
  for (const auto& c : cases) {
    const auto before = d.stored().entities.size();
    const auto kind = d.eval(std::string(c.call) + ".kind").cast<std::string>();
    EXPECT_EQ(kind, sketch::entityKey(c.kind)) << c.call;
    EXPECT_EQ(d.stored().entities.size(), before + 1) << c.call;
    EXPECT_EQ(sketch::kindOf(d.last().geometry), c.kind) << c.call;
    EXPECT_FALSE(d.last().construction) << c.call;
    EXPECT_EQ(d.design.undoNames().front(), c.label) << c.call;
    EXPECT_TRUE(d.design.undo()) << c.call;
    EXPECT_EQ(d.stored().entities.size(), before) << c.call;
    EXPECT_TRUE(d.design.redo()) << c.call;
  }
}

// In inches, radius 10 is stored as 254 mm and 90 degrees as pi/2 radians. Ellipse radii 2 and 1
// become 50.8 and 25.4, and construction=True is kept.
TEST(CompSkAdders, LengthsAndAnglesAreTakenInTheDesignsUnits) {
  CompSkAdders d("in", "deg");
  d.run("a = s.add_arc((0, 0), 10, 0, 90)");
  const auto arc = std::get<sketch::Arc>(d.last().geometry);
  EXPECT_NEAR(arc.radius, 254.0, 1e-9);
  EXPECT_NEAR(arc.start, 0.0, 1e-12);
  EXPECT_NEAR(arc.end, M_PI / 2, 1e-12);
  d.run("e = s.add_ellipse((0, 0), 2, 1, 90, construction=True)");
  const auto ellipse = std::get<sketch::Ellipse>(d.last().geometry);
  EXPECT_NEAR(ellipse.radius_x, 50.8, 1e-9);
  EXPECT_NEAR(ellipse.radius_y, 25.4, 1e-9);
  EXPECT_NEAR(ellipse.rotation, M_PI / 2, 1e-12);
  EXPECT_TRUE(d.last().construction);
}

TEST(CompSkAdders, ArcsFromPointsAreBuiltAsTheirEndsSay) {
  CompSkAdders d;
  // The end only gives a direction; the start gives the radius.
  d.run("s.add_arc_through((0, 0), (10, 0), (0, 3))");
  auto arc = std::get<sketch::Arc>(d.last().geometry);
  EXPECT_NEAR(arc.radius, 10, 1e-12);
  EXPECT_NEAR(arc.start, 0, 1e-12);
  EXPECT_NEAR(arc.end, M_PI / 2, 1e-12);
  // Three points turning clockwise: the arc still runs through the middle one,
  // counter-clockwise from (-10, 0) to (10, 0).
  d.run("s.add_arc_three_points((10, 0), (0, -10), (-10, 0))");
  // The stored angles run from pi to 2 pi, the lower half of the circle, so the arc passes (0,
  // -10).
  arc = std::get<sketch::Arc>(d.last().geometry);
  EXPECT_NEAR(arc.radius, 10, 1e-9);
  EXPECT_NEAR(arc.start, M_PI, 1e-9);
  EXPECT_NEAR(arc.end, 2 * M_PI, 1e-9);
}

// The first line leaves one entity and one step. Every refusal must leave exactly that, whether it
// comes from the argument's shape or from the sketch's own check, whose messages name "Sketch1".
TEST(CompSkAdders, RefusalsLeaveTheSketchAndTheHistoryAsTheyWere) {
  CompSkAdders d;
  d.run("s.add_line((0, 0), (1, 0))");
  const std::pair<const char*, const char*> cases[] = {
      {"s.add_line((0, 0), (0, 0))", "Error: \"Sketch1\": a line needs two different ends"},
      {"s.add_circle((0, 0), 0)", "Error: \"Sketch1\": a circle's radius must be more than nothing"},
      {"s.add_line((0, 0), (1, 2, 3))", "Error: A line's end is (x, y), not (1, 2, 3)."},
      {"s.add_spline('abc')", "Error: A spline's points are a list of (x, y), not 'abc'."},
      {"s.add_spline(5)", "Error: A spline's points are a list of (x, y), not 5."},
      {"s.add_spline([(0, 0)])", "Error: \"Sketch1\": a spline needs at least two points"},
      {"s.add_arc_three_points((0, 0), (1, 1), (2, 2))",
       "Error: an arc through three points needs points that are not in a line"},
      {"s.add_arc_through((0, 0), (0, 0), (1, 0))", "Error: an arc's ends must not be at its centre"},
  };
  for (const auto& [call, message] : cases) {
    EXPECT_EQ(d.raised(call), message) << call;
    EXPECT_EQ(d.stored().entities.size(), 1u) << call;
    EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Sketch line"})) << call;
  }
}

// Three lines added inside d.transaction('Lines') form a single undo step under the transaction's
// name, and one undo removes all three.
TEST(CompSkAdders, InsideATransactionTheAdditionsAreOneStep) {
  CompSkAdders d;
  d.scope["d"] = py::cast(PyDesign{d.ref});
  d.run("with d.transaction('Lines'):\n"
        "    for i in range(3):\n"
        "        s.add_line((i, 0), (i, 1))\n");
  EXPECT_EQ(d.stored().entities.size(), 3u);
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Lines"}));
  EXPECT_TRUE(d.design.undo());
  EXPECT_TRUE(d.stored().entities.empty());
}

// With ref->design cleared, the wrappers see the design as closed. The pointer is set back at the
// end of the test.
TEST(CompSkAdders, AClosedDesignRefusesEveryAdder) {
  CompSkAdders d;
  d.ref->design = nullptr;
  EXPECT_EQ(d.raised("s.add_point((0, 0))"), "Error: The design is closed.");
  EXPECT_EQ(d.raised("s.add_arc_three_points((10, 0), (0, 10), (-10, 0))"), "Error: The design is closed.");
  d.ref->design = &d.design;
}

}  // namespace
}  // namespace torv::kest::script
