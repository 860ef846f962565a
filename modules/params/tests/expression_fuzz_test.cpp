// Seeded random sweeps over the readers of outside text: random bytes,
// token soups and mutated valid expressions. Every refusal must be an Error of
// code 1, 2 or 3 in the house message form, and every accepted expression must
// read back to the same value.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/params/evaluation.hpp"
#include "torv/params/expression.hpp"
#include "torv/params/literal.hpp"

namespace torv::kest::params {
namespace {

using testing::Dice;
namespace code = core::code;
using Node = Expression::Node;

// Fragments for the token soups. They mix good tokens with near misses such as "1e", "1e400", "Kg"
// and "foo", bare quotes and comparison halves, and the two bytes of a UTF-8 letter. The
// parentheses are listed twice, so they make up a larger share of the table.
const char* const kTokens[] = {
    "0", "1", "2", "2.5", ".5", "5.", "1e3", "1e", "2e-3", "1e308", "1e400", "0.0", "64", "65", "-", "+", "*", "/", "^",
    "(", ")", ";", "'", "\"", "<", "<=", ">", ">=", "==", "!=", "=", "!", ",", "#", " ", "\t", "\n", "x", "y", "n",
    "z", "big", "nosuch", "_a1", "PI", "pi", "mm", "cm", "m", "um", "in", "ft", "yd", "mil", "deg", "rad", "kg", "g",
    "lb", "oz", "s", "min", "N", "kN", "lbf", "h", "Kg", "MM", "sqrt", "abs", "max", "floor", "ceil", "round",
    "sign", "sin", "cos", "tan", "asin", "acos", "atan", "atan2", "exp", "ln", "log10", "pow", "if", "foo", "(", ")",
    "1e307", "0.1", "180", "\xc3\xa9"};

// Seeds for mutation and a sweep of their own. Several of them parse but cannot be computed or
// overflow, such as "big * big", "1e308 ft" and "(1e300) um^-64". checkText accepts such failures
// as long as they are in the house form.
const char* const kValid[] = {
    "2 * x + 5 mm", "sqrt(x * x)", "if(n > 3; 10 deg; 5 deg)", "5' 6\"", "6\"", "5 mm^2", "5 mm^-2", "(5 mm)^2",
    "2^3^2", "-2^2", "2^-1", "min(2 mm; 1 mm; 1 mm)", "max(x; 3)", "atan2(1; 1)", "asin(0.5)", "sin(30 deg)",
    "pow(2; 10)", "x < 5 mm", "if(x > 0 mm; 1 / n; 0)", "round(-2.5)", "1e3 mm", ".5 in", "(2 + 3) mm",
    "(2 mm) mm", "5 in^2", "PI * x", "abs(-x) + sign(n)", "log10(1000) + ln(exp(1))", "floor(n / 2) * ceil(1.5)",
    "y * 2", "1 lbf / 1 N", "3 h - 20 min", "big * big", "z == 0", "n != 3", "1 kN * 2 m", "(x)^64",
    "1e308 ft", "(1e300) um^-64", "1e308'", "2 * 3 + x", "-(2 + 3)", "x + 2", "if(1; 2; 3)", "min(5; 6) + x"};

// The four names the sweeps' expressions read; any other is unknown.
core::Result<Quantity> answer(std::string_view name) {
  // With z at zero and big at 1e300, random expressions can reach division by zero and overflow
  // through names as well as through literals.
  if (name == "x") return Quantity{2, kLength};
  if (name == "y") return Quantity{0.5, kAngle};
  if (name == "n") return Quantity{3, kNumber};
  if (name == "z") return Quantity{0, kNumber};
  if (name == "big") return Quantity{1e300, kNumber};
  return core::notFound("unknown parameter " + core::quoted(name));
}

// Messages begin in lower case (or with a quoted name) and end without a period.
void expectHouseError(const core::Error& e, const std::string& text) {
  SCOPED_TRACE("text: \"" + text + "\"");
  // Only these three codes may come out of outside text; any other code means a failure that the
  // readers did not map.
  EXPECT_TRUE(e.code == code::refused || e.code == code::notComputable || e.code == code::notFound)
      << e.code << ": " << e.message;
  // This is an ASSERT, so front() and back() below never run on an empty message.
  ASSERT_FALSE(e.message.empty());
  EXPECT_FALSE(e.message.front() >= 'A' && e.message.front() <= 'Z') << e.message;
  EXPECT_NE(e.message.back(), '.') << e.message;
}

bool sameValue(const Quantity& a, const Quantity& b) {
  // Comparing the bits is stricter than ==: 0.0 and -0.0 count as different, so a reread that
  // flips the sign of zero is caught.
  return a.dimension == b.dimension && std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value);
}

// The node vector is well formed: children before parents, ranges inside
// the text, names sorted once.
void expectWellFormed(const Expression& e) {
  const Expression::Impl& impl = e.impl();
  ASSERT_GE(impl.root, 0);
  ASSERT_LT(impl.root, static_cast<int>(impl.nodes.size()));
  for (std::size_t i = 0; i < impl.nodes.size(); ++i) {
    const Node& n = impl.nodes[i];
    EXPECT_LE(0, n.start);
    EXPECT_LE(n.start, n.end);
    EXPECT_LE(n.end, static_cast<int>(impl.text.size()));
    // Each child index is below its parent's, so one pass over the vector in order sees every
    // child before the node that uses it.
    for (int c : n.children) EXPECT_TRUE(c >= 0 && c < static_cast<int>(i));
    if (n.kind == Node::withUnit || n.kind == Node::unitAlone) {
      EXPECT_NE(n.unit, nullptr);
    }
  }
  // A strict less-than means the names are sorted with no duplicates.
  for (std::size_t i = 1; i < impl.names.size(); ++i) EXPECT_LT(impl.names[i - 1], impl.names[i]);
}

void checkEvaluateText(const std::string& text, Dimension needed) {
  const DesignUnits units = testing::millimetreDesign();
  auto first = evaluateText(text, needed, units, answer);
  // A refusal is fine for any needed dimension, provided it is in the house form.
  if (core::isError(first)) return expectHouseError(core::errorOf(first), text);
  const Evaluated& stored = core::valueOf(first);
  EXPECT_TRUE(std::isfinite(stored.value.value)) << text;
  EXPECT_EQ(stored.value.dimension, needed) << text;
  // The stored text needs no further unit and means the same.
  auto again = evaluateText(stored.expression.text(), needed, units, answer);
  ASSERT_FALSE(core::isError(again)) << text << " -> " << stored.expression.text() << ": "
                                     << core::errorOf(again).message;
  EXPECT_EQ(core::valueOf(again).expression.text(), stored.expression.text()) << text;
  EXPECT_TRUE(sameValue(core::valueOf(again).value, stored.value)) << text;
  // Plain evaluation without design units must agree too. This shows the stored text keeps its
  // meaning even where no design supplies a unit.
  auto plain = stored.expression.evaluate(answer, needed, "");
  ASSERT_FALSE(core::isError(plain)) << text << ": " << core::errorOf(plain).message;
  EXPECT_TRUE(sameValue(core::valueOf(plain), stored.value)) << text;
}

// Everything the readers of outside text must survive for one text.
void checkText(const std::string& text) {
  auto parsed = Expression::parse(text);
  if (core::isError(parsed)) {
    expectHouseError(core::errorOf(parsed), text);
    // The parser itself only ever refuses; notFound and notComputable can only come from
    // evaluation.
    EXPECT_EQ(core::errorOf(parsed).code, code::refused) << text;
  } else {
    const Expression& e = core::valueOf(parsed);
    // An accepted expression keeps its input byte for byte, spacing and any odd bytes included.
    EXPECT_EQ(e.text(), text);
    expectWellFormed(e);
    auto value = e.evaluate(answer, kNumber, "");
    auto reread = Expression::parse(e.text());
    ASSERT_FALSE(core::isError(reread)) << text;
    auto revalue = core::valueOf(reread).evaluate(answer, kNumber, "");
    // Parsing the text again must fail or succeed just as the first parse did, with the same
    // message on failure and the same bits on success.
    ASSERT_EQ(core::isError(value), core::isError(revalue)) << text;
    if (core::isError(value)) {
      expectHouseError(core::errorOf(value), text);
      EXPECT_EQ(core::errorOf(value).message, core::errorOf(revalue).message);
    } else {
      EXPECT_TRUE(std::isfinite(core::valueOf(value).value)) << text;
      EXPECT_TRUE(sameValue(core::valueOf(value), core::valueOf(revalue))) << text;
    }
    // Each accepted text is also tried as a length, an angle, a number and an area through
    // evaluateText.
    for (Dimension needed : {kLength, kAngle, kNumber, Dimension{2, 0, 0, 0}}) checkEvaluateText(text, needed);
  }
  // The literal and quantity readers see every text, even ones the expression parser refused; only
  // the form of their errors is checked.
  auto literal = parseLiteral(text);
  if (core::isError(literal)) expectHouseError(core::errorOf(literal), text);
  auto quantity = parseQuantity(text, kLength, testing::inchDesign());
  if (core::isError(quantity))
    expectHouseError(core::errorOf(quantity), text);
  else
    EXPECT_TRUE(std::isfinite(core::valueOf(quantity).value)) << text;
}

std::string randomBytes(Dice& dice) {
  // The length is drawn from dice.below(24), and each byte from the full 0 to 255 range, so NUL
  // and bytes with the high bit set appear.
  std::string s(dice.below(24), '\0');
  for (char& c : s) c = static_cast<char>(dice.below(256));
  return s;
}

std::string tokenSoup(Dice& dice) {
  std::string s;
  for (std::size_t n = dice.below(16); n > 0; --n) {
    s += dice.pick(kTokens);
    // Tokens are often glued together with no space, which tests how the parser splits runs such
    // as "1e3mm".
    if (dice.chance(3)) s += ' ';
  }
  return s;
}

std::string mutated(Dice& dice) {
  std::string s = dice.pick(kValid);
  for (std::size_t n = 1 + dice.below(3); n > 0; --n) {
    // at may equal s.size(), which is why erase and overwrite check it and insert does not.
    const std::size_t at = dice.below(s.size() + 1);
    switch (dice.below(5)) {
      case 0: if (at < s.size()) s.erase(at, 1); break;
      case 1: s.insert(at, dice.pick(kTokens)); break;
      case 2: if (at < s.size()) s[at] = static_cast<char>(dice.below(128)); break;
      // Copies a short piece of the text back into it; substr stops at the end if fewer than the
      // asked-for characters remain.
      case 3: s.insert(at, s.substr(dice.below(s.size()), 1 + dice.below(6))); break;
      // Splices a whole second seed in at the cut, with a space before it.
      default: s = s.substr(0, at) + " " + dice.pick(kValid) + s.substr(at); break;
    }
  }
  return s;
}

// A random expression that follows the grammar, so that most of them parse
// and many evaluate.
std::string grammatical(Dice& dice, int depth) {
  const char* const leaves[] = {"2", "0", "1.5", ".5", "1e3", "x", "y", "n", "z", "big", "PI", "mm", "deg",
                                "3 mm", "5 mm^2", "2 in", "30 deg", "5' 6\"", "6\"", "1e308", "1e-300", "7 lbf"};
  // All operators but ^ are written with spaces, so the tight "2^3" form and the spaced form both
  // appear.
  const char* const binary[] = {" + ", " - ", " * ", " / ", "^", " < ", " == ", " != ", " >= "};
  const char* const unary[] = {"sqrt", "abs", "floor", "round", "sign", "sin", "cos", "asin", "atan", "exp", "ln"};
  const char* const pairs[] = {"min", "max", "atan2", "pow"};
  // The one-in-three early stop keeps most trees well below the full depth of 5.
  if (depth <= 0 || dice.chance(3)) return dice.pick(leaves);
  switch (dice.below(6)) {
    case 0: return grammatical(dice, depth - 1) + dice.pick(binary) + grammatical(dice, depth - 1);
    case 1: return std::string(dice.chance(2) ? "-" : "+") + grammatical(dice, depth - 1);
    // A group followed by " mm" tests a unit written after parentheses, as in "(2 + 3) mm".
    case 2: return "(" + grammatical(dice, depth - 1) + ")" + (dice.chance(2) ? " mm" : "");
    case 3: return std::string(dice.pick(unary)) + "(" + grammatical(dice, depth - 1) + ")";
    case 4:
      return std::string(dice.pick(pairs)) + "(" + grammatical(dice, depth - 1) + "; " + grammatical(dice, depth - 1) +
             ")";
    default:
      return "if(" + grammatical(dice, depth - 1) + "; " + grammatical(dice, depth - 1) + "; " +
             grammatical(dice, depth - 1) + ")";
  }
}

// Depths around the nesting limit of 48, from signs, parentheses, powers and
// calls mixed.
std::string deepNesting(Dice& dice) {
  // 40 to 55 levels, so some texts are within the limit and some are past it.
  const std::size_t depth = 40 + dice.below(16);
  std::string open, close;
  for (std::size_t i = 0; i < depth; ++i) {
    switch (dice.below(4)) {
      case 0: open += "-"; break;
      // Closers are put in front, so they close in reverse order. For example, "-", "(" and "2^"
      // build "-(2^x)".
      case 1: open += "("; close = ")" + close; break;
      case 2: open += "2^"; break;
      default: open += "abs("; close = ")" + close; break;
    }
  }
  return open + "x" + close;
}

TEST(ExpressionFuzz, ValidExpressionsReadBackToTheirValue) {
  for (const char* text : kValid) checkText(text);
}

TEST(ExpressionFuzz, RandomBytesAreRefusedCleanly) {
  // Fixed seeds make every sweep repeat exactly, so a failing text can be found again.
  Dice dice(20240611);
  for (int i = 0; i < 1500; ++i) checkText(randomBytes(dice));
}

TEST(ExpressionFuzz, TokenSoupsAreRefusedOrReadBack) {
  Dice dice(7);
  for (int i = 0; i < 2500; ++i) checkText(tokenSoup(dice));
}

TEST(ExpressionFuzz, MutatedExpressionsAreRefusedOrReadBack) {
  Dice dice(1103);
  for (int i = 0; i < 2500; ++i) checkText(mutated(dice));
}

TEST(ExpressionFuzz, GrammaticalExpressionsReadBack) {
  Dice dice(1104);
  for (int i = 0; i < 1500; ++i) checkText(grammatical(dice, 5));
}

TEST(ExpressionFuzz, NestingAroundTheLimitIsRefusedOrReadBack) {
  Dice dice(48);
  for (int i = 0; i < 200; ++i) checkText(deepNesting(dice));
}

TEST(ExpressionFuzz, LongTextsAtTheLengthLimit) {
  Dice dice(20000);
  for (int i = 0; i < 2; ++i) {
    std::string text;
    while (text.size() < 19990) text += dice.chance(2) ? "1 + " : "x * 2 - ";
    text += "1";
    checkText(text);
    checkText(text + " + 1 + 1 + 1 + 1 + 1");
  }
}

// Every finite double written by numberText reads back to exactly itself.
TEST(ExpressionFuzz, NumberTextReadsBackExactly) {
  Dice dice(15);
  for (int i = 0; i < 3000; ++i) {
    // Any 64-bit pattern becomes a double, which covers subnormals, negatives and extreme
    // exponents; infinities and NaNs are skipped.
    const double v = std::bit_cast<double>(dice.bits());
    if (!std::isfinite(v)) continue;
    const std::string text = numberText(v);
    auto e = Expression::parse(text);
    ASSERT_FALSE(core::isError(e)) << text << ": " << core::errorOf(e).message;
    auto back = core::valueOf(e).evaluate(noParameters(), kNumber, "");
    ASSERT_FALSE(core::isError(back)) << text << ": " << core::errorOf(back).message;
    // The text must read back to the same value. A negative number reads back through a sign, as
    // "-..." does.
    EXPECT_EQ(core::valueOf(back).value, v == 0 ? 0.0 : v) << text;
    // formatQuantity is only checked for giving some text for every finite length in an inch
    // design.
    const std::string shown = formatQuantity(Quantity{v, kLength}, testing::inchDesign(), FormatOptions{true, -1, true});
    EXPECT_FALSE(shown.empty());
  }
}

}  // namespace
}  // namespace torv::kest::params
