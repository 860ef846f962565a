/*
 * These tests check component and occurrence bookkeeping in Design: generated names and occurrence
 * numbering, origin ids, the rigid-transform check, refusals when placing or editing, and the bool
 * results of the setters. They also flatten the occurrence tree into placed occurrences with
 * combined transforms and visibility. Holders marked flexible substitute inner placements, and
 * transformBetween maps points between the frames of two components.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;

// This is the message that each refused non-rigid transform must carry, shared by the three calls
// in one test.
constexpr const char* kNotRigid = "a component can only be moved and turned, not scaled, mirrored or sheared";

// The helper dereferences without a check, so o must be an existing occurrence.
ComponentId componentOf(const Design& d, OccurrenceId o) { return d.findOccurrence(o)->component; }

TEST(Components, GeneratedNamesAndOccurrenceNumbers) {
  Design d(sharedRegistry());
  // An empty name gets a generated "ComponentN", and each occurrence is named
  // "<component>:<count>".
  OccurrenceId first = ok(d.addComponent(d.root, "", {}));
  EXPECT_EQ(d.findComponent(componentOf(d, first))->name, "Component1");
  EXPECT_EQ(d.findOccurrence(first)->name, "Component1:1");
  OccurrenceId second = ok(d.addComponent(d.root, "", {}));
  EXPECT_EQ(d.findComponent(componentOf(d, second))->name, "Component2");

  ComponentId bracket = componentOf(d, first);
  // Renaming the component renames its occurrences too: first becomes "Bracket:1".
  EXPECT_TRUE(ok(d.renameComponent(bracket, "Bracket")));
  EXPECT_EQ(d.findOccurrence(first)->name, "Bracket:1");
  // Placing again numbers the new occurrence 2, and the first occurrence keeps 1.
  OccurrenceId again = ok(d.placeComponent(d.root, bracket, {}));
  EXPECT_EQ(d.findOccurrence(first)->name, "Bracket:1");
  EXPECT_EQ(d.findOccurrence(again)->name, "Bracket:2");
  EXPECT_EQ(d.occurrencesOf(bracket), (std::vector<OccurrenceId>{first, again}));
  // The root lists its occurrences in the order they were added, across components.
  EXPECT_EQ(d.findComponent(d.root)->occurrences, (std::vector<OccurrenceId>{first, second, again}));
  EXPECT_EQ(d.kindOf(again.value), ObjectKind::occurrence);
}

TEST(Components, GeneratedNamesFillGapsAndGivenNamesMayRepeat) {
  Design d(sharedRegistry());
  (void)d.addComponent(d.root, "Component1", {});
  (void)d.addComponent(d.root, "Component3", {});
  OccurrenceId o = ok(d.addComponent(d.root, "", {}));
  EXPECT_EQ(d.findComponent(componentOf(d, o))->name, "Component2");
  OccurrenceId twin = ok(d.addComponent(d.root, "Component1", {}));
  EXPECT_EQ(d.findComponent(componentOf(d, twin))->name, "Component1");
  EXPECT_EQ(d.findOccurrence(twin)->name, "Component1:1");
}

TEST(Components, NewComponentGetsSevenOriginIdsInOrder) {
  Design d(sharedRegistry());
  ComponentId c = d.newComponent("Part");
  const Component& part = *d.findComponent(c);
  for (std::int32_t i = 0; i < kOriginCount; ++i) {
    // Origin ids directly follow the component id: if c.value is 10, the origins are 11, 12 and so
    // on.
    EXPECT_EQ(part.origin[i], c.value + 1 + i);
    EXPECT_EQ(d.kindOf(part.origin[i]), originKind(i));
  }
  // newComponent creates a component without placing it anywhere.
  EXPECT_TRUE(d.occurrencesOf(c).empty());
}

TEST(Rigid, MovesAndTurnsOnly) {
  // Translation times rotation stays rigid, even with a large offset.
  math::Matrix4 turn = math::Matrix4::translation({1000, -5, 3}) * math::Matrix4::rotation({0, 0, 1}, std::numbers::pi / 2);
  EXPECT_TRUE(isRigid(turn));
  EXPECT_TRUE(isRigid(math::Matrix4::identity()));
  math::Matrix4 projective;
  projective.m[15] = 2;
  math::Matrix4 nan;
  nan.m[12] = NAN;
  math::Matrix4 shear;
  shear.at(0, 1) = 0.1;
  // Each bad matrix breaks rigidity in one way: a scale only 1e-6 off 1, a reflection, a last
  // entry of 2, a NaN, or a shear term.
  for (const math::Matrix4& bad : {math::Matrix4::scaling(1.000001), math::Matrix4::scaling({-1, 1, 1}), projective, nan, shear})
    EXPECT_FALSE(isRigid(bad));
}

TEST(Components, TransformsThatAreNotRigidAreRefused) {
  Design d(sharedRegistry());
  OccurrenceId o = ok(d.addComponent(d.root, "", {}));
  ComponentId c = componentOf(d, o);
  math::Matrix4 mirror = math::Matrix4::scaling({1, -1, 1});
  expectRefusal(d.addComponent(d.root, "", mirror), core::code::refused, kNotRigid);
  expectRefusal(d.placeComponent(d.root, c, math::Matrix4::scaling(2)), core::code::refused, kNotRigid);
  expectRefusal(d.setOccurrenceTransform(o, mirror), core::code::refused, kNotRigid);
  // The refusals created nothing, so only the root and the first component exist.
  EXPECT_EQ(d.components.size(), 2u);
  math::Matrix4 turn = math::Matrix4::translation({1000, -5, 3}) * math::Matrix4::rotation({0, 0, 1}, std::numbers::pi / 2);
  EXPECT_TRUE(ok(d.setOccurrenceTransform(o, turn)));
  EXPECT_EQ(d.findOccurrence(o)->transform, turn);
}

TEST(Components, PlacingRefusals) {
  Design d(sharedRegistry());
  OccurrenceId a1 = ok(d.addComponent(d.root, "A", {}));
  ComponentId a = componentOf(d, a1);
  ComponentId b = componentOf(d, ok(d.addComponent(a, "B", {})));
  ComponentId c = componentOf(d, ok(d.addComponent(b, "C", {})));
  std::size_t before = d.occurrences.size();
  expectRefusal(d.placeComponent(ComponentId(999), d.root, {}), core::code::refused, "no such component to place it in");
  expectRefusal(d.placeComponent(a, ComponentId(999), {}), core::code::refused, "no such component to place");
  // The root cannot be placed inside anything.
  expectRefusal(d.placeComponent(a, d.root, {}), core::code::refused, "the design itself cannot be placed inside a component");
  expectRefusal(d.placeComponent(a, a, {}), core::code::refused, "\"A\" cannot be placed in \"A\": it would contain itself");
  // C sits inside B inside A, so placing A in C would make a cycle.
  expectRefusal(d.placeComponent(c, a, {}), core::code::refused, "\"A\" cannot be placed in \"C\": it would contain itself");
  expectRefusal(d.addComponent(ComponentId(999), "", {}), core::code::refused, "no such component to place it in");
  // No refused call left an occurrence behind.
  EXPECT_EQ(d.occurrences.size(), before);
  EXPECT_TRUE(d.contains(a, c));
  EXPECT_FALSE(d.contains(c, a));
}

TEST(Components, ExternalComponentsTakeNoPlacements) {
  Design d(sharedRegistry());
  ComponentId linked = componentOf(d, ok(d.addComponent(d.root, "Linked", {})));
  // Once a component is linked to another file, placing things in it is refused but renaming is
  // still allowed.
  d.findComponent(linked)->external = ExternalLink{.path = "linked.kxdesign", .design = "x"};
  expectRefusal(d.addComponent(linked, "", {}), core::code::refused,
                "\"Linked\" is another design's file (linked.kxdesign): it is changed there, not here");
  EXPECT_TRUE(ok(d.renameComponent(linked, "Renamed")));
}

TEST(Components, RenameNeedsSomethingBesidesBlanks) {
  Design d(sharedRegistry());
  ComponentId c = componentOf(d, ok(d.addComponent(d.root, "", {})));
  // A name made only of whitespace is refused, but a name with other text is stored untrimmed,
  // spaces and all.
  for (const char* blank : {"", "   ", "\t"})
    expectRefusal(d.renameComponent(c, blank), core::code::refused, "a component needs a name");
  expectRefusal(d.renameComponent(ComponentId(999), "X"), core::code::refused, "no such component");
  EXPECT_TRUE(ok(d.renameComponent(c, " Bracket ")));
  EXPECT_EQ(d.findComponent(c)->name, " Bracket ");
  EXPECT_EQ(d.findOccurrence(d.occurrencesOf(c)[0])->name, " Bracket :1");
}

TEST(Components, SettersReportMissingRecordsAndBadLooks) {
  Design d(sharedRegistry());
  OccurrenceId o = ok(d.addComponent(d.root, "", {}));
  ComponentId c = componentOf(d, o);
  // The setters return true on success, and false for a missing record or an invalid appearance.
  EXPECT_TRUE(d.setOccurrenceVisible(o, false));
  EXPECT_TRUE(d.setOccurrenceGrounded(o, true));
  EXPECT_TRUE(d.setOriginVisible(c, 6, true));
  EXPECT_TRUE(d.setBomKind(c, BomKind::purchased));
  EXPECT_TRUE(d.setComponentMaterial(c, "Not in the list"));
  EXPECT_TRUE(d.setComponentProperties(c, Properties{"P-2", "", {}}));
  const Component& part = *d.findComponent(c);
  EXPECT_TRUE(part.originVisible[6]);
  EXPECT_EQ(part.bom, BomKind::purchased);
  EXPECT_EQ(part.material, "Not in the list");
  EXPECT_EQ(part.properties.partNumber, "P-2");

  Appearance red{.rgb = 0xFF0000};
  EXPECT_TRUE(d.setOccurrenceAppearance(o, red));
  Appearance cloudy{.opacity = 1.5};
  // Opacity 1.5 and a NaN roughness are both refused, and the look stays red.
  EXPECT_FALSE(d.setOccurrenceAppearance(o, cloudy));
  Appearance notANumber{.roughness = NAN};
  EXPECT_FALSE(d.setOccurrenceAppearance(o, notANumber));
  EXPECT_EQ(d.findOccurrence(o)->look, red);

  EXPECT_FALSE(d.setOccurrenceVisible(OccurrenceId(999), true));
  EXPECT_FALSE(d.setBomKind(ComponentId(999), BomKind::normal));
  EXPECT_FALSE(d.setOriginVisible(ComponentId(999), 0, true));
}

TEST(PlacedOccurrences, PreOrderWithProductsAndVisibility) {
  Design d(sharedRegistry());
  math::Matrix4 up = math::Matrix4::translation({0, 0, 10});
  math::Matrix4 right = math::Matrix4::translation({5, 0, 0});
  OccurrenceId a1 = ok(d.addComponent(d.root, "A", up));
  ComponentId a = componentOf(d, a1);
  OccurrenceId a2 = ok(d.placeComponent(d.root, a, right));
  OccurrenceId b1 = ok(d.addComponent(a, "B", right));
  d.setOccurrenceVisible(a1, false);

  // The walk is pre-order, starting at the root with an empty path, and A placed twice lists B
  // under each of its occurrences, giving 5 entries.
  auto placed = d.placedOccurrences();
  ASSERT_EQ(placed.size(), 5u);
  EXPECT_TRUE(placed[0].path.empty());
  EXPECT_EQ(placed[0].component, d.root);
  EXPECT_EQ(placed[1].path, std::vector<OccurrenceId>{a1});
  EXPECT_EQ(placed[2].path, (std::vector<OccurrenceId>{a1, b1}));
  EXPECT_EQ(placed[3].path, std::vector<OccurrenceId>{a2});
  EXPECT_EQ(placed[4].path, (std::vector<OccurrenceId>{a2, b1}));
  // Transforms compose parent first: up * right.
  EXPECT_EQ(placed[2].transform, up * right);
  // Hiding a1 hides B under a1 only; the copy under a2 stays visible.
  EXPECT_FALSE(placed[2].visible);
  EXPECT_TRUE(placed[4].visible);

  EXPECT_EQ(ok(d.placedOccurrence({a2, b1})).transform, right * right);
  EXPECT_EQ(ok(d.placedOccurrence({})).component, d.root);
  // A path must start from the root, and b1 alone lies inside A, so it is refused.
  expectRefusal(d.placedOccurrence({b1}), core::code::refused,
                "the occurrences do not lead from the design down to one instance");
}

TEST(PlacedOccurrences, FlexibleHoldersUseTheirInnerPlacements) {
  Design d(sharedRegistry());
  OccurrenceId a1 = ok(d.addComponent(d.root, "A", {}));
  ComponentId a = componentOf(d, a1);
  OccurrenceId b1 = ok(d.addComponent(a, "B", math::Matrix4::translation({1, 0, 0})));
  math::Matrix4 moved = math::Matrix4::translation({0, 7, 0});
  d.findOccurrence(a1)->inner.push_back({b1, moved});
  // Inner placements are used only once the holder is flexible; until then b1 keeps its own
  // transform.
  EXPECT_EQ(d.placementOf(a1, b1), d.findOccurrence(b1)->transform);
  d.findOccurrence(a1)->flexible = true;
  EXPECT_EQ(d.placementOf(a1, b1), moved);
  // An empty holder uses the occurrence's own transform, and an unknown occurrence gives identity.
  EXPECT_EQ(d.placementOf({}, b1), d.findOccurrence(b1)->transform);
  EXPECT_EQ(d.placementOf(a1, OccurrenceId(999)), math::Matrix4::identity());
  // Entry 2 is the path {a1, b1}; a1 is at identity, so the entry's transform equals moved.
  EXPECT_EQ(d.placedOccurrences()[2].transform, moved);
}

TEST(PlacedOccurrences, TransformBetweenComponents) {
  Design d(sharedRegistry());
  ComponentId a = componentOf(d, ok(d.addComponent(d.root, "A", math::Matrix4::translation({10, 0, 0}))));
  ComponentId b = componentOf(d, ok(d.addComponent(d.root, "B", math::Matrix4::translation({0, 3, 0}))));
  // This maps points from a's frame to b's: (1,1,1) + (10,0,0) - (0,3,0) = (11,-2,1).
  math::Vector3 p = d.transformBetween(a, b).transformPoint({1, 1, 1});
  EXPECT_EQ(p, (math::Vector3{11, -2, 1}));
  EXPECT_EQ(d.transformBetween(a, a), math::Matrix4::identity());
  // The same component, or a null id, gives identity, as does the placement of a component that
  // was never placed.
  EXPECT_EQ(d.transformBetween(a, ComponentId()), math::Matrix4::identity());
  EXPECT_EQ(d.componentPlacement(d.newComponent("Unplaced")), math::Matrix4::identity());
}

}  // namespace
}  // namespace torv::kest::model
