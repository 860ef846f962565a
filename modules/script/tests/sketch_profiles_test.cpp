/*
 * Tests the closed regions (profiles), chains and open ends a sketch reports to Python. It uses
 * four lines drawn corner to corner, an added rectangle, a rectangle nested in another, and a line
 * leaving a closed corner. A profile wrapper keeps tracking the region its curves bound through
 * later edits. It reports exists as false once they no longer bound it, and every read except its
 * sketch and repr refuses when the design is closed.
 */
#include <string>
#include <vector>

#include <pybind11/embed.h>

#include "sketch_scope_fixture.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;

using SketchConsProfiles = testing::SketchScope;

// Four lines drawn one by one round (0, 0)-(10, 5), counter-clockwise.
constexpr const char* kSketchConsLines =
    "b = s.add_line((0, 0), (10, 0))\n"
    "r = s.add_line((10, 0), (10, 5))\n"
    "t = s.add_line((10, 5), (0, 5))\n"
    "l = s.add_line((0, 5), (0, 0))\n";

// A lone line is an open chain. Both of its ends are open, each paired with 5.0, the distance from
// (0, 0) to (3, 4) at its other open end.
TEST(SketchConsProfiles, ASketchWithoutALoopHasNoProfile) {
  SketchConsProfiles d;
  EXPECT_TRUE(d.holds("s.profiles == [] and s.chains == [] and s.open_ends == []"));
  d.run("l = s.add_line((0, 0), (3, 4))");
  EXPECT_TRUE(d.holds("s.profiles == []"));
  EXPECT_TRUE(d.holds("s.chains == [([l], False)]"));
  EXPECT_TRUE(d.holds("s.open_ends == [(l.start_point, 5.0), (l.end_point, 5.0)]"));
}

// The region is 10 × 5 = 50. The loop may start at any of the four lines, so all four rotations
// are accepted.
TEST(SketchConsProfiles, FourLinesBoundOneRegion) {
  SketchConsProfiles d;
  d.run(kSketchConsLines);
  d.run("p = s.profiles[0]");
  EXPECT_TRUE(d.holds("len(s.profiles) == 1 and p.area == 50.0 and p.holes == [] and p.exists"));
  EXPECT_TRUE(d.holds("p.entities in ([b, r, t, l], [r, t, l, b], [t, l, b, r], [l, b, r, t])"));
  EXPECT_TRUE(d.holds("p.sketch == s and p.contains(p.inside) and not p.contains((20, 2))"));
  EXPECT_TRUE(d.holds("len(s.chains) == 1 and s.chains[0][1] is True and len(s.chains[0][0]) == 4"));
  EXPECT_TRUE(d.holds("s.open_ends == []"));
  // The expected repr lists the sketch id, then the bounding entity ids in ascending order.
  const auto expected = "<SketchProfile of " + std::to_string(d.s.id.value) + " bounded by " +
                        d.eval("', '.join(str(e.id) for e in sorted([b, r, t, l], key=lambda e: e.id))")
                            .cast<std::string>() +
                        ">";
  EXPECT_EQ(d.eval("repr(p)").cast<std::string>(), expected);
  EXPECT_EQ(d.raised("p.contains(5)"), "Error: A point is (x, y), not 5.");
}

// add_rectangle adds eight constraints along with its lines. Its four lines form one closed chain,
// in any order.
TEST(SketchConsProfiles, AnAddedRectangleIsOneClosedChainAndOneRegion) {
  SketchConsProfiles d;
  d.run("r = s.add_rectangle((0, 0), (10, 5))");
  EXPECT_TRUE(d.holds("len(s.constraints) == 8"));
  EXPECT_TRUE(d.holds("len(s.profiles) == 1 and s.profiles[0].area == 50.0"));
  EXPECT_TRUE(d.holds("len(s.chains) == 1 and s.chains[0][1] is True"));
  EXPECT_TRUE(d.holds("sorted(e.id for e in s.chains[0][0]) == sorted(l.id for l in r)"));
  EXPECT_TRUE(d.holds("s.open_ends == []"));
}

// The outer profile is the 10 × 10 square less the 4 × 4 hole, 100 − 16 = 84. A point in the hole
// is outside it, and (8.5, 5) lies between the hole and the outer edge.
TEST(SketchConsProfiles, ASquareRoundASquareHasAHole) {
  SketchConsProfiles d;
  d.run("outer_lines = s.add_rectangle((0, 0), (10, 10))\ninner_lines = s.add_rectangle((3, 3), (7, 7))\n"
        "ps = s.profiles\n"
        "outer = [p for p in ps if len(p.holes) == 1][0]\n"
        "inner = [p for p in ps if len(p.holes) == 0][0]");
  EXPECT_TRUE(d.holds("len(ps) == 2 and outer.area == 84.0 and inner.area == 16.0"));
  EXPECT_TRUE(d.holds("sorted(e.id for e in outer.holes[0]) == sorted(e.id for e in inner_lines)"));
  EXPECT_TRUE(d.holds("sorted(e.id for e in outer.entities) == sorted(e.id for e in outer_lines)"));
  EXPECT_TRUE(d.holds("outer.contains(inner.inside) is False and inner.contains(inner.inside)"));
  EXPECT_TRUE(d.holds("outer.contains((1, 1)) and outer.contains((8.5, 5))"));
}

// Moving r to x = 20 and stretching b and t keeps the same four curves bounding a region, so p
// survives with area 20 × 5 = 100. Making t construction breaks the loop, and removing r breaks it
// for good.
TEST(SketchConsProfiles, AProfileFollowsTheSketchUntilItsLinesNoLongerBoundIt) {
  SketchConsProfiles d("in");
  d.run(kSketchConsLines);
  d.run("p = s.profiles[0]");
  EXPECT_TRUE(d.holds("p.area == 50.0"));
  d.run("r.set(start=(20, 0), end=(20, 5))\nb.set(end=(20, 0))\nt.set(start=(20, 5))");
  EXPECT_TRUE(d.holds("p.exists and p.area == 100.0"));
  d.run("t.construction = True");
  EXPECT_TRUE(d.holds("s.profiles == [] and p.exists is False"));
  d.run("t.construction = False\nr.remove()");
  EXPECT_TRUE(d.holds("p.exists is False"));
  EXPECT_EQ(d.raised("p.area"),
            "Error: \"Sketch1\": the profile is no longer there: no region is bounded by those curves in that way");
  // The two open ends left at (20, 0) and (20, 5) are each paired with 5.0, the distance between
  // them.
  EXPECT_TRUE(d.holds("s.open_ends == [(b.end_point, 5.0), (t.start_point, 5.0)]"));
  EXPECT_EQ(d.eval("repr(p)").cast<std::string>().rfind("<SketchProfile of ", 0), 0u);
}

TEST(SketchConsProfiles, ALineOutOfAClosedCornerLeavesOneOpenEndWithNoGap) {
  SketchConsProfiles d;
  d.run(kSketchConsLines);
  d.run("o = s.add_line((10, 5), (15, 9))");
  // The new line's free end is the only open end, so there is no other end to measure to and its
  // distance is None.
  EXPECT_TRUE(d.holds("s.open_ends == [(o.end_point, None)]"));
  EXPECT_TRUE(d.holds("len(s.profiles) == 1"));
}

TEST(SketchConsProfiles, AClosedDesignIsSaidByEveryReadButTheSketchAndTheText) {
  SketchConsProfiles d;
  d.run(kSketchConsLines);
  d.run("p = s.profiles[0]");
  d.ref->design = nullptr;
  for (const char* call : {"p.area", "p.entities", "p.holes", "p.inside", "p.exists", "p.contains((1, 1))",
                           "s.profiles", "s.chains", "s.open_ends"})
    EXPECT_EQ(d.raised(call), "Error: The design is closed.") << call;
  // Both statements run as one snippet. The empty result means neither the sketch read nor repr
  // needed the design.
  EXPECT_EQ(d.raised("p.sketch\nrepr(p)"), "");
  d.ref->design = &d.design;
}

}  // namespace
}  // namespace torv::kest::script
