/*
 * Checks how ViewCamera turns an eye offset from its target, a wanted up direction and a roll into
 * its forward and right axes. These feed a view matrix whose rows 0 to 2 are right, true up and
 * forward, and which moves the target to the origin. Worked cases cover the isometric view and the
 * fallbacks used when up lies along the line of sight.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "torv/math/view_camera.hpp"

namespace torv::math {
namespace {

void expectClose(Vector3 a, Vector3 b, double tol = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(ViewCamera, DefaultLooksDownFromAbove) {
  const ViewCamera c;
  EXPECT_EQ(c.forward(), (Vector3{0, 0, 1}));
  EXPECT_EQ(c.right(), (Vector3{1, 0, 0}));
  EXPECT_TRUE(c.viewMatrix().isIdentity());
  EXPECT_TRUE(c.nearAtEye);
  EXPECT_EQ(c.focalLength, 50);
}

TEST(ViewCamera, IsoViewHasZUpInThePicture) {
  ViewCamera c;
  c.eye = {1, -1, 1};
  c.up = {0, 0, 1};
  const double r3 = std::sqrt(3.0), r2 = std::sqrt(2.0), r6 = std::sqrt(6.0);
  expectClose(c.forward(), {1 / r3, -1 / r3, 1 / r3});
  // right is up × forward normalised: z × (1, −1, 1) = (1, 1, 0), over √2; true up is forward ×
  // right = (−1, 1, 2), over √6.
  expectClose(c.right(), {1 / r2, 1 / r2, 0});
  const Matrix4 m = c.viewMatrix();
  expectClose({m.at(1, 0), m.at(1, 1), m.at(1, 2)}, {-1 / r6, 1 / r6, 2 / r6});
  EXPECT_EQ(m.at(3, 0), 0);
  EXPECT_EQ(m.at(3, 3), 1);
}

TEST(ViewCamera, TargetGoesToTheOriginAndTheEyeSideToPositiveZ) {
  ViewCamera c;
  c.eye = {0, -3, 0};
  c.up = {0, 0, 1};
  c.target = {1, 2, 3};
  const Matrix4 m = c.viewMatrix();
  expectClose(m.transformPoint(c.target), {0, 0, 0});
  // The eye is an offset from the target, so target + eye lands at its length, 3, along +z.
  expectClose(m.transformPoint(c.target + c.eye), {0, 0, 3});
  // Looking from the front, +x of the design is to the right and +z up.
  expectClose(m.transformDirection({1, 0, 0}), {1, 0, 0});
  expectClose(m.transformDirection({0, 0, 1}), {0, 1, 0});
}

TEST(ViewCamera, DegenerateDirectionsFallBack) {
  ViewCamera zeroEye;
  zeroEye.eye = {0, 0, 1e-11};
  // A nearly zero eye still gives forward +z.
  EXPECT_EQ(zeroEye.forward(), (Vector3{0, 0, 1}));

  ViewCamera upAlongEye;
  upAlongEye.up = {0, 0, 5};
  // The wanted up gives way to +x: right = x cross z.
  EXPECT_EQ(upAlongEye.right(), (Vector3{0, -1, 0}));

  ViewCamera sideways;
  sideways.eye = {1, 0, 0};
  sideways.up = {1, 0, 0};
  EXPECT_EQ(sideways.right(), (Vector3{1, 0, 0}));
  const Matrix4 m = sideways.viewMatrix();
  // With both the wanted up and the +x fallback along the line of sight, right comes out +x and
  // the true-up row is zero.
  EXPECT_EQ((Vector3{m.at(1, 0), m.at(1, 1), m.at(1, 2)}), Vector3{});
}

TEST(ViewCamera, RollTurnsRightAboutTheViewDirection) {
  ViewCamera c;
  c.roll = std::numbers::pi / 2;
  // A quarter turn of roll takes right from +x to −y about forward +z.
  expectClose(c.right(), {0, -1, 0});
  const Matrix4 m = c.viewMatrix();
  // True up follows: forward cross right.
  expectClose({m.at(1, 0), m.at(1, 1), m.at(1, 2)}, {1, 0, 0});
}

}  // namespace
}  // namespace torv::math
