/*
 * Tests a reader that splits text into pairs of a group-code line and a value line, and the small
 * parsers for integers, reals, hexadecimal handles and trimming. readAllPairs drains a
 * DxfPairReader over an in-memory stream until next() returns false, then records failure(), so
 * each test checks both the pairs taken and why reading stopped. The cases pin how code lines are
 * parsed, how value lines keep their blanks and lose one carriage return, where a byte order mark
 * is skipped, where long lines are cut, and how pushBack puts a pair ahead of the stream.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "torv/dwg/dxf_pairs.hpp"

namespace kdraw {
namespace {

// Everything one read yields: the pairs in the order read, and the failure text, which stays empty
// when the input simply ran out.
struct PairsRead {
  std::vector<DxfPair> pairs;
  std::string failure;
};

// The failure is read only once next() has returned false, so it describes why the read stopped,
// not an earlier state.
PairsRead readAllPairs(const std::string& text) {
  std::istringstream in(text);
  DxfPairReader reader(in);
  PairsRead read;
  DxfPair pair;
  while (reader.next(pair)) read.pairs.push_back(pair);
  read.failure = reader.failure();
  return read;
}

TEST(DxfPairReader, GroupCodeLinesReadAsLeadingIntegers) {
  const struct {
    const char* line;
    std::int32_t code;
  } cases[] = {{"10", 10}, {" 10 ", 10}, {"\t10\r", 10}, {"10abc", 10}, {"+5", 5}, {"-1", -1}, {"0", 0}, {"2147483647", 2147483647}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const PairsRead read = readAllPairs(std::string(c.line) + "\nvalue\n");
    ASSERT_EQ(read.pairs.size(), 1u);
    EXPECT_EQ(read.pairs[0].code, c.code);
    EXPECT_EQ(read.pairs[0].value, "value");
    EXPECT_EQ(read.failure, "");
  }
}

TEST(DxfPairReader, AGroupCodeLineThatIsNoNumberStopsTheRead) {
  const struct {
    const char* line;
    const char* failure;
  } cases[] = {
      {"", "invalid stoi argument"},
      {"   ", "invalid stoi argument"},
      {"abc", "invalid stoi argument"},
      {"+-5", "invalid stoi argument"},
      {"99999999999", "stoi argument out of range"},
      {"-2147483649", "stoi argument out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The bad code line follows one good pair, so the read must keep L1 and stop there: "value", 0
    // and EOF never become pairs.
    const PairsRead read = readAllPairs("8\nL1\n" + std::string(c.line) + "\nvalue\n0\nEOF\n");
    ASSERT_EQ(read.pairs.size(), 1u);
    EXPECT_EQ(read.pairs[0].value, "L1");
    EXPECT_EQ(read.failure, c.failure);
  }
}

TEST(DxfPairReader, ValueLinesLoseOneCarriageReturnAndKeepTheirBlanks) {
  // Trace: "ABC\r\r\n" loses only its last carriage return and keeps "ABC\r"; "last" has no line
  // end and still completes a pair.
  const PairsRead read = readAllPairs("1\nABC\r\n1\nABC\r\r\n1\n  two  \n1\n\n1\nlast");
  ASSERT_EQ(read.pairs.size(), 5u);
  EXPECT_EQ(read.pairs[0].value, "ABC");
  EXPECT_EQ(read.pairs[1].value, "ABC\r");
  EXPECT_EQ(read.pairs[2].value, "  two  ");
  EXPECT_EQ(read.pairs[3].value, "");
  EXPECT_EQ(read.pairs[4].value, "last");
  EXPECT_EQ(read.failure, "");
}

TEST(DxfPairReader, ACodeLineWithoutItsValueEndsTheInputWithTheCodeTaken) {
  std::istringstream in("8\nL1\n62\n");
  DxfPairReader reader(in);
  DxfPair pair;
  // A code line with no value after it: next() returns false, yet pair.code already holds 62 while
  // pair.value still holds "L1" from the pair before, so a caller must not use pair after a false
  // return.
  ASSERT_TRUE(reader.next(pair));
  EXPECT_FALSE(reader.next(pair));
  EXPECT_EQ(pair.code, 62);
  EXPECT_EQ(pair.value, "L1");
  EXPECT_FALSE(reader.next(pair));
  EXPECT_EQ(reader.failure(), "");
}

TEST(DxfPairReader, AByteOrderMarkCountsOnlyBeforeTheFirstLine) {
  const std::string bom = "\xEF\xBB\xBF";
  // A byte order mark is skipped only at the very start of the input; inside a value it stays, and
  // in front of a later code line it makes that line fail to parse.
  const PairsRead read = readAllPairs(bom + "0\nSECTION\n1\n" + bom + "x\n");
  ASSERT_EQ(read.pairs.size(), 2u);
  EXPECT_EQ(read.pairs[0].code, 0);
  EXPECT_EQ(read.pairs[0].value, "SECTION");
  EXPECT_EQ(read.pairs[1].value, bom + "x");
  EXPECT_EQ(readAllPairs("0\n" + bom + "\n").pairs.at(0).value, bom);
  EXPECT_EQ(readAllPairs("1\nA\n" + bom + "1\nB\n").failure, "invalid stoi argument");
}

TEST(DxfPairReader, LongLinesAreCutAndTheirRestIsDropped) {
  const std::string longValue(20000, 'v');
  // 20000 bytes are cut to 16384 and the rest of the line is thrown away, so "2" is still read as
  // the next code line.
  PairsRead read = readAllPairs("1\n" + longValue + "\n2\ntag\n");
  ASSERT_EQ(read.pairs.size(), 2u);
  EXPECT_EQ(read.pairs[0].value, std::string(16384, 'v'));
  EXPECT_EQ(read.pairs[1].value, "tag");

  // A carriage return that the cut makes the last byte goes too.
  read = readAllPairs("1\n" + std::string(16383, 'v') + "\r" + std::string(100, 'w') + "\n");
  EXPECT_EQ(read.pairs.at(0).value, std::string(16383, 'v'));

  // A code line padded past the cut still reads as 70, and its dropped rest does not shift the
  // following value line.
  read = readAllPairs("70" + std::string(20000, ' ') + "\n6\n");
  ASSERT_EQ(read.pairs.size(), 1u);
  EXPECT_EQ(read.pairs[0].code, 70);
  EXPECT_EQ(read.pairs[0].value, "6");
}

TEST(DxfPairReader, APushedBackPairComesFirstWithoutTouchingTheInput) {
  std::istringstream in("0\nLINE\n8\nL1\n");
  DxfPairReader reader(in);
  DxfPair pair;
  ASSERT_TRUE(reader.next(pair));
  // The pushed pair is handed out by the next call before anything else is read, after which
  // reading resumes at "8".
  reader.pushBack(pair);
  pair = {};
  ASSERT_TRUE(reader.next(pair));
  EXPECT_EQ(pair.code, 0);
  EXPECT_EQ(pair.value, "LINE");
  ASSERT_TRUE(reader.next(pair));
  EXPECT_EQ(pair.value, "L1");
  // Any pair can be pushed, not only one read before; once it is returned the input is exhausted.
  reader.pushBack({5, "1A"});
  ASSERT_TRUE(reader.next(pair));
  EXPECT_EQ(pair.code, 5);
  EXPECT_FALSE(reader.next(pair));
}

TEST(DxfValues, IntegersReadAsTheLeadingNumberOrZero) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {{"42", 42},   {" 42 ", 42},          {"+7", 7},          {"-7", -7},     {"12abc", 12},
               {"x", 0},     {"", 0},               {"3000000000", 0},  {"-2147483648", -2147483648LL},
               {"+-3", 0},   {"1.9", 1}};
  // A value that does not fit in 32 bits, such as "3000000000", gives 0 rather than a clamped
  // value; "1.9" stops at the dot and gives 1.
  for (const auto& c : cases) EXPECT_EQ(parseDxfInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(DxfValues, RealsReadAsTheLeadingNumberOrZero) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"2.5", 2.5},  {" 2.5\t", 2.5}, {"+1.5", 1.5}, {"-0.25e2", -25}, {".5", 0.5}, {"3.5mm", 3.5},
               {"1e999", 0},  {"-1e999", 0},   {"x", 0},      {"", 0},          {"+-1", 0},  {"12", 12}};
  // Overflow such as "1e999" gives 0 rather than infinity, and a unit after the number, as in
  // "3.5mm", is ignored.
  for (const auto& c : cases) EXPECT_EQ(parseDxfReal(c.text), c.value) << '"' << c.text << '"';
}

TEST(DxfValues, HandlesReadAsHexadecimalOrZero) {
  const struct {
    const char* text;
    std::uint64_t value;
  } cases[] = {{"1F", 31},   {"1f", 31},     {" 2A ", 42},   {"0x1F", 31}, {"0X1f", 31}, {"1Fzz", 31},
               {"", 0},      {"zz", 0},      {"0x", 0},      {"-1", 0},
               {"FFFFFFFFFFFFFFFF", std::numeric_limits<std::uint64_t>::max()},
               {"10000000000000000", 0}};
  // An optional 0x prefix in either case is accepted; a sign gives 0, and seventeen digits
  // overflow 64 bits and also give 0, while sixteen F's give the largest value.
  for (const auto& c : cases) EXPECT_EQ(parseDxfHandle(c.text), c.value) << '"' << c.text << '"';
}

TEST(DxfValues, TrimmingRemovesBlanksTabsAndLineEndsAtBothEndsOnly) {
  EXPECT_EQ(trimDxfText(" \t\r\n a b \n\r\t "), "a b");
  EXPECT_EQ(trimDxfText(" \t\r\n"), "");
  // Only blanks, tabs, carriage returns and line feeds are trimmed, so a leading vertical tab
  // stays.
  EXPECT_EQ(trimDxfText("\va"), "\va");
}

}  // namespace
}  // namespace kdraw
