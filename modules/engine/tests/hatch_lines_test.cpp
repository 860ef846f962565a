/*
 * Tests the hatch painting helpers: the pattern chosen for a hatch, clipping a line to the hatch's
 * loops, and laying pattern lines over a box. The shapes are squares, circles made of two
 * half-circle bulges, a diamond, an ellipse and a spline arch, so each crossing can be worked out
 * by hand. The layout tests also pin the limits beyond which patternLineSegments gives up and
 * flags overflow, and the empty result for an unusable box.
 */
#include "torv/engine/hatch_lines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace torv::engine {
namespace {

using math::Vector2;

HatchLoop paintSquareLoop(double lo, double hi) {
  HatchLoop loop;
  loop.vertices = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
  return loop;
}

// A circle as two half-circle bulges.
HatchLoop paintCircleLoop(Vector2 centre, double radius) {
  HatchLoop loop;
  // A bulge of 1 on each of the two edges gives two half circles that meet at the ends of the
  // diameter.
  loop.vertices = {centre + Vector2{radius, 0}, centre - Vector2{radius, 0}};
  loop.bulges = {1, 1};
  loop.inner = true;
  return loop;
}

std::unique_ptr<HatchEntity> paintHatchOf(std::vector<HatchLoop> loops, std::int32_t style = 0) {
  auto hatch = std::make_unique<HatchEntity>(std::move(loops), 1, "ANSI31");
  hatch->islandStyle = style;
  return hatch;
}

void expectPiece(const HatchPiece& piece, Vector2 start, Vector2 end) {
  EXPECT_NEAR(piece.start.x, start.x, 1e-9);
  EXPECT_NEAR(piece.start.y, start.y, 1e-9);
  EXPECT_NEAR(piece.end.x, end.x, 1e-9);
  EXPECT_NEAR(piece.end.y, end.y, 1e-9);
}

TEST(PaintHatchLines, FallbackSpacingsAndUserPatterns) {
  const struct { const char* name; double spacing; } cases[] = {
      {"ANSI31", 3.175}, {"ANSI38", 3.175}, {"ansi31", 3.175}, {"DOTS", 2}, {"dots", 3.175}, {"MUDST", 4}, {"", 3.175},
  };
  // DOTS maps to 2 only when written in capitals; lower-case "dots" and an empty name take the
  // 3.175 default.
  for (const auto& c : cases) EXPECT_EQ(fallbackHatchSpacing(c.name), c.spacing) << c.name;
  const HatchPattern crossed = userHatchPattern(5, true);
  EXPECT_EQ(crossed.name, "_USER");
  ASSERT_EQ(crossed.lines.size(), 2u);
  EXPECT_EQ(crossed.lines[1].angle, 90);
  // The crossed copy is turned 90 degrees and carries the spacing in its offset.
  EXPECT_EQ(crossed.lines[1].delta, (Vector2{0, 5}));
  EXPECT_EQ(userHatchPattern(2, false).lines.size(), 1u);
}

TEST(PaintHatchLines, EffectivePatternFallsBackInOrder) {
  HatchPatternTable table;
  auto paintHatch = paintHatchOf({paintSquareLoop(0, 10)});
  HatchEntity& hatch = *paintHatch;
  EXPECT_EQ(hatch.effectivePattern(table).name, table.find("ANSI31")->name);
  hatch.patternName = "NOT_THERE";
  // An unknown pattern name falls back to a single-line user pattern at the 3.175 spacing.
  EXPECT_EQ(hatch.effectivePattern(table), userHatchPattern(3.175, false));
  hatch.setOwnPattern(HatchPattern{"OWN", "", {{45, {}, {0, 1}, {}}}});
  // A hatch's own pattern comes before the table.
  EXPECT_EQ(hatch.effectivePattern(table).name, "OWN");
  hatch.patternType = 2;
  hatch.patternDouble = true;
  // Pattern type 2 with patternDouble set gives the crossed user pattern, here at spacing 1, ahead
  // of the own pattern.
  EXPECT_EQ(hatch.effectivePattern(table), userHatchPattern(1, true));
}

TEST(PaintHatchLines, ALineStopsAtAnIslandUnlessIgnored) {
  const auto normal = paintHatchOf({paintSquareLoop(0, 10), paintCircleLoop({5, 5}, 2)});
  // The line at y = 5 crosses the square at x = 0 and 10 and the circle of radius 2 at x = 3 and
  // 7, so the island splits it in two.
  auto pieces = clipToHatch(*normal, {-1, 5}, {11, 5});
  ASSERT_EQ(pieces.size(), 2u);
  expectPiece(pieces[0], {0, 5}, {3, 5});
  expectPiece(pieces[1], {7, 5}, {10, 5});
  // Island style 2 ignores the inner loop, which leaves one piece and makes the circle's centre
  // part of the fill.
  const auto ignore = paintHatchOf({paintSquareLoop(0, 10), paintCircleLoop({5, 5}, 2)}, 2);
  pieces = clipToHatch(*ignore, {-1, 5}, {11, 5});
  ASSERT_EQ(pieces.size(), 1u);
  expectPiece(pieces[0], {0, 5}, {10, 5});
  EXPECT_FALSE(normal->contains({5, 5}));
  EXPECT_TRUE(ignore->contains({5, 5}));
}

TEST(PaintHatchLines, ALineThroughVerticesIsNeitherDoubledNorLost) {
  HatchLoop diamond;
  diamond.vertices = {{0, -5}, {5, 0}, {0, 5}, {-5, 0}};
  const auto hatch = paintHatchOf({diamond});
  // The line runs exactly through the left and right corners, where a crossing could be counted
  // once per edge; the result must be one piece from corner to corner.
  const auto pieces = clipToHatch(*hatch, {-10, 0}, {10, 0});
  ASSERT_EQ(pieces.size(), 1u);
  expectPiece(pieces[0], {-5, 0}, {5, 0});
}

TEST(PaintHatchLines, EllipticalAndSplineEdgesCutExactly) {
  HatchLoop ellipse;
  ellipse.vertices = {{4, 0}};
  ellipse.ellipses.push_back({0, {0, 0}, {4, 0}, {0, 2}, 0, 2 * std::numbers::pi});
  auto pieces = clipToHatch(*paintHatchOf({ellipse}), {-10, 1}, {10, 1});
  ASSERT_EQ(pieces.size(), 1u);
  // On the ellipse x^2 / 16 + y^2 / 4 = 1 at y = 1, x = 4 * sqrt(0.75), about 3.464.
  const double x = 4 * std::sqrt(1 - 0.25);
  expectPiece(pieces[0], {-x, 1}, {x, 1});

  // The top edge is a quadratic arch through (5, 12) at its middle.
  HatchLoop arched = paintSquareLoop(0, 10);
  HatchSpline arch;
  // Segment 2 is the top edge, from vertex (10, 10) to (0, 10), which the spline replaces.
  arch.segment = 2;
  arch.degree = 2;
  arch.controlPoints = {{10, 10}, {5, 14}, {0, 10}};
  arch.knots = {0, 0, 0, 1, 1, 1};
  arched.splines.push_back(arch);
  // The line at x = 5 meets the arch at 0.25 * 10 + 0.5 * 14 + 0.25 * 10 = 12.
  pieces = clipToHatch(*paintHatchOf({arched}), {5, 5}, {5, 20});
  ASSERT_EQ(pieces.size(), 1u);
  expectPiece(pieces[0], {5, 5}, {5, 12});
  // Without its knots the edge is the straight one between its vertices.
  arched.splines[0].knots.clear();
  pieces = clipToHatch(*paintHatchOf({arched}), {5, 5}, {5, 20});
  ASSERT_EQ(pieces.size(), 1u);
  expectPiece(pieces[0], {5, 5}, {5, 10});
}

TEST(PaintHatchLines, PatternLinesCoverTheBoxOneLineBeyondEachSide) {
  const HatchPattern pattern = userHatchPattern(1, false);
  const math::Bounds2 box{{0, 0}, {10, 2.5}};
  // At spacing 1 over y from 0 to 2.5, lines run from index 0 - 1 = -1 to ceil(2.5) + 1 = 4, six
  // lines, each cut to the width of the box.
  const HatchLayout layout = patternLineSegments(pattern, 1, 0, {}, box, 1000, 1000);
  EXPECT_FALSE(layout.overflow);
  ASSERT_EQ(layout.pieces.size(), 6u);  // indexes -1 to 4
  expectPiece(layout.pieces[0], {0, -1}, {10, -1});
  expectPiece(layout.pieces[5], {0, 4}, {10, 4});
  const HatchPattern flat{"FLAT", "", {{0, {}, {1, 0}, {}}}};
  // A delta with no sideways part never steps to a new line, so nothing is laid.
  EXPECT_TRUE(patternLineSegments(flat, 1, 0, {}, box, 1000, 1000).pieces.empty());
}

TEST(PaintHatchLines, DashesAndDotsFollowTheLine) {
  // Dashes 2, -1, 0, -1 mean a dash of 2, a gap of 1, a dot and a gap of 1, repeating every 4
  // units.
  const HatchPattern dashed{"D", "", {{0, {}, {0, 10}, {2, -1, 0, -1}}}};
  const math::Bounds2 box{{0, 0}, {4, 1}};
  const HatchLayout layout = patternLineSegments(dashed, 1, 0, {}, box, 10, 1000);
  ASSERT_FALSE(layout.overflow);
  // Line 0 only crosses y in [0, 1]; lines -1 and 1 lie outside but are laid too.
  std::vector<HatchPiece> onZero;
  for (const auto& p : layout.pieces) {
    if (std::fabs(p.start.y) < 1e-12) onZero.push_back(p);
  }
  ASSERT_EQ(onZero.size(), 2u);
  expectPiece(onZero[0], {0, 0}, {2, 0});
  EXPECT_FALSE(onZero[0].dot);
  EXPECT_TRUE(onZero[1].dot);
  expectPiece(onZero[1], {3, 0}, {3, 0});
  // A dot has zero length, so it keeps the line's direction for drawing.
  EXPECT_EQ(onZero[1].direction, (Vector2{1, 0}));
}

TEST(PaintHatchLines, TooManyLinesOrBadBoxesPaintNothing) {
  const HatchPattern pattern = userHatchPattern(1, false);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A box 2e6 high at spacing 1 needs about two million lines; the other two boxes reach beyond
  // finite range or hold NaN.
  const math::Bounds2 boxes[] = {{{0, 0}, {10, 2e6}}, {{0, -1e300}, {1, 1e300}}, {{0, nan}, {1, 1}}};
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.min.y);
    const HatchLayout layout = patternLineSegments(pattern, 1, 0, {}, box, 1'000'000, 4'000'000);
    EXPECT_TRUE(layout.pieces.empty());
  }
  EXPECT_TRUE(patternLineSegments(pattern, 1, 0, {}, boxes[0], 1'000'000, 4'000'000).overflow);
  const HatchPattern dotted{"DOT", "", {{0, {}, {0, 1}, {0, -1e-9}}}};
  // A gap of 1e-9 puts billions of dots on each line, far over the 100'000 limit.
  EXPECT_TRUE(patternLineSegments(dotted, 1, 0, {}, {{0, 0}, {10, 10}}, 1000, 100'000).overflow);
  const auto tiny = paintHatchOf({paintSquareLoop(0, 1000)});
  // On a square of side 1000 with the same limit, a value of 1e-4 yields nothing while 10 yields
  // pieces.
  EXPECT_TRUE(hatchPatternSegments(*tiny, pattern, 1e-4, 1'000'000).empty());
  EXPECT_FALSE(hatchPatternSegments(*tiny, pattern, 10, 1'000'000).empty());
}

}  // namespace
}  // namespace torv::engine
