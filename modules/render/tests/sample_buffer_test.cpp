/*
 * Exercises the software rasteriser's SampleBuffer: triangle and polygon filling with depth
 * testing, line stamping under the three depth modes, dash splitting of polylines, depth-limit
 * clipping, and the TriangleSink that fills opaque triangles into the buffer and sets translucent
 * ones aside. Each test builds a fresh small buffer, draws through the public calls and reads the
 * raw colour, depth and coverage arrays, which are row-major with three colour floats per sample.
 * Larger depth counts as nearer: an empty sample starts at minus infinity, and a depth-5 surface
 * wins over a depth-1 one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fixtures.hpp"
#include "torv/render/dashes.hpp"
#include "torv/render/sample_buffer.hpp"
#include "torv/render/triangle_stage.hpp"

namespace torv::render {
namespace {

// Used to build vertices that are not finite in the degenerate-triangle cases.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A vertex at (x, y) with the given depth, its red field set to 1 and the other two colour fields
// 0.
ScreenVertex at(double x, double y, double depth = 0) { return {x, y, depth, 1, 0, 0}; }

// Each coverage byte reads 1 once drawn, so the sum is the number of samples touched.
int covered(const SampleBuffer& b) {
  int n = 0;
  for (auto c : b.coverage) n += c;
  return n;
}

// Coverage is row-major: sample (col, row) sits at row * width + col.
bool isCovered(const SampleBuffer& b, int col, int row) { return b.coverage[std::size_t(row) * b.width + col] != 0; }

// A 3 x 2 buffer holds 6 samples of 3 floats, 18 in all; the background 0xFF8000 unpacks per
// channel to red 1, green 128/255 and blue 0, as sample 1 (floats 3 to 5) shows.
TEST(SampleBuffer, StartsWithTheBackgroundUncoveredAndInfinitelyFar) {
  const SampleBuffer b(3, 2, 0xFF8000);
  ASSERT_EQ(b.colour.size(), 18u);
  EXPECT_FLOAT_EQ(b.colour[3], 1.0f);
  EXPECT_FLOAT_EQ(b.colour[4], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(b.colour[5], 0.0f);
  EXPECT_EQ(b.depth[5], -std::numeric_limits<float>::infinity());
  EXPECT_EQ(covered(b), 0);
}

// Covering all 36 samples in both windings shows that samples on the shared diagonal are claimed
// by at least one of the two triangles, whichever way round they are given.
TEST(FillTriangle, TwoTrianglesSharingAnEdgeThroughSampleCentresLeaveNoGap) {
  // The diagonal from (0, 0) to (6, 6) passes through every centre (k + 0.5, k + 0.5).
  for (bool reversed : {false, true}) {
    SampleBuffer b(6, 6, 0);
    if (reversed) {
      b.fillTriangle(at(0, 0), at(6, 6), at(6, 0), 0, 1, true);
      b.fillTriangle(at(0, 0), at(0, 6), at(6, 6), 0, 1, true);
    } else {
      b.fillTriangle(at(0, 0), at(6, 0), at(6, 6), 0, 1, true);
      b.fillTriangle(at(0, 0), at(6, 6), at(0, 6), 0, 1, true);
    }
    EXPECT_EQ(covered(b), 36) << "reversed " << reversed;
  }
}

// Depth 5 beats depth 1, so the blue far triangle drawn second leaves sample 0 red; the stored
// depth sits 1e-6 below the surface's 5.
TEST(FillTriangle, KeepsTheNearerSurfaceWhateverTheOrder) {
  SampleBuffer b(4, 4, 0);
  ScreenVertex nearA = at(0, 0, 5), nearB = at(8, 0, 5), nearC = at(0, 8, 5);
  ScreenVertex farA = at(0, 0, 1), farB = at(8, 0, 1), farC = at(0, 8, 1);
  farA.red = farB.red = farC.red = 0;
  farA.blue = farB.blue = farC.blue = 1;
  b.fillTriangle(nearA, nearB, nearC, 0, 1, true);
  b.fillTriangle(farA, farB, farC, 0, 1, true);
  EXPECT_FLOAT_EQ(b.colour[0], 1.0f);
  EXPECT_FLOAT_EQ(b.colour[2], 0.0f);
  EXPECT_FLOAT_EQ(b.depth[0], 5.0f - 1e-6f);
}

// Opacity 0.25 over a black background gives red 0.25; with depth writing off, the sample keeps
// minus infinity yet still counts as covered.
TEST(FillTriangle, WithoutDepthWritingBlendsAndLeavesTheDepth) {
  SampleBuffer b(2, 2, 0x000000);
  b.fillTriangle(at(0, 0), at(4, 0), at(0, 4), 0, 0.25, false);
  EXPECT_FLOAT_EQ(b.colour[0], 0.25f);
  EXPECT_EQ(b.depth[0], -std::numeric_limits<float>::infinity());
  EXPECT_EQ(b.coverage[0], 1);
}

TEST(FillTriangle, DegenerateOrNotFiniteTrianglesDrawNothing) {
  // Collinear corners, a NaN coordinate, an infinite coordinate and an infinite depth must each
  // leave the buffer untouched.
  const std::vector<std::vector<ScreenVertex>> cases = {
      {at(0, 0), at(2, 2), at(4, 4)},
      {at(0, 0), at(4, 0), at(0, std::nan(""))},
      {at(0, 0), at(kInf, 0), at(0, 4)},
      {at(0, 0), at(4, 0), at(0, 4, -kInf)},
  };
  for (const auto& c : cases) {
    SampleBuffer b(4, 4, 0);
    b.fillTriangle(c[0], c[1], c[2], 0, 1, true);
    EXPECT_EQ(covered(b), 0);
  }
}

TEST(FillTriangle, FarCornersAreClampedToTheBuffer) {
  SampleBuffer b(4, 4, 0);
  // Corners a trillion units away must still yield the full 4 x 4 buffer, 16 samples.
  b.fillTriangle(at(-1e12, -1e12), at(1e12, -1e12), at(0, 1e12), 0, 1, true);
  EXPECT_EQ(covered(b), 16);
}

TEST(FillPolygon, EvenOddLeavesTheHoleUntouched) {
  SampleBuffer b(8, 8, 0);
  const std::vector<std::vector<ScreenVertex>> loops = {
      {at(0, 0), at(8, 0), at(8, 8), at(0, 8)},
      {at(2, 2), at(2, 6), at(6, 6), at(6, 2)},
  };
  // Even-odd filling: the inner loop marks samples 2 to 5 in both directions as a hole, 16 of 64.
  // Sample (6, 6) has its centre at 6.5, outside the hole's 2..6 span, so it is filled. Colour {0,
  // 1, 0} puts 1 in the green float.
  b.fillPolygon(loops, {0, 1, 0}, 0, 1, true);
  EXPECT_EQ(covered(b), 64 - 16);
  EXPECT_FALSE(isCovered(b, 2, 2));
  EXPECT_FALSE(isCovered(b, 5, 5));
  EXPECT_TRUE(isCovered(b, 1, 5));
  EXPECT_TRUE(isCovered(b, 6, 6));
  EXPECT_FLOAT_EQ(b.colour[1], 1.0f);
}

TEST(FillPolygon, DepthFollowsThePlaneOfItsCorners) {
  SampleBuffer b(4, 1, 0);
  // depth = x: the sample centres lie at 0.5 .. 3.5, less the slope bias of 1.5.
  b.fillPolygon({{at(0, 0, 0), at(4, 0, 4), at(4, 1, 4), at(0, 1, 0)}}, {1, 1, 1}, 0, 1, true);
  for (int col = 0; col < 4; ++col) EXPECT_FLOAT_EQ(b.depth[col], float(col + 0.5 - 1.5));
}

// The fit is depth = a*x + b*y + c. From (1,1,3) and (3,1,7), a = 2; (1,2,2) gives b = -1; then 3
// = 2 - 1 + c gives c = 2. Two points, or four within 1e-12 of a line, give no plane.
TEST(DepthPlane, FailsOnCollinearCornersAndFitsOtherwise) {
  EXPECT_FALSE(depthPlane({at(0, 0), at(1, 1)}));
  EXPECT_FALSE(depthPlane({at(0, 0), at(1, 1), at(2, 2), at(3, 3 + 1e-12)}));
  const auto p = depthPlane({at(1, 1, 3), at(3, 1, 7), at(1, 2, 2), at(3, 2, 6)});
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->a, 2);
  EXPECT_DOUBLE_EQ(p->b, -1);
  EXPECT_DOUBLE_EQ(p->c, 2);
}

// The samples a horizontal line of `width` from (3.2, 3.7) to (3.2, 3.7) stamps.
std::vector<std::pair<int, int>> stampOf(int width) {
  SampleBuffer b(8, 8, 0);
  const RasterView view = test::topView(8, 8);
  b.drawLine(test::onScreen(3.2, 3.7, 8), test::onScreen(3.2, 3.7, 8), view, {1, 1, 1}, 1, width,
             DepthMode::always);
  std::vector<std::pair<int, int>> stamped;
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col)
      if (isCovered(b, col, row)) stamped.push_back({col, row});
  return stamped;
}

// Widths 0 and 1 stamp only the centre sample. Even widths put the extra cell after the centre, so
// width 2 spans columns and rows 3 to 4 and width 4 spans 2 to 5, while width 3 spans 2 to 4.
TEST(DrawLine, StampsASquareOfTheWidthFromTheCentreSample) {
  using Cells = std::vector<std::pair<int, int>>;
  EXPECT_EQ(stampOf(1), (Cells{{3, 3}}));
  EXPECT_EQ(stampOf(0), (Cells{{3, 3}}));
  EXPECT_EQ(stampOf(2), (Cells{{3, 3}, {4, 3}, {3, 4}, {4, 4}}));
  EXPECT_EQ(stampOf(3).size(), 9u);
  EXPECT_EQ(stampOf(3).front(), (std::pair{2, 2}));
  EXPECT_EQ(stampOf(4).front(), (std::pair{2, 2}));
  EXPECT_EQ(stampOf(4).back(), (std::pair{5, 5}));
}

// A surface at depth 1 covers column 0, and the line runs along the row at depth z. visible draws
// only where nothing nearer lies (z = 2 beats 1, z = 0 loses); hidden draws only behind a drawn
// surface and never over empty samples; always draws everywhere.
TEST(DrawLine, DepthModesAgainstADrawnSurface) {
  const RasterView view = test::topView(4, 1);
  const struct {
    DepthMode mode;
    double z;
    bool overSurface;
    bool overEmpty;
  } cases[] = {
      {DepthMode::visible, 2, true, true},   {DepthMode::visible, 0, false, true},
      {DepthMode::hidden, 0, true, false},   {DepthMode::hidden, 2, false, false},
      {DepthMode::always, 0, true, true},
  };
  for (const auto& c : cases) {
    SampleBuffer b(4, 1, 0);
    b.fillTriangle(at(0, -4, 1), at(2, -4, 1), at(0, 8, 1), 0, 1, true);  // covers column 0 only
    const std::vector<unsigned char> before = b.coverage;
    // Blacking the colour after the fill lets a red of 1 mean the line itself wrote the sample;
    // float 9 is column 3's red.
    b.colour.assign(b.colour.size(), 0.0f);
    b.drawLine(test::onScreen(0.5, 0.5, 1, c.z), test::onScreen(3.5, 0.5, 1, c.z), view, {1, 1, 1}, 1, 1, c.mode);
    EXPECT_EQ(b.colour[0] == 1.0f, c.overSurface) << int(c.mode) << " at " << c.z;
    EXPECT_EQ(b.colour[9] == 1.0f, c.overEmpty) << int(c.mode) << " at " << c.z;
  }
}

TEST(DrawLine, ClipsToTheNearLimitAndSkipsEndsThatAreNotFinite) {
  RasterView view = test::topView(8, 1);
  view.camera.clipNear = true;
  view.camera.nearAtEye = false;
  view.camera.nearDepth = 4;
  SampleBuffer b(8, 1, 0);
  // z runs with x: only x <= 4 is kept.
  b.drawLine({0.5, 0.5, 0.5}, {7.5, 0.5, 7.5}, view, {1, 1, 1}, 1, 1, DepthMode::always);
  // Column 3's centre at 3.5 lies inside the near limit of 4, and column 5's at 5.5 lies beyond
  // it.
  EXPECT_TRUE(isCovered(b, 3, 0));
  EXPECT_FALSE(isCovered(b, 5, 0));
  SampleBuffer c(8, 1, 0);
  // Neither a NaN end nor the 1e308 end under a view built with 1e10 may stamp any sample.
  c.drawLine({0.5, 0.5, 0}, {std::nan(""), 0.5, 0}, test::topView(8, 1), {1, 1, 1}, 1, 1, DepthMode::always);
  c.drawLine({0.5, 0.5, 0}, {1e308, 0.5, 0}, RasterView(math::ViewCamera{}, 0, 0, 1e10, 0, 0), {1, 1, 1}, 1, 1,
             DepthMode::always);
  EXPECT_EQ(covered(c), 0);
}

TEST(DrawLine, TranslucentStampsBlendAgainWhereTheyOverlap) {
  SampleBuffer b(8, 8, 0x000000);
  const RasterView view = test::topView(8, 8);
  // Both steps (t = 0 and t = 1) fall on sample (1, 1): half, then half of the rest.
  b.drawLine(test::onScreen(1.5, 1.5, 8), test::onScreen(1.9, 1.5, 8), view, {1, 1, 1}, 0.5, 1, DepthMode::always);
  // Opacity 0.5 twice over black gives 0.5, then 0.5 + 0.5 * 0.5 = 0.75. Float 27 = 3 * (8 + 1) is
  // sample (1, 1)'s red, and only that one sample is covered.
  EXPECT_FLOAT_EQ(b.colour[3 * (8 + 1)], 0.75f);
  EXPECT_EQ(covered(b), 1);
}

// Runs a two-segment polyline along y = 5, with x going from 0 to 10 to 20, through the dash
// splitter, and keeps each dash's start and end x.
std::vector<std::pair<double, double>> dashSpans(std::uint32_t pattern) {
  const RasterView view = test::topView(40, 10);
  const std::vector<Polyline> path = {{test::onScreen(0, 5, 10), test::onScreen(10, 5, 10), test::onScreen(20, 5, 10)}};
  std::vector<std::pair<double, double>> spans;
  for (const Segment& d : dashPolylines(path, view, dashPattern(pattern))) spans.push_back({d.first.x, d.second.x});
  return spans;
}

TEST(Dashes, PatternSevenRunsOnAcrossTheCorner) {
  using Spans = std::vector<std::pair<double, double>>;
  // Pattern 7 is {3, 2, 3, 6}, a 14-long period: dashes 0-3 and 5-8, a gap over the joint at 10,
  // the next period's dash 14-17, and 19-20 cut short by the path's end.
  const Spans spans = dashSpans(7);
  const Spans expected = {{0, 3}, {5, 8}, {14, 17}, {19, 20}};
  // Segment two starts at x = 10; its pieces are cut in model space there.
  ASSERT_EQ(spans.size(), expected.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    EXPECT_NEAR(spans[i].first, expected[i].first, 1e-9) << i;
    EXPECT_NEAR(spans[i].second, expected[i].second, 1e-9) << i;
  }
  // Patterns 0 and 1 draw solid: one span per segment, unsplit.
  EXPECT_EQ(dashSpans(0), (Spans{{0, 10}, {10, 20}}));
  EXPECT_EQ(dashSpans(1), (Spans{{0, 10}, {10, 20}}));
}

TEST(Dashes, PatternTable) {
  const struct {
    std::uint32_t number;
    std::vector<double> lengths;
  } cases[] = {{2, {6, 4}},  {3, {1, 3}},          {4, {3, 3}},           {5, {6, 3}},
               {6, {12, 4}}, {7, {3, 2, 3, 6}},    {8, {6, 2, 6, 6}},     {9, {12, 2, 12, 6}},
               {10, {6, 3, 12, 3}}, {11, {1, 8}},  {12, {}},              {0xFFFFFFFF, {}}};
  // Numbers past the table, up to the largest, give an empty list.
  for (const auto& c : cases) EXPECT_EQ(dashPattern(c.number), c.lengths) << c.number;
}

TEST(Dashes, ShortSegmentsKeepThePhaseAndNegativeLengthsCountAsZero) {
  const RasterView view = test::topView(40, 10);
  // A point-length segment between two others changes nothing.
  const std::vector<Polyline> path = {{test::onScreen(0, 5, 10), test::onScreen(10, 5, 10), test::onScreen(10, 5, 10),
                                       test::onScreen(20, 5, 10)}};
  // The same four dashes as the two-segment path.
  EXPECT_EQ(dashPolylines(path, view, dashPattern(7)).size(), 4u);
  // Lengths {3, -2, 3}: total 6, the gap empty.
  const auto spans = dashPolylines({{test::onScreen(0, 5, 10), test::onScreen(6, 5, 10)}}, view, {3, -2, 3});
  // -2 counts as 0, so the dashes are 0-3 and 3-6, and the second begins at 3.
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_NEAR(spans[1].first.x, 3, 1e-9);
  // All lengths zero or less: solid.
  EXPECT_EQ(dashPolylines(path, view, {0, -1}).size(), 3u);
}

TEST(Dashes, ASegmentOffToInfinityHasNone) {
  const RasterView view = test::topView(40, 10);
  // Neither an end at 1e308 under the 1e10 view nor a NaN end yields any dash.
  EXPECT_TRUE(dashPolylines({{{0, 0, 0}, {1e308, 0, 0}}}, RasterView(math::ViewCamera{}, 0, 0, 1e10, 0, 0),
                            dashPattern(2))
                  .empty());
  EXPECT_TRUE(dashPolylines({{{0, 0, 0}, {std::nan(""), 0, 0}}}, view, dashPattern(2)).empty());
}

// The triangle's depths 0, 4, 0 cross 2 halfway along the first edge, at x = 2, where red between
// 0 and 1 becomes 0.5. Keeping depth at most 2 cuts off one corner and leaves four vertices;
// keeping the rest leaves a triangle whose first vertex lies on the crossing. A limit of -1 keeps
// nothing.
TEST(ClipToDepth, KeepsOneSideAndInterpolatesTheCrossing) {
  std::vector<ScreenVertex> tri = {{0, 0, 0, 0, 0, 0}, {4, 0, 4, 1, 0, 0}, {0, 4, 0, 0, 0, 0}};
  const auto below = clipToDepth(tri, 2, true);
  ASSERT_EQ(below.size(), 4u);
  EXPECT_DOUBLE_EQ(below[1].x, 2);
  EXPECT_FLOAT_EQ(below[1].red, 0.5f);
  const auto above = clipToDepth(tri, 2, false);
  ASSERT_EQ(above.size(), 3u);
  EXPECT_DOUBLE_EQ(above[0].depth, 2);
  EXPECT_TRUE(clipToDepth(tri, -1, true).empty());
}

// A default view keeps all three corners. A far limit of 0 keeps depth 0 and up, cutting the depth
// -5 corner into a quad; adding a near limit of -1 leaves no depth in range.
TEST(ClipToDepth, ViewLimitsApplyOnlyWhenTheViewClips) {
  const std::vector<ScreenVertex> tri = {{0, 0, -5}, {4, 0, 5}, {0, 4, 5}};
  RasterView view;
  EXPECT_EQ(clipToDepthLimits(tri, view).size(), 3u);
  view.camera.clipFar = true;
  view.camera.farDepth = 0;
  const auto kept = clipToDepthLimits(tri, view);
  ASSERT_EQ(kept.size(), 4u);
  for (const ScreenVertex& v : kept) EXPECT_GE(v.depth, 0);
  view.camera.clipNear = true;
  view.camera.nearAtEye = false;
  view.camera.nearDepth = -1;
  EXPECT_TRUE(clipToDepthLimits(tri, view).empty());
}

// The sink fills opaque triangles straight into the buffer. After setPiece(false, 0.4) it stores
// them with that opacity, key 2 (both the mean and the middle of depths 1, 2, 3) and projected
// vertices, where (4, 0) becomes (4, 4) in a 4-high view.
TEST(TriangleSink, OpaquePiecesFillAtOnceAndOthersAreSetAside) {
  const RasterView view = test::topView(4, 4);
  SampleBuffer b(4, 4, 0);
  std::vector<TransparentTriangle> aside;
  TriangleSink sink(view, b, 0, aside);
  const ScreenVertex p0{0, 0, 1}, p1{4, 0, 2}, p2{0, 4, 3};
  sink.add(p0, p1, p2);
  EXPECT_GT(covered(b), 0);
  EXPECT_TRUE(aside.empty());
  sink.setPiece(false, 0.4);
  sink.add(p0, p1, p2);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_DOUBLE_EQ(aside[0].opacity, 0.4);
  EXPECT_DOUBLE_EQ(aside[0].key, 2);
  EXPECT_DOUBLE_EQ(aside[0].vertices[1].x, 4);
  EXPECT_DOUBLE_EQ(aside[0].vertices[1].y, 4);  // projected: y down
}

// A far limit of 2 on depths 0, 4, 4 keeps two corners plus two crossings, four vertices, which
// are stored as two triangles.
TEST(TriangleSink, AClippedTriangleIsFannedIntoTwo) {
  RasterView view = test::topView(4, 4);
  view.camera.clipFar = true;
  view.camera.farDepth = 2;
  SampleBuffer b(4, 4, 0);
  std::vector<TransparentTriangle> aside;
  TriangleSink sink(view, b, 0, aside);
  sink.setPiece(false, 0.5);
  sink.add({0, 0, 0}, {4, 0, 4}, {0, 4, 4});
  EXPECT_EQ(aside.size(), 2u);
}

}  // namespace
}  // namespace torv::render
