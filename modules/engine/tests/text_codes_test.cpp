/*
 * Tests decodeTextCodes, which turns percent codes and \U+ escapes into code points according to a
 * mode and records decoration ranges, and utf8CodePoints, which decodes bytes and keeps any byte
 * that starts no complete sequence as a code point of its own value. Results go through shown() so
 * failures print readable ASCII.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "torv/engine/text_codes.hpp"

namespace torv::engine {
namespace {

// Writes code points as UTF-8-free text for messages: ASCII as is, the rest
// as U+XXXX.
std::string shown(const std::u32string& s) {
  // Printable ASCII 0x20..0x7E passes through; anything else prints with at least four hex digits,
  // so U+1F600 prints five.
  std::string out;
  for (const char32_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "<U+%04X>", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

// Mode 0 decodes every code, and a dangling %% vanishes. Mode 1 keeps %%% and a trailing %%
// literal and ignores \U+ escapes. Mode 2 decodes symbols but keeps %%%, letters such as %%q and
// the decoration codes as text. %% with digits reads at most three, so %%1234 gives code 123 then
// 4. An escape needs an upper-case U and four hex digits.
TEST(DecodeTextCodes, CodesByMode) {
  const struct {
    const char* text;
    int mode;
    std::u32string expected;
  } cases[] = {
      {"%%c25", 0, U"\u22052" "5"},
      {"%%C25", 1, U"\u22052" "5"},
      {"%%d%%P", 2, U"\u00B0\u00B1"},
      {"10%", 0, U"10%"},
      {"%%%", 0, U"%"},
      {"%%%", 1, U"%%%"},
      {"%%%", 2, U"%%%"},
      {"%%%d", 0, U"%d"},
      {"%%%d", 1, U"%\u00B0"},
      {"abc%%", 0, U"abc"},
      {"abc%%", 1, U"abc%%"},
      {"%%065%%066", 0, U"AB"},
      {"%%0", 0, U""},
      {"%%1234", 0, U"{4"},
      {"%%q", 0, U"q"},
      {"%%q", 2, U"%%q"},
      {"%%kab", 2, U"%%kab"},
      {"%%uab", 1, U"%%uab"},
      {"\\U+00B0", 0, U"\u00B0"},
      {"\\U+00b05", 2, U"\u00B0" "5"},
      {"\\U+00B0", 1, U"\\U+00B0"},
      {"\\u+00B0", 0, U"\\u+00B0"},
      {"\\U+00G0", 0, U"\\U+00G0"},
      {"\\U+00B", 0, U"\\U+00B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in mode " + std::to_string(c.mode));
    EXPECT_EQ(shown(decodeTextCodes(c.text, c.mode).codePoints), shown(c.expected));
  }
}

// Each range opens at its code and is appended when the same code closes it, so the underline
// closing at 4 comes before the overline opened at 2. An empty range is not recorded, and mode 2
// records none.
TEST(DecodeTextCodes, DecorationsAreRecordedInTheOrderTheyClose) {
  const DecodedText both = decodeTextCodes("%%uab%%ocd%%u%%o", 0);
  EXPECT_EQ(both.codePoints, U"abcd");
  EXPECT_EQ(both.decorations, (std::vector<DecorationRange>{{0, 4, false, false}, {2, 4, true, false}}));

  EXPECT_EQ(decodeTextCodes("%%uabc%%u", 0).decorations, (std::vector<DecorationRange>{{0, 3}}));
  // Closed at the end, in the order underline, overline, strike-through.
  EXPECT_EQ(decodeTextCodes("%%k%%uabc", 0).decorations,
            (std::vector<DecorationRange>{{0, 3, false, false}, {0, 3, false, true}}));
  EXPECT_TRUE(decodeTextCodes("%%u%%u", 0).decorations.empty());
  EXPECT_TRUE(decodeTextCodes("%%kab", 2).decorations.empty());
}

// Valid two-, three- and four-byte sequences decode. A lead byte followed by a non-continuation
// byte, a cut-off sequence, or a byte that cannot lead passes through byte by byte.
TEST(Utf8CodePoints, BytesThatStartNoCompleteSequenceStandForThemselves) {
  EXPECT_EQ(utf8CodePoints("\xC3\xA9"), U"\u00E9");
  EXPECT_EQ(utf8CodePoints("\xE2\x88\x85"), U"\u2205");
  EXPECT_EQ(utf8CodePoints("\xF0\x9F\x98\x80"), U"\U0001F600");
  EXPECT_EQ(utf8CodePoints("\xC3\x28"), (std::u32string{0xC3, 0x28}));
  EXPECT_EQ(utf8CodePoints("a\xE2"), (std::u32string{U'a', 0xE2}));
  EXPECT_EQ(utf8CodePoints("\xFF\x80"), (std::u32string{0xFF, 0x80}));
  // Overlong forms pass.
  EXPECT_EQ(utf8CodePoints("\xC0\x80"), (std::u32string{0}));
}

}  // namespace
}  // namespace torv::engine
