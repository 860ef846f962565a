/*
 * Tests of the literal parser, the quantity parser and the number formatters. Most tests are
 * tables that pair an input with the value, unit or exact refusal it must give. parseLiteral reads
 * a signed number with an optional unit or a feet-and-inches form. parseQuantity also demands a
 * dimension and converts the number into base values under a DesignUnits, while formatQuantity and
 * numberText turn values back into text. The formatting checks sit in one plain function so that
 * they run twice: once as the process starts and once under a comma-decimal locale when one is
 * installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "fixtures.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/core/number_text.hpp"
#include "torv/params/literal.hpp"

namespace torv::kest::params {
namespace {

using testing::expectError;
namespace code = core::code;

// Feet and inches come back in inches: 5' is 5 * 12 = 60, and 5' 6" is 66. A leading minus covers
// the whole literal, so -5' 6" is -66, not -54. A bare number, as in " \t12.5\t", has a null unit.
TEST(Literal, ReadsNumbersUnitsAndFeetInches) {
  const struct {
    const char* text;
    double value;
    const Unit* unit;
  } cases[] = {
      {"- 5 mm", -5, millimetre()}, {"5'", 60, inch()},       {"5' 6\"", 66, inch()},
      {"6\"", 6, inch()},           {"-5'", -60, inch()},     {"-5' 6\"", -66, inch()},
      {".5 in", 0.5, inch()},       {"1e3 mm", 1000, millimetre()}, {" \t12.5\t", 12.5, nullptr},
      {"+2 min", 2, unitBySymbol("min")}, {"5 '", 60, inch()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = parseLiteral(c.text);
    // ASSERT leaves the whole test at the first case that errs, so valueOf is never reached on an
    // error result.
    ASSERT_FALSE(core::isError(r)) << core::errorOf(r).message;
    EXPECT_EQ(core::valueOf(r).value, c.value);
    EXPECT_EQ(core::valueOf(r).unit, c.unit);
  }
}

// Each message quotes the input with its outer blanks removed. The all-blank input has nothing to
// quote and gets its own message. Only the near miss "Kg" earns a suggestion.
TEST(Literal, RefusalsQuoteTheTrimmedLiteral) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"   ", "a value is needed"},
      {"--5", "\"--5\": a number is expected after the sign"},
      {"-", "\"-\": a number is expected after the sign"},
      {"12,5", "\"12,5\": write the decimal separator as a period (12.5, not 12,5)"},
      {"5 Kg", "\"5 Kg\": unknown unit \"Kg\" (did you mean kg?)"},
      {"5 millimetre", "\"5 millimetre\": unknown unit \"millimetre\""},
      {"5 mm^2", "\"5 mm^2\": unknown unit \"mm^2\""},
      {"5' 6", "\"5' 6\": the inches must end with \" (as in 5' 6\")"},
      {"5' x\"", "\"5' x\"\": inches are expected after the feet (as in 5' 6\")"},
      {"5' +6\"", "\"5' +6\"\": inches are expected after the feet (as in 5' 6\")"},
      {"5' -6\"", "\"5' -6\"\": the inches after the feet cannot be negative"},
      {"1e999", "\"1e999\": this is not a number"},
      {"mm", "\"mm\": this is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    expectError(parseLiteral(c.text), code::refused, c.says);
  }
}

// Finite as written, but feet times 12 (and the inches added) overflow.
TEST(Literal, FeetThatOverflowAreTooLarge) {
  // 1e308' is 1.2e309 inches, past the largest double of about 1.8e308. 1.7e308' 0" already
  // overflows on the feet, although the inches add nothing.
  for (const char* text : {"1e308'", "-1e308'", "1e307' 1e308\"", "1.7e308' 0\""}) {
    SCOPED_TRACE(text);
    expectError(parseLiteral(text), code::refused, "the value is too large");
    // parseQuantity passes the same refusal through unchanged.
    expectError(parseQuantity(text, kLength, testing::millimetreDesign()), code::refused, "the value is too large");
  }
  // At the edge, 1e306 * 12 = 1.2e307 is still finite and is accepted.
  EXPECT_EQ(core::valueOf(parseLiteral("1e306'")).value, 1.2e307);
}

TEST(Literal, QuantityOfANeededDimension) {
  const auto inchDesign = testing::inchDesign();
  // The dimension message also quotes the trimmed text, not " 5 deg ".
  expectError(parseQuantity(" 5 deg ", kLength, inchDesign), code::refused,
              "\"5 deg\" is an angle, but a length is needed");
  // A bare number takes the design's length unit, and base lengths are millimetres: 5 in becomes 5
  // * 25.4 = 127.
  EXPECT_EQ(core::valueOf(parseQuantity("5", kLength, inchDesign)).value, 127);
  // For an area, the bare number takes the length unit squared: 2 in^2 = 2 * 25.4 * 25.4 =
  // 1290.32.
  EXPECT_EQ(core::valueOf(parseQuantity("2", Dimension{2, 0, 0, 0}, inchDesign)).value, 2 * 25.4 * 25.4);
  EXPECT_EQ(core::valueOf(parseQuantity("90", kNumber, inchDesign)).value, 90);
  EXPECT_EQ(core::valueOf(parseQuantity("1", Dimension{1, 0, 1, -2}, testing::millimetreDesign())).value, 1);
  DesignUnits metre = testing::millimetreDesign();
  metre.length = unitBySymbol("m");
  // 1e300 m^3 is 1e300 * 1e9 = 1e309 mm^3, which overflows although the text is finite.
  expectError(parseQuantity("1e300", Dimension{3, 0, 0, 0}, metre), code::refused, "the value is too large");
  // A finite number can still overflow when it is turned into base units.
  expectError(parseQuantity("1e308 m", kLength, metre), code::refused, "the value is too large");
  // A bare number under a metre design overflows the same way as an explicit "m": 1e308 * 1000 =
  // 1e311.
  expectError(parseQuantity("1e308", kLength, metre), code::refused, "the value is too large");
  DesignUnits noMass = metre;
  noMass.mass = nullptr;
  // A design with no mass unit is accepted, and the bare 3 still gives 3.
  EXPECT_EQ(core::valueOf(parseQuantity("3", kMass, noMass)).value, 3);
}

// In the options braces, the cases show the first field adding the unit label, the middle one
// fixing the decimals, and the last one dropping trailing zeros. The cases with -1 show no fixed
// decimals.
void checkFormatting() {
  const auto in = testing::inchDesign();
  const auto mm = testing::millimetreDesign();
  const Quantity inchLength{25.4, kLength};
  EXPECT_EQ(formatQuantity(inchLength, in, {false, 3, false}), "1.000");
  EXPECT_EQ(formatQuantity(inchLength, in, {false, 3, true}), "1");
  EXPECT_EQ(formatQuantity(inchLength, in, {true, 3, true}), "1 in");
  // Values too small for three decimals switch to exponent form with two decimals instead of
  // printing 0.000.
  EXPECT_EQ(formatQuantity({0.0001, kLength}, mm, {false, 3, false}), "1.00e-04");
  EXPECT_EQ(formatQuantity({-0.0004, kLength}, mm, {false, 3, false}), "-4.00e-04");
  // A negative zero prints without its sign, while a small negative such as -0.0001 keeps it.
  EXPECT_EQ(formatQuantity({-0.0, kLength}, mm, {false, 3, false}), "0.000");
  EXPECT_EQ(formatQuantity({-0.0, kLength}, mm, {false, 3, true}), "0");
  EXPECT_EQ(formatQuantity({-0.0001, kLength}, mm, {false, 3, true}), "-1.00e-04");
  // Large values also go to exponent form; 1.23456789012345e15 keeps 12 significant digits.
  EXPECT_EQ(formatQuantity({1e16, kLength}, mm, {false, 3, false}), "1e+16");
  EXPECT_EQ(formatQuantity({1.23456789012345e15, kLength}, mm, {false, 3, false}), "1.23456789012e+15");
  // 1290.32 mm^2 in the inch design is 1290.32 / 25.4^2 = 2 in^2. The base angle is the radian, so
  // pi/2 shows as 90 deg.
  EXPECT_EQ(formatQuantity({1290.32, Dimension{2, 0, 0, 0}}, in, {true, -1, true}), "2 in^2");
  EXPECT_EQ(formatQuantity({std::numbers::pi / 2, kAngle}, mm, {true, -1, true}), "90 deg");
  EXPECT_EQ(formatQuantity({1000, Dimension{1, 0, 1, -2}}, mm, {true, 2, false}), "1000.00 mm*kg/s^2");
  EXPECT_EQ(numberText(-0.0), "0");
  EXPECT_EQ(numberText(0.1), "0.1");
  EXPECT_EQ(numberText(1e21), "1e+21");
  EXPECT_EQ(numberText(123.456), "123.456");
  // numberText keeps 1000 plain but writes 1e8 and 1e-4 in exponent form.
  EXPECT_EQ(numberText(100000000), "1e+08");
  EXPECT_EQ(numberText(0.0001), "1e-04");
  EXPECT_EQ(numberText(1000), "1000");
  EXPECT_EQ(numberText(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(core::valueOf(parseLiteral("12.5 mm")).value, 12.5);
  // 0.1 + 0.2 carries noise in the 17th digit; rounding to 15 significant digits gives back 0.3.
  EXPECT_EQ(roundTo15Digits(0.30000000000000004), 0.3);
  EXPECT_EQ(roundTo15Digits(0.1 + 0.2), 0.3);
  // snapTo15Digits turns 1e-13 into zero, drops the sign of -1e-13 and clears the noise on
  // 2.0000000000004. It leaves 1e300 as it is.
  EXPECT_EQ(snapTo15Digits(1e-13), 0.0);
  EXPECT_FALSE(std::signbit(snapTo15Digits(-1e-13)));
  EXPECT_EQ(snapTo15Digits(2.0000000000004), 2.0);
  EXPECT_EQ(snapTo15Digits(1e300), 1e300);
  // An explicit unit overrides the design's unit. A null unit uses the design's: pi/6 rad gives 30
  // deg.
  EXPECT_EQ(Quantity({25.4, kLength}).valueIn(mm, inch()), 1.0);
  EXPECT_EQ(Quantity({1290.32, Dimension{2, 0, 0, 0}}).valueIn(in, nullptr), 2.0);
  EXPECT_EQ(Quantity({std::numbers::pi / 6, kAngle}).valueIn(mm, nullptr), 30.0);
}

TEST(NumberText, FormatsAndRoundsWithAPeriod) { checkFormatting(); }

// The locale switch changes the decimal point used by the C library's locale-aware number
// routines. This run expects every formatted and parsed value to keep the period anyway.
TEST(NumberText, IgnoresACommaDecimalLocale) {
  testing::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale is installed";
  checkFormatting();
}

TEST(Literal, UnitLabels) {
  const auto mm = testing::millimetreDesign();
  EXPECT_EQ(unitLabel(kNumber, mm), "");
  // A negative power goes below a slash, with 1 as the numerator when nothing stands above it.
  EXPECT_EQ(unitLabel(Dimension{0, 0, 0, -1}, mm), "1/s");
  EXPECT_EQ(unitLabel(Dimension{-3, 0, 1, 0}, mm), "kg/mm^3");
  DesignUnits noTime = mm;
  noTime.time = nullptr;
  // With no time unit, the s^-2 factor is left out of the label altogether.
  EXPECT_EQ(unitLabel(Dimension{1, 0, 1, -2}, noTime), "mm*kg");
}

}  // namespace
}  // namespace torv::kest::params
