/*
 * Tests that parsed expressions evaluate to the right value in base units, and that bad ones fail
 * with the exact error code and message. The `evaluated` helper parses text and then evaluates it
 * against a lookup, a needed dimension and an empty subject, so a parse error and an evaluation
 * error both come back through one Result. `valuesOf` turns a map into a lookup for the tests that
 * read names. The last group drives `evaluateText`, which adds the design's unit to bare numbers;
 * it checks both the stored text and the value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "fixtures.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/params/evaluation.hpp"

namespace torv::kest::params {
namespace {

using testing::expectError;
namespace code = core::code;

// An area as a dimension whose first exponent is 2. The length-squared cases below, such as (2
// mm)^2 giving 4 and 5 in^2, are read with it.
const Dimension kArea{2, 0, 0, 0};

// A lookup over fixed values.
Lookup valuesOf(std::map<std::string, Quantity, std::less<>> values) {
  // The map is moved into the lambda, so the lookup owns its values. The transparent std::less<>
  // comparator lets find take the string_view without building a std::string.
  return [values = std::move(values)](std::string_view name) -> core::Result<Quantity> {
    auto it = values.find(name);
    // Unknown names fail with notFound and the quoted name, the same message noParameters gives
    // below.
    if (it == values.end()) return core::notFound("unknown parameter " + core::quoted(name));
    return it->second;
  };
}

// The subject is left empty, so dimension messages read "this value needs ...", as the last
// refusal case shows.
core::Result<Quantity> evaluated(const std::string& text, Dimension needed = kNumber, const Lookup& lookup = noParameters()) {
  auto e = Expression::parse(text);
  if (core::isError(e)) return core::errorOf(e);
  return core::valueOf(e).evaluate(lookup, needed, "");
}

TEST(Evaluation, Values) {
  const double pi = std::numbers::pi;
  // Lengths come back in millimetres and angles in radians. For example 5' 6" is 66 inches, or 66
  // * 25.4. The if cases show that only the chosen branch is computed, since the 1 / 0 in the
  // other branch does no harm. The powers show that -2^2 is -(2^2), 2^3^2 is 2^9, and an exponent
  // of 2 + 1e-13 still counts as whole for a length. round sends halves away from zero, in both
  // directions.
  const struct {
    const char* text;
    Dimension d;
    double value;
  } cases[] = {
      {"if(1 > 0; 2; 1 / 0)", kNumber, 2},
      {"(2 mm)^(2 + 1e-13)", kArea, 4},
      {"min(2 mm; 1 mm; 1 mm)", kLength, 1},
      {"asin(0.5)", kAngle, pi / 6},
      {"atan2(1; 1)", kAngle, pi / 4},
      {"round(2.5)", kNumber, 3},
      {"round(-2.5)", kNumber, -3},
      {"2 < 3", kNumber, 1},
      {"(2 + 3) mm", kLength, 5},
      {"5 in^2", kArea, 5 * 25.4 * 25.4},
      {"(2 mm) mm", kArea, 2},
      {"5' 6\"", kLength, 66 * 25.4},
      {"-2^2", kNumber, -4},
      {"2^3^2", kNumber, 512},
      {"2^-1", kNumber, 0.5},
      {"10 - 2 - 3", kNumber, 5},
      {"12 / 2 / 3", kNumber, 2},
      {"deg * 180", kAngle, pi},
      {"sign(-3 mm)", kNumber, -1},
      {"abs(-3 mm)", kLength, 3},
      {"sqrt(16 mm^2)", kLength, 4},
      {"pow(2 mm; 2)", kArea, 4},
      {"1 == 1", kNumber, 1},
      {"1 != 1", kNumber, 0},
      {"if(0; 1 / 0; 3)", kNumber, 3},
      {"max(1 N; 2 N) / 1000", Dimension{1, 0, 1, -2}, 2},
      {"log10(1000)", kNumber, 3},
      {"5. + .5", kNumber, 5.5},
      {"1E2 - 1e-1", kNumber, 99.9},
  };
  // ASSERT_FALSE returns from the whole test, so the first case that fails to evaluate hides the
  // cases after it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = evaluated(c.text, c.d);
    ASSERT_FALSE(core::isError(r)) << core::errorOf(r).message;
    // EXPECT_DOUBLE_EQ allows a few units in the last place, which covers results such as
    // asin(0.5) against pi / 6.
    EXPECT_DOUBLE_EQ(core::valueOf(r).value, c.value);
  }
}

TEST(Evaluation, Refusals) {
  // Every case is evaluated as a plain number with no parameters. An unknown name fails even in
  // the branch of if that is not chosen, while a division by zero there does not. Both branches of
  // if must still agree in kind, whichever one is chosen. With sqrt(1/0; 9), the error in a value
  // is reported before the wrong count, but if(1/0; 2) reports the count first. A base with a unit
  // accepts only whole powers, and 65 is refused as well.
  const struct {
    const char* text;
    int code;
    const char* says;
  } cases[] = {
      {"1 / 0", code::notComputable, "division by zero"},
      {"if(1 > 0; 2; nosuch)", code::notFound, "unknown parameter \"nosuch\""},
      {"if(5 mm; 1; 2)", code::refused, "the condition of if must be a comparison or a number, not a length"},
      {"if(1; 2 mm; 3 deg)", code::refused, "the two results of if must measure the same thing, not a length and an angle"},
      {"if(0; 2 mm; 3 deg)", code::refused, "the two results of if must measure the same thing, not a length and an angle"},
      {"(-8)^(1/3)", code::notComputable, "a negative number cannot be raised to a power that is not whole"},
      {"0^-1", code::notComputable, "zero cannot be raised to a negative power"},
      {"(2 mm)^0.5", code::notComputable, "a length can only be raised to a whole power"},
      {"(2 mm)^65", code::notComputable, "a length can only be raised to a whole power"},
      {"(2 mm)^(1/0)", code::notComputable, "division by zero"},
      {"2^(1 mm)", code::refused, "an exponent must be a number, not a length"},
      {"sqrt(4; 9)", code::refused, "sqrt takes 1 value, 2 given (separate values with ;)"},
      {"sqrt(1/0; 9)", code::notComputable, "division by zero"},
      {"atan2(1)", code::refused, "atan2 takes 2 values, 1 given (separate values with ;)"},
      {"if(1; 2)", code::refused, "if takes 3 values, 2 given (separate values with ;)"},
      {"if(1/0; 2)", code::refused, "if takes 3 values, 2 given (separate values with ;)"},
      {"min(3)", code::refused, "min needs at least 2 values (separate values with ;)"},
      {"pow(2)", code::refused, "pow takes 2 values, 1 given (separate values with ;)"},
      {"max(2 mm; 3 deg)", code::refused, "max needs values of one kind, not a length and an angle"},
      {"sin(30)", code::refused, "sin needs an angle, not a number (write the unit, as in sin(30 deg) or sin(0.5 rad))"},
      {"asin(2)", code::notComputable, "asin needs a number from -1 to 1"},
      {"atan2(0 mm; 0 mm)", code::notComputable, "atan2 of zero and zero has no direction"},
      {"atan2(1 mm; 1)", code::refused, "atan2 needs two values of one kind, not a length and a number"},
      {"ln(0)", code::notComputable, "ln needs a number above zero"},
      {"floor(2.5 mm)", code::refused, "floor needs a number, not a length (divide by a unit first, as in floor(x / 1 mm))"},
      {"2 mm < 3 deg", code::refused, "cannot compare a length with an angle"},
      {"exp(1000)", code::notComputable, "the result of exp is not a finite number"},
      {"1e200 * 1e200", code::notComputable, "the result of the multiplication is not a finite number"},
      {"1e308 ft", code::notComputable, "the result of the unit conversion is not a finite number"},
      {"1e308'", code::notComputable, "the result of the unit conversion is not a finite number"},
      {"(1e300) um^-64", code::notComputable, "the result of the unit conversion is not a finite number"},
      {"2 mm + 3", code::refused, "cannot add a number to a length"},
      {"5 mm", code::refused, "this value needs a number, not a length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // expectError compares both the code and the whole message text.
    expectError(evaluated(c.text), c.code, c.says);
  }
}

TEST(Evaluation, EmptyExpressionNeedsAValue) {
  // A default-constructed Expression has nothing to evaluate and is refused with a message, not
  // treated as zero.
  expectError(Expression().evaluate(noParameters(), kNumber, ""), code::refused, "a value is needed");
  expectError(noParameters()("Width"), code::notFound, "unknown parameter \"Width\"");
  // An empty Lookup object behaves like noParameters: the name is reported as unknown.
  expectError(evaluated("w", kNumber, Lookup()), code::notFound, "unknown parameter \"w\"");
}

TEST(Evaluation, SubjectNamesTheValueInDimensionMessages) {
  auto e = core::valueOf(Expression::parse("30 deg"));
  // The subject text goes in front of "needs" as given, quotes included, in place of "this value".
  expectError(e.evaluate(noParameters(), kLength, "\"a\""), code::refused, "\"a\" needs a length, not an angle");
}

TEST(Evaluation, LongSumDoesNotExhaustTheStack) {
  std::string sum = "1";
  while (sum.size() + 2 <= 20000) sum += "+1";
  auto r = evaluated(sum);
  ASSERT_FALSE(core::isError(r));
  EXPECT_EQ(core::valueOf(r).value, static_cast<double>((sum.size() + 1) / 2));
}

TEST(EvaluateText, InsertsDesignUnitsIntoBareNumbers) {
  // x is a length of 2 mm, so comparing x with a bare number or adding one makes that number a
  // length too.
  const Lookup lookup = valuesOf({{"x", Quantity{2, kLength}}, {"Count", Quantity{2, kNumber}}});
  const auto mm = testing::millimetreDesign();
  const struct {
    const char* text;
    Dimension d;
    const char* stored;
    double value;
  } cases[] = {
      {"5", kLength, "5 mm", 5},
      {"-5", kLength, "-5 mm", -5},
      {"2*3", kLength, "(2*3) mm", 6},
      {"-(2+3)", kLength, "-(2+3) mm", -5},
      {"PI", kLength, "(PI) mm", std::numbers::pi},
      {"if(Count > 1; 2; 3)", kLength, "if(Count > 1; 2 mm; 3 mm)", 2},
      {"x + 2", kLength, "x + 2 mm", 4},
      {"x < 5", kNumber, "x < 5 mm", 1},
      {"2*3 + x", kLength, "(2*3) mm + x", 8},
      {"5 mm + 3", kLength, "5 mm + 3 mm", 8},
      {"sin(30)", kNumber, "sin(30 deg)", 0.5},
      {"min(x; 1)", kLength, "min(x; 1 mm)", 1},
      {"90", kAngle, "90 deg", std::numbers::pi / 2},
      {"5", kNumber, "5", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = evaluateText(c.text, c.d, mm, lookup);
    ASSERT_FALSE(core::isError(r)) << core::errorOf(r).message;
    EXPECT_EQ(core::valueOf(r).expression.text(), c.stored);
    // The expected values are in base units, so 90 stored as an angle is pi / 2 radians.
    EXPECT_NEAR(core::valueOf(r).value.value, c.value, 1e-12);
  }
}

TEST(EvaluateText, BareNumberInAnInchDesign) {
  auto r = evaluateText("5", kLength, testing::inchDesign(), noParameters());
  ASSERT_FALSE(core::isError(r));
  EXPECT_EQ(core::valueOf(r).expression.text(), "5 in");
  // 5 inches is 127 millimetres exactly.
  EXPECT_EQ(core::valueOf(r).value.value, 127);
  // No unit is inserted to make a bare number an area, so the kind mismatch is refused.
  expectError(evaluateText("5", kArea, testing::inchDesign(), noParameters()), code::refused,
              "this value needs an area, not a number");
  // The branch of if that is not chosen, which holds 1 / 0, is not computed here either.
  auto guarded = evaluateText("if(1 > 0; 2; 1 / 0)", kNumber, testing::inchDesign(), noParameters());
  ASSERT_FALSE(core::isError(guarded));
  EXPECT_EQ(core::valueOf(guarded).value.value, 2);
}

TEST(EvaluateText, UnderACommaLocaleNumbersStillUseAPeriod) {
  // CommaLocale switches to a locale that writes decimals with a comma, if one is installed.
  testing::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale is installed";
  auto r = evaluateText("2.5 + 0.25", kLength, testing::millimetreDesign(), noParameters());
  ASSERT_FALSE(core::isError(r));
  // Both reading and writing keep the period, whatever the locale.
  EXPECT_EQ(core::valueOf(r).expression.text(), "(2.5 + 0.25) mm");
  EXPECT_EQ(core::valueOf(r).value.value, 2.75);
}

}  // namespace
}  // namespace torv::kest::params
