/*
 * Tests the low-level PDF helpers: number, colour and text formatting, and the PageWriter that
 * builds one page's content stream and image streams. Lengths go in as millimetres and come out in
 * points at 72/25.4 per millimetre, so 10 mm is written as 28.346. A PageWriter's content always
 * begins with "1 J 1 j\n", the round line cap and join, which paintedContent strips off. Each
 * drawing call appends operators after that line, while pictures go into page.images as
 * zlib-compressed streams.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "torv/drawing/pdf.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;

// Inflates into a buffer of the expected size, then trims it to the length uncompress reports. A
// stream larger than size fails with Z_BUF_ERROR, which the EXPECT catches.
std::string paintInflated(const std::string& data, std::size_t size) {
  std::string out(size, '\0');
  uLongf length = size;
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(data.data()), data.size()),
            Z_OK);
  out.resize(length);
  return out;
}

// The content after the writer's own first line.
std::string paintedContent(const PageWriter& page) { return page.content.substr(std::string("1 J 1 j\n").size()); }

// 0.0005 rounds up to 0.001, while -0.0001 rounds to a bare "0" with no minus sign. Trailing zeros
// and a trailing dot are dropped, and NaN and infinity are written as 0.
TEST(PaintPdfNumber, RoundsToThreeDecimalsAndTrims) {
  const struct { double value; const char* text; } cases[] = {
      {2.5, "2.5"},       {1190.5512, "1190.551"}, {10, "10"},  {-0.0001, "0"}, {0.0004, "0"},
      {0.0005, "0.001"},  {-3.25, "-3.25"},        {0, "0"},    {100.0, "100"},
      {std::numeric_limits<double>::quiet_NaN(), "0"}, {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdfNumber(c.value), c.text) << c.value;
}

TEST(PaintPdfColour, WritesComponentsBetweenZeroAndOne) {
  // Each 8-bit channel is divided by 255 and written with pdfNumber: 0x33 is 51, and 51/255 = 0.2.
  // The top byte of 0xFF336699 plays no part. The given operator comes last.
  EXPECT_EQ(pdfColour(0x000000, "RG"), "0 0 0 RG\n");
  EXPECT_EQ(pdfColour(0xFFFFFF, "rg"), "1 1 1 rg\n");
  EXPECT_EQ(pdfColour(0xFF0000, "rg"), "1 0 0 rg\n");
  EXPECT_EQ(pdfColour(0xFF336699, "rg"), "0.2 0.4 0.6 rg\n");
}

TEST(PaintPdfText, MapsToWinAnsiAndEscapes) {
  // UTF-8 becomes single bytes, and "(", ")" and "\" are escaped with a backslash. Characters
  // outside the mapping, and a sequence cut short, become "?".
  const struct { const char* utf8; const char* bytes; } cases[] = {
      {"(a)\\", "\\(a\\)\\\\"},
      {"\xE2\x82\xAC", "?"},               // euro sign: not in the mapping
      {"\xE2\x88\x85" "20", "\xD8" "20"},  // empty set as the diameter sign
      {"\xC3\x98", "\xD8"},
      {"\xE2\x80\x93\xE2\x80\x94", "\x96\x97"},
      {"\xC2\x85", "?"},
      {"\xE2\x88", "?"},  // cut short at the end
  };
  for (const auto& c : cases) EXPECT_EQ(pdfText(c.utf8), c.bytes) << c.utf8;
}

TEST(PaintPageWriter, StrokesWithThePenWrittenEveryTime) {
  PageWriter page;
  EXPECT_EQ(page.content, "1 J 1 j\n");
  // Writes the colour, then the pen (0.25 mm becomes 0.709 w, with an empty dash array), then m
  // for the first point, l for each further point, and S.
  page.stroke({{0, 0}, {10, 0}, {10, 10}}, {0, 0.25, {}});
  EXPECT_EQ(paintedContent(page), "0 0 0 RG\n0.709 w [] 0 d\n0 0 m\n28.346 0 l\n28.346 28.346 l\nS\n");
  // Paths of fewer than two points write nothing, not even the pen.
  page.stroke({{5, 5}}, {0, 0.25, {}});
  page.stroke({}, {0, 0.25, {}});
  EXPECT_EQ(paintedContent(page), "0 0 0 RG\n0.709 w [] 0 d\n0 0 m\n28.346 0 l\n28.346 28.346 l\nS\n");
}

TEST(PaintPageWriter, ThinPensAreRaisedAndDashesWritten) {
  // Widths of 0.05 mm or less, and NaN, are raised to 0.142 pt. 0.06 mm converts normally to 0.17.
  // Dash lengths are converted the same way, 3 mm to 8.504, and each is followed by a space.
  const struct { double width; std::vector<double> dashes; const char* line; } cases[] = {
      {0, {}, "0.142 w [] 0 d\n"},
      {0.01, {}, "0.142 w [] 0 d\n"},
      {0.05, {}, "0.142 w [] 0 d\n"},
      {std::numeric_limits<double>::quiet_NaN(), {}, "0.142 w [] 0 d\n"},
      {0.06, {}, "0.17 w [] 0 d\n"},
      {0.35, {3, 1}, "0.992 w [8.504 2.835 ] 0 d\n"},
  };
  for (const auto& c : cases) {
    PageWriter page;
    page.setPen({0, c.width, c.dashes});
    EXPECT_EQ(paintedContent(page), std::string("0 0 0 RG\n") + c.line) << c.width;
  }
}

TEST(PaintPageWriter, FillsLoopsOfThreePointsOrMore) {
  PageWriter page;
  // The two-point loop is skipped. The square is closed with h and filled by the even-odd rule f*.
  page.fill({{{0, 0}, {1, 0}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, 0xFF0000);
  EXPECT_EQ(paintedContent(page), "1 0 0 rg\n0 0 m\n28.346 0 l\n28.346 28.346 l\n0 28.346 l\nh\nf*\n");
  PageWriter empty;
  // When no loop has three points, not even the colour is written.
  empty.fill({{{0, 0}, {1, 0}}, {}}, 0);
  EXPECT_EQ(paintedContent(empty), "");
}

TEST(PaintPageWriter, TextSetsAnchoredRuns) {
  PageWriter page;
  TextRun run;
  run.text = "A";
  run.position = {100, 50};
  run.height = 3.5;
  page.text(run);
  // A height of 3.5 gives font size 13.818. The matrix 1 0 0 1 leaves the text unturned at the
  // position converted to points.
  EXPECT_EQ(paintedContent(page), "0 0 0 rg\nBT /F1 13.818 Tf 1 0 0 1 283.465 141.732 Tm (A) Tj ET\n");

  PageWriter turned;
  // Turned a quarter turn with horizontal 1, the run is anchored at its middle. Its start moves
  // back half the measured width along the turned baseline, which here lowers y.
  run.angle = std::numbers::pi / 2;
  run.horizontal = 1;
  turned.text(run);
  const double back = measureTextWidth("A", 3.5) / 2;
  const std::string expected = "0 0 0 rg\nBT /F1 13.818 Tf 0 1 -1 0 " + pdfNumber(100 * 72 / 25.4) + ' ' +
                               pdfNumber((50 - back) * 72 / 25.4) + " Tm (A) Tj ET\n";
  EXPECT_EQ(paintedContent(turned), expected);

  PageWriter none;
  // A default run writes nothing.
  none.text(TextRun{});
  EXPECT_EQ(paintedContent(none), "");
}

TEST(PaintPageWriter, PicturesKeepRgbAndAlphaApart) {
  PageWriter page;
  // A 2-by-1 picture of ARGB pixels spanning {10, 20} to {30, 30}. The cm matrix therefore scales
  // to 20 by 10 mm (56.693 by 28.346) at 10, 20 mm.
  ShadedPicture picture{2, 1, {0xFFFF0000, 0x80000000}, {10, 20}, {30, 30}};
  page.image(picture);
  // Each call adds a new image, Im1 then Im2, even for the same picture.
  page.image(picture);
  EXPECT_EQ(paintedContent(page),
            "q 56.693 0 0 28.346 28.346 56.693 cm /Im1 Do Q\nq 56.693 0 0 28.346 28.346 56.693 cm /Im2 Do Q\n");
  ASSERT_EQ(page.images.size(), 2u);
  EXPECT_EQ(page.images[0].width, 2);
  EXPECT_EQ(page.images[0].height, 1);
  // Colour and alpha are stored apart: 3 bytes per pixel in rgb, 1 byte per pixel in alpha.
  EXPECT_EQ(paintInflated(page.images[0].rgb, 6), std::string("\xFF\0\0\0\0\0", 6));
  EXPECT_EQ(paintInflated(page.images[0].alpha, 2), "\xFF\x80");
  EXPECT_FALSE(page.compressionFailed);
}

TEST(PaintPageWriter, MalformedPicturesAreNotPainted) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each of these is refused: a zero size; a pixel count other than width times height; negative
  // sides; a NaN corner; and sides of 65536.
  const ShadedPicture cases[] = {
      {0, 1, {}, {0, 0}, {1, 1}},
      {2, 2, {1, 2, 3}, {0, 0}, {1, 1}},
      {-1, -1, {1}, {0, 0}, {1, 1}},
      {1, 1, {1}, {nan, 0}, {1, 1}},
      {65536, 65536, {1}, {0, 0}, {1, 1}},
  };
  for (const auto& c : cases) {
    PageWriter page;
    page.image(c);
    EXPECT_EQ(paintedContent(page), "");
    EXPECT_TRUE(page.images.empty());
  }
}

}  // namespace
}  // namespace torv::kest::drawing
