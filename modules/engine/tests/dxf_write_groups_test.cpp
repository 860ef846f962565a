/*
 * Tests the group writers that put one code line and one value line into a DXF text stream, along
 * with the helpers that turn handles and byte runs into hex. Each test writes into a string stream
 * and compares the text. groupWriteValue checks and strips the code line, so the cases compare
 * only the value. The tests cover string escaping, the integer range, three real formats with
 * their rounding and non-finite handling, handle hex and chunked binary hex.
 */
#include "torv/engine/dxf_write_groups.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace torv::io::dxf {
namespace {

// The value line of one group, after checking the code line.
template <class Write, class Value>
std::string groupWriteValue(Write write, std::int32_t code, Value value) {
  std::ostringstream out;
  write(out, code, value);
  const std::string text = out.str();
  // The code line is two blanks plus the code with no padding, so code 1 expects "  1\n" and code
  // 1001 expects "  1001\n".
  const std::string codeLine = "  " + std::to_string(code) + "\n";
  EXPECT_EQ(text.substr(0, codeLine.size()), codeLine);
  EXPECT_EQ(text.back(), '\n');
  // Drops the code line and the final newline; for writeInt(out, 70, 0) the text "  70\n0\n"
  // yields "0".
  return text.substr(codeLine.size(), text.size() - codeLine.size() - 1);
}

TEST(DxfWriteGroups, CodesAreWrittenAfterTwoBlanksUnaligned) {
  std::ostringstream out;
  writeString(out, 0, "LINE");
  writeInt(out, 1001, 5);
  writeDouble(out, 10, 2.5);
  // 1001 gets the same two blanks as 0, so codes are not right-aligned to a fixed width.
  EXPECT_EQ(out.str(), "  0\nLINE\n  1001\n5\n  10\n2.5\n");
}

TEST(DxfWriteGroups, TextsEscapeControlBytesAndCaret) {
  // A control byte becomes ^ followed by the byte plus 64 ('\n' is 10, giving 'J'; '\0' gives
  // '@'). A caret becomes "^ ". Bytes above 127, such as UTF-8, pass through unchanged.
  const struct { std::string in, out; } cases[] = {
      {"a\nb", "a^Jb"},
      {"\t", "^I"},
      {"x^y", "x^ y"},
      {"\r", "^M"},
      {std::string("\0", 1), "^@"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(groupWriteValue(writeString, 1, std::string_view(c.in)), c.out);
  }
}

TEST(DxfWriteGroups, IntegersInFull) {
  // The most negative int32 comes out with all ten digits and its sign.
  EXPECT_EQ(groupWriteValue(writeInt, 70, std::numeric_limits<std::int32_t>::min()), "-2147483648");
  EXPECT_EQ(groupWriteValue(writeInt, 70, 0), "0");
}

TEST(DxfWriteGroups, FixedRealsRoundTo12DecimalsAndKeepOneDigit) {
  // writeDouble rounds to 12 decimals and trims trailing zeros but keeps one, and it never uses
  // exponent form. So 1e-13 rounds to zero yet keeps its sign as "-0.0", 1.0000000000001 loses its
  // 13th decimal and 2.0000000001 keeps its 10th.
  const struct { double in; const char* out; } cases[] = {
      {2.5, "2.5"},
      {1, "1.0"},
      {0.1, "0.1"},
      {1e-13, "0.0"},
      {-1e-13, "-0.0"},
      {-0.0, "-0.0"},
      {1.0000000000001, "1.0"},
      {2.0000000001, "2.0000000001"},
      {1e20, "100000000000000000000.0"},
      {-12.25, "-12.25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(groupWriteValue(writeDouble, 40, c.in), c.out);
  }
}

TEST(DxfWriteGroups, ExactRealsKeepTheRealMark) {
  const double halfPi = 90.0 * std::acos(-1.0) / 180.0;
  // writeDoubleG17 gives 17 significant digits, enough to read back the same double. It adds ".0"
  // to a whole number unless an exponent is written, as with 1e+20. writeDoubleShortest follows
  // the same rule with the shortest digits.
  EXPECT_EQ(groupWriteValue(writeDoubleG17, 40, 0.5), "0.5");
  EXPECT_EQ(groupWriteValue(writeDoubleG17, 40, halfPi), "1.5707963267948966");
  EXPECT_EQ(groupWriteValue(writeDoubleG17, 40, 5.0), "5.0");
  EXPECT_EQ(groupWriteValue(writeDoubleG17, 40, 1e20), "1e+20");
  EXPECT_EQ(groupWriteValue(writeDoubleShortest, 40, 0.25), "0.25");
  EXPECT_EQ(groupWriteValue(writeDoubleShortest, 40, 80.0), "80.0");
  EXPECT_EQ(groupWriteValue(writeDoubleShortest, 40, 1e20), "1e+20");
  EXPECT_EQ(groupWriteValue(writeDoubleShortest, 40, 0.00001), "1e-05");
}

TEST(DxfWriteGroups, NonFiniteRealsAreWrittenAsZero) {
  using Writer = std::ostream& (*)(std::ostream&, std::int32_t, double);
  // All three real writers map NaN and both infinities to "0.0".
  for (Writer write : {Writer{writeDouble}, Writer{writeDoubleG17}, Writer{writeDoubleShortest}}) {
    for (double v : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
      EXPECT_EQ(groupWriteValue(write, 40, v), "0.0");
    }
  }
}

TEST(DxfWriteGroups, HandlesAreUpperCaseHex) {
  // Handles are upper-case hex without leading zeros, so 0 is "0" and the largest 64-bit value
  // takes 16 digits.
  EXPECT_EQ(handleToHex(26), "1A");
  EXPECT_EQ(handleToHex(0), "0");
  EXPECT_EQ(handleToHex(255), "FF");
  EXPECT_EQ(handleToHex(std::numeric_limits<std::uint64_t>::max()), "FFFFFFFFFFFFFFFF");
}

TEST(DxfWriteGroups, BinaryChunksOf127BytesGive254Digits) {
  std::vector<std::uint8_t> bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::size_t> lengths;
  std::string joined;
  // bytesToHex(bytes, start, count) takes at most count bytes from start, two digits each. So 300
  // bytes give chunks of 127, 127 and 46 bytes, hence 254, 254 and 92 digits.
  for (std::size_t start = 0; start < bytes.size(); start += 127) {
    const std::string chunk = bytesToHex(bytes, start, 127);
    lengths.push_back(chunk.size());
    joined += chunk;
  }
  EXPECT_EQ(lengths, (std::vector<std::size_t>{254, 254, 92}));
  EXPECT_EQ(joined.substr(0, 6), "00070E");
  EXPECT_EQ(joined.substr(2 * 37, 2), "03");  // 37 * 7 = 259 wraps to 3
  // A start at the end yields an empty string, and a count past the end is cut to the bytes that
  // are left.
  EXPECT_EQ(bytesToHex(bytes, 300, 5), "");
  EXPECT_EQ(bytesToHex({0xAB, 0xF0}, 0, 10), "ABF0");
}

}  // namespace
}  // namespace torv::io::dxf
