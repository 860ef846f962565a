/*
 * Tests the joint value helpers. These are the weighted distance between placements, the
 * projection of a relative placement onto the motions a joint type frees (pulled into range by
 * limits), and reading a joint's present motions from its two sides.
 */
#include "torv/assembly/joint_values.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "fixtures.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::assembly {
namespace {

using math::Matrix4;
using model::JointType;
using testing::ok;

// Compares all sixteen matrix values entry by entry and reports the index that differs.
void expectSame(const Matrix4& got, const Matrix4& want) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], 1e-9) << i;
}

TEST(JointValues, PlacementDistanceWeighsAxesAHundred) {
  EXPECT_NEAR(placementDistance({}, Matrix4::translation({0, 0, 1})), 1, 1e-12);
  // A quarter turn about Z moves each of the X and Y axes by √2, and 100 × 2√2 ≈ 282.842712. A 1
  // mm move counts as 1.
  EXPECT_NEAR(placementDistance({}, Matrix4::rotationZ(std::numbers::pi / 2)), 282.842712, 1e-6);
}

TEST(JointValues, NearestMotionKeepsOnlyWhatIsFree) {
  // r combines a move of (1,2,3), a 0.4 turn about Z and a 0.1 tilt about X.
  const Matrix4 r = Matrix4::translation({1, 2, 3}) * Matrix4::rotationZ(0.4) * Matrix4::rotation({1, 0, 0}, 0.1);
  expectSame(nearestAllowedMotion(jointFreedoms(JointType::rigid), r, {}), {});
  // Revolute keeps only the Z turn and slider only the Z move of 3. Pin-slot keeps the X move of 1
  // and the Z turn. Ball drops the move and keeps the whole turn.
  expectSame(nearestAllowedMotion(jointFreedoms(JointType::revolute), r, {}), Matrix4::rotationZ(0.4));
  expectSame(nearestAllowedMotion(jointFreedoms(JointType::slider), r, {}), Matrix4::translation({0, 0, 3}));
  expectSame(nearestAllowedMotion(jointFreedoms(JointType::pinSlot), r, {}),
             Matrix4::translation({1, 0, 0}) * Matrix4::rotationZ(0.4));
  const Matrix4 turned = Matrix4::rotation({1, 1, 0}, 0.7);
  expectSame(nearestAllowedMotion(jointFreedoms(JointType::ball), Matrix4::translation({4, 0, 0}) * turned, {}), turned);
}

TEST(JointValues, LimitsPullFreeMotionsIntoRange) {
  const Matrix4 r = Matrix4::translation({0, 0, -2}) * Matrix4::rotationZ(1.0);
  // Motion 2 is the Z slide, held at least 0. Motion −1 is the turn, held at most 0.5. The slide
  // of −2 rises to 0, and the turn of 1.0 falls to 0.5.
  const std::vector<JointLimit> limits = {{2, 0.0, std::nullopt}, {-1, std::nullopt, 0.5}};
  expectSame(nearestAllowedMotion(jointFreedoms(JointType::cylindrical), r, limits), Matrix4::rotationZ(0.5));
  // A limit on a motion the joint does not free is not judged.
  expectSame(nearestAllowedMotion(jointFreedoms(JointType::revolute), r, {{2, 5.0, std::nullopt}}),
             Matrix4::rotationZ(1.0));
}

TEST(JointValues, ReadTheMotionsFromTheJointsZero) {
  model::FeatureRegistry registry;
  model::Design design(registry);
  const model::OccurrenceId base = ok(design.addComponent(design.root, "Base", {}));
  const model::OccurrenceId arm = ok(design.addComponent(
      design.root, "Arm", Matrix4::translation({0, 0, 4}) * Matrix4::rotationZ(std::numbers::pi / 3) *
                              Matrix4::rotation({1, 0, 0}, std::numbers::pi)));
  model::JointOrigin one;
  one.path = {base};
  model::JointOrigin two;
  two.path = {arm};
  const std::uint64_t id =
      ok(design.addJoint(design.root, JointType::cylindrical, one, two, "0 mm", "0 mm", "1 mm", "30 deg", ""));
  const JointValues v = ok(jointValues(design, *design.joint(id)));
  // The arm is 4 up and turned π/3. With offsets of 1 mm and 30 deg, the joint reads 4 − 1 = 3 and
  // π/3 − π/6 = π/6.
  EXPECT_NEAR(v.angle, std::numbers::pi / 6, 1e-9);
  EXPECT_NEAR(v.z, 3, 1e-9);
  EXPECT_NEAR(v.x, 0, 1e-9);
  // Switching side two to a fixed snap with no stored frame makes its frame unreadable.
  design.joint(id)->two.snap = model::JointOriginKind::fixed;
  const auto lost = jointValues(design, *design.joint(id));
  ASSERT_TRUE(core::isError(lost));
  EXPECT_EQ(core::errorOf(lost).message, "its fixed frame is missing");
}

}  // namespace
}  // namespace torv::kest::assembly
