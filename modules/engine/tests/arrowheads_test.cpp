/*
 * Checks drawArrowhead by recording each line and triangle it emits through an ArrowheadSink.
 * Default and unknown names give one filled triangle, and built-in names give fixed piece counts.
 * Blocks from a BlockTable are used only for names that are not built in. Shapes are placed at the
 * tip, laid along the given direction and scaled by size.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "torv/engine/arrowheads.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/curve_entities.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

struct ArrowsRecorder {
  std::vector<std::array<Vector2, 2>> lines;
  std::vector<std::array<Vector2, 3>> triangles;
  // The lambdas capture this, so a sink must only be used while its recorder is alive and in
  // place. arrowsDraw finishes drawing before the recorder is returned.
  ArrowheadSink sink() {
    return {[this](Vector2 a, Vector2 b) { lines.push_back({a, b}); },
            [this](Vector2 a, Vector2 b, Vector2 c) { triangles.push_back({a, b, c}); }};
  }
};

// Draws along +x from the tip, with no block table unless one is passed.
ArrowsRecorder arrowsDraw(const std::string& name, double size = 1, const BlockTable* blocks = nullptr,
                          Vector2 tip = {0, 0}) {
  ArrowsRecorder recorder;
  drawArrowhead(name, tip, {1, 0}, size, blocks, recorder.sink());
  return recorder;
}

void arrowsExpectNear(Vector2 a, Vector2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(Arrowheads, DefaultNamesGiveTheSingleFilledTriangle) {
  for (const std::string name : {"_ClosedFilled", "", "closedfilled", "CLOSEDFILLED"}) {
    const ArrowsRecorder r = arrowsDraw(name);
    ASSERT_EQ(r.triangles.size(), 1u) << name;
    EXPECT_TRUE(r.lines.empty());
    // The default triangle runs from the tip to a base one size along the direction, reaching 1/6
    // of the size to either side.
    arrowsExpectNear(r.triangles[0][0], {0, 0});
    arrowsExpectNear(r.triangles[0][1], {1, 1.0 / 6});
    arrowsExpectNear(r.triangles[0][2], {1, -1.0 / 6});
  }
}

TEST(Arrowheads, BuiltInShapesEmitTheirPieceCounts) {
  struct Case {
    const char* name;
    std::size_t lines;
    std::size_t triangles;
  };
  // Names match in any letter case and with or without a leading underscore, as _none and _Open
  // show.
  const Case cases[] = {{"NONE", 0, 0},      {"_none", 0, 0},      {"CLOSED", 4, 0},     {"CLOSEDBLANK", 3, 0},
                        {"INTEGRAL", 16, 0}, {"_Open", 3, 0},      {"OBLIQUE", 1, 0},    {"ARCHTICK", 0, 2},
                        {"DOTSMALL", 0, 16}, {"DOTBLANK", 17, 0},  {"ORIGIN2", 33, 0},   {"BOXFILLED", 1, 2},
                        {"BOXBLANK", 5, 0},  {"DATUMFILLED", 0, 1}, {"DATUMBLANK", 3, 0}, {"SMALL", 16, 0}};
  for (const Case& c : cases) {
    const ArrowsRecorder r = arrowsDraw(c.name);
    EXPECT_EQ(r.lines.size(), c.lines) << c.name;
    EXPECT_EQ(r.triangles.size(), c.triangles) << c.name;
  }
}

TEST(Arrowheads, ClosedEndsWithTheLineAlongTheAxis) {
  const ArrowsRecorder r = arrowsDraw("CLOSED");
  ASSERT_EQ(r.lines.size(), 4u);
  arrowsExpectNear(r.lines[3][0], {0, 0});
  // The fourth line runs from the tip along the axis to one size away.
  arrowsExpectNear(r.lines[3][1], {1, 0});
}

TEST(Arrowheads, DotIsAFilledDiscThenATail) {
  const ArrowsRecorder r = arrowsDraw("_Dot", 2.5);
  ASSERT_EQ(r.triangles.size(), 16u);
  ASSERT_EQ(r.lines.size(), 1u);
  // With size 2.5 the disc has radius 1.25, and the tail runs from its edge out to 2.5.
  arrowsExpectNear(r.lines[0][0], {1.25, 0});
  arrowsExpectNear(r.lines[0][1], {2.5, 0});
  arrowsExpectNear(r.triangles[0][0], {0, 0});
}

TEST(Arrowheads, DirectionTurnsTheShape) {
  ArrowsRecorder r;
  drawArrowhead("OPEN90", {5, 5}, {0, 1}, 2, nullptr, r.sink());
  ASSERT_EQ(r.lines.size(), 3u);
  arrowsExpectNear(r.lines[0][0], {6, 6});  // (0.5, -0.5) with n = (-1, 0)
  arrowsExpectNear(r.lines[2][1], {5, 7});
}

class ArrowsBlocks : public ::testing::Test {
 protected:
  BlockTable blocks;
  Block& add(const std::string& name) { return *blocks.add(name); }
};

TEST_F(ArrowsBlocks, ADrawingBlockNeverReplacesABuiltInShape) {
  // A block called _OPEN exists, yet OPEN still draws its built-in three lines, starting at (1,
  // -1/6) rather than at the block's (0, 0).
  add("_OPEN").addEntity(std::make_unique<LineEntity>(Vector2{0, 0}, Vector2{5, 5}));
  const ArrowsRecorder r = arrowsDraw("OPEN", 1, &blocks);
  ASSERT_EQ(r.lines.size(), 3u);
  arrowsExpectNear(r.lines[0][0], {1, -1.0 / 6});
}

TEST_F(ArrowsBlocks, CustomBlockIsPlacedOnTheTipPointingAwayFromTheTail) {
  add("Mine").addEntity(std::make_unique<LineEntity>(Vector2{0, 0}, Vector2{-1, 0.25}));
  const ArrowsRecorder r = arrowsDraw("MINE", 2, &blocks, {10, 10});
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_TRUE(r.triangles.empty());
  arrowsExpectNear(r.lines[0][0], {10, 10});
  // The block's point (-1, 0.25) scaled by 2 is (-2, 0.5). Turned half round, so that the block's
  // -x points along +x, and placed at (10, 10), it lands at (12, 9.5).
  arrowsExpectNear(r.lines[0][1], {12, 9.5});
}

TEST_F(ArrowsBlocks, UnderscoreNamedBlockIsFoundForAPlainName) {
  add("_Pin").addEntity(std::make_unique<LineEntity>(Vector2{0, 0}, Vector2{1, 0}));
  // The plain name Pin finds the block named _Pin.
  EXPECT_EQ(arrowsDraw("Pin", 1, &blocks).lines.size(), 1u);
}

TEST_F(ArrowsBlocks, CirclesAndArcsBecomeLineCounts) {
  constexpr double pi = std::numbers::pi;
  struct Case {
    double start;
    double end;
    std::size_t lines;
  };
  // A quarter arc gives 4 lines, and 10 degrees still gives 4; a half arc gives 8. Equal start and
  // end angles draw the full 16, and pi to 0 runs the other half round for 8.
  const Case cases[] = {{0, pi / 2, 4}, {0, 10 * pi / 180, 4}, {0, pi, 8}, {1, 1, 16}, {pi, 0, 8}};
  for (const Case& c : cases) {
    BlockTable table;
    table.add("Arc")->addEntity(std::make_unique<ArcEntity>(Vector2{0, 0}, 1, c.start, c.end));
    ArrowsRecorder r;
    drawArrowhead("Arc", {0, 0}, {1, 0}, 1, &table, r.sink());
    EXPECT_EQ(r.lines.size(), c.lines) << c.start << " " << c.end;
  }
  // A sweep no remainder can make sense of still draws a bounded arc.
  BlockTable huge;
  huge.add("Arc")->addEntity(std::make_unique<ArcEntity>(Vector2{0, 0}, 1, 0, -1e300));
  ArrowsRecorder wild;
  drawArrowhead("Arc", {0, 0}, {1, 0}, 1, &huge, wild.sink());
  EXPECT_GE(wild.lines.size(), 4u);
  EXPECT_LE(wild.lines.size(), 16u);
  add("Ring").addEntity(std::make_unique<CircleEntity>(Vector2{0, 0}, 1));
  // A circle is drawn with 16 lines.
  EXPECT_EQ(arrowsDraw("Ring", 1, &blocks).lines.size(), 16u);
}

TEST_F(ArrowsBlocks, UnknownNameGivesTheDefaultTriangle) {
  // An unknown name falls back to the default triangle, with or without a table.
  EXPECT_EQ(arrowsDraw("Nowhere", 1, &blocks).triangles.size(), 1u);
  EXPECT_EQ(arrowsDraw("Nowhere", 1, nullptr).triangles.size(), 1u);
}

}  // namespace
}  // namespace torv::engine
