/*
 * Tests how HATCH entities are read, at two levels. Small loops of group-code pairs, built with
 * DxfFourPairs, go straight into readHatchBoundaryPaths and readHatchPatternLine. Whole HATCH
 * entities, written with DxfTextWriter, are loaded through DxfFourLoad and then checked for
 * association xdata and pattern resolution. Between them the tests cover bulges, island flags,
 * arcs, ellipses, splines, damaged input, and how pattern lines are unwound to unit scale and
 * angle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dxf_assembled.hpp"
#include "dxf_four_load.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/region.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfFourLoad;
using testing::DxfTextWriter;

// Pairs as a boundary reader sees them.
struct DxfFourPairs {
  // Each double is formatted with %.17g, so the reader parses back exactly the value the test
  // wrote.
  std::vector<GroupCodePair> pairs;
  DxfFourPairs& add(std::int32_t code, double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    pairs.push_back({code, buffer, 0});
    return *this;
  }
  // The int overload goes through the double one, so add(93, 4) is stored as the text "4".
  DxfFourPairs& add(std::int32_t code, int value) { return add(code, static_cast<double>(value)); }
  DxfFourPairs& add(std::int32_t code, const char* value) {
    pairs.push_back({code, value, 0});
    return *this;
  }
};

// Builds one closed polyline path with bulges and four corners. Only the first vertex has a code
// 42 bulge (0.5); the reader gives the three vertices without one a bulge of 0.
DxfFourPairs DxfFourSquarePath(int flags) {
  DxfFourPairs path;
  path.add(92, flags).add(72, 1).add(73, 1).add(93, 4);
  path.add(10, 0).add(20, 0).add(42, 0.5);
  path.add(10, 1).add(20, 0).add(10, 1).add(20, 1).add(10, 0).add(20, 1);
  return path;
}

TEST(DxfHatches, PolylinePathKeepsItsBulgesAndItsIslandFlag) {
  const auto loops = readHatchBoundaryPaths(DxfFourSquarePath(2).pairs);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].vertices.size(), 4u);
  EXPECT_EQ(loops[0].bulges, (std::vector<double>{0.5, 0, 0, 0}));
  EXPECT_TRUE(loops[0].inner);
  // Flag 2 is read as an island, while flag 3 is not.
  EXPECT_FALSE(readHatchBoundaryPaths(DxfFourSquarePath(3).pairs).at(0).inner);
}

TEST(DxfHatches, RepeatedClosingVertexAndSharedLineEndsAreNotDoubled) {
  DxfFourPairs polyline;
  // The fifth vertex repeats the first, so the reader drops it and keeps three.
  polyline.add(92, 2).add(93, 4).add(10, 0).add(20, 0).add(10, 1).add(20, 0).add(10, 1).add(20, 1).add(10, 0).add(20, 0);
  EXPECT_EQ(readHatchBoundaryPaths(polyline.pairs).at(0).vertices.size(), 3u);

  DxfFourPairs lines;
  lines.add(92, 1).add(93, 4);
  const double corners[5][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    // Each line edge ends where the next one starts, so the four edges give four vertices, not
    // eight.
    lines.add(72, 1).add(10, corners[i][0]).add(20, corners[i][1]).add(11, corners[i + 1][0]).add(21, corners[i + 1][1]);
  }
  lines.add(97, 0);
  EXPECT_EQ(readHatchBoundaryPaths(lines.pairs).at(0).vertices.size(), 4u);
}

TEST(DxfHatches, FullCircleArcIsTwoHalfTurnVertices) {
  DxfFourPairs path;
  // An arc from 0 to 360 degrees is split in two halves; a 180-degree span has bulge tan(180/4
  // degrees) = 1.
  path.add(92, 1).add(93, 1).add(72, 2).add(10, 0).add(20, 0).add(40, 1).add(50, 0).add(51, 360).add(73, 1);
  const auto loops = readHatchBoundaryPaths(path.pairs);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_EQ(loops[0].vertices.size(), 2u);
  EXPECT_NEAR(loops[0].bulges[0], 1, 1e-12);
  EXPECT_NEAR(loops[0].bulges[1], 1, 1e-12);
}

TEST(DxfHatches, ClockwiseArcRunsThroughNegatedAngles) {
  engine::RegionLoop loop;
  // With the counter-clockwise flag false, the angles 0..90 are negated, so the arc ends at angle
  // -90, which is (0, -1), and its bulge is negative.
  loop.addArc({0, 0}, 1, 0, 90, false);
  ASSERT_EQ(loop.vertices.size(), 2u);
  EXPECT_NEAR(loop.vertices[1].x, 0, 1e-12);
  EXPECT_NEAR(loop.vertices[1].y, -1, 1e-12);
  EXPECT_LT(loop.bulges[0], 0);
}

TEST(DxfHatches, DegenerateEllipseIsSkippedWithoutEndingThePath) {
  DxfFourPairs path;
  path.add(92, 1).add(93, 3);
  // Code 40 (the minor-to-major ratio) is 0, so the ellipse is flat and gets skipped. The two
  // lines after it still give (0,0), (4,0), (4,4).
  path.add(72, 3).add(10, 0).add(20, 0).add(11, 1).add(21, 0).add(40, 0).add(50, 0).add(51, 90).add(73, 1);
  path.add(72, 1).add(10, 0).add(20, 0).add(11, 4).add(21, 0);
  path.add(72, 1).add(10, 4).add(20, 0).add(11, 4).add(21, 4);
  const auto loops = readHatchBoundaryPaths(path.pairs);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].vertices.size(), 3u);
  EXPECT_TRUE(loops[0].ellipses.empty());
}

TEST(DxfHatches, SplineEdgeIsRepairedAndTangentsNeedAFitCount) {
  DxfFourPairs path;
  // A degree-3 spline with four knots and four control points. The knots 0..3 cannot clamp a
  // four-point cubic, so the reader replaces them with {0,0,0,0,1,1,1,1}.
  path.add(92, 1).add(93, 2).add(72, 4).add(94, 3).add(73, 0).add(74, 0).add(95, 4).add(96, 4);
  for (int i = 0; i < 4; ++i) path.add(40, i);
  const double points[4][2] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  for (const auto& p : points) path.add(10, p[0]).add(20, p[1]);
  // The tangent groups 12/13 come without a fit-point count, so startTangent stays zero.
  path.add(12, 1).add(22, 0).add(13, 1).add(23, 0);
  path.add(72, 1).add(10, 4).add(20, 0).add(11, 2).add(21, -3);
  const auto loops = readHatchBoundaryPaths(path.pairs);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_EQ(loops[0].splines.size(), 1u);
  const engine::HatchSpline& spline = loops[0].splines[0];
  EXPECT_EQ(spline.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(spline.startTangent, (math::Vector2{0, 0}));
  EXPECT_EQ(spline.segment, 0u);
  // The line after the tangent groups was not read: only the spline's ends.
  EXPECT_EQ(loops[0].vertices.size(), 2u);
}

TEST(DxfHatches, DamagedPathsGiveNoLoopsAndNoCrash) {
  DxfFourPairs notFirst;
  // A path whose first pair is not code 92 yields no loop.
  notFirst.add(10, 0).add(92, 2);
  EXPECT_TRUE(readHatchBoundaryPaths(notFirst.pairs).empty());
  DxfFourPairs forthAndBack;
  // One line out to (5,0) and nothing back encloses no area, so no loop is kept.
  forthAndBack.add(92, 1).add(93, 1).add(72, 1).add(10, 0).add(20, 0).add(11, 5).add(21, 0);
  EXPECT_TRUE(readHatchBoundaryPaths(forthAndBack.pairs).empty());
  DxfFourPairs huge;
  // Counts of 1e300, a "nan" count and a negative count must neither throw nor allocate their way
  // into a crash.
  huge.add(92, 1).add(93, 1e300).add(72, 4).add(94, 1e300).add(95, "nan").add(96, -1e300);
  huge.add(92, 1).add(93, 1).add(72, 2).add(10, 0).add(20, 0).add(40, 1).add(50, 0).add(51, 1e300);
  EXPECT_NO_THROW((void)readHatchBoundaryPaths(huge.pairs));
}

TEST(DxfHatches, UnitPatternUndoesAngleAndScale) {
  std::vector<HatchPatternLineRecord> records;
  const double r = std::sqrt(2.0);
  // A single pattern line at 45 degrees with offset (-sqrt2, sqrt2), for a hatch drawn at scale 2
  // and angle pi/4.
  for (auto [code, value] : std::vector<std::pair<int, double>>{{53, 45}, {43, 1}, {44, 1}, {45, -r}, {46, r}}) {
    EXPECT_TRUE(readHatchPatternLine(code, value, records));
  }
  // Code 10 is not a pattern-line code, so false tells the caller to handle the pair itself.
  EXPECT_FALSE(readHatchPatternLine(10, 1, records));
  // Worked example: the angle becomes 45 - 45 = 0. The offset rotated by -45 degrees is (0, 2),
  // and dividing by scale 2 gives (0, 1).
  const engine::HatchPattern unit = unitHatchPattern("P", records, 2, std::numbers::pi / 4);
  ASSERT_EQ(unit.lines.size(), 1u);
  EXPECT_NEAR(unit.lines[0].angle, 0, 1e-9);
  EXPECT_NEAR(unit.lines[0].delta.x, 0, 1e-9);
  EXPECT_NEAR(unit.lines[0].delta.y, 1, 1e-9);

  std::vector<HatchPatternLineRecord> early;
  // A dash count (79) that comes before any angle (53) still opens a record.
  readHatchPatternLine(79, 2, early);
  EXPECT_EQ(early.size(), 1u);

  engine::HatchPattern almostFull = unit;
  // An angle just under 360 counts as the same as 0.
  almostFull.lines[0].angle = 360 - 1e-7;
  EXPECT_TRUE(hatchPatternsMatch(unit, almostFull));
  almostFull.lines[0].delta.y = 2;
  EXPECT_FALSE(hatchPatternsMatch(unit, almostFull));
}

const engine::HatchEntity& DxfFourHatch(const engine::Drawing& drawing) {
  // Throws instead of returning a null reference, so a wrong entity type fails the test.
  EXPECT_EQ(drawing.entities().size(), 1u);
  const auto* hatch = dynamic_cast<const engine::HatchEntity*>(drawing.entities().at(0).get());
  if (hatch == nullptr) throw std::runtime_error("not a hatch");
  return *hatch;
}

// A HATCH of two square polyline paths, each with one boundary handle.
DxfTextWriter DxfFourHatchText(int solid, const char* secondHandle) {
  DxfTextWriter entities;
  // Codes 70, 71 and 91 give the solid flag, associativity 1 and two boundary paths.
  entities.pair(0, "HATCH").pair(2, "ANSI31").pair(70, solid).pair(71, 1).pair(91, 2);
  const char* handles[2] = {"2A", secondHandle};
  for (int loop = 0; loop < 2; ++loop) {
    const double size = loop == 0 ? 4.0 : 1.0;
    entities.pair(92, 3).pair(72, 0).pair(73, 1).pair(93, 4);
    entities.pair(10, 0.0).pair(20, 0.0).pair(10, size).pair(20, 0.0);
    entities.pair(10, size).pair(20, size).pair(10, 0.0).pair(20, size);
    // Each path names one source object (97 = 1) by its hex handle in code 330.
    entities.pair(97, 1).pair(330, handles[loop]);
  }
  // Pattern type 76 is written as 1 here, but a solid hatch is expected to end up with type 0.
  entities.pair(75, 0).pair(76, 1).pair(98, 0);
  return entities;
}

TEST(DxfHatches, SolidAssociativeHatchStoresItsBoundaryHandles) {
  engine::Drawing drawing;
  ASSERT_EQ(DxfFourLoad(drawing, DxfFourHatchText(1, "2B")), "");
  const auto& hatch = DxfFourHatch(drawing);
  EXPECT_EQ(hatch.patternType, 0);
  ASSERT_EQ(hatch.loops.size(), 2u);
  const auto* assoc = hatch.xdata("TORV_ASSOC");
  ASSERT_NE(assoc, nullptr);
  // Each loop gives a 1071 handle parsed from hex ("2A" is 0x2A) followed by a 1070 value of 0.
  const std::vector<engine::XdataValue> expected{{1071, 0x2A}, {1070, 0}, {1071, 0x2B}, {1070, 0}};
  EXPECT_EQ(*assoc, expected);
}

TEST(DxfHatches, AssociationsNeedOneNonZeroHandlePerLoop) {
  engine::Drawing drawing;
  // A "0" handle on the second loop means not every loop has a source, so no association is
  // stored.
  ASSERT_EQ(DxfFourLoad(drawing, DxfFourHatchText(0, "0")), "");
  EXPECT_EQ(DxfFourHatch(drawing).xdata("TORV_ASSOC"), nullptr);
  EXPECT_EQ(DxfFourHatch(drawing).patternType, 1);

  engine::HatchEntity wide({}, 0, "");
  wide.loops.resize(1);
  // The handle does not fit in 32 bits; only its low part, 0x42, is kept in the 1071 value.
  setHatchAssociations(wide, {{0x1'0000'0042ULL, 0}});
  EXPECT_EQ(wide.xdata("TORV_ASSOC")->at(0).value, (engine::XdataValue{1071, 0x42}.value));
}

TEST(DxfHatches, UnknownPatternJoinsTheDrawingAndAKnownNameWithOtherLinesStaysOwn) {
  engine::Drawing drawing;
  engine::HatchEntity fresh({}, 1, "DxfFourNew");
  fresh.patternScale = 1;
  std::vector<HatchPatternLineRecord> lines{{0, {3, 4}, {0, 1}, {}}};
  // An unknown name is added to the drawing's table, where it is found under the lowercase key.
  // The hatch takes its origin from the record's base point (3, 4).
  resolveHatchPattern(fresh, drawing, lines);
  EXPECT_NE(drawing.hatchPatterns.find("dxffournew"), nullptr);
  EXPECT_FALSE(fresh.ownPattern.has_value());
  EXPECT_EQ(fresh.patternOrigin, (math::Vector2{3, 4}));

  const engine::HatchPattern* builtIn = drawing.hatchPatterns.find("ANSI31");
  ASSERT_NE(builtIn, nullptr);
  const engine::HatchPattern before = *builtIn;
  engine::HatchEntity spaced({}, 1, "ANSI31");
  spaced.patternScale = 1;
  std::vector<HatchPatternLineRecord> wide{{45, {0, 0}, {-50, 50}, {}}};
  // ANSI31 is known, but these lines differ from the built-in ones, so the hatch keeps its own
  // copy. The shared table entry is left untouched.
  resolveHatchPattern(spaced, drawing, wide);
  EXPECT_TRUE(spaced.ownPattern.has_value());
  EXPECT_EQ(*drawing.hatchPatterns.find("ANSI31"), before);
}

}  // namespace
}  // namespace torv::io::dxf
