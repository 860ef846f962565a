/*
 * Tests how sheetSizeNamed turns text into a sheet size, and how standardNamed and standardName
 * convert between text and Standard. Listed ISO and ANSI names and free "W x H" dimensions both
 * resolve to a canonical name with portrait width and height in millimetres. Any other text yields
 * no size. Each table row is checked under SCOPED_TRACE so that a failure names the text that
 * caused it.
 */
#include "torv/drawing/sheet_size.hpp"

#include <gtest/gtest.h>

namespace torv::kest::drawing {
namespace {

TEST(SheetSize, NamedSizesMatchInAnyCaseWithoutBlanks) {
  // Names match regardless of case, and the "ISO " prefix is optional. An ANSI name may carry a
  // parenthesised alias, such as "(Letter)", that is ignored. Each row expects the canonical name
  // and the portrait millimetre sides.
  const struct { const char* text; const char* name; double width, height; } cases[] = {
      {"A4", "ISO A4", 210, 297},
      {"a4", "ISO A4", 210, 297},
      {"iso a4", "ISO A4", 210, 297},
      {"ISO A4", "ISO A4", 210, 297},
      {"A0", "ISO A0", 841, 1189},
      {"ANSI A", "ANSI A", 215.9, 279.4},
      {"ansi a", "ANSI A", 215.9, 279.4},
      {"ANSI A (Letter)", "ANSI A", 215.9, 279.4},
      {"ansi b (tabloid)", "ANSI B", 279.4, 431.8},
      {"ANSI E", "ANSI E", 863.6, 1117.6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto size = sheetSizeNamed(c.text);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->name, c.name);
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
  }
}

TEST(SheetSize, DimensionsGiveTheWrittenNumbersPortrait) {
  // The name keeps the written order and any leading zeros, and gets " mm" appended. The sides are
  // swapped into portrait: "420 x 297" gives width 297 and height 420. Any whitespace is accepted
  // around the numbers and the separator. The unit suffix is optional and case-insensitive. The
  // escaped bytes between the numbers in the fourth row are accepted as the separator.
  const struct { const char* text; const char* name; double width, height; } cases[] = {
      {"420 x 297", "420 x 297 mm", 297, 420},
      {"297X420MM", "297 x 420 mm", 297, 420},
      {" 100.5x200 mm ", "100.5 x 200 mm", 100.5, 200},
      {"420 \xC3\x97 297", "420 x 297 mm", 297, 420},
      {"10 x 10000", "10 x 10000 mm", 10, 10000},
      {"\t300\nx\r400\f", "300 x 400 mm", 300, 400},
      {"0010 x 20", "0010 x 20 mm", 10, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto size = sheetSizeNamed(c.text);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->name, c.name);
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
  }
}

TEST(SheetSize, OtherTextsAreNoSize) {
  // The refusals cover several cases. Blanks around a sheet name are refused, though blanks around
  // dimensions are accepted above. So are unlisted names, sides below 10 or above 10000 (both
  // bounds are inclusive, as "10 x 10000" passes), units other than mm, signs, a dot with no digit
  // on one side, exponents, "by", a missing side, a doubled "x", and an overlong digit run.
  for (const char* text : {" A4", "A4 ", "A5", "Letter", "Tabloid", "A", "ANSI F", "9.99 x 100", "10 x 10000.5",
                           "0 x 0", "420 x 297 cm", "-420 x 297", "420. x 297", ".5 x 20", "1e3 x 500",
                           "420 by 297", "420 x", "x 297", "", "420 x 297 mmm", "420 xx 297",
                           "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                           "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                           "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                           "000000000000000000000000000000000000000 x 20"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(sheetSizeNamed(text).has_value());
  }
}

// standardNamed ignores case and reads "ANSI" as asme too. It refuses unknown names and
// surrounding blanks. standardName writes lowercase, and it maps an enum value outside the
// declared ones, such as 7, to "iso".
TEST(SheetSize, StandardsByName) {
  EXPECT_EQ(standardNamed("ANSI"), Standard::asme);
  EXPECT_EQ(standardNamed("Asme"), Standard::asme);
  EXPECT_EQ(standardNamed("ISO"), Standard::iso);
  EXPECT_FALSE(standardNamed("din").has_value());
  EXPECT_FALSE(standardNamed(" iso").has_value());
  EXPECT_EQ(standardName(Standard::asme), "asme");
  EXPECT_EQ(standardName(Standard::iso), "iso");
  EXPECT_EQ(standardName(static_cast<Standard>(7)), "iso");
}

}  // namespace
}  // namespace torv::kest::drawing
