/*
 * Checks how block references are expanded into display lists, mostly through the fixtures' listOf
 * with a drawing attached. The tests cover how deep nesting goes, the fixed tessellations used
 * inside blocks, mirroring, arrays, which entity kinds are copied, the point budget, and dynamic
 * blocks that are evaluated before expansion. Each test builds its own Drawing and blocks, so the
 * tests share no state.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "display_fixtures.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/spline.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/render/block_expansion.hpp"

namespace torv::render {
namespace {

using engine::Block;
using engine::BlockReferenceEntity;
using engine::Drawing;
using math::Vector2;
using test::listOf;
using test::near;

using test::pi;

// Only the block name and insertion point are set; every other field keeps its constructed value.
std::unique_ptr<BlockReferenceEntity> referenceTo(const std::string& name, Vector2 at = {}) {
  auto r = std::make_unique<BlockReferenceEntity>();
  r->blockName = name;
  r->insertion = at;
  return r;
}

// The reference's list in a cache of the drawing at this scale.
DisplayList expanded(Drawing& drawing, BlockReferenceEntity& reference, double scale = 1.0) {
  return listOf(reference, scale, &drawing);
}

// Blocks L0 to L18 form a chain of 19 levels, with a line at height k in each. Expanding from L0
// keeps only the 17 lines down to L16, and the cut still leaves needsEntityPaint set.
TEST(BlockExpansion, NestingStopsSixteenLevelsBelowTheTopReference) {
  Drawing drawing;
  // Block Lk holds a line at height k and a reference to block Lk+1.
  for (int k = 0; k <= 18; ++k) {
    Block* b = drawing.blocks.add("L" + std::to_string(k));
    b->addEntity(std::make_unique<engine::LineEntity>(Vector2{0, double(k)}, Vector2{1, double(k)}));
    if (k < 18) b->addEntity(referenceTo("L" + std::to_string(k + 1)));
  }
  auto top = referenceTo("L0");
  const DisplayList list = expanded(drawing, *top);
  ASSERT_EQ(list.polylines.size(), 17u);  // L0 at depth 0 down to L16 at depth 16
  EXPECT_EQ(list.polylines.back()[0].y, 16);
  EXPECT_TRUE(list.needsEntityPaint);
}

// A block name the drawing does not know adds no geometry but still leaves the reference to its
// own painting.
TEST(BlockExpansion, AMissingBlockAddsNothingButTheFlag) {
  Drawing drawing;
  auto reference = referenceTo("NOWHERE");
  const DisplayList list = expanded(drawing, *reference);
  EXPECT_TRUE(list.polylines.empty());
  EXPECT_TRUE(list.needsEntityPaint);
}

// Inside a block the circle gets 32 segments, and the quarter arc and the bulged polyline edge get
// 16 each, at every scale. A stand-alone circle of radius 1000 at scale 1 gets 128. The first
// point is the circle's (1000, 0) moved by the insertion point (5, 5).
TEST(BlockExpansion, CirclesAndArcsHaveFixedTessellations) {
  Drawing drawing;
  Block* b = drawing.blocks.add("C");
  b->addEntity(std::make_unique<engine::CircleEntity>(Vector2{0, 0}, 1000));
  b->addEntity(std::make_unique<engine::ArcEntity>(Vector2{0, 0}, 1, 0, pi / 2));
  b->addEntity(std::make_unique<engine::PolylineEntity>(std::vector<Vector2>{{0, 0}, {2, 0}}, std::vector<double>{1, 0},
                                                        false));
  auto reference = referenceTo("C", {5, 5});
  for (const double scale : {1e-3, 1.0, 1e3}) {
    const DisplayList list = expanded(drawing, *reference, scale);
    ASSERT_EQ(list.polylines.size(), 3u);
    EXPECT_EQ(list.polylines[0].size(), 33u);
    EXPECT_EQ(list.polylines[1].size(), 17u);
    EXPECT_EQ(list.polylines[2].size(), 17u);
    EXPECT_TRUE(near(list.polylines[0][0], {1005, 5}, 1e-9));
  }
}

// With scaleX = -1 the arc's end (0, 1) maps to itself and its start (1, 0) maps to (-1, 0). The
// list runs from (0, 1) to (-1, 0), and point 8 of 17 sits at 135 degrees.
TEST(BlockExpansion, AMirroredQuarterArcCoversItsImage) {
  Drawing drawing;
  drawing.blocks.add("Q")->addEntity(std::make_unique<engine::ArcEntity>(Vector2{0, 0}, 1, 0, pi / 2));
  auto reference = referenceTo("Q");
  reference->scaleX = -1;
  const DisplayList list = expanded(drawing, *reference);
  ASSERT_EQ(list.polylines.size(), 1u);
  EXPECT_TRUE(near(list.polylines[0].front(), {0, 1}, 1e-12));
  EXPECT_TRUE(near(list.polylines[0][8], {-std::sqrt(0.5), std::sqrt(0.5)}, 1e-12));
  EXPECT_TRUE(near(list.polylines[0].back(), {-1, 0}, 1e-12));
}

// The spline and the ellipse are not among the kinds that are copied, and the hidden line is
// skipped, so nothing is listed.
TEST(BlockExpansion, OnlyVisibleLinesCirclesArcsAndPolylinesAreExpanded) {
  Drawing drawing;
  Block* b = drawing.blocks.add("MIXED");
  b->addEntity(std::make_unique<engine::SplineEntity>(std::vector<Vector2>{{0, 0}, {1, 1}, {2, 0}}, 2, false));
  b->addEntity(std::make_unique<engine::EllipseEntity>(Vector2{0, 0}, Vector2{2, 0}, 0.5));
  auto hidden = std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{1, 0});
  hidden->visible = false;
  b->addEntity(std::move(hidden));
  auto reference = referenceTo("MIXED");
  const DisplayList list = expanded(drawing, *reference);
  EXPECT_TRUE(list.polylines.empty());
}

// setArray(2, 3, 5, 20) gives 6 cells, listed row by row: three columns 20 apart and two rows 5
// apart. Cell 2 starts at (10 + 40, 10) and cell 5 at (50, 10 + 5).
TEST(BlockExpansion, AnArrayIsExpandedCellByCellAtItsOwnDepth) {
  Drawing drawing;
  drawing.blocks.add("DOT")->addEntity(std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{1, 0}));
  auto reference = referenceTo("DOT", {10, 10});
  reference->setArray(2, 3, 5, 20);
  const DisplayList list = expanded(drawing, *reference);
  ASSERT_EQ(list.polylines.size(), 6u);
  EXPECT_EQ(list.polylines[0][0], (Vector2{10, 10}));
  EXPECT_EQ(list.polylines[2][0], (Vector2{50, 10}));
  EXPECT_EQ(list.polylines[5][0], (Vector2{50, 15}));
  EXPECT_EQ(reference->columns, 3);  // the reference itself is left as it was
}

TEST(BlockExpansion, WideFanOutStopsAtThePointBudget) {
  Drawing drawing;
  drawing.blocks.add("B0")->addEntity(std::make_unique<engine::CircleEntity>(Vector2{0, 0}, 1));
  // Ten references a level, nine levels: 10^9 circles if nothing stopped it.
  for (int k = 1; k <= 9; ++k) {
    Block* b = drawing.blocks.add("B" + std::to_string(k));
    for (int i = 0; i < 10; ++i) b->addEntity(referenceTo("B" + std::to_string(k - 1), {double(i), 0}));
  }
  auto top = referenceTo("B9");
  const DisplayList list = expanded(drawing, *top);
  // The listed point count has to end above half of kMostExpandedPoints and not above it, so the
  // budget stops the walk close to its limit.
  EXPECT_GT(test::pointCount(list), kMostExpandedPoints / 2);
  EXPECT_LE(test::pointCount(list), kMostExpandedPoints);
}

TEST(BlockExpansion, ADirtyDynamicReferenceIsEvaluatedFirst) {
  Drawing drawing;
  Block* b = drawing.blocks.add("DYN");
  b->isDynamic = true;
  b->addEntity(std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{1, 0}));
  b->addEntity(std::make_unique<engine::LineEntity>(Vector2{0, 1}, Vector2{1, 1}));
  // State "Second" names entity index 1, so only the line at y = 1 should survive evaluation.
  b->visibilityStates.push_back({"Second", {1}});
  auto reference = referenceTo("DYN");
  reference->block = b;
  reference->activeVisibilityState = "Second";
  const DisplayList list = expanded(drawing, *reference);
  ASSERT_EQ(list.polylines.size(), 1u);
  EXPECT_EQ(list.polylines[0][0], (Vector2{0, 1}));
  // Expansion evaluates the reference before copying its block, and leaves dynamicDirty cleared.
  EXPECT_FALSE(reference->dynamicDirty);
}

// Two dynamic blocks that insert each other: evaluation applies A's move to
// its line at every visit, and the walk ends at the depth limit.
TEST(BlockExpansion, BlocksInsertingEachOtherEndAtTheDepthLimit) {
  Drawing drawing;
  Block* a = drawing.blocks.add("A");
  Block* b = drawing.blocks.add("B");
  a->isDynamic = true;
  a->addEntity(std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{1, 0}));
  a->addEntity(referenceTo("B"));
  engine::DynamicParameter shift;
  shift.endPoint = {0, 1};
  a->dynParams.push_back(shift);
  engine::DynamicAction move;
  move.parameterIndex = 0;
  move.affectedEntityIndices = {0};
  a->dynActions.push_back(move);
  b->addEntity(referenceTo("A"));
  // The two inner references are wired straight to each other's blocks, which closes the cycle A,
  // B, A.
  static_cast<BlockReferenceEntity&>(*a->entities[1]).block = b;
  static_cast<BlockReferenceEntity&>(*b->entities[0]).block = a;
  auto top = referenceTo("A");
  top->block = a;
  // Setting parameter 0 to 3, with the move's end point at (0, 1), puts A's line at y = 3, which
  // is the expected first point.
  top->setDynParamValue(0, 3);
  const DisplayList list = expanded(drawing, *top);
  ASSERT_FALSE(list.polylines.empty());
  EXPECT_TRUE(near(list.polylines[0][0], {0, 3}, 1e-9));
  // The cycle is cut at the same 17-level limit as the chain of L blocks.
  EXPECT_LE(list.polylines.size(), 17u);
  EXPECT_FALSE(top->bounds().isEmpty());
}

TEST(BlockExpansion, TextAndAttributesAreLeftToTheEntitysPainting) {
  Drawing drawing;
  drawing.blocks.add("T");
  auto reference = referenceTo("T");
  DisplayList list;
  ExpansionBudget budget;
  // Calls expandBlockReference directly, with the identity matrix, depth 0 and one shared budget,
  // and adds both expansions into the same list. An empty block leaves the flag clear; once the
  // reference has an attribute the flag is set.
  expandBlockReference(*reference, drawing, math::Matrix4::identity(), list, 0, budget);
  EXPECT_FALSE(list.needsEntityPaint);
  reference->addAttribute({});
  expandBlockReference(*reference, drawing, math::Matrix4::identity(), list, 0, budget);
  EXPECT_TRUE(list.needsEntityPaint);
}

}  // namespace
}  // namespace torv::render
