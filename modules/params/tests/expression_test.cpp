/*
 * Tests the expression parser: its refusals with exact messages and 1-based columns, the node
 * shapes it builds, its limits of 48 nesting levels and 20000 bytes, its sorted list of names, the
 * shared empty expression, whole-name replacement and the rules for parameter names. `rootOf`
 * reads the node that impl().root points at. `parsed` records a parse failure without stopping the
 * test and returns an empty Expression in its place.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/params/expression.hpp"

namespace torv::kest::params {
namespace {

using testing::expectError;
using Node = Expression::Node;
namespace code = core::code;

// Needs a non-empty expression: an empty one has root -1, which is not a valid index.
const Node& rootOf(const Expression& e) { return e.impl().nodes[e.impl().root]; }

Expression parsed(const std::string& text) {
  auto r = Expression::parse(text);
  EXPECT_FALSE(core::isError(r)) << text << ": " << core::errorOf(r).message;
  return core::isError(r) ? Expression() : core::valueOf(r);
}

TEST(ExpressionParser, ErrorsNameTheirColumn) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"", "a value is needed"},
      {"   ", "a value is needed"},
      {"2 +", "the expression ends where a value is expected"},
      {"2 = 3", "\"=\" at column 3: write == to compare two values"},
      {"2 ! 3", "\"!\" at column 3: write != for \"is not equal to\""},
      {"12,5", "\",\" at column 3: write decimals with a period (12.5) and separate a function's values with ;"},
      {"2 # 3", "unexpected \"#\" at column 3"},
      {"1 < 2 < 3", "comparisons cannot be chained (at column 7); compare two values at a time"},
      {"(2 + 3", "\"(\" at column 1 is never closed"},
      {"2 + 3)", "\")\" at column 6 has no matching \"(\""},
      {"2; 3", "\";\" at column 2 is only used between a function's values"},
      {"()", "the parentheses at column 1 are empty"},
      {"max(2;)", "a value is expected before \")\" at column 7"},
      {"max(2", "\"(\" at column 4 is never closed"},
      {"sqrt 4", "sqrt at column 1 needs its value in parentheses: sqrt(...)"},
      {"sqrt()", "sqrt at column 1 needs a value"},
      {"foo(2)", "unknown function \"foo\" at column 1"},
      {"2 x", "\"x\" at column 3 is not a unit; an operator is missing before it"},
      {"2 Kg", "unknown unit \"Kg\" at column 3 (did you mean kg?)"},
      {"2 sqrt", "an operator is missing before \"sqrt\" at column 3"},
      {"2 mm(3)", "an operator is missing before \"mm\" at column 3"},
      {"x'", "an operator is missing before \"'\" at column 2"},
      {"2 * *", "a value is expected at column 5, not \"*\""},
      {"1e999", "the number at column 1 is too large or not a number"},
      {"2e", "\"e\" at column 2 is not a unit; an operator is missing before it"},
      {"5 mm mm", "an operator is missing before \"mm\" at column 6"},
      {"2 \xc3\xa9", "unexpected \"\xc3\" at column 3"},
      {"x y", "an operator is missing before \"y\" at column 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    expectError(Expression::parse(c.text), code::refused, c.says);
  }
}

TEST(ExpressionParser, UnitsTakeWholePowersWrittenWithDigits) {
  const Expression squareText = parsed("5 mm^2");
  const Node& square = rootOf(squareText);
  EXPECT_EQ(square.kind, Node::withUnit);
  // "5 mm^2" is a single node: the power is stored on the unit, and the node covers all six bytes.
  EXPECT_EQ(square.unitPower, 2);
  EXPECT_EQ(square.end, 6);
  EXPECT_EQ(rootOf(parsed("5 mm^-2")).unitPower, -2);
  // Zero, 65, a decimal power and a parenthesised base are not unit powers. They become a general
  // raising operation, decided when the expression is evaluated.
  for (const char* text : {"5 mm^65", "5 mm^0", "5 mm^2.0", "(5 mm)^2"}) {
    SCOPED_TRACE(text);
    const Expression e = parsed(text);
    EXPECT_EQ(rootOf(e).op, Node::raised);
    EXPECT_EQ(rootOf(e).kind, Node::operation);
  }
}

TEST(ExpressionParser, FeetAndInches) {
  const Expression bothText = parsed("5' 6\"");
  const Node& both = rootOf(bothText);
  // Feet and inches make a single node that holds both numbers; an inches-only value has 0 feet.
  EXPECT_EQ(both.kind, Node::feetInches);
  EXPECT_EQ(both.number, 5);
  EXPECT_EQ(both.inches, 6);
  EXPECT_EQ(both.end, 5);
  const Expression inchesText = parsed("6\"");
  const Node& inchesOnly = rootOf(inchesText);
  EXPECT_EQ(inchesOnly.kind, Node::feetInches);
  EXPECT_EQ(inchesOnly.number, 0);
  EXPECT_EQ(inchesOnly.inches, 6);
  EXPECT_EQ(parsed("5' 6\"").impl().nodes.size(), 1u);
}

TEST(ExpressionParser, PrecedenceAndGrouping) {
  // -2^2 is -(2^2); 2^3^2 is 2^(3^2).
  const Expression neg = parsed("-2^2");
  EXPECT_EQ(rootOf(neg).kind, Node::sign);
  const Expression tower = parsed("2^3^2");
  EXPECT_EQ(rootOf(tower).op, Node::raised);
  EXPECT_EQ(tower.impl().nodes[rootOf(tower).children[1]].op, Node::raised);
  const Expression chain = parsed("a - b - c");
  // Subtraction groups to the left: the root's left child is a - b.
  EXPECT_EQ(chain.impl().nodes[rootOf(chain).children[0]].op, Node::minus);
  // A name makes a node non-constant, while PI, numbers and units keep it constant.
  EXPECT_FALSE(rootOf(chain).constant);
  EXPECT_TRUE(rootOf(parsed("2 * PI + 1 mm")).constant);
}

// For example, nested(2, "(", ")") gives "((1))".
std::string nested(int depth, const std::string& open, const std::string& close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += "1";
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST(ExpressionParser, NestingStopsAtFortyEightLevels) {
  const std::string tooDeep = "the expression is nested too deeply (more than 48 levels)";
  // 47 wrapping parentheses or signs parse, and 48 fail.
  EXPECT_FALSE(core::isError(Expression::parse(nested(47, "(", ")"))));
  expectError(Expression::parse(nested(48, "(", ")")), code::refused, tooDeep);
  EXPECT_FALSE(core::isError(Expression::parse(nested(47, "-", ""))));
  expectError(Expression::parse(nested(48, "-", "")), code::refused, tooDeep);
  // Cut to 20000 bytes, this text is nothing but opening parentheses. It is refused for depth, not
  // for length or for a paren that is never closed.
  expectError(Expression::parse(nested(100000 / 3, "(", ")").substr(0, 20000)), code::refused, tooDeep);
}

TEST(ExpressionParser, LengthLimitIsTwentyThousandBytes) {
  std::string sum = "1";
  while (sum.size() + 2 <= 20000) sum += "+1";
  // The loop ends at 19999 bytes with a "1", so a space is appended, giving exactly 20000 bytes,
  // which is allowed; one more byte is refused.
  sum.resize(19999);
  sum += sum.back() == '+' ? "1" : " ";
  ASSERT_EQ(sum.size(), 20000u);
  EXPECT_FALSE(core::isError(Expression::parse(sum)));
  expectError(Expression::parse(sum + " "), code::refused, "an expression may be at most 20000 characters long");
}

TEST(ExpressionParser, NamesAreSortedOnce) {
  const Expression e = parsed("b + a * b - sqrt(c) + mm + PI");
  // Units, constants and function names are not names, and a repeated name is listed once.
  EXPECT_EQ(e.names(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ExpressionParser, EmptyExpressionIsShared) {
  const Expression a, b;
  EXPECT_TRUE(a.isEmpty());
  // Every default Expression shares one Impl, so making one allocates nothing.
  EXPECT_EQ(&a.impl(), &b.impl());
  EXPECT_EQ(a.impl().root, -1);
}

TEST(ExpressionParser, ReplaceNameTouchesOnlyWholeNames) {
  // Only whole identifiers match, so ab, w2 and the unit in "2 min" stay as they are.
  EXPECT_EQ(parsed("b + ab*b").replaceName("b", "len"), "len + ab*len");
  EXPECT_EQ(parsed("sqrt(w) + w2 * 2 min + w").replaceName("w", "width"), "sqrt(width) + w2 * 2 min + width");
  EXPECT_EQ(parsed("max(s; 2 s)").replaceName("s", "t"), "max(s; 2 s)");  // s is the second
}

TEST(ParameterName, Problems) {
  const struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"Width_2", ""},
      {"pi", ""},
      {"Sqrt", ""},
      {"Mm2", ""},
      {"", "a name is needed"},
      {"2x", "a name must start with a letter or an underscore"},
      {"a-b", "a name may hold letters, digits and underscores only"},
      {"mm", "\"mm\" is a unit and cannot be a name"},
      {"min", "\"min\" is a unit and cannot be a name"},
      {"if", "\"if\" is a function and cannot be a name"},
      {"PI", "\"PI\" is a constant and cannot be a name"},
  };
  for (const auto& c : cases) EXPECT_EQ(nameProblem(c.name), c.says) << c.name;
}

}  // namespace
}  // namespace torv::kest::params
