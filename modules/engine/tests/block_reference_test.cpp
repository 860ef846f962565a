/*
 * Checks Block and BlockTable basics and the geometry of BlockReferenceEntity. This covers the
 * block-to-drawing transform, arrays of copies, and bounds, distance and closest point through the
 * bound block. Mirroring, attribute boxes, cycle handling, cloning and dynamic parameter grips are
 * checked too. A reference with no block behaves as its insertion point plus its attributes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "fixtures.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"

namespace torv::engine {
namespace {

using fixture::near;
using math::Bounds2;
using math::Matrix4;
using math::Vector2;

using fixture::pi;

// A block holding one line from (0, 0) to (2, 1).
std::unique_ptr<Block> lineBlock(const char* name = "B") {
  // Block::make returns an owning pointer; references here only borrow it through block.get(), so
  // the block must outlive them.
  auto block = Block::make(name);
  block->addEntity(std::make_unique<LineEntity>(Vector2{0, 0}, Vector2{2, 1}));
  return block;
}

TEST(Block, MadeEmptyWithItsDefaultsAndOwnsWhatItIsGiven) {
  const Block plain("door");
  EXPECT_EQ(plain.name, "door");
  EXPECT_TRUE(plain.explodable);
  EXPECT_FALSE(plain.isDynamic);
  EXPECT_EQ(plain.xrefType, 0);
  auto block = Block::make("B");
  // addEntity takes ownership and returns the stored entity, the same pointer now held in
  // entities.
  Entity* added = block->addEntity(std::make_unique<PointEntity>(Vector2{1, 1}));
  ASSERT_EQ(block->entities.size(), 1u);
  EXPECT_EQ(block->entities[0].get(), added);
  EXPECT_EQ(DynamicParameter{}.min, -1e12);
  EXPECT_EQ(DynamicParameter{}.chainActionIndex, -1);
}

TEST(BlockTable, InsertRefusesANameTakenInAnyLetterCase) {
  BlockTable blocks;
  EXPECT_TRUE(blocks.insert(Block::make("Door")));
  // Door and door clash, so the second insert fails and one record stays; lookups ignore case too.
  EXPECT_FALSE(blocks.insert(Block::make("door")));
  ASSERT_EQ(blocks.records.size(), 1u);
  EXPECT_EQ(blocks.findByName("DOOR")->name, "Door");
}

TEST(BlockReference, TheBlockTransformMovesBaseScalesRotatesAndPlaces) {
  auto block = Block::make("B");
  block->basePoint = {1, 1};
  BlockReferenceEntity ref;
  ref.block = block.get();
  ref.scaleX = 2;
  ref.scaleY = 3;
  ref.rotation = pi / 2;
  ref.insertion = {10, 0};
  // (2, 1) less the base (1, 1) is (1, 0). Scaled to (2, 0), turned a quarter to (0, 2) and moved
  // by (10, 0), it lands at (10, 2).
  EXPECT_TRUE(near(ref.blockToDrawing({2, 1}), {10, 2}, 1e-14));
  // Unbound, the base point is the origin.
  EXPECT_TRUE(near(ref.blockTransform(nullptr).transformPoint(Vector2{1, 1}), {7, 2}, 1e-14));
}

TEST(BlockReference, SetArrayRaisesCountsToOne) {
  BlockReferenceEntity ref;
  // The arguments are rows, columns, row spacing and column spacing. Rows 0 and columns -4 are
  // raised to 1, so the reference is not an array.
  ref.setArray(0, -4, 2, 3);
  EXPECT_EQ(ref.rows, 1);
  EXPECT_EQ(ref.columns, 1);
  EXPECT_EQ(ref.rowSpacing, 2);
  EXPECT_FALSE(ref.isArray());
}

TEST(BlockReference, ArrayOffsetsRunRowByRowAndBoundsCoverTheArray) {
  auto block = lineBlock();
  BlockReferenceEntity ref;
  ref.block = block.get();
  ref.setArray(2, 3, 5, 4);
  // Offsets step across the columns of a row by 4 in x, then move up a row by 5.
  EXPECT_EQ(ref.arrayOffsets(), (std::vector<Vector2>{{0, 0}, {4, 0}, {8, 0}, {0, 5}, {4, 5}, {8, 5}}));
  // The last cell at (8, 5) carries the line to (10, 6).
  EXPECT_EQ(ref.bounds(), (Bounds2{{0, 0}, {10, 6}}));
  // Setting rows to 0 directly, bypassing setArray's raise to 1, leaves no cells and an empty box.
  ref.rows = 0;
  EXPECT_TRUE(ref.arrayOffsets().empty());
  EXPECT_TRUE(ref.bounds().isEmpty());
}

TEST(BlockReference, AHugeArrayGetsItsBoundsAtOnceAndListsAMillionCells) {
  auto block = lineBlock();
  BlockReferenceEntity ref;
  ref.block = block.get();
  ref.setArray(100000, 100000, 1, 1);
  // The bounds come from the corner cells: the last cell at (99999, 99999) carries the line to
  // (100001, 100000). The offset list stops at a million of the 10^10 cells.
  EXPECT_EQ(ref.bounds(), (Bounds2{{0, 0}, {100001, 100000}}));
  EXPECT_EQ(ref.arrayOffsets().size(), 1000000u);
}

TEST(BlockReference, UnboundItActsAsAPoint) {
  BlockReferenceEntity ref;
  ref.insertion = {3, 4};
  // With no block, the box, distance, closest point and grips all come from the insertion (3, 4),
  // which is 5 from the origin.
  EXPECT_EQ(ref.bounds(), (Bounds2{{3, 4}, {3, 4}}));
  EXPECT_DOUBLE_EQ(ref.distanceTo({0, 0}), 5);
  EXPECT_EQ(ref.closestPoint({0, 0}), (Vector2{3, 4}));
  EXPECT_EQ(ref.gripPoints(), (std::vector<Vector2>{{3, 4}}));
}

TEST(BlockReference, AnEmptyBlockIsFarAwayAndAnswersTheQueryPoint) {
  auto block = Block::make("E");
  BlockReferenceEntity ref;
  ref.block = block.get();
  ref.insertion = {3, 4};
  EXPECT_EQ(ref.bounds(), (Bounds2{{3, 4}, {3, 4}}));
  // A block with no entities has nothing to measure to, so the distance is the largest double and
  // the query point is its own closest point.
  EXPECT_EQ(ref.distanceTo({0, 0}), std::numeric_limits<double>::max());
  EXPECT_TRUE(near(ref.closestPoint({1, 2}), {1, 2}, 1e-15));
}

TEST(BlockReference, DistanceAndClosestPointGoThroughTheBlockAndItsCells) {
  auto block = lineBlock();
  BlockReferenceEntity ref;
  ref.block = block.get();
  ref.scaleX = ref.scaleY = 2;
  // The line now runs from (0, 0) to (4, 2); (-3, 0) is 3 from its start.
  EXPECT_DOUBLE_EQ(ref.distanceTo({-3, 0}), 3);
  // (5, 2.5) lies beyond the end of the scaled line, so the end (4, 2) is closest.
  EXPECT_TRUE(near(ref.closestPoint({5, 2.5}), {4, 2}, 1e-15));
  ref.setArray(1, 2, 0, 10);
  // The second cell's line runs from (10, 0) to (14, 2).
  EXPECT_TRUE(near(ref.closestPoint({13, 1}), {12.8, 1.4}, 1e-14));
  // (7, 0) is 3 from the second cell's start but sqrt 13 from the first line's end (4, 2), so 3 is
  // the distance.
  EXPECT_NEAR(ref.distanceTo({7, 0}), 3, 1e-14);
}

TEST(BlockReference, MirroringNegatesScaleYAndTurnsAttributesReadable) {
  BlockReferenceEntity ref;
  BlockAttribute attribute;
  attribute.rotation = 0.3;
  ref.addAttribute(attribute);
  const Matrix4 mirror = Matrix4::scaling({-1, 1, 1});
  // The x mirror is stored as scaleY -1 with a half turn. The attribute's direction becomes pi -
  // 0.3 and backward flips; a second mirror flips both back.
  ref.transform(mirror);
  EXPECT_EQ(ref.scaleX, 1);
  EXPECT_EQ(ref.scaleY, -1);
  EXPECT_DOUBLE_EQ(ref.rotation, pi);
  EXPECT_NEAR(ref.attributes[0].rotation, pi - 0.3, 1e-12);
  EXPECT_TRUE(ref.attributes[0].backward);
  ref.transform(mirror);
  EXPECT_EQ(ref.scaleY, 1);
  EXPECT_FALSE(ref.attributes[0].backward);
}

TEST(BlockReference, NonUniformScalingScalesTheArraySpacings) {
  BlockReferenceEntity ref;
  ref.setArray(2, 2, 5, 4);
  // Spacings take the scale of their own axis: the column spacing 4 doubles to 8 and the row
  // spacing 5 triples to 15.
  ref.transform(Matrix4::scaling({2, 3, 1}));
  EXPECT_DOUBLE_EQ(ref.columnSpacing, 8);
  EXPECT_DOUBLE_EQ(ref.rowSpacing, 15);
  EXPECT_EQ(ref.scaleX, 2);
  EXPECT_EQ(ref.scaleY, 3);
}

TEST(BlockReference, AttributeBoxesComeFromTheirCodePointCount) {
  BlockReferenceEntity ref;
  BlockAttribute attribute;
  attribute.value = "AB";
  attribute.textHeight = 2;
  attribute.hAlign = 1;
  attribute.position = {5, 5};
  // Two code points at 0.6 of height 2 make 2.4, centred on x 5 by hAlign 1 and rising 2 from y 5.
  EXPECT_TRUE(near(ref.attributeBounds(attribute), {{3.8, 5}, {6.2, 7}}, 1e-12));
  // %%d is one code point: three in all.
  attribute.value = "A%%dB";
  EXPECT_NEAR(ref.attributeBounds(attribute).size().x, 3.6, 1e-12);
  attribute.upsideDown = true;
  // Upside down, the box hangs below the position, from y 3 to 5; a zero height gives an empty
  // box.
  EXPECT_TRUE(near(ref.attributeBounds(attribute), {{3.2, 3}, {6.8, 5}}, 1e-12));
  attribute.textHeight = 0;
  EXPECT_TRUE(ref.attributeBounds(attribute).isEmpty());

  attribute.textHeight = 2;
  attribute.upsideDown = false;
  attribute.value = "AB";
  ref.addAttribute(attribute);
  ref.insertion = {100, 100};
  // Unbound, the insertion joins the attribute's box.
  EXPECT_TRUE(near(ref.bounds(), {{100, 100}, {106.2, 107}}, 1e-12));
}

// A block that holds a reference to itself: walks stop 16 levels down.
TEST(BlockReference, ACycleOfBoundReferencesEnds) {
  // The nested reference sits one unit along x and binds to the very block that holds it.
  auto block = lineBlock("Self");
  auto nested = std::make_unique<BlockReferenceEntity>();
  nested->insertion = {1, 0};
  nested->block = block.get();
  block->addEntity(std::move(nested));
  BlockReferenceEntity ref;
  ref.block = block.get();
  const Bounds2 box = ref.bounds();
  // Sixteen levels of the block, one unit apart: its line reaches 2 + 15.
  EXPECT_NEAR(box.max.x, 17, 1e-12);
  // Distance and closest point must also come back out of the cycle; the closest point's value is
  // thrown away.
  EXPECT_GT(ref.distanceTo({50, 0}), 0);
  (void)ref.closestPoint({50, 0});
}

TEST(BlockReference, ACloneKeepsTheBindingAndIsEvaluatedAfresh) {
  auto block = lineBlock();
  BlockReferenceEntity ref;
  ref.block = block.get();
  ref.setDynParamValue(0, 2);
  ref.evaluatedEntities.push_back(std::make_unique<PointEntity>(Vector2{}));
  ref.dynamicDirty = false;
  ref.setArray(2, 1, 3, 0);
  // The clone shares the borrowed block and copies the values and the array, but it drops the
  // evaluated entities and is marked dirty so it gets evaluated again.
  const auto copy = ref.clone();
  const auto& same = dynamic_cast<const BlockReferenceEntity&>(*copy);
  EXPECT_EQ(same.block, block.get());
  EXPECT_EQ(same.dynParamValues, ref.dynParamValues);
  EXPECT_TRUE(same.evaluatedEntities.empty());
  EXPECT_TRUE(same.dynamicDirty);
  EXPECT_EQ(same.rows, 2);
}

// A dynamic block with one linear parameter along +x from (0, 0) to (10, 0).
struct DynamicFixture {
  std::unique_ptr<Block> block = lineBlock("Dyn");
  BlockReferenceEntity ref;

  // Parameter 0 is type 1 along +x with value 4 and max 6. Parameter 1 is type 5 with end point
  // (2, 2) and its flip state on. The reference sits at (100, 0).
  DynamicFixture() {
    block->isDynamic = true;
    DynamicParameter linear;
    linear.type = 1;
    linear.endPoint = {10, 0};
    linear.value = 4;
    linear.max = 6;
    block->dynParams.push_back(linear);
    DynamicParameter flip;
    flip.type = 5;
    flip.endPoint = {2, 2};
    flip.flipState = true;
    block->dynParams.push_back(flip);
    ref.block = block.get();
    ref.insertion = {100, 0};
  }
};

TEST(BlockReference, DynamicGripsFollowTheEffectiveValues) {
  DynamicFixture f;
  // The grips are the insertion, the linear grip at value 4 along +x at (104, 0), and the flip
  // grip at (101, 1), halfway to its end point (2, 2). An index with no parameter reads 0.
  EXPECT_EQ(f.ref.gripPoints(), (std::vector<Vector2>{{100, 0}, {104, 0}, {101, 1}}));
  EXPECT_EQ(f.ref.dynParamValue(0), 4);
  EXPECT_EQ(f.ref.dynParamValue(7), 0);
  EXPECT_TRUE(f.ref.dynFlipValue(1));
  f.ref.setDynParamValue(0, 1);
  EXPECT_EQ(f.ref.gripPoints()[1], (Vector2{101, 0}));
}

TEST(BlockReference, DraggedValuesKeepToTheConstraint) {
  const struct {
    double increment;
    std::vector<double> list;
    double dragX;
    double stored;
  } cases[] = {
      {0, {}, 109, 6},
      {0, {}, 95, 0},
      {0.5, {}, 101.26, 1.5},
      {0, {1, 2, 4}, 103, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dragX);
    DynamicFixture f;
    f.block->dynParams[0].increment = c.increment;
    f.block->dynParams[0].valueList = c.list;
    f.block->dynParams[0].min = 0;
    f.ref.dynamicDirty = false;
    // Only the drag's x along the parameter counts, less the insertion's 100. So 9 is clamped to
    // max 6, and -5 to min 0. 1.26 snaps to the nearest 0.5 step, 1.5. 3 in the list {1, 2, 4}
    // goes to 2. Each drag marks the reference dirty.
    f.ref.moveGrip(1, {c.dragX, 7});
    EXPECT_EQ(f.ref.dynParamValues.at(0), c.stored);
    EXPECT_TRUE(f.ref.dynamicDirty);
  }
}

TEST(BlockReference, TwoFlipDragsReturnToTheBlocksFlipState) {
  DynamicFixture f;
  // Each drag of grip 2 toggles the flip, so two drags return to the block's state.
  f.ref.moveGrip(2, {0, 0});
  EXPECT_FALSE(f.ref.dynFlipValue(1));
  f.ref.moveGrip(2, {0, 0});
  EXPECT_EQ(f.ref.dynFlipValue(1), f.block->dynParams[1].flipState);
  // Grip 3 has no parameter behind it and stores nothing; grip 0 moves the insertion.
  f.ref.moveGrip(3, {0, 0});
  EXPECT_EQ(f.ref.dynParamValues.count(2), 0u);
  f.ref.moveGrip(0, {5, 5});
  EXPECT_EQ(f.ref.insertion, (Vector2{5, 5}));
}

}  // namespace
}  // namespace torv::engine
