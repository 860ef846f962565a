/*
 * Tests the joint conditions: addJointConditions appends Dual residuals that hold whatever motion
 * a JointFreedoms record does not free between frames A and B, against a target transform.
 * motionIndex maps a motion key to the index that jointValueDual takes, where -1 reads the angle
 * and 0 to 2 read the offset along the base's axes. placementFromUnknowns and placementDual build
 * a placement from seven unknowns, a translation followed by a quaternion, starting at a given
 * base.
 */
#include "torv/assembly/joint_conditions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace torv::kest::assembly {
namespace {

using model::JointType;

// The frames are constants here, so the residuals carry only values. The target defaults to the
// identity.
std::vector<Dual> conditions(const JointFreedoms& freedoms, const math::Matrix4& a, const math::Matrix4& b,
                             const math::Matrix4& target = {}) {
  std::vector<Dual> residuals;
  addJointConditions(freedoms, constantDual(a), constantDual(b), target, residuals);
  return residuals;
}

// Fewer freedoms mean more residuals: rigid holds 9 and ball holds 3. A type value outside the
// listed ones still yields 9.
TEST(JointConditions, EachTypeHoldsWhatItDoesNotFree) {
  struct Case {
    JointType type;
    std::size_t residuals;
  };
  const Case cases[] = {{JointType::rigid, 9},       {JointType::revolute, 6}, {JointType::slider, 8},
                        {JointType::cylindrical, 5}, {JointType::pinSlot, 5},  {JointType::planar, 4},
                        {JointType::ball, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(conditions(jointFreedoms(c.type), {}, {}).size(), c.residuals) << static_cast<int>(c.type);
  }
  EXPECT_EQ(conditions(jointFreedoms(static_cast<JointType>(9)), {}, {}).size(), 9u);
}

// A drive takes the turn away: the row holds all it would as a rigid joint.
TEST(JointConditions, DrivenRevoluteHoldsNine) {
  // Turning off the turn freedom of a revolute joint adds three residuals, which brings it to 9.
  // Here the joint is held against a target turned 0.3 about Z.
  JointFreedoms driven = jointFreedoms(JointType::revolute);
  driven.turn = false;
  EXPECT_EQ(conditions(driven, {}, {}, math::Matrix4::rotationZ(0.3)).size(), 9u);
}

// B stands 5 above A, once as is and once flipped about X. The fourth residual reads 5 in both
// cases, so the flip does not change the sign of the offset.
TEST(JointConditions, PlanarOffsetAlongZIsItsOnePositionResidual) {
  const math::Matrix4 above = math::Matrix4::translation({0, 0, 5});
  for (const math::Matrix4& turn : {math::Matrix4{}, math::Matrix4::rotation({1, 0, 0}, M_PI)}) {
    const std::vector<Dual> r = conditions(jointFreedoms(JointType::planar), {}, above * turn);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_NEAR(r[3].value, 5, 1e-12);
  }
}

// Each residual here is B's axis minus the target's, times 100. For the X components that gives (0
// - 1) * 100 = -100, and for the Y components (1 - 0) * 100 = 100.
TEST(JointConditions, AxisDifferencesWeighAHundred) {
  const std::vector<Dual> r = conditions(jointFreedoms(JointType::rigid), {}, math::Matrix4::rotationZ(M_PI / 2));
  // B's X is (0, 1, 0) where the target's is (1, 0, 0).
  EXPECT_NEAR(r[0].value, -100, 1e-9);
  EXPECT_NEAR(r[1].value, 100, 1e-9);
}

// The index reads -1 for an angle, 0 and 1 for planar x and y, 0 for a pin-slot slide, and 2 for a
// slider slide and for the cylindrical "Angle" key.
TEST(JointConditions, MotionIndexReadsTheKeyAlone) {
  EXPECT_EQ(motionIndex(JointType::revolute, "angle"), -1);
  EXPECT_EQ(motionIndex(JointType::planar, "x"), 0);
  EXPECT_EQ(motionIndex(JointType::planar, "y"), 1);
  EXPECT_EQ(motionIndex(JointType::pinSlot, "slide"), 0);
  EXPECT_EQ(motionIndex(JointType::slider, "slide"), 2);
  EXPECT_EQ(motionIndex(JointType::cylindrical, "Angle"), 2);
}

// B turned 2.0 against a base turned 0.5 reads 1.5. A turn of 3.5 wraps to 3.5 - 2π. A quarter
// turn about Y sends B's X along the base's Z, which leaves nothing to measure in the base's XY
// plane.
TEST(JointConditions, AngleIsTheTurnOfBsXAboutTheBasesZ) {
  const math::Matrix4 base = math::Matrix4::rotationZ(0.5);
  const Dual angle = jointValueDual(constantDual({}), constantDual(math::Matrix4::rotationZ(2.0)), base, -1);
  EXPECT_NEAR(angle.value, 1.5, 1e-12);
  const Dual wrapped = jointValueDual(constantDual({}), constantDual(math::Matrix4::rotationZ(3.5)), {}, -1);
  EXPECT_NEAR(wrapped.value, 3.5 - 2 * M_PI, 1e-12);
  // Both dot products 0: no angle, no slope.
  const Dual none = jointValueDual(constantDual({}), constantDual(math::Matrix4::rotation({0, 1, 0}, M_PI / 2)), {}, -1);
  EXPECT_EQ(none.value, 0);
  EXPECT_EQ(none.count, 0);
}

TEST(JointConditions, AngleSlopeMatchesAFiniteDifference) {
  // B's X column is set to (cos t, sin t, 0) for the unknown t. With the base turned 0.2, t = 1.1
  // reads 0.9.
  auto angleAt = [](double turn) {
    const double unknowns[] = {turn};
    DualTransform b = constantDual({});
    const Dual c = sketch::numeric::cos(variable(unknowns, 0, 0));
    const Dual s = sketch::numeric::sin(variable(unknowns, 0, 0));
    b.at(0, 0) = c;
    b.at(1, 0) = s;
    return jointValueDual(constantDual({}), b, math::Matrix4::rotationZ(0.2), -1);
  };
  const Dual a = angleAt(1.1);
  EXPECT_NEAR(a.value, 0.9, 1e-12);
  ASSERT_EQ(a.count, 1);
  EXPECT_NEAR(a.partialAt(0), (angleAt(1.1 + 1e-6).value - angleAt(1.1 - 1e-6).value) / 2e-6, 1e-6);
}

// With the base turned a quarter about Z, its X axis is (0, 1, 0) and its Y axis is (-1, 0, 0).
// The offset (3, 4, 5) therefore reads 4, -3 and 5 along the three axes.
TEST(JointConditions, SlideIsTheOffsetAlongTheBasesAxis) {
  const math::Matrix4 base = math::Matrix4::rotationZ(M_PI / 2);
  const DualTransform b = constantDual(math::Matrix4::translation({3, 4, 5}));
  EXPECT_NEAR(jointValueDual(constantDual({}), b, base, 0).value, 4, 1e-12);
  EXPECT_NEAR(jointValueDual(constantDual({}), b, base, 1).value, -3, 1e-12);
  EXPECT_NEAR(jointValueDual(constantDual({}), b, base, 2).value, 5, 1e-12);
}

// Base 1 skips the leading 9. The quaternion's two entries are equal, which for a turn about Z is
// a quarter turn, and a length of 200 or 100 gives the same rotation. The translation's x depends
// on unknown 0 when the base is 0. An all-zero quaternion gives the identity.
TEST(JointConditions, UnknownsPlaceATranslationAndAScaledQuaternion) {
  const double half = std::cos(M_PI / 4);
  // A quarter turn about Z, its quaternion given at twice its length.
  const double unknowns[] = {9, 1, 2, 3, 200 * half, 0, 0, 200 * half};
  const math::Matrix4 m = placementFromUnknowns(unknowns, 1);
  const math::Matrix4 want = math::Matrix4::translation({1, 2, 3}) * math::Matrix4::rotationZ(M_PI / 2);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], want.m[i], 1e-12) << i;
  const double unit[] = {1, 2, 3, 100 * half, 0, 0, 100 * half};
  const DualTransform d = placementDual(unit, 0);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(d.at(r, c).value, want.at(r, c), 1e-12);
  }
  EXPECT_EQ(d.at(0, 3).indexAt(0), 0);
  const double zero[] = {0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(placementFromUnknowns(zero, 0).isIdentity());
}

}  // namespace
}  // namespace torv::kest::assembly
