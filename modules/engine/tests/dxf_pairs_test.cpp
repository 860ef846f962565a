/*
 * Checks readGroupCodePair, which reads a code line and a value line from a stream into a
 * GroupCodePair, and the toInt and toReal text-number helpers. A code line is parsed as a signed
 * 32-bit integer. If that fails, the read returns false, keeps the previous pair and consumes only
 * that line. Value lines keep their leading blanks, have trailing blanks cut and counted, and turn
 * caret escapes into control characters. A line counter, cleared by resetLinesRead, records every
 * line consumed, including failed ones.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "torv/engine/dxf_pairs.hpp"

namespace torv::io::dxf {
namespace {

// One case: the input text, the expected code, the value after blank cutting and caret decoding,
// and how many trailing blanks were cut.
struct DxfPairsCase {
  const char* input;
  std::int32_t code;
  const char* value;
  std::int32_t trailingBlanks;
};

class DxfPairsRead : public ::testing::TestWithParam<DxfPairsCase> {};

TEST_P(DxfPairsRead, GivesCodeValueAndCutBlanks) {
  const DxfPairsCase& c = GetParam();
  std::istringstream in(c.input);
  GroupCodePair pair;
  ASSERT_TRUE(readGroupCodePair(in, pair));
  EXPECT_EQ(pair.code, c.code);
  EXPECT_EQ(pair.value, std::string(c.value));
  EXPECT_EQ(pair.trailingBlanks, c.trailingBlanks);
}

// Blanks around the code and a leading sign are accepted, and "10abc" reads as 10. A CR before the
// LF is not counted as a blank. A caret followed by @ through _ becomes that character minus 64,
// so ^J gives 0x0A. A caret followed by a blank gives a lone caret and uses up that one blank, so
// "A^  " keeps one trailing blank. Lower-case ^j, ^` and a caret at the end stay as written. A
// last line with no newline still reads.
INSTANTIATE_TEST_SUITE_P(
    Lines, DxfPairsRead,
    ::testing::Values(DxfPairsCase{"  70  \nx\n", 70, "x", 0}, DxfPairsCase{"-5\nx\n", -5, "x", 0},
                      DxfPairsCase{"10abc\nx\n", 10, "x", 0}, DxfPairsCase{"+8\nx\n", 8, "x", 0},
                      DxfPairsCase{"1\r\nabc\r\n", 1, "abc", 0}, DxfPairsCase{"1\nabc   \n", 1, "abc", 3},
                      DxfPairsCase{"1\n   abc\n", 1, "   abc", 0}, DxfPairsCase{"1\n    \n", 1, "", 4},
                      DxfPairsCase{"1\na\t \r\r\n", 1, "a", 2}, DxfPairsCase{"1\nlast", 1, "last", 0},
                      DxfPairsCase{"1\nA^JB\n", 1, "A\nB", 0}, DxfPairsCase{"1\nA^ B\n", 1, "A^B", 0},
                      DxfPairsCase{"1\nA^ \n", 1, "A^", 0}, DxfPairsCase{"1\nA^  \n", 1, "A^", 1},
                      DxfPairsCase{"1\nA^j\n", 1, "A^j", 0}, DxfPairsCase{"1\n^\n", 1, "^", 0},
                      DxfPairsCase{"1\n^I^_\n", 1, "\t\x1f", 0},
                      DxfPairsCase{"1\n^^x\n", 1, "\x1ex", 0}, DxfPairsCase{"1\n^`\n", 1, "^`", 0}));

// The expected value is built with length 3, because a literal containing a zero byte would
// otherwise end at it.
TEST(DxfPairs, ZeroByteFromCaretAtSign) {
  std::istringstream in("1\na^@b\n");
  GroupCodePair pair;
  ASSERT_TRUE(readGroupCodePair(in, pair));
  EXPECT_EQ(pair.value, std::string("a\0b", 3));
}

// A code line without a number, or one beyond 32 bits, is a failed read that
// keeps the pair; its value line is the next read's code line.
TEST(DxfPairs, CodeLineWithoutNumberKeepsPairAndLeavesValueLine) {
  // The bad lines are empty, blank, letters only, above the largest int32, below the smallest
  // int32, and a double sign. After each failure, the next read takes "7" as its code and "62" as
  // its value, which shows that only the bad line was consumed.
  for (const char* bad : {"", "   ", "abc", "99999999999", "-2147483649", "+-1"}) {
    std::istringstream in(std::string("5\nkept  \n") + bad + "\n7\n62\nred\n");
    GroupCodePair pair;
    ASSERT_TRUE(readGroupCodePair(in, pair));
    EXPECT_FALSE(readGroupCodePair(in, pair)) << bad;
    EXPECT_EQ(pair.code, 5) << bad;
    EXPECT_EQ(pair.value, "kept") << bad;
    EXPECT_EQ(pair.trailingBlanks, 2) << bad;
    ASSERT_TRUE(readGroupCodePair(in, pair)) << bad;
    EXPECT_EQ(pair.code, 7) << bad;
    EXPECT_EQ(pair.value, "62") << bad;
  }
}

// Both ends of the 32-bit range are accepted as codes.
TEST(DxfPairs, LimitsOfTheCodeRange) {
  std::istringstream in("2147483647\na\n-2147483648\nb\n");
  GroupCodePair pair;
  ASSERT_TRUE(readGroupCodePair(in, pair));
  EXPECT_EQ(pair.code, 2147483647);
  ASSERT_TRUE(readGroupCodePair(in, pair));
  EXPECT_EQ(pair.code, -2147483648);
}

// The second read finds code 40 and then the end of input. It sets the code, clears the value,
// leaves trailingBlanks at 3 from the first pair and returns false. The third read has nothing
// left and fails.
TEST(DxfPairs, InputEndingAfterCodeLineSetsCodeOnly) {
  std::istringstream in("1\nold   \n40\n");
  GroupCodePair pair;
  ASSERT_TRUE(readGroupCodePair(in, pair));
  EXPECT_FALSE(readGroupCodePair(in, pair));
  EXPECT_EQ(pair.code, 40);
  EXPECT_EQ(pair.value, "");
  EXPECT_EQ(pair.trailingBlanks, 3);
  EXPECT_FALSE(readGroupCodePair(in, pair));
}

// On empty input, the pair keeps its default code of 0.
TEST(DxfPairs, EmptyInputFails) {
  std::istringstream in("");
  GroupCodePair pair;
  EXPECT_FALSE(readGroupCodePair(in, pair));
  EXPECT_EQ(pair.code, 0);
}

// A value line longer than kMaxLineLength is cut to that length, and the rest of the line is
// skipped. The code line holds "1" followed by more blanks than the limit, so "junk" lies beyond
// the cut and is discarded. It reads as code 1, and the next line "x" is its value.
TEST(DxfPairs, OverlongLinesAreCutAndTheRestSkipped) {
  const std::string longValue(kMaxLineLength + 5000, 'v');
  const std::string longCode = "1" + std::string(kMaxLineLength + 10, ' ') + "junk";
  std::istringstream in("1\n" + longValue + "\n" + longCode + "\nx\n2\nnext\n");
  GroupCodePair pair;
  ASSERT_TRUE(readGroupCodePair(in, pair));
  EXPECT_EQ(pair.value.size(), kMaxLineLength);
  ASSERT_TRUE(readGroupCodePair(in, pair));
  EXPECT_EQ(pair.code, 1);
  EXPECT_EQ(pair.value, "x");
  ASSERT_TRUE(readGroupCodePair(in, pair));
  EXPECT_EQ(pair.code, 2);
  EXPECT_EQ(pair.value, "next");
}

// "0" and "SECTION" make 2 lines. The failed read on "bad" adds 1, giving 3. "2" and "x" make 5,
// even though "x" has no final newline.
TEST(DxfPairs, CountsTheLinesItConsumes) {
  resetLinesRead();
  std::istringstream in("0\nSECTION\nbad\n2\nx");
  GroupCodePair pair;
  ASSERT_TRUE(readGroupCodePair(in, pair));
  EXPECT_EQ(linesRead(), 2U);
  EXPECT_FALSE(readGroupCodePair(in, pair));
  EXPECT_EQ(linesRead(), 3U);
  ASSERT_TRUE(readGroupCodePair(in, pair));
  EXPECT_EQ(linesRead(), 5U);
}

// Text, with its expected toInt and toReal results.
struct DxfNumberCase {
  const char* text;
  std::int32_t integer;
  double real;
};

class DxfNumbers : public ::testing::TestWithParam<DxfNumberCase> {};

TEST_P(DxfNumbers, ReadAsTheStandardConversionsWouldWithoutThrowing) {
  const DxfNumberCase& c = GetParam();
  EXPECT_EQ(toInt(c.text), c.integer) << c.text;
  EXPECT_DOUBLE_EQ(toReal(c.text), c.real) << c.text;
}

// toInt takes only the leading integer, so "2.75", "1e3" and "1,5" stop at the first non-digit,
// and "3000000000", being past int32, gives 0. toReal takes decimals, exponents and the
// hexadecimal "0x10" (16). An overflow like "1e999" and the texts nan and inf all give 0. A
// doubled or mixed sign gives 0 for both helpers.
INSTANTIATE_TEST_SUITE_P(
    Texts, DxfNumbers,
    ::testing::Values(DxfNumberCase{"42", 42, 42}, DxfNumberCase{"  \t-7", -7, -7}, DxfNumberCase{"+3", 3, 3},
                      DxfNumberCase{"2.75", 2, 2.75}, DxfNumberCase{"1e3", 1, 1000}, DxfNumberCase{"12abc", 12, 12},
                      DxfNumberCase{".5", 0, 0.5}, DxfNumberCase{"-.5e-1", 0, -0.05}, DxfNumberCase{"", 0, 0},
                      DxfNumberCase{"abc", 0, 0}, DxfNumberCase{"+-1", 0, 0}, DxfNumberCase{"--1", 0, 0},
                      DxfNumberCase{"3000000000", 0, 3e9}, DxfNumberCase{"1e999", 1, 0},
                      DxfNumberCase{"nan", 0, 0}, DxfNumberCase{"-inf", 0, 0}, DxfNumberCase{"infinity", 0, 0},
                      DxfNumberCase{"0x10", 0, 16}, DxfNumberCase{"1,5", 1, 1}));

// A process locale whose decimal mark is a comma must not change how file
// numbers read.
TEST(DxfNumbers, IgnoreTheProcessLocale) {
  // The name is copied into a string, because the pointer setlocale returns may be overwritten by
  // the next setlocale call. Several names are tried, because locale names differ between systems.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const char* chosen = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      chosen = name;
      break;
    }
  }
  // If none of the names is installed, the test is skipped instead of passing without checking
  // anything.
  if (chosen == nullptr) GTEST_SKIP() << "no locale with a decimal comma installed";
  EXPECT_DOUBLE_EQ(toReal("2.5"), 2.5);
  // Even under a decimal-comma locale, the comma ends the number, so "2,5" reads as 2.
  EXPECT_DOUBLE_EQ(toReal("2,5"), 2.0);
  // Restores the saved locale. A failed EXPECT does not return early, so the restore still runs.
  std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace
}  // namespace torv::io::dxf
