/*
 * Tests for exploded views and positions. ExplodeBench builds one assembly in which Sub is placed
 * twice, so Inner appears under two paths. A view holds ordered steps, each moving one occurrence
 * by a vector, with a flag that asks for a trail. explodedPlacements returns placedOccurrences in
 * the same order with shifted transforms, and unknown views leave them as they are.
 * explosionTrails returns a from/to segment for each flagged occurrence path. Positions store
 * joint values as typed text after checking each value against its joint's free motion and units.
 */
#include <gtest/gtest.h>

#include <limits>

#include "assembly_fixtures.hpp"
#include "fixtures.hpp"

// Exploded views and stored positions.
namespace torv::kest::model {
namespace {

using namespace testing;

// The root places Block (a 10 mm cube) at (100, 0, 0), Empty (no bodies)
// at (0, 0, 30), and Sub twice, at the origin and at (0, 100, 0); Sub places
// Inner (a 2 mm cube) at (1, 0, 0).
struct ExplodeBench {
  // Both Sub occurrences share the one component sub. Inner is therefore a single occurrence of
  // sub, reached through subOne or subTwo.
  Design d{sharedRegistry()};
  OccurrenceId block, empty, subOne, subTwo, inner;
  ComponentId sub;

  ExplodeBench() {
    block = ok(d.addComponent(d.root, "Block", math::Matrix4::translation({100, 0, 0})));
    (void)ok(d.addBody(d.findOccurrence(block)->component, box(10), ""));
    empty = ok(d.addComponent(d.root, "Empty", math::Matrix4::translation({0, 0, 30})));
    subOne = ok(d.addComponent(d.root, "Sub", math::Matrix4{}));
    sub = d.findOccurrence(subOne)->component;
    subTwo = ok(d.placeComponent(d.root, sub, math::Matrix4::translation({0, 100, 0})));
    inner = ok(d.addComponent(sub, "Inner", math::Matrix4::translation({1, 0, 0})));
    (void)ok(d.addBody(d.findOccurrence(inner)->component, box(2), ""));
  }
  // An empty name asks the design for a default name such as "Explosion1".
  std::uint64_t view() { return ok(d.addExplodedView(d.root, "")); }
  // The path lists occurrence ids from the root down. The result is where the occurrence's own
  // origin lands in the view, and an unmatched path throws.
  math::Vector3 shownAt(std::uint64_t view, std::vector<OccurrenceId> path) const {
    for (const PlacedOccurrence& p : d.explodedPlacements(view))
      if (p.path == path) return p.transform.transformPoint(math::Vector3{});
    throw std::out_of_range("no such placement");
  }
};

void expectTrail(const ExplosionTrail& t, math::Vector3 from, math::Vector3 to) {
  expectNear(t.from, from, "from");
  expectNear(t.to, to, "to");
}

// The steps add up: (100, 0, 0) + (10, 0, 0) + (0, 5, 0) = (110, 5, 0). The single trail starts at
// the centre of the unmoved block's bounds, (105, 5, 5), and ends moved by the summed (10, 5, 0).
TEST(ExplodedView, StepsOnOneOccurrenceAddUpToOneTrail) {
  ExplodeBench b;
  const std::uint64_t v = b.view();
  EXPECT_TRUE(ok(b.d.addExplodeStep(v, b.block, {10, 0, 0}, true)));
  EXPECT_TRUE(ok(b.d.addExplodeStep(v, b.block, {0, 5, 0}, true)));
  expectNear(b.shownAt(v, {b.block}), {110, 5, 0}, "block");
  // Inner under subTwo keeps its placement (0, 100, 0) + (1, 0, 0), since nothing on that path was
  // moved.
  expectNear(b.shownAt(v, {b.subTwo, b.inner}), {1, 100, 0}, "unmoved");
  const std::vector<ExplosionTrail> trails = b.d.explosionTrails(v);
  ASSERT_EQ(trails.size(), 1u);
  expectTrail(trails[0], {105, 5, 5}, {115, 10, 5});
  // Everything but the transforms is as placedOccurrences has it.
  const std::vector<PlacedOccurrence> normal = b.d.placedOccurrences(), shown = b.d.explodedPlacements(v);
  ASSERT_EQ(shown.size(), normal.size());
  // Only transforms differ from placedOccurrences. Paths and components stay in the same order.
  for (std::size_t k = 0; k < normal.size(); ++k) {
    EXPECT_EQ(shown[k].path, normal[k].path);
    EXPECT_EQ(shown[k].component, normal[k].component);
  }
}

// A step on inner applies at every place inner appears. Under subOne it adds to the sub's own (0,
// 0, 10), giving (1 + 5, 0, 10); under subTwo it gives (6, 100, 0). Each trail runs from the 2 mm
// cube's unexploded centre to where it is shown, so the subOne trail includes the sub's move: (2,
// 1, 1) to (7, 1, 11).
TEST(ExplodedView, AMoveOfASubAssemblyCarriesItsInsides) {
  ExplodeBench b;
  const std::uint64_t v = b.view();
  (void)ok(b.d.addExplodeStep(v, b.subOne, {0, 0, 10}, false));
  (void)ok(b.d.addExplodeStep(v, b.inner, {5, 0, 0}, true));
  expectNear(b.shownAt(v, {b.subOne}), {0, 0, 10}, "sub one");
  expectNear(b.shownAt(v, {b.subOne, b.inner}), {6, 0, 10}, "inner in sub one");
  expectNear(b.shownAt(v, {b.subTwo, b.inner}), {6, 100, 0}, "inner in sub two");
  // The inner step trails at both places; the sub-assembly's step has none.
  const std::vector<ExplosionTrail> trails = b.d.explosionTrails(v);
  ASSERT_EQ(trails.size(), 2u);
  expectTrail(trails[0], {2, 1, 1}, {7, 1, 11});
  expectTrail(trails[1], {2, 101, 1}, {7, 101, 1});
}

// Empty has no bodies, so its trail runs from its origin (0, 0, 30) to that point moved by (0, 0,
// 4).
TEST(ExplodedView, WhatHasNoBodiesTrailsFromItsOrigin) {
  ExplodeBench b;
  const std::uint64_t v = b.view();
  (void)ok(b.d.addExplodeStep(v, b.empty, {0, 0, 4}, true));
  const std::vector<ExplosionTrail> trails = b.d.explosionTrails(v);
  ASSERT_EQ(trails.size(), 1u);
  expectTrail(trails[0], {0, 0, 30}, {0, 0, 34});
}

// An unknown view id is not an error. It gives the ordinary transforms and no trails.
TEST(ExplodedView, WithoutStepsOrTrailsItShowsThePlacementsAsTheyAre) {
  ExplodeBench b;
  const std::uint64_t v = b.view();
  const std::vector<PlacedOccurrence> normal = b.d.placedOccurrences();
  auto same = [&](const std::vector<PlacedOccurrence>& shown) {
    ASSERT_EQ(shown.size(), normal.size());
    for (std::size_t k = 0; k < normal.size(); ++k) EXPECT_EQ(shown[k].transform, normal[k].transform);
  };
  same(b.d.explodedPlacements(v));
  same(b.d.explodedPlacements(9999));
  EXPECT_TRUE(b.d.explosionTrails(v).empty());
  EXPECT_TRUE(b.d.explosionTrails(9999).empty());
  (void)ok(b.d.addExplodeStep(v, b.block, {1, 0, 0}, false));
  (void)ok(b.d.addExplodeStep(v, b.empty, {1, 0, 0}, true));
  ASSERT_EQ(b.d.explosionTrails(v).size(), 1u);
  expectTrail(b.d.explosionTrails(v)[0], {0, 0, 30}, {1, 0, 30});
}

// Views are recorded under the kind assemblyRelation. The view made second gets "Explosion2"
// although it is the first in sub. An explicit "Explosion1" in sub is accepted while the root
// already has a view with that name.
TEST(ExplodedView, AddingNamingAndRemoving) {
  ExplodeBench b;
  expectRefusal(b.d.addExplodedView(ComponentId(9999), ""), core::code::refused, "Exploded view: no such component");
  const std::uint64_t first = b.view();
  const std::uint64_t second = ok(b.d.addExplodedView(b.sub, ""));
  const std::uint64_t named = ok(b.d.addExplodedView(b.sub, "Explosion1"));
  EXPECT_EQ(b.d.explodedView(first)->name, "Explosion1");
  EXPECT_EQ(b.d.explodedView(second)->name, "Explosion2");
  EXPECT_EQ(b.d.explodedView(named)->name, "Explosion1");
  EXPECT_EQ(b.d.explodedView(second)->component, b.sub);
  EXPECT_EQ(b.d.kindOf(second), ObjectKind::assemblyRelation);
  EXPECT_EQ(b.d.explodedView(9999), nullptr);

  // The three steps move the block by 1, 2 and 3 along x.
  for (int k = 0; k < 3; ++k) (void)ok(b.d.addExplodeStep(first, b.block, {1.0 + k, 0, 0}, true));
  // Step indexes are zero-based, but refusals count from one, so index 3 reads as "step 4". For
  // the largest size_t, the message shows that value plus one written out in full rather than 0.
  expectRefusal(b.d.removeExplodeStep(first, 3), core::code::refused, "\"Explosion1\" has no step 4");
  expectRefusal(b.d.removeExplodeStep(first, std::numeric_limits<std::size_t>::max()), core::code::refused,
                "\"Explosion1\" has no step 18446744073709551616");
  // Removing index 1 leaves the moves 1 and 3, so the step now at index 1 moves by (3, 0, 0).
  EXPECT_TRUE(ok(b.d.removeExplodeStep(first, 1)));
  ASSERT_EQ(b.d.explodedView(first)->steps.size(), 2u);
  EXPECT_EQ(b.d.explodedView(first)->steps[1].move, (math::Vector3{3, 0, 0}));
  expectRefusal(b.d.removeExplodeStep(9999, 0), core::code::refused, "no such exploded view");

  // Deleting a view also forgets its id's kind, and a second delete is refused.
  EXPECT_TRUE(ok(b.d.deleteExplodedView(first)));
  EXPECT_EQ(b.d.explodedView(first), nullptr);
  EXPECT_EQ(b.d.kindOf(first), ObjectKind::none);
  expectRefusal(b.d.deleteExplodedView(first), core::code::refused, "no such exploded view");
}

// The view lives in Sub, so block and subOne, which are occurrences of the root, are refused as
// not in it. A move of length 1e-13 counts as nothing, while 1e-12 is accepted at the end. NaN and
// infinite parts are refused, and every refusal leaves the view without steps.
TEST(ExplodeStep, RefusesWhatTheViewCannotMove) {
  ExplodeBench b;
  const std::uint64_t inSub = ok(b.d.addExplodedView(b.sub, "Apart"));
  const std::string block = core::quoted(b.d.findOccurrence(b.block)->name);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::uint64_t view;
    OccurrenceId occurrence;
    math::Vector3 move;
    std::string says;
  } cases[] = {
      {9999, b.inner, {1, 0, 0}, "no such exploded view"},
      {inSub, OccurrenceId(9999), {1, 0, 0}, "\"Apart\": no such occurrence"},
      {inSub, b.block, {1, 0, 0}, "\"Apart\": " + block + " is not in \"Sub\""},
      {inSub,
       b.subOne,
       {1, 0, 0},
       "\"Apart\": " + core::quoted(b.d.findOccurrence(b.subOne)->name) + " is not in \"Sub\""},
      {inSub, b.inner, {1e-13, 0, 0}, "\"Apart\": a move of nothing explodes nothing"},
      {inSub, b.inner, {0, 0, 0}, "\"Apart\": a move of nothing explodes nothing"},
      {inSub, b.inner, {nan, 0, 0}, "\"Apart\": a move must be numbers"},
      {inSub, b.inner, {0, std::numeric_limits<double>::infinity(), 0}, "\"Apart\": a move must be numbers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectRefusal(b.d.addExplodeStep(c.view, c.occurrence, c.move, true), core::code::refused, c.says);
    EXPECT_TRUE(b.d.explodedView(inSub)->steps.empty());
  }
  EXPECT_TRUE(ok(b.d.addExplodeStep(inSub, b.inner, {1e-12, 0, 0}, true)));
  // Placed at any depth inside the view's component.
  const std::uint64_t whole = b.view();
  EXPECT_TRUE(ok(b.d.addExplodeStep(whole, b.inner, {0, 1, 0}, true)));
}

// Revolute1 and Slider1 relate the root's Block, Empty and Sub; Hinge1 is a
// joint of Sub.
struct PositionBench : ExplodeBench {
  // Ids of the three joints. Revolute1 and Slider1 are in the root and Hinge1 is in sub.
  std::uint64_t revolute = 0, slider = 0, hinge = 0;

  PositionBench() {
    revolute = joint(d.root, JointType::revolute, {block}, {empty});
    slider = joint(d.root, JointType::slider, {empty}, {subOne});
    hinge = joint(sub, JointType::revolute, {}, {inner}, "Hinge1");
  }
  std::uint64_t joint(ComponentId c, JointType type, std::vector<OccurrenceId> one, std::vector<OccurrenceId> two,
                      std::string_view name = "") {
    // The four "0" texts fill the joint's value arguments. An empty name leaves the joint to take
    // a default name such as "Revolute1".
    return ok(d.addJoint(c, type, originOn(std::move(one)), originOn(std::move(two)), "0", "0", "0", "0", name));
  }
};

// Values are kept as typed. "30" without a unit is accepted as an angle, and "2 in" is accepted as
// a slide. The same joint may appear twice.
TEST(Position, KeepsCheckedValuesAsTyped) {
  PositionBench b;
  const std::vector<PositionValue> values{
      {b.revolute, "angle", "30"}, {b.slider, "slide", "2 in"}, {b.revolute, "angle", "1 rad"}};
  const std::uint64_t first = ok(b.d.addPosition(b.d.root, "", values));
  const std::uint64_t second = ok(b.d.addPosition(b.d.root, "", {}));
  const Position* p = b.d.findPosition(first);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name, "Position1");
  EXPECT_EQ(p->component, b.d.root);
  ASSERT_EQ(p->values.size(), 3u);
  EXPECT_EQ(p->values[1].value, "2 in");
  // The second position in the root gets the next default name, "Position2".
  EXPECT_EQ(b.d.findPosition(second)->name, "Position2");
  EXPECT_EQ(b.d.kindOf(first), ObjectKind::assemblyRelation);
  // The same name is taken in another component.
  EXPECT_NE(ok(b.d.addPosition(b.sub, "Position1", {{b.hinge, "angle", "5 deg"}})), 0u);

  // Deleting a position forgets its id's kind but leaves the joints its values named.
  EXPECT_TRUE(ok(b.d.deletePosition(first)));
  EXPECT_EQ(b.d.findPosition(first), nullptr);
  EXPECT_EQ(b.d.kindOf(first), ObjectKind::none);
  EXPECT_NE(b.d.joint(b.revolute), nullptr);
  expectRefusal(b.d.deletePosition(first), core::code::refused, "no such position");
}

// One bad value refuses the whole position, so positions keeps only "Open". The refusals cover a
// duplicate name in the same component, a joint of another component or an unknown joint, a motion
// the joint type lacks, a value of the wrong unit, and text that does not parse. An empty name is
// reported under the default it would have taken, "Position1".
TEST(Position, RefusesAPositionWithOneBadValueWhole) {
  PositionBench b;
  (void)ok(b.d.addPosition(b.d.root, "Open", {}));
  const struct {
    ComponentId component;
    const char* name;
    std::vector<PositionValue> values;
    std::string says;
  } cases[] = {
      {ComponentId(9999), "P", {}, "Position: no such component"},
      {b.d.root, "Open", {}, "Position: \"Design\" has a position called \"Open\" already"},
      {b.d.root,
       "P",
       {{b.revolute, "angle", "1"}, {b.hinge, "angle", "1"}},
       "Position \"P\": its values are of joints of \"Design\""},
      {b.d.root, "P", {{9999, "angle", "1"}}, "Position \"P\": its values are of joints of \"Design\""},
      {b.d.root, "P", {{b.revolute, "slide", "1"}}, "Position \"P\": \"Revolute1\" (Revolute) leaves no slide free"},
      {b.d.root,
       "P",
       {{b.revolute, "angle", "10 mm"}},
       "Position \"P\": \"10 mm\" is not an angle for Revolute1's angle"},
      {b.d.root, "P", {{b.slider, "slide", "5 deg"}}, "Position \"P\": \"5 deg\" is not a length for Slider1's slide"},
      {b.d.root, "", {{b.slider, "slide", "a1"}}, "Position \"Position1\": \"a1\" is not a length for Slider1's slide"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectRefusal(b.d.addPosition(c.component, c.name, c.values), core::code::refused, c.says);
    EXPECT_EQ(b.d.positions.size(), 1u);
  }
}

}  // namespace
}  // namespace torv::kest::model
