/*
 * Tests Design's undo history. Each committed transaction is a step; undoNames lists the steps
 * newest first, undo and redo move steps between the two lists, and at most 200 steps are kept. It
 * also tests byte accounting for the shapes that snapshots hold: historyBytes counts only shapes
 * the design no longer holds, counts a shared shape once, and when the total exceeds
 * maxHistoryBytes, snapshots are stripped oldest first. A stripped snapshot loses its shapes and
 * computed results, except that bodies get back their given shape.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::sharedRegistry;

// Commits one step that adds `parts` default-named components. With parts = 0 it commits an empty
// step, which still counts as a step.
void step(Design& d, const std::string& label, int parts = 1) {
  auto t = d.beginTransaction(label);
  for (int i = 0; i < parts; ++i) (void)d.addComponent(d.root, "", {});
  t.commit();
}

// One box's estimate: 6 faces, 12 edges and 8 vertices.
constexpr std::uint64_t kBoxBytes = 6 * 3000 + 12 * 1500 + 8 * 200 + 4096;

TEST(History, UndoAndRedoMoveStepsBetweenTheLists) {
  Design d(sharedRegistry());
  step(d, "A");
  step(d, "B");
  ASSERT_TRUE(d.undo());
  // The design starts with its root component, so after undoing B only the root and A's component
  // remain.
  EXPECT_EQ(d.components.size(), 2u);
  EXPECT_EQ(d.redoNames(), std::vector<std::string>{"B"});
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.components.size(), 3u);
  // Redo brings back the same component, with its name "Component2".
  EXPECT_EQ(d.components.back().name, "Component2");
  EXPECT_EQ(d.undoNames(), (std::vector<std::string>{"B", "A"}));
  EXPECT_TRUE(d.redoNames().empty());
}

TEST(History, UndoRefusesWhenEmptyOrInsideATransaction) {
  Design d(sharedRegistry());
  EXPECT_FALSE(d.undo());
  EXPECT_FALSE(d.redo());
  step(d, "A");
  // The transaction stays open to the end of the test. undo is refused while it is open, and the
  // open change stays (root, A's and this one make 3).
  auto t = d.beginTransaction("Open");
  (void)d.addComponent(d.root, "", {});
  EXPECT_FALSE(d.undo());
  EXPECT_EQ(d.components.size(), 3u);
  EXPECT_EQ(d.undoNames(), std::vector<std::string>{"A"});
  EXPECT_TRUE(d.inTransaction());
}

TEST(History, ACommitAfterUndoDropsTheRedoList) {
  Design d(sharedRegistry());
  step(d, "A");
  ASSERT_TRUE(d.undo());
  step(d, "C");
  EXPECT_TRUE(d.redoNames().empty());
  EXPECT_FALSE(d.redo());
}

TEST(History, TheCountLimitDropsTheOldestUndoStepsOnly) {
  Design d(sharedRegistry());
  // 201 empty steps go in. S1, the oldest, is dropped, leaving S201 down to S2. All 200 of them
  // can still be undone into the redo list.
  for (int i = 1; i <= 201; ++i) step(d, std::string("S").append(std::to_string(i)), 0);
  ASSERT_EQ(d.undoNames().size(), 200u);
  EXPECT_EQ(d.undoNames().front(), "S201");
  EXPECT_EQ(d.undoNames().back(), "S2");
  while (d.undo()) {
  }
  EXPECT_EQ(d.redoNames().size(), 200u);
}

TEST(History, ClearHistoryLeavesAnOpenTransactionOpen) {
  Design d(sharedRegistry());
  step(d, "A");
  auto t = d.beginTransaction("B");
  // clearHistory empties the lists but keeps the open transaction. B then commits as the only
  // step.
  d.clearHistory();
  EXPECT_TRUE(d.inTransaction());
  t.commit();
  EXPECT_EQ(d.undoNames(), std::vector<std::string>{"B"});
}

TEST(HistoryBytes, ShapesTheDesignStillHoldsCountNothing) {
  Design d(sharedRegistry());
  auto t = d.beginTransaction("Add");
  testing::addBody(d, d.root, testing::box(1));
  t.commit();
  step(d, "Other");
  // Both snapshots hold the box, and the design still holds it too, so the history counts no
  // bytes.
  EXPECT_EQ(d.historyBytes(), 0u);
}

TEST(HistoryBytes, AShapeHeldTwiceByTheHistoryCountsOnce) {
  Design d(sharedRegistry());
  BodyId id = testing::addBody(d, d.root, testing::box(1), FeatureId(77));
  geom::Body box = d.findBody(id)->shape;
  // The shape goes empty, then back to the box, then empty. The snapshots before the first and
  // third steps both hold the same box, and it is counted once.
  for (bool hold : {false, true, false}) {
    auto t = d.beginTransaction("Swap");
    d.findBody(id)->shape = hold ? box : geom::Body();
    t.commit();
  }
  ASSERT_EQ(d.undoList.size(), 3u);
  EXPECT_EQ(d.historyBytes(), kBoxBytes);
}

TEST(HistoryBytes, TrimmingStripsTheOldestSnapshotFirst) {
  Design d(sharedRegistry());
  // One box fits. Two snapshots of boxes (sizes 1 and 2) need twice that, so the older snapshot
  // must be stripped.
  d.maxHistoryBytes = kBoxBytes;  // room for one box
  BodyId id = testing::addBody(d, d.root, testing::box(1), FeatureId(77));
  for (double size : {2.0, 3.0}) {
    auto t = d.beginTransaction("Resize");
    d.findBody(id)->shape = testing::box(size);
    t.commit();
  }
  ASSERT_EQ(d.undoList.size(), 2u);
  // undoList runs oldest first, unlike undoNames. Only the oldest snapshot is stripped, which
  // brings the total back down to one box.
  EXPECT_TRUE(d.undoList[0].state.stripped);
  EXPECT_FALSE(d.undoList[1].state.stripped);
  EXPECT_TRUE(d.undoList[0].state.bodies[0].shape.isEmpty());
  EXPECT_TRUE(d.undoList[0].state.bodies[0].naming.faces.empty());
  EXPECT_EQ(d.historyBytes(), kBoxBytes);

  ASSERT_TRUE(d.undo());
  ASSERT_TRUE(d.undo());
  // Undoing back to the stripped step restores a body with no shape. The stripped shape cannot be
  // recovered.
  EXPECT_TRUE(d.findBody(id)->shape.isEmpty());
}

TEST(HistoryBytes, StrippingGivesGivenBodiesBackTheirGivenShapeAndStopsWhenNothingIsLeft) {
  Design d(sharedRegistry());
  // A limit of 0 strips every snapshot.
  d.maxHistoryBytes = 0;
  BodyId id = testing::addBody(d, d.root, testing::box(1));
  // The body's given shape is kept here. Its current shape and naming are then replaced, so the
  // snapshot differs from what was given.
  geom::Body given = d.findBody(id)->givenShape;
  d.findBody(id)->shape = testing::box(2);
  d.findBody(id)->naming = Naming{};
  auto t = d.beginTransaction("Remove");
  d.bodies.clear();
  d.components[0].bodies.clear();
  t.commit();
  ASSERT_EQ(d.undoList.size(), 1u);
  const DesignState& s = d.undoList[0].state;
  EXPECT_TRUE(s.stripped);
  ASSERT_EQ(s.bodies.size(), 1u);
  // Stripping puts back the body's given shape and index-based naming instead of emptying it. That
  // shape still costs one box, and with nothing more to strip, the total stays above the limit of
  // 0.
  EXPECT_EQ(s.bodies[0].shape.impl(), given.impl());
  EXPECT_EQ(s.bodies[0].naming, namingByIndex("b" + std::to_string(id.value), given));
  EXPECT_EQ(d.historyBytes(), kBoxBytes);
}

TEST(HistoryBytes, StrippedStepsForgetTheirResultsAndNeedRegeneration) {
  Design d(sharedRegistry());
  FeatureId f = std::get<0>(d.addFeature("work_plane", d.root, {}, ""));
  BodyId id = testing::addBody(d, d.root, testing::box(1), f);
  d.feature(f)->health = FeatureHealth::ok;
  FeatureResult result;
  result.computed = true;
  result.writes.push_back(MadeBody{id, d.findBody(id)->shape, {}});
  result.reads.push_back(id);
  result.created.push_back(id);
  d.cache[f] = result;
  EXPECT_FALSE(d.needsRegen());

  d.maxHistoryBytes = 0;
  auto t = d.beginTransaction("Drop");
  d.findBody(id)->shape = geom::Body();
  // The result's written shape is cleared too, so the snapshot taken before this step is the only
  // thing still holding the box.
  d.cache[f].writes.clear();
  t.commit();
  const DesignState& s = d.undoList[0].state;
  ASSERT_TRUE(s.stripped);
  EXPECT_FALSE(s.cache.at(f).computed);
  EXPECT_TRUE(s.cache.at(f).writes.empty());
  EXPECT_TRUE(s.cache.at(f).reads.empty());
  // Stripping keeps which bodies the feature created but forgets what it read and wrote. It marks
  // the entry not computed and the feature notComputed.
  EXPECT_EQ(s.cache.at(f).created, std::vector<BodyId>{id});
  EXPECT_EQ(s.features[0].health, FeatureHealth::notComputed);
  ASSERT_TRUE(d.undo());
  // Undoing into the stripped state leaves the design needing regeneration.
  EXPECT_TRUE(d.needsRegen());
}

}  // namespace
}  // namespace torv::kest::model
