/*
 * Tests MText parsing and layout. parseMTextRuns splits format codes into runs carrying height,
 * width, stack, toggle, paragraph and font settings. layoutMText measures those runs with a
 * fixed-width fallback font and places pieces by line, tab stop, indent, column and attachment
 * point. The lineStarts pairs give the run index and the byte offset where each line begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "torv/engine/mtext_layout.hpp"
#include "torv/engine/mtext_runs.hpp"
#include "torv/engine/text_metrics.hpp"

namespace torv::engine {
namespace {

// Every code point 0.6 x height wide, trailing spaces without ink.
MTextMeasure mtextLayoutFallback() { return mtextMeasureFor(TextFontSpec{"txt.shx", "", 1.0, 0}); }

// Lays out content with the fixed-width fallback measure, so expected positions are multiples of
// 0.6 × height.
MTextLayout mtextLayoutOf(const std::string& content, MTextLayoutParams params) {
  return layoutMText(content, params, mtextLayoutFallback());
}

MTextLayoutParams mtextLayoutAt(double height) {
  MTextLayoutParams p;
  p.height = height;
  return p;
}

TEST(MTextRuns, FormatCodesMakeRuns) {
  // The braces scope the height factor 2 to "A", so "B" returns to factor 1. A valid \U escape
  // becomes UTF-8 bytes, while \U+00G1 is not hex and stays literal.
  const auto runs = parseMTextRuns("{\\H2x;A}B\\U+00D8\\U+00G1");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "A");
  EXPECT_DOUBLE_EQ(runs[0].heightFactor, 2);
  EXPECT_EQ(runs[1].text, "B\xC3\x98\\U+00G1");
  EXPECT_DOUBLE_EQ(runs[1].heightFactor, 1);
}

TEST(MTextRuns, ValuesReadTheirLeadingNumber) {
  // A leading space, a plus sign, a bare decimal point and an exponent are all read, so " 1.5e1"
  // gives 15. Relative widths multiply: 2 × 1.5 = 3. A 100,000-digit number overflows to a
  // non-finite value and is ignored.
  const struct {
    std::string content;
    double height;
    double width;
  } cases[] = {
      {"\\H 1.5e1x;\\W2;A", 15, 2},
      {"\\H+.5;\\W0;A", 0.5, 1},  // a width of 0 changes nothing
      {"\\Hfoo;\\W2;\\W1.5x;A", 1, 3},  // a height not above 0 changes nothing; relative widths multiply
      {"\\H1e999;A", 1, 1},  // a value that is not finite changes nothing
      {"\\H" + std::string(100000, '7') + ";A", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content.substr(0, 20));
    const auto runs = parseMTextRuns(c.content);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "A");
    EXPECT_DOUBLE_EQ(runs[0].heightFactor, c.height);
    EXPECT_DOUBLE_EQ(runs[0].widthFactor, c.width);
  }
}

TEST(MTextRuns, StacksByTheirSeparator) {
  // '/' gives kind 1, '^' kind 2 and '#' kind 3. With no separator, all the text goes on top with
  // kind 2. An escaped slash stays in the text, and the space before ';' is dropped.
  const struct {
    const char* content;
    int kind;
    const char* top;
    const char* bottom;
  } cases[] = {
      {"\\S1/2;", 1, "1", "2"},
      {"\\S1#2;", 3, "1", "2"},
      {"\\S1^2 ;", 2, "1", "2"},
      {"\\S12;", 2, "12", ""},
      {"\\S1\\/2/3;", 1, "1/2", "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const auto runs = parseMTextRuns(c.content);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].stackKind, c.kind);
    EXPECT_EQ(runs[0].stackTop, c.top);
    EXPECT_EQ(runs[0].stackBottom, c.bottom);
    EXPECT_TRUE(runs[0].text.empty());
  }
}

TEST(MTextRuns, TogglesFlushOnlyOnAChange) {
  // Turning underline off while it is already off does not split "ab", nor does a second \L split
  // "cd". The paragraph code sets centring, a first indent of −2 and a left indent of 3. \P makes
  // a break run, and the font code sets name and bold.
  const auto runs = parseMTextRuns("a\\lb\\Lc\\Ld\\Oe\\pxqc,i-2,l3;f\\P\\Fromans|b1;g");
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_EQ(runs[0].text, "ab");
  EXPECT_EQ(runs[1].text, "cd");
  EXPECT_TRUE(runs[1].underline);
  EXPECT_TRUE(runs[2].overline);
  EXPECT_EQ(runs[3].text, "f");
  EXPECT_EQ(runs[3].paragraphAlign, 'c');
  EXPECT_DOUBLE_EQ(runs[3].firstIndent, -2);
  EXPECT_DOUBLE_EQ(runs[3].leftIndent, 3);
  EXPECT_TRUE(runs[4].isBreak);
  EXPECT_EQ(runs[5].fontName, "romans");
  EXPECT_TRUE(runs[5].bold);
}

TEST(MTextRuns, LineOffsetsStepByAThirdPlusTheHeight) {
  double total = -1;
  // With base height 3, each step is (3 / 3 + the previous line's height) × spacing 2. So 6, then
  // 6 + 10 = 16, and the total adds the last height 1 to make 17. An empty list sets the total to
  // 0.
  const auto tops = mtextLineOffsets({2, 4, 1}, 3, 2, &total);
  ASSERT_EQ(tops.size(), 3u);
  EXPECT_DOUBLE_EQ(tops[1], (1 + 2) * 2);
  EXPECT_DOUBLE_EQ(tops[2], 6 + (1 + 4) * 2);
  EXPECT_DOUBLE_EQ(total, 16 + 1);
  (void)mtextLineOffsets({}, 3, 2, &total);
  EXPECT_EQ(total, 0);
}

TEST(MTextLayout, EmptyContentIsOneEmptyLine) {
  // Nothing to draw still counts as one line of the full height.
  const auto l = mtextLayoutOf("", mtextLayoutAt(2.5));
  EXPECT_EQ(l.lineCount, 1);
  EXPECT_DOUBLE_EQ(l.height, 2.5);
  EXPECT_TRUE(l.pieces.empty());
  EXPECT_EQ(l.top, 0);
  EXPECT_EQ(l.minX, 0);
  EXPECT_EQ(l.maxX, 0);
}

TEST(MTextLayout, ParagraphBreakStartsALineFiveThirdsDown) {
  const auto l = mtextLayoutOf("A\\PB", mtextLayoutAt(2.5));
  EXPECT_EQ(l.runs.size(), 3u);
  EXPECT_EQ(l.lineCount, 2);
  const std::vector<std::pair<std::size_t, std::size_t>> starts{{0, 0}, {2, 0}};
  // The break run sits at index 1, so the second line starts at run 2, offset 0.
  EXPECT_EQ(l.lineStarts, starts);
  ASSERT_EQ(l.pieces.size(), 2u);
  // Baselines lie one ascent below each line's top.
  EXPECT_NEAR(l.pieces[0].y - l.pieces[1].y, 5.0 / 3 * 2.5, 1e-12);
  EXPECT_DOUBLE_EQ(l.pieces[0].y, -2.5);
  EXPECT_DOUBLE_EQ(l.height, 5.0 / 3 * 2.5 + 2.5);
}

TEST(MTextLayout, TabsStopEveryFourHeights) {
  const auto l = mtextLayoutOf("\tA\tB", mtextLayoutAt(2.5));
  ASSERT_EQ(l.pieces.size(), 2u);
  EXPECT_DOUBLE_EQ(l.pieces[0].x, 10);
  // Stops fall every 4 × 2.5 = 10. "A" ends at 11.5, so the next tab goes to 20.
  EXPECT_EQ(l.pieces[0].tabCount, 7);  // 10 / 1.5 rounded
  EXPECT_DOUBLE_EQ(l.pieces[0].tabStartX, 0);
  EXPECT_DOUBLE_EQ(l.pieces[1].x, 20);  // from 11.5
  // A tab exactly on a stop moves on to the next one.
  const auto on = mtextLayoutOf("\t\tA", mtextLayoutAt(2.5));
  ASSERT_EQ(on.pieces.size(), 1u);
  EXPECT_DOUBLE_EQ(on.pieces[0].x, 20);
  EXPECT_DOUBLE_EQ(on.pieces[0].tabStartX, 0);
}

TEST(MTextLayout, TabLeftOfALargerIndentMovesToTheIndent) {
  // The first line starts at 30 - 20; its tab goes to the indent, not to 12.
  const auto l = mtextLayoutOf("\\pi-20,l30;\tA\\PB\tC", mtextLayoutAt(1));
  ASSERT_EQ(l.pieces.size(), 3u);
  EXPECT_DOUBLE_EQ(l.pieces[0].x, 30);
  EXPECT_DOUBLE_EQ(l.pieces[0].tabStartX, 10);
  // The tab from 10 would stop at 12 but jumps to the indent 30. Its count is 20 / 0.6.
  EXPECT_EQ(l.pieces[0].tabCount, 33);  // 20 / 0.6 rounded
  // A new paragraph starts at 10 again.
  EXPECT_DOUBLE_EQ(l.pieces[1].x, 10);
  EXPECT_DOUBLE_EQ(l.pieces[2].x, 30);
}

TEST(MTextLayout, NarrowWidthPutsEachWordOnItsOwnLine) {
  MTextLayoutParams p = mtextLayoutAt(1);
  p.width = 1;
  const auto l = mtextLayoutOf("abc de f", p);
  EXPECT_EQ(l.lineCount, 3);
  // Each word breaks onto its own line at byte offsets 0, 4 and 7. The trailing space stays with
  // the piece it follows.
  const std::vector<std::pair<std::size_t, std::size_t>> starts{{0, 0}, {0, 4}, {0, 7}};
  EXPECT_EQ(l.lineStarts, starts);
  ASSERT_EQ(l.pieces.size(), 3u);
  EXPECT_EQ(l.pieces[0].text, "abc ");
  EXPECT_EQ(l.pieces[2].text, "f");
  for (const auto& piece : l.pieces) EXPECT_DOUBLE_EQ(piece.x, 0);
}

TEST(MTextLayout, NoWidthNeverWrapsAndCentresSymmetrically) {
  MTextLayoutParams p = mtextLayoutAt(1);
  p.attachment = 2;
  const auto l = mtextLayoutOf("abcdef ghijkl mnopqr stuvwx\\Pab", p);
  EXPECT_EQ(l.lineCount, 2);
  // The longest line has 27 characters, 16.2 wide, centred on 0. The second line "ab" is 1.2 wide,
  // so it starts at −0.6.
  EXPECT_NEAR(l.minX, -0.6 * 27 / 2, 1e-12);
  EXPECT_NEAR(l.maxX, 0.6 * 27 / 2, 1e-12);
  ASSERT_EQ(l.pieces.size(), 2u);
  EXPECT_NEAR(l.pieces[1].x, -0.6, 1e-12);
}

TEST(MTextLayout, HorizontalFractionCentresTheShorterPart) {
  // Advances 3 and 1 at height 1: five and one letters of 0.6.
  const auto l = mtextLayoutOf("\\Sxxxxx/y;", mtextLayoutAt(1));
  ASSERT_EQ(l.pieces.size(), 3u);
  const auto& top = l.pieces[0];
  const auto& bar = l.pieces[1];
  const auto& bottom = l.pieces[2];
  EXPECT_EQ(bar.kind, 1);
  EXPECT_NEAR(top.x, 0, 1e-12);
  // The top part is 3 wide and sets the stack width. The bottom part starts at 1.2 so that it sits
  // centred under it.
  EXPECT_NEAR(bottom.x, 1.2, 1e-12);
  EXPECT_NEAR(bar.x2 - bar.x, 3, 1e-12);
  EXPECT_EQ(bar.y, bar.y2);
  // The line's ascent is the stack's height r + r/3 + r.
  const double ascent = 1 + 1.0 / 3 + 1;
  EXPECT_NEAR(bottom.y, -ascent, 1e-12);
  EXPECT_NEAR(top.y, -ascent + 1.0 / 3 + 1, 1e-12);
  EXPECT_NEAR(l.height, ascent, 1e-12);
}

TEST(MTextLayout, StackPlacementOfAnUnevenFraction) {
  MTextRun run;
  run.stackKind = 1;
  run.stackTop = "a";
  run.stackBottom = "b";
  // The resulting stack is 3 wide, the bar runs its full width, and the narrower bottom part is
  // centred at 1.
  const StackPlacement s = stackLayout(run, 1, 3, 1, 3, 1);
  EXPECT_DOUBLE_EQ(s.width, 3);
  EXPECT_DOUBLE_EQ(s.bottomX, 1);
  EXPECT_DOUBLE_EQ(s.topX, 0);
  EXPECT_TRUE(s.hasBar);
  EXPECT_DOUBLE_EQ(s.barX2, 3);
}

TEST(MTextLayout, OverlineRaisesTheAscentButNotThePitch) {
  const auto plain = mtextLayoutOf("A\\PB", mtextLayoutAt(1));
  const auto over = mtextLayoutOf("\\OA\\o\\PB", mtextLayoutAt(1));
  ASSERT_EQ(over.pieces.size(), 2u);
  // Overline lowers the first baseline from −1 to −1.2.
  EXPECT_NEAR(over.pieces[0].y, -1.2, 1e-12);
  // The second line's top, and so its baseline, does not move.
  EXPECT_NEAR(over.pieces[1].y, plain.pieces[1].y, 1e-12);
}

TEST(MTextLayout, StaticColumnsFlowByTheColumnHeight) {
  MTextLayoutParams p = mtextLayoutAt(2.5);
  p.columnWidth = 50;
  p.columnHeight = 10;
  p.columnCount = 3;
  const auto l = mtextLayoutOf("A\\PB\\PC\\PD", p);
  // The lines pitch by 5/3 × 2.5 ≈ 4.17, so only two fit in the 10-high column before C moves to
  // column 1. The extent still spans all three 50-wide columns, from 0 to 150.
  EXPECT_EQ(l.lineColumns, (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(l.columnCount, 3);
  EXPECT_DOUBLE_EQ(l.height, 10);
  EXPECT_DOUBLE_EQ(l.minX, 0);
  EXPECT_DOUBLE_EQ(l.maxX, 150);
  ASSERT_EQ(l.pieces.size(), 4u);
  EXPECT_DOUBLE_EQ(l.pieces[2].x, 50);
  EXPECT_DOUBLE_EQ(l.pieces[2].y, l.pieces[0].y);  // tops again in the new column
  // Without a height, every line after the first moves on until the last column.
  p.columnHeight = 0;
  EXPECT_EQ(mtextLayoutOf("A\\PB\\PC\\PD", p).lineColumns, (std::vector<int>{0, 1, 2, 2}));
}

TEST(MTextLayout, BottomAttachmentPutsTheLastDescentAtZero) {
  MTextLayoutParams p = mtextLayoutAt(2);
  p.attachment = 7;
  const auto l = mtextLayoutOf("A\\PB", p);
  // Top equals height, so the block lies wholly above the insertion point.
  EXPECT_DOUBLE_EQ(l.top, l.height);
  ASSERT_EQ(l.pieces.size(), 2u);
  EXPECT_NEAR(l.pieces[1].y, 0, 1e-12);
}

TEST(MTextLayout, HangingIndentIsRecordedOnContinuationLines) {
  MTextLayoutParams p = mtextLayoutAt(1);
  p.width = 3;
  const auto l = mtextLayoutOf("\\pi-1,l2;aa bb", p);
  ASSERT_EQ(l.pieces.size(), 2u);
  EXPECT_DOUBLE_EQ(l.pieces[0].x, 1);
  EXPECT_DOUBLE_EQ(l.pieces[0].hangingIndent, 0);
  EXPECT_DOUBLE_EQ(l.pieces[1].x, 2);
  // The first line starts at 2 − 1 = 1. "aa bb" is 3 wide and does not fit, so "bb" wraps to the
  // left indent 2 and records the hanging offset −1.
  EXPECT_DOUBLE_EQ(l.pieces[1].hangingIndent, -1);
}

}  // namespace
}  // namespace torv::engine
