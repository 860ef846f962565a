/*
 * Tests removing an occurrence from a design and the cleanup that follows. removeOccurrence
 * returns the removed ids; the last occurrence of a component takes the component's tree along,
 * including bodies, inner occurrences, features, groups, cache entries and parameters nothing else
 * reads, while the remaining occurrences are numbered again. Assembly pushes hand-made relation
 * records straight into the design's lists, so the tests can check that removal trims or drops
 * rigid groups, joints, motion links, contact sets, exploded views, positions and the inner lists
 * of flexible occurrences. Direct deletion of links and groups, and jointParameters, are tested
 * last.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::box;
using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;

using Ids = std::vector<std::uint64_t>;

// Dereferences the lookup, so o must exist.
ComponentId placedComponentOf(const Design& d, OccurrenceId o) { return d.findOccurrence(o)->component; }

// Appends the component's origin ids in stored order, to build the expected removal list.
void appendOrigins(Ids& ids, const Design& d, ComponentId c) {
  const Component& comp = *d.findComponent(c);
  ids.insert(ids.end(), comp.origin.begin(), comp.origin.end());
}

TEST(RemoveOccurrence, AnotherOccurrenceKeepsTheComponentAndIsNumberedAgain) {
  Design d(sharedRegistry());
  OccurrenceId first = ok(d.addComponent(d.root, "Bolt", {}));
  ComponentId bolt = placedComponentOf(d, first);
  OccurrenceId second = ok(d.placeComponent(d.root, bolt, {}));
  // Placements of one component are numbered by name, so the second is "Bolt:2".
  ASSERT_EQ(d.findOccurrence(second)->name, "Bolt:2");
  // With another occurrence left, only the occurrence's own id is removed.
  EXPECT_EQ(ok(d.removeOccurrence(first)), Ids{first.value});
  // The survivor is numbered again from 1.
  EXPECT_EQ(d.findOccurrence(second)->name, "Bolt:1");
  EXPECT_NE(d.findComponent(bolt), nullptr);
  EXPECT_EQ(d.findComponent(d.root)->occurrences, std::vector<OccurrenceId>{second});
  // The removed id no longer names any kind of object.
  EXPECT_EQ(d.kindOf(first.value), ObjectKind::none);
}

TEST(RemoveOccurrence, TheLastOccurrenceTakesItsComponentTreeAlong) {
  Design d(sharedRegistry());
  OccurrenceId o = ok(d.addComponent(d.root, "Arm", {}));
  ComponentId arm = placedComponentOf(d, o);
  BodyId b1 = ok(d.addBody(arm, box(1), ""));
  BodyId b2 = ok(d.addBody(arm, box(2), ""));
  OccurrenceId inner = ok(d.addComponent(arm, "Pin", {}));
  ComponentId pin = placedComponentOf(d, inner);
  FeatureId f = ok(d.addFeature("part", arm, {}, ""));
  // Alternative 1 of the feature's distance input holds its parameter id; the test later checks
  // that the parameter is deleted.
  const std::uint64_t distance = std::get<1>(*d.feature(f)->inputValue("distance"));
  ASSERT_TRUE(ok(d.addGroup({f}, "Arm work")));
  // Marking the cache entry computed makes sure a real entry exists to be cleared.
  d.cache[f].computed = true;

  // Removal order: the occurrence, the arm's bodies in order, the inner occurrence, the feature,
  // then the arm's origins and the arm itself, then the pin's origins and the pin.
  Ids expected{o.value, b1.value, b2.value, inner.value, f.value};
  appendOrigins(expected, d, arm);
  expected.push_back(arm.value);
  appendOrigins(expected, d, pin);
  expected.push_back(pin.value);
  const Ids removed = ok(d.removeOccurrence(o));
  EXPECT_EQ(removed, expected);
  for (std::uint64_t id : removed) EXPECT_EQ(d.kindOf(id), ObjectKind::none) << id;
  // Only the root component is left.
  EXPECT_EQ(d.components.size(), 1u);
  EXPECT_TRUE(d.bodies.empty());
  EXPECT_TRUE(d.occurrences.empty());
  EXPECT_TRUE(d.features.empty());
  EXPECT_TRUE(d.cache.empty());
  EXPECT_TRUE(d.groups.empty());
  EXPECT_EQ(d.parameters.findById(distance), nullptr);
  EXPECT_TRUE(d.findComponent(d.root)->occurrences.empty());
}

// A parameter that another expression reads, and a component that still has a placement, survive
// the removal.
TEST(RemoveOccurrence, ParametersOthersReadAndComponentsPlacedElsewhereStay) {
  Design d(sharedRegistry());
  OccurrenceId o = ok(d.addComponent(d.root, "Arm", {}));
  ComponentId arm = placedComponentOf(d, o);
  OccurrenceId inArm = ok(d.addComponent(arm, "Pin", {}));
  ComponentId pin = placedComponentOf(d, inArm);
  OccurrenceId inRoot = ok(d.placeComponent(d.root, pin, {}));
  ASSERT_EQ(d.findOccurrence(inRoot)->name, "Pin:2");
  FeatureId f = ok(d.addFeature("part", arm, {}, ""));
  const std::uint64_t distance = std::get<1>(*d.feature(f)->inputValue("distance"));
  const std::string distanceName = d.parameters.findById(distance)->name;
  ASSERT_FALSE(
      core::isError(d.parameters.add(params::Parameter::user, "twice", params::kLength, distanceName + " * 2", "")));
  const Ids removed = ok(d.removeOccurrence(o));
  EXPECT_EQ(std::count(removed.begin(), removed.end(), pin.value), 0);
  EXPECT_NE(d.findComponent(pin), nullptr);
  // Pin drops from Pin:2 to Pin:1 once the placement inside Arm is gone.
  EXPECT_EQ(d.findOccurrence(inRoot)->name, "Pin:1");
  EXPECT_NE(d.parameters.findById(distance), nullptr);
}

// A body inside Plate but made by the root's Cut feature is handed to the root instead of being
// removed.
TEST(RemoveOccurrence, ABodyMadeInsideByAnotherComponentsFeatureGoesToThatComponent) {
  Design d(sharedRegistry());
  FeatureId cut = ok(d.addFeature("part", d.root, {}, "Cut"));
  OccurrenceId o = ok(d.addComponent(d.root, "Plate", {}));
  ComponentId plate = placedComponentOf(d, o);
  BodyId own = ok(d.addBody(plate, box(1), ""));
  BodyId made = testing::addBody(d, plate, box(1), cut);
  const Ids removed = ok(d.removeOccurrence(o));
  EXPECT_EQ(std::count(removed.begin(), removed.end(), made.value), 0);
  EXPECT_EQ(std::count(removed.begin(), removed.end(), own.value), 1);
  ASSERT_NE(d.findBody(made), nullptr);
  // The handed-over body keeps its id and kind and is now listed under the root.
  EXPECT_EQ(d.findBody(made)->component, d.root);
  EXPECT_EQ(d.findComponent(d.root)->bodies, std::vector<BodyId>{made});
  EXPECT_EQ(d.kindOf(made.value), ObjectKind::body);
}

// An unknown id and the root component's id are both refused, and the design is left unchanged.
TEST(RemoveOccurrence, AMissingOccurrenceIsRefused) {
  Design d(sharedRegistry());
  OccurrenceId o = ok(d.addComponent(d.root, "Arm", {}));
  expectRefusal(d.removeOccurrence(OccurrenceId(9999)), core::code::refused, "no such occurrence");
  expectRefusal(d.removeOccurrence(OccurrenceId(d.root.value)), core::code::refused, "no such occurrence");
  EXPECT_NE(d.findOccurrence(o), nullptr);
  EXPECT_EQ(d.components.size(), 2u);
}

// Removal inside a committed transaction is undone by a single undo, which restores the same ids
// and names.
TEST(RemoveOccurrence, UndoBringsEverythingBackUnderTheSameIds) {
  Design d(sharedRegistry());
  OccurrenceId o = ok(d.addComponent(d.root, "Arm", {}));
  ComponentId arm = placedComponentOf(d, o);
  BodyId body = ok(d.addBody(arm, box(1), "Link"));
  {
    auto t = d.beginTransaction("Remove");
    ASSERT_FALSE(core::isError(d.removeOccurrence(o)));
    t.commit();
  }
  ASSERT_EQ(d.findOccurrence(o), nullptr);
  ASSERT_TRUE(d.undo());
  ASSERT_NE(d.findOccurrence(o), nullptr);
  EXPECT_EQ(d.findOccurrence(o)->component, arm);
  ASSERT_NE(d.findBody(body), nullptr);
  EXPECT_EQ(d.findBody(body)->name, "Link");
  EXPECT_EQ(d.findComponent(arm)->bodies, std::vector<BodyId>{body});
  EXPECT_EQ(d.kindOf(arm.value), ObjectKind::component);
}

// Three pins placed in the root, with assembly relations between them.
struct Assembly {
  // Pins are placed at (10, 0, 0), (10, 20, 0) and (10, 20, 5).
  Design d{sharedRegistry()};
  ComponentId pin;
  std::vector<OccurrenceId> pins;

  Assembly() {
    pins.push_back(ok(d.addComponent(d.root, "Pin", math::Matrix4::translation({10, 0, 0}))));
    pin = placedComponentOf(d, pins[0]);
    pins.push_back(ok(d.placeComponent(d.root, pin, math::Matrix4::translation({10, 20, 0}))));
    pins.push_back(ok(d.placeComponent(d.root, pin, math::Matrix4::translation({10, 20, 5}))));
  }
  // Each relation record takes a fresh id of the assembly-relation kind.
  std::uint64_t relationId() { return d.allocateId(ObjectKind::assemblyRelation); }
  std::uint64_t parameter(const char* text) {
    // An unnamed model length parameter; valueOf unwraps the result of adding it.
    return core::valueOf(d.parameters.add(params::Parameter::model, "", params::kLength, text, ""));
  }
  // Frames seen from the first member, as a group made now would hold them.
  std::uint64_t group(std::vector<OccurrenceId> members) {
    RigidGroup g;
    g.id = relationId();
    g.component = d.root;
    const math::Matrix4 first = d.findOccurrence(members[0])->transform;
    for (OccurrenceId m : members) {
      // The member's transform seen from the first member; the first member therefore gets no
      // move.
      const math::Matrix4 seen = math::inverse(first) * d.findOccurrence(m)->transform;
      RigidFrame f{};
      // Copies the top three rows into the twelve-number frame, row by row, leaving out the bottom
      // row.
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) f[static_cast<std::size_t>(4 * r + c)] = seen.at(r, c);
      g.relative.push_back(f);
    }
    g.members = std::move(members);
    // Pushed straight into the list, without going through any adopt call.
    d.rigidGroups.push_back(g);
    return g.id;
  }
  std::uint64_t joint(OccurrenceId one, OccurrenceId two) {
    Joint j;
    j.id = relationId();
    j.component = d.root;
    j.one.path = {one};
    j.two.path = {two};
    // Two real parameters and two unused slots; with the motion's drive that makes three
    // parameters the joint owns.
    j.values = {parameter("1 mm"), 0, parameter("2 mm"), 0};
    j.motions.push_back(JointMotion{"angle", parameter("3 mm")});
    d.joints.push_back(j);
    return j.id;
  }
  std::uint64_t link(std::uint64_t first, std::uint64_t second) {
    MotionLink l;
    l.id = relationId();
    l.component = d.root;
    l.first = first;
    l.second = second;
    // The link owns its ratio and offset parameters, and they go when the link goes.
    l.ratio = parameter("1 mm");
    l.offset = parameter("0 mm");
    d.motionLinks.push_back(l);
    return l.id;
  }
};

// A frame with no turn, moved by (x, y, z) in slots 3, 7 and 11.
RigidFrame translationFrame(double x, double y, double z) { return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z}; }

// Removing a middle or last member of three keeps the group and its frames. Removing pin 1 keeps
// pin 2 at (0, 20, 5) from pin 0; removing pin 2 keeps pin 1 at (0, 20, 0).
TEST(PurgeRelations, RigidGroupsLoseGoneMembersAndGroupsOfOneGo) {
  for (int removedAt : {1, 2}) {
    SCOPED_TRACE(removedAt);
    Assembly a;
    std::uint64_t three = a.group({a.pins[0], a.pins[1], a.pins[2]});
    (void)a.d.removeOccurrence(a.pins[static_cast<std::size_t>(removedAt)]);
    ASSERT_EQ(a.d.rigidGroups.size(), 1u);
    const RigidGroup& g = a.d.rigidGroups[0];
    EXPECT_EQ(g.id, three);
    const std::size_t kept = removedAt == 1 ? 2 : 1;
    EXPECT_EQ(g.members, (std::vector<OccurrenceId>{a.pins[0], a.pins[kept]}));
    EXPECT_EQ(g.relative,
              (std::vector<RigidFrame>{translationFrame(0, 0, 0), translationFrame(0, 20, removedAt == 1 ? 5 : 0)}));
  }
  // A group of two that loses a member is left with one, so it is deleted and its id freed.
  for (int removedAt : {0, 1}) {
    Assembly a;
    std::uint64_t two = a.group({a.pins[0], a.pins[1]});
    (void)a.d.removeOccurrence(a.pins[static_cast<std::size_t>(removedAt)]);
    EXPECT_TRUE(a.d.rigidGroups.empty());
    EXPECT_EQ(a.d.kindOf(two), ObjectKind::none);
  }
}

// When the first member goes, the frames are seen again from the new first member: pin 2 minus pin
// 1 is (10, 20, 5) − (10, 20, 0) = (0, 0, 5).
TEST(PurgeRelations, AGroupThatLosesItsFirstMemberIsSeenFromTheNextOne) {
  Assembly a;
  a.group({a.pins[0], a.pins[1], a.pins[2]});
  (void)a.d.removeOccurrence(a.pins[0]);
  ASSERT_EQ(a.d.rigidGroups.size(), 1u);
  EXPECT_EQ(a.d.rigidGroups[0].members, (std::vector<OccurrenceId>{a.pins[1], a.pins[2]}));
  EXPECT_EQ(a.d.rigidGroups[0].relative,
            (std::vector<RigidFrame>{translationFrame(0, 0, 0), translationFrame(0, 0, 5)}));
}

// The joint between pins 0 and 1 goes, along with the link that refers to it, and every list entry
// naming pin 0 or that joint is removed.
TEST(PurgeRelations, AJointThroughAGoneOccurrenceGoesWithItsParametersLinksAndValues) {
  Assembly a;
  std::uint64_t doomed = a.joint(a.pins[0], a.pins[1]);
  std::uint64_t kept = a.joint(a.pins[1], a.pins[2]);
  std::uint64_t doomedLink = a.link(kept, doomed);
  std::uint64_t keptLink = a.link(kept, kept);
  // The doomed joint's nonzero parameter ids, taken before removal so their deletion can be
  // checked afterwards.
  const std::vector<std::uint64_t> doomedParameters = jointParameters(a.d.joints[0]);
  ASSERT_EQ(doomedParameters.size(), 3u);
  // A copy, since the list is trimmed by the removal; this is the doomed link, pushed first.
  const MotionLink linkRecord = a.d.motionLinks[0];
  a.d.contactSet = {a.pins[0], a.pins[1]};
  a.d.explodedViews.push_back(
      ExplodedView{a.relationId(), "Apart", a.d.root, {{a.pins[0], {1, 0, 0}}, {a.pins[2], {0, 1, 0}}}});
  a.d.positions.push_back(Position{a.relationId(), "Open", a.d.root, {{doomed, "angle", "1"}, {kept, "angle", "2"}}});
  a.d.findOccurrence(a.pins[1])->flexible = true;
  a.d.findOccurrence(a.pins[1])->inner = {{a.pins[0], {}}, {a.pins[2], {}}};

  (void)a.d.removeOccurrence(a.pins[0]);
  ASSERT_EQ(a.d.joints.size(), 1u);
  EXPECT_EQ(a.d.joints[0].id, kept);
  EXPECT_EQ(a.d.kindOf(doomed), ObjectKind::none);
  for (std::uint64_t p : doomedParameters) EXPECT_EQ(a.d.parameters.findById(p), nullptr);
  ASSERT_EQ(a.d.motionLinks.size(), 1u);
  EXPECT_EQ(a.d.motionLinks[0].id, keptLink);
  EXPECT_EQ(a.d.kindOf(doomedLink), ObjectKind::none);
  EXPECT_EQ(a.d.parameters.findById(linkRecord.ratio), nullptr);
  EXPECT_EQ(a.d.parameters.findById(linkRecord.offset), nullptr);
  EXPECT_EQ(a.d.contactSet, std::vector<OccurrenceId>{a.pins[1]});
  ASSERT_EQ(a.d.explodedViews[0].steps.size(), 1u);
  EXPECT_EQ(a.d.explodedViews[0].steps[0].occurrence, a.pins[2]);
  ASSERT_EQ(a.d.positions[0].values.size(), 1u);
  EXPECT_EQ(a.d.positions[0].values[0].joint, kept);
  ASSERT_EQ(a.d.findOccurrence(a.pins[1])->inner.size(), 1u);
  EXPECT_EQ(a.d.findOccurrence(a.pins[1])->inner[0].occurrence, a.pins[2]);
}

TEST(PurgeRelations, DeletingLinksAndGroupsDirectly) {
  Assembly a;
  std::uint64_t j = a.joint(a.pins[0], a.pins[1]);
  std::uint64_t l = a.link(j, j);
  // deleteMotionLink refuses an unknown id with an error, but deleteRigidGroup only returns false.
  expectRefusal(a.d.deleteMotionLink(9999), core::code::refused, "no such motion link");
  EXPECT_TRUE(ok(a.d.deleteMotionLink(l)));
  EXPECT_TRUE(a.d.motionLinks.empty());
  EXPECT_FALSE(a.d.deleteRigidGroup(9999));
  std::uint64_t g = a.group({a.pins[0], a.pins[1]});
  EXPECT_TRUE(a.d.deleteRigidGroup(g));
  EXPECT_TRUE(a.d.rigidGroups.empty());
}

// Values first, then each motion's drive, minimum, maximum and rest, skipping every 0: {1, 0, 2,
// 3} gives 1, 2, 3; the first motion gives 4, 5, 6; the second gives only 7.
TEST(JointParameters, ValuesThenEachMotionsOwnLeavingOutNone) {
  Joint j;
  j.values = {1, 0, 2, 3};
  j.motions = {JointMotion{"angle", 4, false, 0, 5, 6}, JointMotion{"slide", 0, false, 7, 0, 0}};
  EXPECT_EQ(jointParameters(j), (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
}  // namespace torv::kest::model
