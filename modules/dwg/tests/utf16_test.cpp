#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/utf16.hpp"

namespace kdraw::dwg {
namespace {

using Units = std::vector<std::uint16_t>;

TEST(Utf16, WellFormedTextsConvertBothWays) {
  const struct {
    const char* utf8;
    Units units;
  } cases[] = {
      {"", {}},
      {"Layer 0", {'L', 'a', 'y', 'e', 'r', ' ', '0'}},
      {"\xC3\xA9", {0x00E9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},  // U+1F600
      {"a\xF4\x8F\xBF\xBFz", {'a', 0xDBFF, 0xDFFF, 'z'}},  // the last code point
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.units);
    EXPECT_EQ(utf16ToUtf8(c.units), c.utf8);
  }
}

TEST(Utf16, BytesThatStartNoFinishedSequenceBecomeQuestionMarks) {
  const struct {
    std::string utf8;
    Units units;
  } cases[] = {
      {"ab\xC3", {'a', 'b', '?'}},                   // cut by the end
      {"\xE2\x82", {'?', '?'}},                      // cut, then a stray continuation byte
      {"\x80x", {'?', 'x'}},                         // continuation byte first
      {"\xF8\x80\x80\x80\x80", {'?', '?', '?', '?', '?'}},
      {"\xC3(", {0x00E8}},                           // the byte after a lead byte is taken as it comes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.units);
  }
}

TEST(Utf16, StopsAtAZeroUnitAndReplacesLoneSurrogates) {
  EXPECT_EQ(utf16ToUtf8({'a', 0, 'b'}), "a");
  EXPECT_EQ(utf16ToUtf8({0xD800}), "\xEF\xBF\xBD");
  EXPECT_EQ(utf16ToUtf8({0xDE00, 'x'}), "\xEF\xBF\xBD" "x");
  EXPECT_EQ(utf16ToUtf8({0xD83D, 'A'}), "\xEF\xBF\xBD" "A");
  EXPECT_EQ(utf16ToUtf8({0x07FF, 0x0800}), "\xDF\xBF\xE0\xA0\x80");
}

}  // namespace
}  // namespace kdraw::dwg
