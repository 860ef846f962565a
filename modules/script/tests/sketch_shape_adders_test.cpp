/*
 * Checks the sketch shape adders that scripts reach through `s`. Each call returns its entities in
 * a fixed order, records one undo entry named after the shape and stores its constraints in the
 * sketch. A refused call leaves the sketch and its history as they were. Tests read results two
 * ways: by evaluating Python against the returned wrappers, and through `stored()`, which gives
 * the sketch as the design holds it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <pybind11/embed.h>

#include "sketch_scope_fixture.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;

// The shared fixture, plus a way to read the sketch in stored units rather than the script's.
struct SketchConsShapes : testing::SketchScope {
  using SketchScope::SketchScope;
  // Looks the sketch up afresh on each call and dereferences the result, so the sketch must still
  // be in the design.
  const sketch::Sketch& stored() { return *design.findSketch(s.id); }
};

TEST(SketchConsShapes, ARectangleIsFourJoinedLinesHeldLevelAndUpright) {
  SketchConsShapes d;
  d.run("r = s.add_rectangle((0, 0), (10, 5))");
  // Corners (0,0) and (10,5) give lines running round from the lower left: bottom, right, top,
  // left, each ending where the next starts.
  EXPECT_TRUE(d.holds("[l.kind for l in r] == ['line'] * 4"));
  EXPECT_TRUE(d.holds("[l.start for l in r] == [(0, 0), (10, 0), (10, 5), (0, 5)]"));
  EXPECT_TRUE(d.holds("[l.end for l in r] == [(10, 0), (10, 5), (0, 5), (0, 0)]"));
  // Eight constraints: the four shared corners, two level sides and two upright sides.
  EXPECT_EQ(d.stored().constraints.size(), 8u);
  std::vector<std::string> kinds;
  for (const auto& c : d.stored().constraints) kinds.emplace_back(sketch::constraintKey(c.kind));
  // Sorted because only the kinds are checked, not the order in which they were stored.
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"coincident", "coincident", "coincident", "coincident", "horizontal",
                                             "horizontal", "vertical", "vertical"}));
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Rectangle"}));
  // The corners given the other way round make the same four lines.
  d.run("t = s.add_rectangle((30, 5), (20, 0))");
  EXPECT_TRUE(d.holds("[l.start for l in t] == [(20, 0), (30, 0), (30, 5), (20, 5)]"));
  // Two undos take back both rectangles. The sketch itself stays, since the fixture cleared the
  // history before either was added.
  EXPECT_TRUE(d.design.undo());
  EXPECT_TRUE(d.design.undo());
  EXPECT_TRUE(d.stored().entities.empty());
  EXPECT_TRUE(d.stored().constraints.empty());
}

TEST(SketchConsShapes, EachShapeReturnsItsEntitiesInTheirOrder) {
  SketchConsShapes d;
  // Centre (0,0) and corner (5,2) mirror the corner to (-5,-2). After the four sides come a point
  // at the centre and a construction diagonal between opposite corners.
  d.run("c = s.add_center_rectangle((0, 0), (5, 2))");
  EXPECT_TRUE(d.holds("[e.kind for e in c] == ['line'] * 4 + ['point', 'line']"));
  EXPECT_TRUE(d.holds("c[0].start == (-5, -2) and c[2].start == (5, 2) and c[4].at == (0, 0)"));
  EXPECT_TRUE(d.holds("c[5].construction and c[5].start == (-5, -2) and c[5].end == (5, 2)"));
  EXPECT_EQ(d.design.undoNames().front(), "Rectangle");

  // The first two points give the first side. The third point's distance from that side, 4 here,
  // is the height, and its x of 3 plays no part.
  d.run("t = s.add_three_point_rectangle((0, 0), (10, 0), (3, 4))");
  EXPECT_TRUE(d.holds("[(l.start, l.end) for l in t] == [((0, 0), (10, 0)), ((10, 0), (10, 4)), "
                      "((10, 4), (0, 4)), ((0, 4), (0, 0))]"));
  // A third point below the first side builds the rectangle downward.
  d.run("b = s.add_three_point_rectangle((0, 0), (10, 0), (3, -4))");
  EXPECT_TRUE(d.holds("b[1].end == (10, -4) and b[2].end == (0, -4)"));

  // Six sides and one construction circle through the corners, radius 10 from centre (0,0) to
  // corner (10,0).
  d.run("p = s.add_polygon((0, 0), (10, 0), 6)");
  EXPECT_TRUE(d.holds("len(p) == 7 and [e.kind for e in p] == ['line'] * 6 + ['circle']"));
  // Point coordinates are snapped to whole picometres before rounding.
  EXPECT_TRUE(d.holds("p[0].start == (10, 0) and p[0].end == (5.0, 8.660254037844)"));
  EXPECT_TRUE(d.holds("p[6].construction and p[6].radius == 10"));
  EXPECT_EQ(d.design.undoNames().front(), "Polygon");
  // With circumscribed=True the sides touch a circle of radius 10, so the corners reach 10 / cos
  // 30° ≈ 11.547 and two circles come back. The larger radius is taken because the order of the
  // two circles is not checked.
  d.run("o = s.add_polygon((0, 0), (10, 0), 6, circumscribed=True)");
  EXPECT_TRUE(d.holds("len(o) == 8 and o[6].kind == o[7].kind == 'circle'"));
  EXPECT_TRUE(d.holds("abs(max(o[6].radius, o[7].radius) - 11.547005383792516) < 1e-9"));
  // Three and 64 sides are both accepted, each adding one circle.
  EXPECT_TRUE(d.holds("len(s.add_polygon((50, 0), (60, 0), 3)) == 4"));
  EXPECT_TRUE(d.holds("len(s.add_polygon((90, 0), (100, 0), 64)) == 65"));

  // Width 4 makes end arcs of radius 2 round (0,0) and (10,0), with sides offset 2 either way. The
  // last entity is the construction centre line.
  d.run("sl = s.add_slot((0, 0), (10, 0), 4)");
  EXPECT_TRUE(d.holds("[e.kind for e in sl] == ['line', 'arc', 'line', 'arc', 'line']"));
  EXPECT_TRUE(d.holds("(sl[0].start, sl[0].end) == ((0, -2), (10, -2))"));
  EXPECT_TRUE(d.holds("sl[1].center == (10, 0) and sl[1].radius == 2 and sl[3].center == (0, 0)"));
  EXPECT_TRUE(d.holds("(sl[2].start, sl[2].end) == ((10, 2), (0, 2))"));
  EXPECT_TRUE(d.holds("sl[4].construction and (sl[4].start, sl[4].end) == ((0, 0), (10, 0))"));
  EXPECT_EQ(d.design.undoNames().front(), "Slot");
  // With overall=True the given points are the slot's outer ends, so the arc centres sit one
  // radius inside them, at x = 2 and x = 8.
  d.run("ov = s.add_slot((0, 20), (10, 20), 4, overall=True)");
  EXPECT_TRUE(d.holds("(ov[4].start, ov[4].end) == ((2, 20), (8, 20))"));

  // Around centre (0,0) from (10,0) to (0,10), width 2 gives radii 11 and 9, and end caps of
  // radius 1 centred on the two given ends.
  d.run("a = s.add_arc_slot((0, 0), (10, 0), (0, 10), 2)");
  EXPECT_TRUE(d.holds("[e.kind for e in a] == ['arc'] * 4"));
  EXPECT_TRUE(d.holds("(a[0].radius, a[1].radius, a[2].radius, a[3].radius) == (11, 9, 1, 1)"));
  EXPECT_TRUE(d.holds("a[2].center == (0, 10) and a[3].center == (10, 0)"));
  EXPECT_EQ(d.design.undoNames().front(), "Slot");
}

TEST(SketchConsShapes, RefusalsLeaveTheSketchAndItsHistoryAsTheyWere) {
  SketchConsShapes d;
  d.run("s.add_line((0, 0), (1, 0))");
  // One line is already in, so a partial add would show as a second entity, a constraint or a new
  // undo entry. A side count as large as 2**40 gets the same range message as 2 or 65.
  const std::pair<const char*, const char*> cases[] = {
      {"s.add_rectangle((0, 0), (10, 0))", "Error: \"Sketch1\": a rectangle needs two corners that differ both ways"},
      {"s.add_polygon((0, 0), (10, 0), 65)", "Error: \"Sketch1\": a polygon has from 3 to 64 sides"},
      {"s.add_polygon((0, 0), (10, 0), 2)", "Error: \"Sketch1\": a polygon has from 3 to 64 sides"},
      {"s.add_polygon((0, 0), (10, 0), 2**40)", "Error: \"Sketch1\": a polygon has from 3 to 64 sides"},
      {"s.add_polygon((0, 0), (0, 0), 5)", "Error: \"Sketch1\": a polygon's corner must be away from its centre"},
      {"s.add_three_point_rectangle((0, 0), (10, 0), (20, 0))",
       "Error: \"Sketch1\": a rectangle's third point must be off the line of its first side"},
      {"s.add_slot((0, 0), (3, 0), 4, overall=True)", "Error: \"Sketch1\": a slot must be longer than it is wide"},
      {"s.add_slot((0, 0), (10, 0), 0)", "Error: \"Sketch1\": a slot's width must be more than nothing"},
      {"s.add_arc_slot((0, 0), (10, 0), (0, 10), 20)",
       "Error: \"Sketch1\": a slot bent round a centre must be narrower than twice its radius"},
      {"s.add_rectangle((0, 0), 5)", "Error: A rectangle's corner is (x, y), not 5."},
      {"s.add_center_rectangle('a', (1, 1))", "Error: A rectangle's centre is (x, y), not 'a'."},
      {"s.add_polygon((0, 0), None, 6)", "Error: A polygon's corner is (x, y), not None."},
      {"s.add_arc_slot((0, 0), (1, 0), [1], 1)", "Error: A slot's end is (x, y), not [1]."},
  };
  for (const auto& [call, message] : cases) {
    EXPECT_EQ(d.raised(call), message) << call;
    EXPECT_EQ(d.stored().entities.size(), 1u) << call;
    EXPECT_TRUE(d.stored().constraints.empty()) << call;
    EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Sketch line"})) << call;
  }
}

TEST(SketchConsShapes, InInchesTheWidthAndPointsAreInInches) {
  // The design works in inches: the script reads inches while the stored arc is in millimetres,
  // 0.5 in = 12.7 mm and 10 in = 254 mm.
  SketchConsShapes d("in");
  d.run("sl = s.add_slot((0, 0), (10, 0), 1)");
  // Finds the stored arc by the id the script reports.
  const auto& arc = std::get<sketch::Arc>(d.stored().findEntity(d.eval("sl[1].id").cast<std::uint64_t>())->geometry);
  EXPECT_NEAR(arc.radius, 12.7, 1e-9);
  EXPECT_NEAR(arc.center.x, 254.0, 1e-9);
  EXPECT_TRUE(d.holds("sl[1].radius == 0.5"));
}

TEST(SketchConsShapes, InATransactionACaughtRefusalLeavesTheSketchAndTheShapeJoinsTheStep) {
  SketchConsShapes d;
  // Gives the script the design as `d` so it can open a transaction around the adders.
  d.scope["d"] = py::cast(PyDesign{d.ref});
  d.run("with d.transaction('Shapes'):\n"
        "    s.add_rectangle((0, 0), (10, 5))\n"
        "    try:\n"
        "        s.add_polygon((0, 0), (10, 0), 65)\n"
        "    except q.Error as e:\n"
        "        caught = str(e)\n"
        "    s.add_slot((0, 20), (10, 20), 2)\n");
  // The caught message lacks the "Error: " prefix that `raised` adds.
  EXPECT_EQ(d.eval("caught").cast<std::string>(), "\"Sketch1\": a polygon has from 3 to 64 sides");
  // Nine entities: four rectangle lines and five slot entities, none from the refused polygon.
  EXPECT_EQ(d.stored().entities.size(), 9u);
  // The shapes join the block's one entry instead of adding "Rectangle" and "Slot".
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Shapes"}));
  EXPECT_TRUE(d.design.undo());
  EXPECT_TRUE(d.stored().entities.empty());
}

TEST(SketchConsShapes, AClosedDesignOrAGoneSketchIsSaidFirst) {
  SketchConsShapes d;
  // With the design detached from the shared reference, each call reports the closed design before
  // its arguments are looked at.
  d.ref->design = nullptr;
  EXPECT_EQ(d.raised("s.add_rectangle((0, 0), (1, 1))"), "Error: The design is closed.");
  EXPECT_EQ(d.raised("s.add_arc_slot((0, 0), (1, 0), (0, 1), 0.1)"), "Error: The design is closed.");
  // Points the reference back at the design before the fixture ends.
  d.ref->design = &d.design;
}

}  // namespace
}  // namespace torv::kest::script
