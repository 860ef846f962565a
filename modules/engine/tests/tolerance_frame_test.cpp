/*
 * Tests the layout of geometric tolerance frames. Rows are written as text with gdt-font glyphs
 * and "%%v" field separators, and that text is split into parts and pieces. layoutToleranceFrame
 * then turns it into rows of cells, sized by the text-measure hook or, without one, by 0.6 text
 * heights per code point. ToleranceEntity tests check the frame's bounds, nearest points, grips
 * and transforms on a frame one row of 2h high. FrameMeasureGuard installs a hook for one scope
 * and clears it afterward.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "torv/engine/tolerance.hpp"
#include "torv/math/matrix.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// Installs a text-measure hook for one test and takes it out again.
struct FrameMeasureGuard {
  explicit FrameMeasureGuard(TextMeasure hook) { defaultTextMeasure() = std::move(hook); }
  FrameMeasureGuard(const FrameMeasureGuard&) = delete;
  FrameMeasureGuard& operator=(const FrameMeasureGuard&) = delete;
  ~FrameMeasureGuard() { defaultTextMeasure() = nullptr; }
};

void expectFramePoint(Vector2 got, Vector2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
}

ToleranceRow rowOf(std::uint8_t symbol, std::string tolerance) {
  ToleranceRow row;
  row.symbol = symbol;
  row.toleranceValue = std::move(tolerance);
  return row;
}

TEST(ToleranceFrame, RowsBecomeTextWithGdtGlyphs) {
  // Each row holds the symbol glyph followed by five "%%v"-separated fields, and empty fields
  // remain as bare separators.
  EXPECT_EQ(toleranceText({rowOf(7, "0.02")}), "{\\Fgdt;c}%%v0.02%%v%%v%%v%%v");
  ToleranceRow full = rowOf(0, "%%C0.1");
  full.toleranceMC = 1;
  full.datum1 = "A";
  full.datum1MC = 2;
  full.datum2MC = 3;  // no datum: its condition is not written
  full.datum3 = "C";
  full.datum3MC = 3;
  // Rows are joined by newlines. Symbol 99 yields the same glyph as symbol 0, "%%C" and "%%c" both
  // become the n glyph, and "%%x" stays as text.
  EXPECT_EQ(toleranceText({full, rowOf(99, "%%c"), rowOf(13, "%%x")}),
            "{\\Fgdt;j}%%v{\\Fgdt;n}0.1{\\Fgdt;m}%%v%%vA{\\Fgdt;l}%%v%%vC{\\Fgdt;s}\n"
            "{\\Fgdt;j}%%v{\\Fgdt;n}%%v%%v%%v%%v\n"
            "{\\Fgdt;t}%%v%%x%%v%%v%%v%%v");
}

TEST(ToleranceFrame, TextsSplitIntoPartsAndPieces) {
  const std::pair<const char*, std::vector<std::string>> splits[] = {
      {"a%%vb%%v", {"a", "b", ""}}, {"", {""}}, {"%%v", {"", ""}}, {"abc", {"abc"}}};
  // Empty parts are kept, including one after a trailing separator and the single part of an empty
  // text.
  for (const auto& [text, parts] : splits) EXPECT_EQ(splitText(text, "%%v"), parts) << text;

  const auto pieces = splitGdtPieces("{\\Fgdt;n}0.1{\\Fgdt;m}x{\\Fgdt;q");
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_TRUE(pieces[0].gdt && pieces[0].text == "n");
  EXPECT_TRUE(!pieces[1].gdt && pieces[1].text == "0.1");
  EXPECT_TRUE(pieces[2].gdt && pieces[2].text == "m");
  // The last glyph group has no closing brace, so it stays inside the plain piece.
  EXPECT_TRUE(!pieces[3].gdt && pieces[3].text == "x{\\Fgdt;q");
  EXPECT_EQ(textFontSpec().font, "txt.shx");
  EXPECT_EQ(gdtFontSpec().font, "gdt.shx");
  EXPECT_EQ(gdtFontSpec().widthFactor, 1.0);
}

TEST(ToleranceFrame, EmptyFieldsTakeNoCompartment) {
  const double h = 2;
  // The "^J" starts a second row, which holds the f glyph.
  const auto rows = layoutToleranceFrame(toleranceText({rowOf(7, "0.02")}) + "^J{\\Fgdt;f}\r", h, textFontSpec());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].top, 2);
  EXPECT_EQ(rows[0].bottom, -2);
  // Each row is 2h high, from h down to −h, with its baseline at −h/2. The next row starts at the
  // previous row's bottom.
  EXPECT_EQ(rows[0].baseline, -1);
  EXPECT_EQ(rows[1].top, -2);
  ASSERT_EQ(rows[0].cells.size(), 2u);
  // Without a measure: 0.6 h per code point, inked throughout, and h of margin.
  EXPECT_NEAR(rows[0].cells[0].right, 0.6 * h + h, 1e-12);
  // The cells abut: the second starts where the first ends, at 0.6h + h = 3.2. It ends 4 × 1.2 + 2
  // later, at 10.0, and its piece sits h/2 inside it.
  EXPECT_NEAR(rows[0].cells[1].left, 1.6 * h, 1e-12);
  EXPECT_NEAR(rows[0].cells[1].right, 1.6 * h + 4 * 0.6 * h + h, 1e-12);
  EXPECT_NEAR(rows[0].cells[1].pieces[0].x, 1.6 * h + h / 2, 1e-12);
  ASSERT_EQ(rows[1].cells.size(), 1u);
  EXPECT_EQ(rows[1].cells[0].pieces[0].text, "f");
}

TEST(ToleranceFrame, TheMeasureSetsTheInkSpan) {
  FrameMeasureGuard guard([](const TextFontSpec& font, const std::u32string& points) -> std::optional<TextExtents> {
    if (font.font == "gdt.shx") return TextExtents{1.0, 0.25, 0, 0.75, 1, true};
    return TextExtents{0.5 * static_cast<double>(points.size()), 0.1, 0, 0.5 * points.size() - 0.1, 1, true};
  });
  // Pieces: glyph n (ink 0.25 to 0.75), then "12" from 1.0 (ink 1.1 to 1.9).
  const auto rows = layoutToleranceFrame("{\\Fgdt;n}12", 2, textFontSpec());
  ASSERT_EQ(rows[0].cells.size(), 1u);
  const FrameCell& cell = rows[0].cells[0];
  // Ink spans 0.25 to 1.9 units, so the cell is (1.9 − 0.25) × 2 = 3.3 plus the margin of 2, which
  // makes 5.3.
  EXPECT_NEAR(cell.right, (1.9 - 0.25) * 2 + 2, 1e-12);
  // The first piece starts at the half margin of 1, pulled left by its ink offset 0.25 × 2 so that
  // its ink begins at the margin. The second piece follows after the glyph's advance of 1.0 × 2.
  EXPECT_NEAR(cell.pieces[0].x, 1 - 0.5, 1e-12);
  EXPECT_NEAR(cell.pieces[1].x, 1 - 0.5 + 2, 1e-12);
}

TEST(ToleranceFrame, AFrameWithoutRowsIsOneRowHighAndHWide) {
  ToleranceEntity frame({10, 20});
  frame.rows.clear();
  frame.textHeight = 2;
  // With no cells the width is the margin alone, h.
  EXPECT_EQ(frame.frameWidth(), 2);
  const math::Bounds2 box = frame.bounds();
  expectFramePoint(box.min, {10, 18});
  // The box runs h above and below the insertion, with the width extending to its right.
  expectFramePoint(box.max, {12, 22});
}

TEST(ToleranceFrame, NearestPointsLieOnTheOutline) {
  ToleranceEntity frame({0, 0});
  frame.textHeight = 2;
  // One cell holding the position glyph: 1.6 h wide, from y -2 to 2.
  ASSERT_NEAR(frame.frameWidth(), 3.2, 1e-12);
  // The point (1.6, 0) is 1.6 from both the left and right sides and 2 from top and bottom. Of the
  // tied sides, the left is chosen.
  expectFramePoint(frame.closestPoint({1.6, 0}), {0, 0});  // left wins the tie
  expectFramePoint(frame.closestPoint({1.6, 1.5}), {1.6, 2});
  expectFramePoint(frame.closestPoint({3.0, -1}), {3.2, -1});
  expectFramePoint(frame.closestPoint({5, 5}), {3.2, 2});
  // A point inside the frame has distance 0, even though closestPoint moves it onto the outline.
  EXPECT_EQ(frame.distanceTo({1, 1}), 0);
  EXPECT_NEAR(frame.distanceTo({1, -5}), 3, 1e-12);

  frame.rotation = std::numbers::pi / 2;
  const auto corners = frame.frameCorners();
  expectFramePoint(corners[0], {-2, 0});
  // Under a π/2 turn a local (x, y) goes to (−y, x). So corner 0 is local (0, 2) and corner 2 is
  // local (3.2, −2).
  expectFramePoint(corners[2], {2, 3.2});
  expectFramePoint(frame.toWorld({1, 0}), {0, 1});
}

TEST(ToleranceFrame, GripsMoveThePointOrTheFrame) {
  ToleranceEntity frame({0, 0});
  frame.textHeight = 2;
  const auto grips = frame.gripPoints();
  ASSERT_EQ(grips.size(), 2u);
  // Grip 0 is the insertion, and grip 1 is the middle of the right side, one frame width along.
  expectFramePoint(grips[1], {3.2, 0});
  frame.moveGrip(1, {10, 10});
  // Dragging grip 1 keeps the width, so the insertion lands 3.2 to the left of the new point.
  expectFramePoint(frame.insertion, {6.8, 10});
  frame.moveGrip(0, {1, 1});
  expectFramePoint(frame.insertion, {1, 1});
}

TEST(ToleranceFrame, TransformsTurnAndScaleButNeverMirror) {
  ToleranceEntity frame({1, 0});
  frame.rotation = 0.5;
  frame.transform(math::Matrix4::rotationZ(std::numbers::pi / 2) * math::Matrix4::scaling(2));
  // The point (1, 0) turned a quarter and doubled lands at (0, 2). The height doubles with the
  // scale, and the turn is added to the rotation.
  expectFramePoint(frame.insertion, {0, 2});
  EXPECT_NEAR(frame.rotation, 0.5 + std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(frame.textHeight, 5, 1e-12);
  // A matrix that collapses the frame's direction keeps the rotation.
  frame.transform(math::Matrix4::scaling({0, 0, 1}));
  EXPECT_NEAR(frame.rotation, 0.5 + std::numbers::pi / 2, 1e-12);
  frame.setRows({rowOf(3, "0.1")});
  const auto copy = frame.clone();
  // The clone carries the rows set through setRows.
  EXPECT_EQ(dynamic_cast<const ToleranceEntity&>(*copy).rows, frame.rows);
}

}  // namespace
}  // namespace torv::engine
