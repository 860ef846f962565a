/*
 * Tests of Block::evaluateDynamic using small blocks of points. BlocksDynamic builds a dynamic
 * block of points at x = 0, 1, 2 and so on, with one linear parameter, and adds actions by their
 * type number. Its evaluate method sets the reference's value for parameter 0 and re-evaluates,
 * returning the reference's evaluated copies. Each test then reads point positions from those
 * copies, and the block itself is never changed by evaluation.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// Compares each coordinate separately within 1e-9.
bool near(Vector2 a, Vector2 b) { return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9; }

// The cast assumes a PointEntity; every entity built in these tests is one.
Vector2 pointOf(const Entity& entity) { return static_cast<const PointEntity&>(entity).position; }

// A dynamic block of points at x = 0, 1, 2 ... with one linear parameter
// from (0, 0) to (10, 0) whose own value is 10.
struct BlocksDynamic {
  Block block{"DYN"};
  BlockReferenceEntity reference;

  explicit BlocksDynamic(int points = 1) {
    block.isDynamic = true;
    for (int i = 0; i < points; ++i) block.addEntity(std::make_unique<PointEntity>(Vector2{double(i), 0}));
    DynamicParameter parameter;
    parameter.endPoint = {10, 0};
    parameter.value = 10;
    block.dynParams.push_back(parameter);
    reference.block = &block;
  }
  // The returned reference points into dynActions, so a later push_back can invalidate it. Set its
  // fields before adding another action. By default the action affects only entity 0.
  DynamicAction& action(std::int32_t type, std::vector<std::uint64_t> affected = {0}) {
    DynamicAction a;
    a.type = type;
    a.parameterIndex = 0;
    a.affectedEntityIndices = std::move(affected);
    block.dynActions.push_back(a);
    return block.dynActions.back();
  }
  // The returned list belongs to the reference and is replaced by the next evaluation.
  const std::vector<std::unique_ptr<Entity>>& evaluate(double value) {
    reference.setDynParamValue(0, value);
    block.evaluateDynamic(reference);
    return reference.evaluatedEntities;
  }
};

TEST(BlocksEvaluate, MoveFollowsTheParameterOrTheConstrainedAxis) {
  BlocksDynamic free(2);
  free.action(0);
  // A move shifts entity 0 by the new value minus the parameter's own value, along the parameter's
  // direction: 15 - 10 = 5 along x. At 10 it moves nothing.
  const auto& moved = free.evaluate(15);
  EXPECT_TRUE(near(pointOf(*moved[0]), {5, 0}));
  EXPECT_TRUE(near(pointOf(*moved[1]), {1, 0}));  // not affected
  EXPECT_FALSE(free.reference.dynamicDirty);
  EXPECT_TRUE(near(pointOf(*free.evaluate(10)[0]), {0, 0}));

  BlocksDynamic axis;
  auto& constrained = axis.action(0);
  constrained.constrainToAxis = true;
  // Constrained to the axis at pi/2, the same displacement of 5 goes along y instead.
  constrained.axisAngle = std::numbers::pi / 2;
  EXPECT_TRUE(near(pointOf(*axis.evaluate(15)[0]), {0, 5}));
}

TEST(BlocksEvaluate, ScaleNeedsANonZeroOwnValue) {
  BlocksDynamic scaled(3);
  scaled.action(1, {2});
  // A scale multiplies by new over own value: 20 / 10 = 2, so x = 2 becomes 4. With an own value
  // of 0 the point stays where it was.
  EXPECT_TRUE(near(pointOf(*scaled.evaluate(20)[2]), {4, 0}));
  scaled.block.dynParams[0].value = 0;
  EXPECT_TRUE(near(pointOf(*scaled.evaluate(20)[2]), {2, 0}));
}

TEST(BlocksEvaluate, StretchMovesOnlyTheGripsInsideTheFrame) {
  struct Case {
    std::vector<Vector2> frame;
    Vector2 first;
    Vector2 second;
  };
  const Case cases[] = {
      {{{0.5, -1}, {1.5, -1}, {1.5, 1}, {0.5, 1}}, {0, 0}, {6, 0}},  // only the second point is inside
      {{}, {5, 0}, {6, 0}},                                          // no frame: every grip
      {{{0.5, -1}, {1.5, 1}}, {0, 0}, {1, 0}},                       // two points hold nothing
  };
  for (const Case& c : cases) {
    BlocksDynamic stretched(2);
    // Index 1 is listed twice yet still moves once by 5. A frame of two points encloses nothing,
    // so nothing moves.
    stretched.action(2, {0, 1, 1}).stretchFrame = c.frame;
    const auto& list = stretched.evaluate(15);
    EXPECT_TRUE(near(pointOf(*list[0]), c.first)) << c.frame.size();
    EXPECT_TRUE(near(pointOf(*list[1]), c.second)) << c.frame.size();
  }
}

TEST(BlocksEvaluate, ArrayInstancesComeFromTheValueOrTheCount) {
  struct Case {
    double value;
    std::int32_t count;
    std::size_t entities;
  };
  // Copies are spaced 2 apart along x. At 3.7 the list holds three points, at 0, 2 and 4. The
  // value 1e12 is held to 10,000 entities.
  const Case cases[] = {{3.7, 2, 3}, {0.4, 4, 4}, {1e12, 2, 10'000}, {3.7, 1, 1}, {-8, 5, 1}};
  for (const Case& c : cases) {
    BlocksDynamic array;
    auto& action = array.action(6);
    action.arrayCount = c.count;
    action.arraySpacing = 2;
    array.block.dynParams[0].value = 0.25;  // any other own value: the array looks at the new one
    const auto& list = array.evaluate(c.value);
    ASSERT_EQ(list.size(), c.entities) << c.value;
    if (c.entities == 3) {
      EXPECT_TRUE(near(pointOf(*list[1]), {2, 0}));
      EXPECT_TRUE(near(pointOf(*list[2]), {4, 0}));
    }
  }
}

TEST(BlocksEvaluate, VisibilityStateHidesBlockEntitiesButKeepsCopies) {
  BlocksDynamic shown(2);
  auto& action = shown.action(6);
  action.arrayCount = 3;
  action.arraySpacing = 1;
  shown.block.visibilityStates.push_back({"None", {}});
  shown.reference.activeVisibilityState = "None";
  // State "None" lists no entities, so both block points are hidden while the two array copies
  // stay. An unknown state hides nothing: 2 + 2 = 4.
  EXPECT_EQ(shown.evaluate(0.3).size(), 2u);  // the two copies of entity 0
  shown.reference.activeVisibilityState = "Missing";
  EXPECT_EQ(shown.evaluate(0.3).size(), 4u);
}

TEST(BlocksEvaluate, FlipRunsOnlyWhenTheReferenceDiffers) {
  BlocksDynamic flipped(2);
  flipped.block.dynParams[0].endPoint = {0, 10};  // mirror about the y axis
  flipped.action(5, {1});
  // Without a flip value the point stays at x = 1. With the flip set it is mirrored about the
  // parameter's line x = 0, ending at -1.
  flipped.block.evaluateDynamic(flipped.reference);
  EXPECT_TRUE(near(pointOf(*flipped.reference.evaluatedEntities[1]), {1, 0}));
  flipped.reference.setDynFlipValue(0, true);
  flipped.block.evaluateDynamic(flipped.reference);
  EXPECT_TRUE(near(pointOf(*flipped.reference.evaluatedEntities[1]), {-1, 0}));
}

TEST(BlocksEvaluate, LookupFeedsLaterActions) {
  BlocksDynamic looked;
  DynamicParameter second;
  second.endPoint = {10, 0};
  looked.block.dynParams.push_back(second);
  looked.block.lookupTable.columns = {{"in", 0, true}, {"out", 1, false}};
  looked.block.lookupTable.rows = {{12, 3}, {15, 7}, {15, 9}};
  looked.action(7);
  looked.action(0).parameterIndex = 1;
  // The lookup reads parameter 0's value 15 in the "in" column and takes 7 from the first matching
  // row, ignoring the later 15 → 9 row. It writes 7 to parameter 1, which the following move then
  // uses. The lookup action must come before the move.
  EXPECT_TRUE(near(pointOf(*looked.evaluate(15)[0]), {7, 0}));
  EXPECT_EQ(looked.reference.dynParamValue(1), 7);
  EXPECT_FALSE(looked.reference.dynamicDirty);
}

TEST(BlocksEvaluate, PointInPolygon) {
  const std::vector<Vector2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  EXPECT_TRUE(pointInPolygon({0.5, 0.5}, square));
  EXPECT_FALSE(pointInPolygon({1.5, 0.5}, square));
  // Two vertices make no area, so even the centre point counts as outside.
  EXPECT_FALSE(pointInPolygon({0.5, 0.5}, {{0, 0}, {1, 1}}));
}

}  // namespace
}  // namespace torv::engine
