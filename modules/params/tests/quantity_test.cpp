/*
 * Tests the params module: the unit table and its exact-symbol lookups, validation of a design's
 * units, the wording of dimension names, and arithmetic on dimensioned quantities. Each failing
 * case goes through expectError, which checks both the error code and the exact message.
 * Dimensions are written {length, angle, mass, time}, as the naming cases show. Code refused marks
 * a meaningless dimension or exponent, and code notComputable marks an undefined or non-finite
 * result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/params/quantity.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::params {
namespace {

using testing::expectError;
namespace code = core::code;

const Quantity mm5{5, kLength};
// Stored in radians: the degree unit maps 180 to pi, so the base angle unit is the radian.
const Quantity deg3{3 * std::numbers::pi / 180, kAngle};

TEST(UnitTable, SymbolsMatchExactlyAndInTableOrder) {
  // The index checks below depend on this count and order.
  ASSERT_EQ(units().size(), 20u);
  EXPECT_EQ(unitBySymbol("mm"), &units()[0]);
  // Lookup is exact: a symbol in the wrong case or a unit's full name finds nothing.
  EXPECT_EQ(unitBySymbol("KG"), nullptr);
  EXPECT_EQ(unitBySymbol("millimetre"), nullptr);
  EXPECT_EQ(units()[19].symbol, "h");
  EXPECT_EQ(units()[3].symbol, "um");
  EXPECT_EQ(unitBySymbol("lbf")->name, "pound-force");
}

// EXPECT_EQ compares doubles exactly, so each conversion must land on the nearest double.
TEST(UnitTable, ExactFactorsGiveTheNearestDoubles) {
  EXPECT_EQ(degree()->toBase(180), std::numbers::pi);
  EXPECT_EQ(degree()->fromBase(std::numbers::pi), 180.0);
  EXPECT_EQ(inch()->toBase(1), 25.4);
  EXPECT_EQ(unitBySymbol("lbf")->toBase(1), 4448.2216152605);
  EXPECT_EQ(unitBySymbol("lb")->toBase(1), 0.45359237);
  EXPECT_EQ(inch()->quantity(2).dimension, kLength);
}

TEST(DesignUnits, UnitForAnswersOnlyTheFourBaseDimensions) {
  const DesignUnits u = testing::inchDesign();
  EXPECT_EQ(u.unitFor(kLength), inch());
  EXPECT_EQ(u.unitFor(kTime), second());
  // An area {2, 0, 0, 0} is derived, not one of the four base dimensions, so it has no design
  // unit.
  EXPECT_EQ(u.unitFor(Dimension{2, 0, 0, 0}), nullptr);
  EXPECT_EQ(u.unitFor(kNumber), nullptr);
}

// The order of checks shows in the cases: length is checked before time, and angle before
// precision.
TEST(DesignUnits, ValidationReportsTheFirstProblem) {
  DesignUnits good = testing::millimetreDesign();
  good.precision = 12;
  EXPECT_FALSE(core::isError(validated(good)));
  const struct {
    void (*spoil)(DesignUnits&);
    const char* says;
  } cases[] = {
      {[](DesignUnits& u) { u.precision = 13; }, "the display precision must be from 0 to 12 decimals"},
      {[](DesignUnits& u) { u.precision = -1; }, "the display precision must be from 0 to 12 decimals"},
      {[](DesignUnits& u) { u.length = degree(), u.time = nullptr; }, "deg is not a unit of length"},
      {[](DesignUnits& u) { u.mass = nullptr; }, "the design has no mass unit"},
      {[](DesignUnits& u) { u.angle = millimetre(), u.precision = 40; }, "mm is not a unit of angle"},
  };
  // Each case starts again from a valid design, so it holds only its own faults.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    DesignUnits u = testing::millimetreDesign();
    c.spoil(u);
    expectError(validated(u), code::refused, c.says);
  }
}

TEST(DimensionName, NamedAndComposedWords) {
  const struct {
    Dimension d;
    const char* words;
  } cases[] = {
      {{0, 0, 0, 0}, "a number"},   {{1, 0, 1, -2}, "a force"},       {{-3, 0, 1, 0}, "a density"},
      {{1, 0, 0, -1}, "length / time"}, {{-1, 0, 0, 0}, "1 / length"}, {{2, 0, 1, -3}, "length^2 * mass / time^3"},
      {{0, 2, 0, 0}, "angle^2"},    {{0, 0, 1, -1}, "mass / time"},   {{0, 0, 0, -2}, "1 / time^2"},
  };
  // Named dimensions take an article; the others put positive exponents over "/", with "1 /" when
  // nothing is left above.
  for (const auto& c : cases) EXPECT_EQ(dimensionName(c.d), c.words);
}

TEST(Quantity, AddingAnAngleToALengthIsRefused) {
  expectError(add(mm5, deg3), code::refused, "cannot add an angle to a length");
  expectError(subtract(mm5, deg3), code::refused, "cannot subtract an angle from a length");
  EXPECT_EQ(core::valueOf(add(mm5, mm5)).value, 10);
}

TEST(Quantity, SumThatOverflowsIsAValueError) {
  const Quantity big{1e308, kLength};
  // 1e308 + 1e308 passes the largest double (about 1.8e308) and becomes infinity.
  expectError(add(big, big), code::notComputable, "the result of the sum is not a finite number");
}

TEST(Quantity, DivisionByZeroIsAValueError) {
  // Negative zero still counts as a zero divisor.
  expectError(divide(mm5, Quantity{-0.0, kNumber}), code::notComputable, "division by zero");
  // Length over length leaves a pure number.
  auto r = divide(Quantity{0, kLength}, mm5);
  ASSERT_FALSE(core::isError(r));
  EXPECT_EQ(core::valueOf(r).value, 0);
  EXPECT_TRUE(core::valueOf(r).dimension.isNumber());
  // NaN is not zero, so this error comes from the finiteness check on the result.
  expectError(divide(mm5, Quantity{NAN, kNumber}), code::notComputable,
              "the result of the division is not a finite number");
}

TEST(Quantity, PowerBoundsTheExponentsAtOneHundred) {
  const Quantity area{2, Dimension{2, 0, 0, 0}};
  // Area^50 gives a length exponent of 100, the largest allowed; area^51 would give 102.
  auto ok = power(area, 50);
  ASSERT_FALSE(core::isError(ok));
  EXPECT_EQ(core::valueOf(ok).dimension.length, 100);
  expectError(power(area, 51), code::refused, "the power is too large");
  expectError(power(Quantity{0, kLength}, -1), code::notComputable, "zero cannot be raised to a negative power");
  expectError(power(Quantity{10, kNumber}, 1000), code::notComputable,
              "the result of the power is not a finite number");
  // Zero to the power 0 gives a dimensionless 1, not an error.
  EXPECT_EQ(core::valueOf(power(Quantity{0, kLength}, 0)).value, 1);
  EXPECT_TRUE(core::valueOf(power(Quantity{0, kLength}, 0)).dimension.isNumber());
  // The most negative int is refused as too large rather than negated.
  expectError(power(mm5, -2147483647 - 1), code::refused, "the power is too large");
}

TEST(Quantity, SquareRootHalvesEvenExponents) {
  auto r = squareRoot(Quantity{16, Dimension{2, 0, 0, 0}});
  ASSERT_FALSE(core::isError(r));
  EXPECT_EQ(core::valueOf(r).value, 4);
  EXPECT_EQ(core::valueOf(r).dimension, kLength);
  // A volume's length exponent of 3 is odd, so it cannot be halved.
  expectError(squareRoot(Quantity{8, Dimension{3, 0, 0, 0}}), code::refused,
              "the square root of a volume has no meaning");
  expectError(squareRoot(Quantity{-4, kNumber}), code::notComputable, "the square root of a negative value");
}

TEST(Quantity, RequireNamesTheSubject) {
  // An empty subject is worded as "this value".
  expectError(require(mm5, kAngle, ""), code::refused, "this value needs an angle, not a length");
  expectError(require(mm5, kAngle, "Depth"), code::refused, "Depth needs an angle, not a length");
  EXPECT_EQ(core::valueOf(require(mm5, kLength, "x")).value, 5);
}

}  // namespace
}  // namespace torv::kest::params
