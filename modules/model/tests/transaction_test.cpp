/*
 * Tests Design's nested transactions. beginTransaction returns a handle that commits or cancels
 * its own level, and ending an outer level also ends the inner ones. Destroying a live handle
 * cancels it, while a handle whose transaction has already ended does nothing, even after a newer
 * transaction reaches the same depth. Undo and redo names show which steps were recorded, and
 * state snapshots bring back the very shapes but not the id counter or the identifier.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::sharedRegistry;

// The count includes the root component, so a fresh design has 1.
std::size_t componentCount(const Design& d) { return d.components.size(); }

void addPart(Design& d) { (void)d.addComponent(d.root, "", {}); }

TEST(Transaction, CommitOfAnEmptyTransactionIsAStepAndEmptiesRedo) {
  Design d(sharedRegistry());
  { d.beginTransaction("A").commit(); }
  // Undoing A leaves a redo entry for the next commit to clear.
  ASSERT_TRUE(d.undo());
  { d.beginTransaction("Nothing").commit(); }
  EXPECT_EQ(d.undoNames(), std::vector<std::string>{"Nothing"});
  EXPECT_TRUE(d.redoNames().empty());
}

TEST(Transaction, CancelledInnerLeavesOuterOpen) {
  Design d(sharedRegistry());
  auto a = d.beginTransaction("A");
  addPart(d);
  auto b = d.beginTransaction("B");
  addPart(d);
  b.cancel();
  // Root plus A's part; only B's part was undone.
  EXPECT_EQ(componentCount(d), 2u);
  EXPECT_TRUE(d.inTransaction());
  a.commit();
  EXPECT_EQ(d.undoNames(), std::vector<std::string>{"A"});
  EXPECT_FALSE(d.inTransaction());
}

TEST(Transaction, CancelledOuterDiscardsACommittedInner) {
  Design d(sharedRegistry());
  auto a = d.beginTransaction("A");
  auto b = d.beginTransaction("B");
  addPart(d);
  b.commit();
  a.cancel();
  // Cancelling A discards B's committed part too, and B's commit left no undo step of its own.
  EXPECT_EQ(componentCount(d), 1u);
  EXPECT_TRUE(d.undoNames().empty());
}

TEST(Transaction, CommittingTheOuterClosesTheInnerAndItsHandleDoesNothing) {
  Design d(sharedRegistry());
  auto a = d.beginTransaction("A");
  addPart(d);
  auto b = d.beginTransaction("B");
  addPart(d);
  // Committing A also ends B, and B's part stays within A's single step.
  a.commit();
  EXPECT_EQ(d.undoNames(), std::vector<std::string>{"A"});
  b.cancel();
  EXPECT_EQ(componentCount(d), 3u);
  ASSERT_TRUE(d.undo());
  // One undo removes both parts.
  EXPECT_EQ(componentCount(d), 1u);
}

// A stale handle at a depth that a newer transaction has reached again must
// not end that newer transaction.
TEST(Transaction, StaleHandleLeavesANewerTransactionAtItsDepthAlone) {
  Design d(sharedRegistry());
  auto a = d.beginTransaction("A");
  std::optional<Design::Transaction> b = d.beginTransaction("B");
  a.commit();
  auto c = d.beginTransaction("C");
  auto e = d.beginTransaction("E");  // depth 2, as B had
  addPart(d);
  // b's transaction ended when A was committed, so destroying it must not touch E.
  b.reset();  // destroying the stale handle would cancel E if it went by depth
  EXPECT_EQ(componentCount(d), 2u);
  // A default-constructed handle is attached to no transaction.
  b.emplace();
  e.commit();
  c.commit();
  // Newest first: E was folded into C.
  EXPECT_EQ(d.undoNames(), (std::vector<std::string>{"C", "A"}));
  EXPECT_EQ(componentCount(d), 2u);
}

TEST(Transaction, MovedFromHandleIsDetached) {
  Design d(sharedRegistry());
  Design::Transaction holder;
  {
    auto t = d.beginTransaction("A");
    addPart(d);
    // Moving hands the transaction over, so the end of t's scope does not cancel it.
    holder = std::move(t);
  }
  EXPECT_EQ(componentCount(d), 2u);
  EXPECT_TRUE(d.inTransaction());
  holder.commit();
  EXPECT_EQ(d.undoNames(), std::vector<std::string>{"A"});
}

TEST(Transaction, EndingTwiceChangesNothingTheSecondTime) {
  Design d(sharedRegistry());
  { d.beginTransaction("Before").commit(); }
  auto t = d.beginTransaction("A");
  addPart(d);
  t.cancel();
  // Once a handle has ended, further cancel and commit calls do nothing.
  t.cancel();
  t.commit();
  EXPECT_EQ(componentCount(d), 1u);
  EXPECT_EQ(d.undoNames(), std::vector<std::string>{"Before"});
}

TEST(Transaction, DroppedHandleUndoesItsEdits) {
  Design d(sharedRegistry());
  std::uint64_t madeId = 0;
  {
    auto t = d.beginTransaction("A");
    auto made = d.addComponent(d.root, "", {});
    madeId = std::get<0>(made).value;
  }
  EXPECT_EQ(componentCount(d), 1u);
  // The dropped component's id is unregistered, but the counter is not wound back.
  EXPECT_EQ(d.kindOf(madeId), ObjectKind::none);
  EXPECT_GT(d.ids.value, madeId);
  EXPECT_FALSE(d.inTransaction());
}

TEST(Transaction, EndTransactionOfADepthNotOpenDoesNothing) {
  Design d(sharedRegistry());
  auto t = d.beginTransaction("A");
  addPart(d);
  // Depths 0 and 2 are not open; only depth 1, A's, is.
  d.endTransaction(0, false);
  d.endTransaction(2, false);
  EXPECT_EQ(componentCount(d), 2u);
  d.endTransaction(1, true);
  EXPECT_EQ(d.undoNames(), std::vector<std::string>{"A"});
}

TEST(DesignState, RestoringBringsBackTheVeryShapes) {
  Design d(sharedRegistry());
  BodyId id = testing::addBody(d, d.root, testing::box(1));
  geom::Body before = d.findBody(id)->shape;
  auto t = d.beginTransaction("Replace");
  d.findBody(id)->shape = testing::box(2);
  t.cancel();
  // The same shape object comes back, not a copy with equal geometry.
  EXPECT_EQ(d.findBody(id)->shape.impl(), before.impl());
}

TEST(DesignState, SnapshotLeavesCounterAndIdentifierOut) {
  Design d(sharedRegistry());
  DesignState s = d.state();
  EXPECT_FALSE(s.stripped);
  std::string identifier = d.identifier;
  addPart(d);
  std::uint64_t counter = d.ids.value;
  // Components return to their snapshot, but the counter stays where addPart left it.
  d.restoreState(std::move(s));
  EXPECT_EQ(d.components.size(), 1u);
  EXPECT_EQ(d.ids.value, counter);
  EXPECT_EQ(d.identifier, identifier);
}

}  // namespace
}  // namespace torv::kest::model
