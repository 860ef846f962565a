/*
 * Tests Vector2, Vector3 and Matrix4: normalising near zero, exact division, and inverting
 * general, rigid and singular matrices. It also covers column-major storage, the order of
 * products, exact identity checks and the division by w in transformPoint. Both expectNear helpers
 * compare component by component against an absolute tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "torv/math/matrix.hpp"

namespace torv::math {
namespace {

// Tags each failure with the element's index, so the report shows which of the 16 entries differs.
void expectNear(const Matrix4& a, const Matrix4& b, double tol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

void expectNear(Vector3 a, Vector3 b, double tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Vector, NormalisingBelowTheZeroLengthGivesTheZeroVector) {
  EXPECT_EQ((Vector3{0, 0, 0}).normalized(), Vector3{});
  EXPECT_EQ((Vector3{1e-11, 0, 0}).normalized(), Vector3{});
  EXPECT_EQ((Vector3{3, 0, 4}).normalized(), (Vector3{0.6, 0, 0.8}));
  // Together with 1e-11 above, this bounds kZeroLength: 1e-11 lies below it and 1e-10 does not.
  EXPECT_EQ((Vector3{1e-10, 0, 0}).normalized(), (Vector3{1, 0, 0}));
  EXPECT_EQ((Vector2{0, 5e-11}).normalized(), Vector2{});
  EXPECT_EQ((Vector2{0, -2}).normalized(), (Vector2{0, -1}));
}

TEST(Vector, IsNearZeroIsStrictAndFalseForNaN) {
  // The test is strict, so a value equal to the tolerance is not near zero.
  EXPECT_FALSE(isNearZero(1e-9, 1e-9));
  EXPECT_TRUE(isNearZero(-5e-10, 1e-9));
  // NaN compares false with everything, so it never counts as near zero.
  EXPECT_FALSE(isNearZero(std::numeric_limits<double>::quiet_NaN(), 1.0));
}

TEST(Vector, DividedDividesEachComponentAndDoesNotTestForZero) {
  // 49 x (1/49) is not 1 in doubles; 49 / 49 is.
  EXPECT_EQ((Vector3{49, -98, 0}).divided(49), (Vector3{1, -2, 0}));
  EXPECT_NE(49 * (1.0 / 49), 1.0);
  // Division by zero follows IEEE rules: 1/0 is +inf, -1/0 is -inf and 0/0 is NaN.
  const Vector3 byZero = (Vector3{1, -1, 0}).divided(0);
  EXPECT_EQ(byZero.x, std::numeric_limits<double>::infinity());
  EXPECT_EQ(byZero.y, -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(byZero.z));
  EXPECT_EQ(square(-3.0), 9.0);
}

TEST(Matrix4, InverseIsTheSameReadByColumnsOrByRows) {
  Matrix4 a;
  // An invertible matrix written straight into m. Inverting its transpose must give the transpose
  // of its inverse to within 1e-12, whichever index order at() uses.
  const double values[16] = {2, 0.5, 0, 0.1, -1, 3, 0.2, 0, 0.3, 0, 4, -0.2, 5, 6, 7, 1};
  for (int i = 0; i < 16; ++i) a.m[i] = values[i];
  Matrix4 transposed;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) transposed.at(r, c) = a.at(c, r);
  const Matrix4 inv = inverse(a), invT = inverse(transposed);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(invT.at(r, c), inv.at(c, r), 1e-12) << r << ", " << c;
}

TEST(Matrix4, StoresColumnsWithTheTranslationAt12To14) {
  Matrix4 t = Matrix4::translation({1, 2, 3});
  EXPECT_EQ(t.m[12], 1);
  EXPECT_EQ(t.m[13], 2);
  EXPECT_EQ(t.m[14], 3);
  // Element 12 being at(0,3) shows the storage is by columns.
  EXPECT_EQ(t.at(0, 3), 1);
  EXPECT_EQ(t.transformPoint(Vector3{1, 1, 1}), (Vector3{2, 3, 4}));
  // Directions ignore the translation, so (1,1,1) comes back unchanged.
  EXPECT_EQ(t.transformDirection(Vector3{1, 1, 1}), (Vector3{1, 1, 1}));
  EXPECT_EQ(t.transformPoint(Vector2{1, 1}), (Vector2{2, 3}));
}

TEST(Matrix4, ProductAppliesTheRightFactorFirst) {
  const Matrix4 r = Matrix4::rotation({0, 0, 1}, std::numbers::pi / 2);
  const Matrix4 t = Matrix4::translation({10, 0, 0});
  // Rotate first, then move: (1,0,0) -> (0,1,0) -> (10,1,0).
  expectNear((t * r).transformPoint(Vector3{1, 0, 0}), {10, 1, 0}, 1e-12);
  // Move first, then rotate: (1,0,0) -> (11,0,0) -> (0,11,0).
  expectNear((r * t).transformPoint(Vector3{1, 0, 0}), {0, 11, 0}, 1e-12);
}

TEST(Matrix4, InverseOfARigidTransformIsTransposeWithMovedTranslation) {
  const Matrix4 r = Matrix4::rotation({1, 2, 3}, 0.7);
  const Matrix4 a = Matrix4::translation({4, -5, 6}) * r;
  const Matrix4 inv = inverse(a);
  // For a translation times a rotation, the upper 3x3 of the inverse is the transpose of the
  // rotation part. The determinant stays 1 because neither factor changes volume.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(inv.at(i, j), a.at(j, i), 1e-12);
  expectNear(inv.transformPoint(a.transformPoint(Vector3{7, 8, 9})), {7, 8, 9}, 1e-12);
  expectNear(inverse(inv), a, 1e-12);
  expectNear(a * inv, Matrix4{}, 1e-12);
  EXPECT_NEAR(a.determinant(), 1.0, 1e-12);
}

TEST(Matrix4, InverseOfAGeneralMatrixUndoesIt) {
  Matrix4 a;
  const double values[16] = {2, 0.5, 0, 0.1, -1, 3, 0.2, 0, 0.3, 0, 4, -0.2, 5, 6, 7, 1};
  for (int i = 0; i < 16; ++i) a.m[i] = values[i];
  expectNear(a * inverse(a), Matrix4{}, 1e-12);
  expectNear(inverse(a) * a, Matrix4{}, 1e-12);
  Matrix4 same = a;
  // The matrix is passed to its own inverted call, and the result must equal inverse(a) exactly.
  same.inverted(same);
  EXPECT_EQ(same, inverse(a));
}

TEST(Matrix4, InverseOfASingularMatrixIsNotFinite) {
  Matrix4 a;
  // Zeroing row 1 makes the matrix singular. Its inverse is expected to contain some inf or NaN
  // rather than to report an error.
  a.at(1, 0) = a.at(1, 1) = a.at(1, 2) = a.at(1, 3) = 0;
  const Matrix4 inv = inverse(a);
  bool anyNonFinite = false;
  for (double v : inv.m) anyNonFinite |= !std::isfinite(v);
  EXPECT_TRUE(anyNonFinite);
}

TEST(Matrix4, IsIdentityIsExact) {
  EXPECT_TRUE(Matrix4{}.isIdentity());
  for (int i = 0; i < 16; ++i) {
    Matrix4 a;
    // Each element is first moved by one ulp toward 2.0, then set to NaN. Both must break the
    // identity, which shows isIdentity uses no tolerance.
    a.m[i] = std::nextafter(a.m[i], 2.0);
    EXPECT_FALSE(a.isIdentity()) << i;
    a.m[i] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(a.isIdentity()) << i;
  }
}

TEST(Vector, TwoDimensionalHelpers) {
  EXPECT_EQ((Vector2{1, 3}).divided(3), (Vector2{1.0 / 3, 1}));
  // fromAngle(pi/2) is checked as a 3D vector with z 0 so the Vector3 helper can be reused. Its x,
  // about 6e-17, is within 1e-15 of 0.
  expectNear(Vector3{Vector2::fromAngle(std::numbers::pi / 2).x, Vector2::fromAngle(std::numbers::pi / 2).y, 0},
             {0, 1, 0}, 1e-15);
  // The fraction is not clamped: 1.5 runs past b.
  EXPECT_EQ(lerp({0, 2}, {4, 6}, 0.25), (Vector2{1, 3}));
  EXPECT_EQ(lerp({0, 2}, {4, 6}, 1.5), (Vector2{6, 8}));
}

TEST(Matrix4, PointIsDividedByWOnlyWhenWIsNeitherZeroNorOne) {
  Matrix4 a;
  // With the identity elsewhere, m[15] becomes the point's w. A w of 2 halves (2,4,6), while a w
  // of 0 leaves the point undivided.
  a.m[15] = 2;
  EXPECT_EQ(a.transformPoint(Vector3{2, 4, 6}), (Vector3{1, 2, 3}));
  a.m[15] = 0;
  EXPECT_EQ(a.transformPoint(Vector3{2, 4, 6}), (Vector3{2, 4, 6}));
}

TEST(Matrix4, RotationAboutAZeroAxisIsTheIdentity) {
  // A zero axis gives the identity. A non-unit axis such as (0,0,2) turns points like the unit
  // axis (0,0,1).
  EXPECT_TRUE(Matrix4::rotation({}, 1.0).isIdentity());
  expectNear(Matrix4::rotation({0, 0, 2}, std::numbers::pi).transformPoint(Vector3{1, 0, 0}), {-1, 0, 0}, 1e-15);
  EXPECT_EQ(Matrix4::scaling({2, 3, 4}).transformPoint(Vector3{1, 1, 1}), (Vector3{2, 3, 4}));
}

TEST(Matrix4, RotationZTurnsCounterClockwiseAboutPlusZ) {
  // A positive angle turns +x toward +y, and z stays at 5.
  expectNear(Matrix4::rotationZ(std::numbers::pi / 2).transformPoint(Vector3{1, 0, 5}), {0, 1, 5}, 1e-15);
  expectNear(Matrix4::rotationZ(-std::numbers::pi / 2).transformPoint(Vector3{1, 0, 0}), {0, -1, 0}, 1e-15);
}

}  // namespace
}  // namespace torv::math
