/*
 * Tests three operations of Design. reorderOccurrence moves an occurrence within its parent's
 * list. componentFromBodies gathers bodies from several components into a new component.
 * transformBetween maps between the frames of two components. Each test builds its own Design and
 * checks results against lists, names and matrices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;

// Maps an occurrence id to its component. The occurrence must exist.
ComponentId componentMovesComponentOf(const Design& d, OccurrenceId o) { return d.findOccurrence(o)->component; }

TEST(ComponentMoves, ReorderOccurrenceClampsAndReportsNoMove) {
  Design d(sharedRegistry());
  OccurrenceId a = ok(d.addComponent(d.root, "A", {}));
  OccurrenceId b = ok(d.addComponent(d.root, "B", {}));
  OccurrenceId c = ok(d.addComponent(d.root, "C", {}));
  // Index 99 is clamped to the end. The result is true because a moved.
  EXPECT_TRUE(ok(d.reorderOccurrence(a, 99)));
  EXPECT_EQ(d.findComponent(d.root)->occurrences, (std::vector<OccurrenceId>{b, c, a}));
  // a is already last, so the call reports no move.
  EXPECT_FALSE(ok(d.reorderOccurrence(a, 99)));
  // From [b, c, a], moving a to index 1 gives [b, a, c].
  EXPECT_TRUE(ok(d.reorderOccurrence(a, 1)));
  EXPECT_EQ(d.findComponent(d.root)->occurrences, (std::vector<OccurrenceId>{b, a, c}));
  // Moving c to index 0 turns [b, a, c] into [c, b, a].
  EXPECT_TRUE(ok(d.reorderOccurrence(c, 0)));
  EXPECT_EQ(d.findComponent(d.root)->occurrences, (std::vector<OccurrenceId>{c, b, a}));
  expectRefusal(d.reorderOccurrence(OccurrenceId(999), 0), core::code::refused, "no such occurrence");
}

TEST(ComponentMoves, ComponentFromBodiesGathersBodiesOfSeveralComponents) {
  Design d(sharedRegistry());
  ComponentId other = componentMovesComponentOf(d, ok(d.addComponent(d.root, "Other", {})));
  BodyId one = ok(d.addBody(d.root, testing::box(1), "Body1"));
  BodyId two = ok(d.addBody(other, testing::box(2), "Body1"));
  OccurrenceId made = ok(d.componentFromBodies(d.root, {one, two}, ""));
  ComponentId gathered = componentMovesComponentOf(d, made);
  // An empty name lets the design choose "Component1".
  EXPECT_EQ(d.findComponent(gathered)->name, "Component1");
  EXPECT_EQ(d.findComponent(gathered)->bodies, (std::vector<BodyId>{one, two}));
  // Both bodies were called "Body1", so the one added second is renamed Body2 inside the new
  // component.
  EXPECT_EQ(d.findBody(two)->name, "Body2");
  EXPECT_TRUE(d.findComponent(d.root)->bodies.empty());
  EXPECT_TRUE(d.findComponent(other)->bodies.empty());
}

TEST(ComponentMoves, ComponentFromBodiesRefusalsLeaveNoComponent) {
  Design d(sharedRegistry());
  ComponentId linked = componentMovesComponentOf(d, ok(d.addComponent(d.root, "Linked", {})));
  BodyId theirs = ok(d.addBody(linked, testing::box(1), "Body1"));
  BodyId mine = ok(d.addBody(d.root, testing::box(1), "Body1"));
  ExternalLink link;
  link.path = "other.qvd";
  d.findComponent(linked)->external = link;
  const std::size_t components = d.components.size(), occurrences = d.occurrences.size();

  expectRefusal(d.componentFromBodies(d.root, {}, "New"), core::code::refused, "no body was given");
  // An unknown body anywhere in the list refuses the whole call.
  expectRefusal(d.componentFromBodies(d.root, {mine, BodyId(999)}, "New"), core::code::refused, "no such body");
  expectRefusal(d.componentFromBodies(d.root, {mine, theirs}, "New"), core::code::refused,
                "\"Linked\" is another design's file (other.qvd): it is changed there, not here");
  EXPECT_EQ(d.components.size(), components);
  EXPECT_EQ(d.occurrences.size(), occurrences);
  EXPECT_EQ(d.findBody(mine)->component, d.root);
  // The root still places only Linked, so no new occurrence was left behind.
  EXPECT_EQ(d.findComponent(d.root)->occurrences.size(), 1u);
}

// The point is first rotated by angle about an axis through the origin, then shifted.
math::Matrix4 componentMovesTurn(double angle, math::Vector3 axis, math::Vector3 shift) {
  return math::Matrix4::translation(shift) * math::Matrix4::rotation(axis, angle);
}

TEST(ComponentMoves, TransformsBetweenComponentsUndoEachOther) {
  Design d(sharedRegistry());
  // With 1/√3 on each coordinate the diagonal axis has unit length.
  const double third = 1 / std::sqrt(3.0);
  ComponentId a = componentMovesComponentOf(
      d, ok(d.addComponent(d.root, "A", componentMovesTurn(0.7, {third, third, third}, {10, -4, 2}))));
  ComponentId b = componentMovesComponentOf(
      d, ok(d.addComponent(a, "B", componentMovesTurn(-1.9, {0, 0.6, 0.8}, {-3, 5, 11}))));
  ComponentId c = componentMovesComponentOf(
      d, ok(d.addComponent(d.root, "C", componentMovesTurn(2.4, {1, 0, 0}, {0, 0, -7}))));
  for (auto [from, to] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
    // Each pair mapped both ways must multiply to the identity within 1e-9, including between B
    // and C, which sit in different branches.
    const math::Matrix4 product = d.transformBetween(from, to) * d.transformBetween(to, from);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], math::Matrix4::identity().m[i], 1e-9) << i;
  }
  // A point of B seen from C and carried back lands where it started.
  const math::Vector3 p{1.5, -2, 3};
  testing::expectNear(d.transformBetween(c, b).transformPoint(d.transformBetween(b, c).transformPoint(p)), p,
                      "round trip", 1e-9);
  EXPECT_EQ(d.transformBetween(b, b), math::Matrix4::identity());
  // A null component id gives the identity, as does a component that is never placed, on the next
  // line.
  EXPECT_EQ(d.transformBetween(ComponentId(), b), math::Matrix4::identity());
  EXPECT_EQ(d.transformBetween(d.root, d.newComponent("Unplaced")), math::Matrix4::identity());
}

}  // namespace
}  // namespace torv::kest::model
