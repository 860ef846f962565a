/*
 * Tests how a sketch reads and changes its placement from Python. It covers extent and entity
 * lists, coordinates in the design's length unit, conversion into 3D space and the placement's
 * frame. place() changes only the arguments it is given and records one undo step per call. Bad
 * origins are refused without a step, and with the design closed, reads refuse while equality and
 * hashing still work.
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
struct CompSkPlaced : testing::SketchScope {
  using SketchScope::SketchScope;
  // Reads the stored placement straight from the feature, bypassing the Python wrapper.
  const model::SketchPlacement& placement() { return design.feature(s.id)->placement; }
};

TEST(CompSkPlaced, AnEmptySketchHasNoExtentAndNoEntities) {
  CompSkPlaced d;
  EXPECT_TRUE(d.holds("s.extent is None and s.entities == [] and len(s) == 0"));
}

// With the default placement the frame is the identity, so to_space only adds a zero z. The extent
// is ((min x, min y), (max x, max y)) over the point and the line.
TEST(CompSkPlaced, InInchesPointsExtentAndSpaceReadInInches) {
  CompSkPlaced d("in");
  d.run("p = s.add_point((1, 2))\nl = s.add_line((0, 0), (0.1 + 0.2, -1))");
  EXPECT_TRUE(d.holds("p.at == (1.0, 2.0)"));
  EXPECT_TRUE(d.holds("s.extent == ((0.0, -1.0), (1.0, 2.0))"));
  EXPECT_TRUE(d.holds("s.entities == [p, l]"));
  EXPECT_TRUE(d.holds("s.to_space((1, 0)) == (1.0, 0.0, 0.0)"));
  EXPECT_TRUE(d.holds("s.frame == {'origin': (0.0, 0.0, 0.0), 'x': (1.0, 0.0, 0.0), 'y': (0.0, 1.0, 0.0), "
                      "'normal': (0.0, 0.0, 1.0)}"));
  EXPECT_EQ(d.raised("s.to_space((1, 2, 3))"), "Error: A point is (x, y), not (1, 2, 3).");
}

// Points are drawn in inches, then the design switches to millimetres. The same stored point reads
// as 1 × 25.4 and 2 × 25.4.
TEST(CompSkPlaced, InMillimetresTheSamePointReadsInMillimetres) {
  CompSkPlaced d("in");
  d.run("p = s.add_point((1, 2))");
  auto settings = d.design.settings;
  settings.units.length = params::unitBySymbol("mm");
  ASSERT_FALSE(core::isError(d.design.setUnits(settings)));
  EXPECT_TRUE(d.holds("p.at == (25.4, 50.8)"));
  EXPECT_TRUE(d.holds("s.extent == ((25.4, 50.8), (25.4, 50.8))"));
}

// Each place() call changes only what it names, so the angle of 90 keeps the origin (5, 6).
// Rotated 90°, the sketch's X runs along the plane's Y, so (1, 0) maps to (5, 6 + 1, 0).
TEST(CompSkPlaced, PlaceChangesWhatIsGivenAsOneStep) {
  CompSkPlaced d("mm", "deg");
  d.run("s.place(origin=(5, 6))");
  EXPECT_EQ(d.placement().origin.x, 5);
  d.run("s.place(angle=90)");
  EXPECT_NEAR(d.placement().angle, M_PI / 2, 1e-12);
  EXPECT_TRUE(d.holds("s.placement == {'origin': (5.0, 6.0), 'angle': 90.0, 'flipped': False}"));
  // The frame follows: the sketch's X now runs along the plane's Y.
  EXPECT_TRUE(d.holds("s.to_space((1, 0)) == (5.0, 7.0, 0.0)"));
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Place sketch", "Place sketch"}));
  // Undo reverts only the second step: the angle goes back to 0 and the origin stays at y = 6.
  EXPECT_TRUE(d.design.undo());
  EXPECT_EQ(d.placement().angle, 0);
  EXPECT_EQ(d.placement().origin.y, 6);
  // A call with no arguments still records a step.
  d.run("s.place()");
  EXPECT_EQ(d.design.undoNames().front(), "Place sketch");
  // Any truthy value is taken as flipped.
  d.run("s.place(flipped=1)");
  EXPECT_TRUE(d.placement().flipped);
}

// Both the NaN origin and the string are refused. The placement keeps (1, 1), and only the first
// place() left an undo step.
TEST(CompSkPlaced, ABadOriginIsRefusedAndThePlacementStays) {
  CompSkPlaced d;
  d.run("s.place(origin=(1, 1))");
  EXPECT_EQ(d.raised("s.place(origin=(float('nan'), 0))").rfind("Error: A sketch's origin", 0), 0u);
  EXPECT_EQ(d.raised("s.place(origin='ab')"), "Error: A sketch's origin is (x, y), not 'ab'.");
  EXPECT_TRUE(d.holds("s.placement['origin'] == (1.0, 1.0)"));
  EXPECT_EQ(d.design.undoNames().size(), 1u);
}

TEST(CompSkPlaced, AClosedDesignRefusesButStillCompares) {
  CompSkPlaced d;
  d.ref->design = nullptr;
  EXPECT_EQ(d.raised("s.extent"), "Error: The design is closed.");
  EXPECT_EQ(d.raised("s.place(angle=1)"), "Error: The design is closed.");
  EXPECT_TRUE(d.holds("s == s and hash(s) == hash(s)"));
  // Restores the pointer so the fixture ends with the design reachable again.
  d.ref->design = &d.design;
}

}  // namespace
}  // namespace torv::kest::script
