/*
 * Tests Owner, which gathers one component's joints into solver rows over its occurrence entries
 * and evaluates residuals as Dual numbers over a vector of unknowns. gather fills entries and
 * jointRows and reports the joints it drops. residuals then reads jointRows, linkRows and the free
 * entries. Several tests set freeEntries, freeList and unknowns by hand; one free entry takes
 * seven unknowns, a move followed by a quaternion whose length is held at a hundred.
 */
#include "torv/assembly/owner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/assembly/joint_row.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::assembly {
namespace {

using model::JointType;
using model::OccurrenceId;
using testing::ok;
using testing::originOn;

// A root holding three placed components, each at its own spot.
struct Assembly {
  model::FeatureRegistry registry;
  model::Design design{registry};
  OccurrenceId base;
  OccurrenceId arm;
  OccurrenceId hand;

  Assembly() {
    base = ok(design.addComponent(design.root, "Base", {}));
    arm = ok(design.addComponent(design.root, "Arm", math::Matrix4::translation({10, 0, 0})));
    hand = ok(design.addComponent(design.root, "Hand", math::Matrix4::translation({0, 20, 0})));
  }
  // Joins the two occurrences' origins with all offsets at zero.
  std::uint64_t join(JointType type, OccurrenceId one, OccurrenceId two) {
    return ok(design.addJoint(design.root, type, originOn({one}), originOn({two}), "0 mm", "0 mm", "0 mm", "0 deg", ""));
  }
};

TEST(Owner, RowsCountTheirResidualsAndADriveHoldsTheTurn) {
  Assembly a;
  const std::uint64_t revolute = a.join(JointType::revolute, a.base, a.arm);
  const std::uint64_t driven = a.join(JointType::revolute, a.arm, a.hand);
  (void)ok(a.design.setJointDrive(driven, "angle", "30 deg", false));
  Owner owner(a.design, a.design.root);
  PlaceReport report;
  owner.gather(report);
  ASSERT_EQ(owner.jointRows.size(), 2u);
  // There are three entries: base, arm and hand, each used by a joint.
  EXPECT_EQ(owner.entries.size(), 3u);
  (void)owner.residuals(owner.unknowns);
  EXPECT_EQ(owner.jointRows[0].id, revolute);
  // A plain revolute gives 6 residuals. Driving its angle raises that to 9 and removes the turn
  // from its freedoms.
  EXPECT_EQ(owner.jointRows[0].residualCount, 6u);
  EXPECT_EQ(owner.jointRows[1].residualCount, 9u);
  EXPECT_NEAR(*owner.jointRows[1].drivenAngle, std::numbers::pi / 6, 1e-12);
  EXPECT_FALSE(owner.jointRows[1].freedoms.turn);
  // The target turns frame B by the driven angle about frame A's Z.
  EXPECT_NEAR(owner.jointRows[1].target.at(1, 0), 0.5, 1e-12);
  EXPECT_TRUE(report.failed.empty());
}

TEST(Owner, QuaternionLengthIsHeldWithWeightAHundred) {
  Assembly a;
  Owner owner(a.design, a.design.root);
  (void)owner.entry(a.arm, {});
  owner.freeEntries[0] = 0;
  owner.freeList = {0};
  for (double w : {100.0, 200.0}) {
    // A move of (10,0,0) and a quaternion of (w,0,0,0).
    owner.unknowns = {10, 0, 0, w, 0, 0, 0};
    const std::vector<Dual> r = owner.residuals(owner.unknowns);
    ASSERT_EQ(r.size(), 1u);
    // With w = 100 the length matches and the residual is 0. With w = 200 the squared length is
    // four times as large, and 100 × (4 − 1) = 300.
    EXPECT_NEAR(r[0].value, w == 100 ? 0 : 300, 1e-9);
  }
}

TEST(Owner, SuppressedAndFailedJointsGetNoRow) {
  Assembly a;
  const std::uint64_t quiet = a.join(JointType::rigid, a.base, a.arm);
  ASSERT_TRUE(a.design.setJointSuppressed(quiet, true));
  model::JointOrigin fixed = originOn({a.hand});
  fixed.snap = model::JointOriginKind::fixed;
  fixed.frame = model::RigidFrame{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const std::uint64_t broken =
      ok(a.design.addJoint(a.design.root, JointType::rigid, originOn({a.base}), fixed, "0", "0", "0", "0", ""));
  // Removing the frame after creation leaves a joint whose fixed side gather cannot resolve.
  a.design.joint(broken)->two.frame.reset();
  Owner owner(a.design, a.design.root);
  PlaceReport report;
  owner.gather(report);
  EXPECT_TRUE(owner.jointRows.empty());
  EXPECT_EQ(a.design.joint(quiet)->health, model::JointHealth::suppressed);
  EXPECT_EQ(a.design.joint(broken)->health, model::JointHealth::error);
  EXPECT_EQ(a.design.joint(broken)->message, "its fixed frame is missing");
  ASSERT_EQ(report.failed.size(), 1u);
  EXPECT_EQ(report.failed[0].joint, broken);
  EXPECT_EQ(report.failed[0].why, "its fixed frame is missing");
}

TEST(Owner, RigidGroupOfThreeGivesTwoRigidRowsFromTheFirst) {
  Assembly a;
  // Three members yield two rigid rows, each tying a later member to the first.
  const std::uint64_t group = ok(a.design.addRigidGroup(a.design.root, {a.base, a.arm, a.hand}, "Clamp"));
  Owner owner(a.design, a.design.root);
  PlaceReport report;
  owner.gather(report);
  ASSERT_EQ(owner.jointRows.size(), 2u);
  for (const JointRow& row : owner.jointRows) {
    EXPECT_EQ(row.id, group);
    EXPECT_EQ(row.name, "Clamp");
    EXPECT_FALSE(row.ownJoint);
    EXPECT_EQ(row.entryA, 0);
  }
  // As placed, the members already hold where the group keeps them.
  for (const Dual& r : owner.residuals(owner.unknowns)) EXPECT_NEAR(r.value, 0, 1e-9);
}

TEST(Owner, OriginOnTheOwnerItselfIsEntryMinusOne) {
  Assembly a;
  const std::uint64_t id =
      ok(a.design.addJoint(a.design.root, JointType::rigid, originOn({}), originOn({a.arm}), "0", "0", "0", "0", ""));
  Owner owner(a.design, a.design.root);
  std::string why;
  // makeJointRow reports a refusal through `why`. The empty path on side one is the owner itself,
  // entry −1.
  const auto row = makeJointRow(owner, *a.design.joint(id), {}, why);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->entryA, -1);
  EXPECT_EQ(row->entryB, 0);
  // Unflipped, frame B is turned half a turn about X.
  EXPECT_NEAR(row->frameB.at(2, 2), -1, 1e-12);
  std::vector<Dual> r = [&] {
    owner.jointRows.push_back(*row);
    return owner.residuals(owner.unknowns);
  }();
  // A rigid row gives 9 residuals. The seventh is the arm's X offset of 10 from the owner.
  ASSERT_EQ(r.size(), 9u);
  EXPECT_NEAR(r[6].value, 10, 1e-9);  // the arm stands 10 mm along X
}

// The second angle is -2 times the first plus a whole turn: held.
TEST(Owner, LinkedAnglesAreComparedModuloATurn) {
  Assembly a;
  Owner owner(a.design, a.design.root);
  JointRow first;
  first.freedoms = jointFreedoms(JointType::revolute);
  first.frameB = math::Matrix4::rotationZ(2.0);
  JointRow second = first;
  // −4 + 2π equals −2 × 2.0 modulo a whole turn.
  second.frameB = math::Matrix4::rotationZ(-4.0 + 2 * std::numbers::pi);
  owner.jointRows = {first, second};
  // Motion −1 selects each row's turn, and the ratio −2 ties the second turn to the first.
  owner.linkRows.push_back({.firstRow = 0, .secondRow = 1, .firstMotion = -1, .secondMotion = -1, .ratio = -2});
  const std::vector<Dual> r = owner.residuals(owner.unknowns);
  // Two revolute rows of 6 residuals each, plus one link residual, make 13.
  ASSERT_EQ(r.size(), 13u);
  EXPECT_NEAR(r.back().value, 0, 1e-9);
  owner.linkRows[0].offset = 0.1;
  // An offset of 0.1 leaves the link residual at −10, which is the offset times a hundred with the
  // opposite sign.
  EXPECT_NEAR(owner.residuals(owner.unknowns).back().value, -10, 1e-9);
}

TEST(Owner, LimitsAndDrivesFollowTheJointsMotions) {
  Assembly a;
  const std::uint64_t slider = a.join(JointType::slider, a.base, a.arm);
  const std::uint64_t pin = a.join(JointType::pinSlot, a.arm, a.hand);
  (void)ok(a.design.setJointLimits(slider, "slide", "0 mm", "", ""));
  (void)ok(a.design.setJointDrive(pin, "slide", "4 mm", false));
  Owner owner(a.design, a.design.root);
  PlaceReport report;
  owner.gather(report);
  ASSERT_EQ(owner.jointRows.size(), 2u);
  const JointRow& s = owner.jointRows[0];
  ASSERT_EQ(s.limits.size(), 1u);
  // The slider's slide is motion 2 (Z), with a least of 0 and no most.
  EXPECT_EQ(s.limits[0].motion, 2);
  EXPECT_EQ(s.limits[0].least, 0.0);
  EXPECT_FALSE(s.limits[0].most);
  const JointRow& p = owner.jointRows[1];
  // On a pin-slot, driving "slide" removes the X slide and puts 4 mm into the target's X
  // translation.
  EXPECT_FALSE(p.freedoms.slideX);
  EXPECT_EQ(p.drivenX, 4.0);
  EXPECT_NEAR(p.target.at(0, 3), 4, 1e-12);
}

// A free entry's world placement follows its unknowns, with their slopes.
TEST(Owner, FreeEntryIsPlacedByItsUnknowns) {
  Assembly a;
  Owner owner(a.design, a.design.root);
  (void)owner.entry(a.arm, {});
  owner.freeEntries[0] = 0;
  // A move of (1,2,3) and a unit quaternion, since w = 100.
  owner.unknowns = {1, 2, 3, 100, 0, 0, 0};
  const DualTransform world = owner.worldDual(0);
  // The world Y translation is 2 and depends on exactly one unknown, index 1, the Y move.
  EXPECT_EQ(world.at(1, 3).value, 2);
  ASSERT_EQ(world.at(1, 3).count, 1);
  EXPECT_EQ(world.at(1, 3).indexAt(0), 1);
  // Entry −1 is the owner, placed by the identity.
  const DualTransform held = owner.worldDual(-1);
  EXPECT_EQ(held.at(0, 0).value, 1);
}

TEST(Owner, EntriesAreFoundAgainAndPathsTakeWhatTheyName) {
  Assembly a;
  Owner owner(a.design, a.design.root);
  // Each pair is (entry index, path elements consumed). With no context and an empty path, this is
  // the owner itself, and no path elements are consumed.
  EXPECT_EQ(owner.entryOf({}, {}), std::make_pair(-1, std::size_t{0}));
  EXPECT_EQ(owner.entryOf({}, {a.arm}), std::make_pair(0, std::size_t{1}));
  // entry finds the arm's existing entry rather than adding another.
  EXPECT_EQ(owner.entry(a.arm, {}), 0);
  EXPECT_EQ(owner.entryOf(a.hand, {}), std::make_pair(1, std::size_t{0}));
  // With a context the first path element is inside it; its parent comes first.
  EXPECT_EQ(owner.entryOf(a.base, {a.arm}), std::make_pair(3, std::size_t{1}));
  EXPECT_EQ(owner.entries[3].parent, 2);
  // The hand's placement keeps its 20 mm Y translation.
  EXPECT_EQ(owner.placements[1].at(1, 3), 20);
}

}  // namespace
}  // namespace torv::kest::assembly
