/*
 * Tests the assembly solver end to end on components laid out in the root. Layout adds placed
 * components, optionally grounded, and joins their origins. Each test runs solve with options,
 * then checks the report of moved occurrences and failed joints, each joint's health and message,
 * and where components ended up.
 */
#include "torv/assembly/solve.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "fixtures.hpp"
#include "torv/assembly/joint_values.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::assembly {
namespace {

using math::Matrix4;
using model::JointHealth;
using model::JointType;
using model::OccurrenceId;
using testing::ok;
using testing::originOn;

struct Layout {
  model::FeatureRegistry registry;
  model::Design design{registry};

  // Grounding is set after creation, so every component is first placed and then marked.
  OccurrenceId place(const char* name, const Matrix4& at, bool grounded = false) {
    const OccurrenceId id = ok(design.addComponent(design.root, name, at));
    design.findOccurrence(id)->grounded = grounded;
    return id;
  }
  std::uint64_t join(JointType type, OccurrenceId one, OccurrenceId two, const char* name,
                     const char* offsetZ = "0 mm") {
    // Both sides snap to the components' origins, and only the Z offset varies.
    return ok(design.addJoint(design.root, type, originOn({one}), originOn({two}), "0 mm", "0 mm", offsetZ, "0 deg",
                              name));
  }
  const model::Joint& joint(std::uint64_t id) { return *design.joint(id); }
  Matrix4 at(OccurrenceId id) { return design.findOccurrence(id)->transform; }
};

// Frame B meets frame A face to face: a rigid joint between two origins puts
// the second component half a turn about X.
const Matrix4 kFaceToFace = Matrix4::rotation({1, 0, 0}, std::numbers::pi);

TEST(Solve, RevolutePlacesTheFreeSideAndASecondSolveMovesNothing) {
  // Runs once for each setting of `outward`, and both must reach the same result.
  for (bool outward : {true, false}) {
    Layout a;
    const OccurrenceId base = a.place("Base", {}, true);
    // The arm starts off by 0.5 mm in X and tilted 0.02 about X, so solving has to move it. Its
    // 0.3 turn about Z is free.
    const OccurrenceId arm = a.place("Arm", Matrix4::translation({0.5, 0, 0}) * kFaceToFace *
                                                Matrix4::rotation({1, 0, 0}, 0.02) * Matrix4::rotationZ(0.3));
    const std::uint64_t hinge = a.join(JointType::revolute, base, arm, "Hinge");
    const PlaceReport first = solve(a.design, {.outward = outward});
    EXPECT_TRUE(first.failed.empty()) << first.failed[0].why;
    ASSERT_EQ(first.moved, std::vector<OccurrenceId>{arm});
    EXPECT_EQ(a.joint(hinge).health, JointHealth::ok);
    // After solving, the joint is no longer marked new.
    EXPECT_FALSE(a.joint(hinge).isNew);
    const JointValues v = ok(jointValues(a.design, a.joint(hinge)));
    // The arm's relative placement equals a pure turn by its own angle, so no motion the revolute
    // does not free remains.
    EXPECT_LT(placementDistance(v.relative, Matrix4::rotationZ(v.angle)), 1e-6) << outward;
    const PlaceReport second = solve(a.design, {.outward = outward});
    // The second solve finds everything in place and moves nothing.
    EXPECT_TRUE(second.moved.empty());
  }
}

TEST(Solve, TwoGroundedSidesThatDoNotMeetAreReported) {
  Layout a;
  const OccurrenceId base = a.place("Base", {}, true);
  const OccurrenceId post = a.place("Post", Matrix4::translation({0, 0, 3}), true);
  // Both ends are grounded 3 mm apart under a rigid joint, so nothing moves and this joint alone
  // fails.
  const std::uint64_t id = a.join(JointType::rigid, base, post, "Weld");
  const PlaceReport report = solve(a.design, {});
  EXPECT_TRUE(report.moved.empty());
  EXPECT_EQ(a.joint(id).health, JointHealth::error);
  EXPECT_EQ(a.joint(id).message, "both of its sides are held (grounded) and do not meet");
  ASSERT_EQ(report.failed.size(), 1u);
  EXPECT_EQ(report.failed[0].joint, id);
}

TEST(Solve, ConflictNamesTheChainThatPlacedItsSides) {
  Layout a;
  const OccurrenceId ground = a.place("Ground", {}, true);
  const OccurrenceId c1 = a.place("C1", Matrix4::translation({5, 0, 0}));
  const OccurrenceId c2 = a.place("C2", Matrix4::translation({0, 5, 0}));
  const std::uint64_t j1 = a.join(JointType::rigid, ground, c1, "J1");
  const std::uint64_t j2 = a.join(JointType::rigid, c1, c2, "J2");
  // J3 asks for a 5 mm offset between c2 and ground, but the chain J1, J2 already places them
  // otherwise.
  const std::uint64_t j3 = a.join(JointType::rigid, c2, ground, "J3", "5 mm");
  const PlaceReport report = solve(a.design, {});
  // The message names J2 before J1, walking the chain back towards ground.
  EXPECT_EQ(a.joint(j3).message,
            "it conflicts with J2 and J1: both of its sides are held (grounded, or placed by those joints) and do not "
            "meet");
  EXPECT_EQ(a.joint(j1).health, JointHealth::ok);
  EXPECT_EQ(a.joint(j2).health, JointHealth::ok);
  ASSERT_EQ(report.failed.size(), 1u);
  EXPECT_EQ(report.failed[0].joint, j3);
  EXPECT_EQ(report.moved, (std::vector<OccurrenceId>{c1, c2}));
  // c1 ends face to face with ground. c2, face to face with c1, ends back at the identity because
  // the two half turns cancel.
  EXPECT_LT(placementDistance(a.at(c1), kFaceToFace), 1e-9);
  EXPECT_LT(placementDistance(a.at(c2), {}), 1e-9);
}

TEST(Solve, RevoluteBetweenGroundedAxesOutOfLineCannotHold) {
  Layout a;
  const OccurrenceId base = a.place("Base", {}, true);
  // The axes are parallel but 10 mm apart, and both sides are grounded.
  const Matrix4 aside = Matrix4::translation({10, 0, 0}) * kFaceToFace;
  const OccurrenceId arm = a.place("Arm", aside, true);
  const std::uint64_t id = a.join(JointType::revolute, base, arm, "Hinge");
  const PlaceReport report = solve(a.design, {});
  EXPECT_TRUE(report.moved.empty());
  EXPECT_EQ(a.joint(id).message, "it cannot hold: what it joins cannot be placed so");
  // The failed joint leaves its grounded side exactly where it stood.
  EXPECT_EQ(a.at(arm), aside);
}

TEST(Solve, LostReferenceFailsOnlyItsJoint) {
  Layout a;
  const OccurrenceId base = a.place("Base", {}, true);
  const OccurrenceId block = a.place("Block", Matrix4::translation({0, 0, 2}));
  const OccurrenceId arm = a.place("Arm", Matrix4::translation({3, 0, 0}));
  const model::ComponentId blockComponent = a.design.findOccurrence(block)->component;
  const model::BodyId body =
      ok(a.design.addBody(blockComponent, ok(geom::makeBox(geom::Frame{}, 4, 4, 4)), "Cube"));
  model::JointOrigin onFace = originOn({block});
  onFace.snap = model::JointOriginKind::faceCentre;
  onFace.geometry = {ok(a.design.nameSubshape(body, 0, 0))};
  const std::string description = a.design.describeSubshape(onFace.geometry[0]);
  const std::uint64_t lost =
      ok(a.design.addJoint(a.design.root, JointType::rigid, originOn({base}), onFace, "0", "0", "0", "0", "Lost"));
  const std::uint64_t kept = a.join(JointType::rigid, base, arm, "Kept");
  ASSERT_TRUE(ok(a.design.removeBody(body)));
  const PlaceReport report = solve(a.design, {});
  EXPECT_EQ(a.joint(lost).health, JointHealth::error);
  EXPECT_EQ(a.joint(lost).message, "its reference is lost: " + description + " is not there");
  ASSERT_EQ(report.failed.size(), 1u);
  EXPECT_EQ(a.joint(kept).health, JointHealth::ok);
  // Only the arm moves. The block's only joint failed, so nothing places the block.
  EXPECT_EQ(report.moved, std::vector<OccurrenceId>{arm});
}

TEST(Solve, SuppressedJointLeavesItsGroupEmpty) {
  Layout a;
  const OccurrenceId base = a.place("Base", {}, true);
  const OccurrenceId arm = a.place("Arm", Matrix4::translation({3, 0, 0}));
  const std::uint64_t id = a.join(JointType::rigid, base, arm, "Weld");
  ASSERT_TRUE(a.design.setJointSuppressed(id, true));
  const PlaceReport report = solve(a.design, {});
  EXPECT_TRUE(report.moved.empty());
  EXPECT_EQ(a.joint(id).health, JointHealth::suppressed);
  // The root is still listed as an owner to solve, even with its only joint suppressed.
  EXPECT_EQ(ownersToSolve(a.design), std::vector<model::ComponentId>{a.design.root});
}

TEST(Solve, SliderLimitHoldsTheSlideInRange) {
  Layout a;
  const OccurrenceId base = a.place("Base", {}, true);
  // The carriage starts 3 mm below its zero, outside the limit set below.
  const OccurrenceId carriage = a.place("Carriage", Matrix4::translation({0, 0, -3}) * kFaceToFace);
  const std::uint64_t id = a.join(JointType::slider, base, carriage, "Rail");
  ASSERT_TRUE(a.design.setJointNew(id, false));
  (void)ok(a.design.setJointLimits(id, "slide", "0 mm", "", ""));
  const PlaceReport report = solve(a.design, {.outward = false});
  EXPECT_TRUE(report.failed.empty());
  // The least-0 limit brings the slide up to 0.
  EXPECT_NEAR(ok(jointValues(a.design, a.joint(id))).z, 0, 1e-6);
}

}  // namespace
}  // namespace torv::kest::assembly
