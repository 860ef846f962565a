/*
 * Tests DualTransform, a 3 by 4 transform whose elements are Duals that each carry a value and
 * sparse derivatives against numbered unknowns. constantDual reads a column-major Matrix4 with no
 * derivatives. variable ties a Dual to the unknown at base plus index, with slope 1. composeDual,
 * transformPointDual, columnDual and dotDual pass derivatives through by the chain rule. The
 * central test compares carried slopes with a central difference.
 */
#include "torv/assembly/dual_transform.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace torv::kest::assembly {
namespace {

// The rotation is applied first and the translation after it.
math::Matrix4 turnedAndMoved(math::Vector3 axis, double angle, math::Vector3 offset) {
  return math::Matrix4::translation(offset) * math::Matrix4::rotation(axis, angle);
}

// A transform turned by the angle held in unknown `index` about Z and moved
// by (1, 2, 3): its elements depend on that one unknown.
DualTransform turnedByUnknown(const double* unknowns, int index) {
  const Dual angle = variable(unknowns, 0, index);
  const Dual c = sketch::numeric::cos(angle);
  const Dual s = sketch::numeric::sin(angle);
  DualTransform t = constantDual(math::Matrix4::translation({1, 2, 3}));
  // These four elements form a rotation about Z in the upper-left block. Dual(0.0) - s gives the
  // negated sine.
  t.at(0, 0) = c;
  t.at(0, 1) = Dual(0.0) - s;
  t.at(1, 0) = s;
  t.at(1, 1) = c;
  return t;
}

// The derivative a Dual holds for unknown `index`; none held reads as 0.
double slopeFor(const Dual& d, int index) {
  // Only the stored entries are scanned, in whatever order the Dual keeps them.
  for (int k = 0; k < d.count; ++k) {
    if (d.indexAt(k) == index) return d.partialAt(k);
  }
  return 0.0;
}

// Composing two constants must match the plain matrix product in the three stored rows and gain no
// derivatives, so count stays 0.
TEST(DualTransform, ConstantsComposeLikeThePlainProduct) {
  const math::Matrix4 a = turnedAndMoved({1, 2, 3}, 0.7, {4, -5, 6});
  const math::Matrix4 b = turnedAndMoved({-2, 0, 1}, -1.3, {0.5, 8, -2});
  const math::Matrix4 product = a * b;
  const DualTransform composed = composeDual(constantDual(a), constantDual(b));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(composed.at(r, c).value, product.at(r, c), 1e-12) << r << "," << c;
      EXPECT_EQ(composed.at(r, c).count, 0);
    }
  }
}

// With m[i] = i + 1 stored column-major, element (r, c) comes from slot c * 4 + r. For example,
// (2, 3) reads slot 14, which holds 15.
TEST(DualTransform, ConstantTakesEachElementFromItsColumnMajorSlot) {
  math::Matrix4 m;
  for (int i = 0; i < 16; ++i) m.m[i] = i + 1;
  const DualTransform t = constantDual(m);
  EXPECT_EQ(t.at(0, 0).value, 1);
  EXPECT_EQ(t.at(1, 0).value, 2);
  EXPECT_EQ(t.at(0, 1).value, 5);
  EXPECT_EQ(t.at(2, 3).value, 15);
}

// With base 2 and index 1 the Dual takes unknowns[3], which is 4.5, and holds slope 1 against
// index 3.
TEST(DualTransform, VariableTakesTheUnknownAfterTheBase) {
  const double unknowns[] = {0, 0, 0, 4.5, 7};
  const Dual v = variable(unknowns, 2, 1);
  EXPECT_EQ(v.value, 4.5);
  ASSERT_EQ(v.count, 1);
  EXPECT_EQ(v.indexAt(0), 3);
  EXPECT_EQ(v.partialAt(0), 1.0);
}

// The derivative of a carried point against a central difference: a fault in
// composing or carrying would show as a wrong slope.
TEST(DualTransform, CarriedPointHasTheSlopeOfItsUnknowns) {
  // Two unknowns each turn one end of the chain about Z, around a fixed middle transform.
  double unknowns[] = {0.4, -0.9};
  const math::Matrix4 middle = turnedAndMoved({0, 1, 1}, 0.3, {2, 0, -1});
  auto carried = [&](const double* u) {
    const DualTransform t = composeDual(composeDual(turnedByUnknown(u, 0), constantDual(middle)),
                                        turnedByUnknown(u, 1));
    return transformPointDual(t, {Dual(1.5), Dual(-2.0), Dual(0.25)});
  };
  const DualTriple point = carried(unknowns);
  // Each slope is compared with (f(u + h) - f(u - h)) / 2h, nudging one unknown at a time.
  const double h = 1e-6;
  for (int k = 0; k < 2; ++k) {
    double up[] = {unknowns[0], unknowns[1]};
    double down[] = {unknowns[0], unknowns[1]};
    up[k] += h;
    down[k] -= h;
    const DualTriple above = carried(up);
    const DualTriple below = carried(down);
    for (int r = 0; r < 3; ++r) {
      EXPECT_NEAR(slopeFor(point[r], k), (above[r].value - below[r].value) / (2 * h), 1e-6) << r << "," << k;
    }
  }
}

// A quarter turn about Z carries X onto Y, so column 0 reads (0, 1, 0). Column 3 holds the
// translation (7, 8, 9).
TEST(DualTransform, ColumnsAreAxisImagesAndTheTranslation) {
  const math::Matrix4 m = turnedAndMoved({0, 0, 1}, M_PI / 2, {7, 8, 9});
  const DualTransform t = constantDual(m);
  const DualTriple x = columnDual(t, 0);
  EXPECT_NEAR(x[0].value, 0, 1e-12);
  EXPECT_NEAR(x[1].value, 1, 1e-12);
  const DualTriple origin = columnDual(t, 3);
  EXPECT_EQ(origin[0].value, 7);
  EXPECT_EQ(origin[2].value, 9);
}

// With a = (x, 2, 0) and x = 3, a·a = 9 + 4 = 13. Its slope is 2x = 6.
TEST(DualTransform, DotOfAVariableWithItselfDoublesItsSlope) {
  const double unknowns[] = {3.0};
  const DualTriple a{variable(unknowns, 0, 0), Dual(2.0), Dual(0.0)};
  const Dual d = dotDual(a, a);
  EXPECT_EQ(d.value, 13.0);
  ASSERT_EQ(d.count, 1);
  EXPECT_EQ(d.partialAt(0), 6.0);
}

}  // namespace
}  // namespace torv::kest::assembly
