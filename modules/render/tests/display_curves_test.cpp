/*
 * Tests the display lists of curve entities. It checks how many segments circles, arcs, ellipses
 * and helices get, and how polylines are split or joined. It also covers bulges and widths, lines
 * with heights, construction lines, spline frames, and the copies that thickness adds.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "display_fixtures.hpp"
#include "torv/engine/construction_lines.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/spline.hpp"
#include "torv/render/display_curves.hpp"

namespace torv::render {
namespace {

using engine::ArcEntity;
using engine::CircleEntity;
using engine::PolylineEntity;
using math::Vector2;
using math::Vector3;
using test::listOf;
using test::near;

using test::pi;

// The point count follows radius times scale: below 2 gives 5 points, then 9 from 2, 17 from 10,
// 33 from 50, 65 from 150 and 129 from 500. Every circle starts and ends at (cx + r, cy).
TEST(DisplayCurves, CirclesGetSegmentsByTheirRadiusOnScreen) {
  const struct {
    double radius;
    double scale;
    std::size_t points;
  } cases[] = {{1.9, 1, 5}, {2, 1, 9}, {9.9, 1, 9}, {10, 1, 17}, {49, 1, 17}, {50, 1, 33},
               {149, 1, 33}, {150, 1, 65}, {499, 1, 65}, {500, 1, 129}, {1, 500, 129}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius * c.scale);
    CircleEntity circle({3, 4}, c.radius);
    const DisplayList list = listOf(circle, c.scale);
    ASSERT_EQ(list.polylines.size(), 1u);
    ASSERT_EQ(list.polylines[0].size(), c.points);
    EXPECT_EQ(list.polylines[0].front(), list.polylines[0].back());
    EXPECT_TRUE(near(list.polylines[0][0], {3 + c.radius, 4}, 1e-12));
  }
}

TEST(DisplayCurves, ArcsTakeTheirShareOfTheCircleRounded) {
  EXPECT_EQ(arcSegments(20, pi / 2, 1), 4);  // 16 x 0.25 + 0.5, truncated
  EXPECT_EQ(arcSegments(20, pi, 1), 8);
  // A tiny sweep still gets 4 segments.
  EXPECT_EQ(arcSegments(20, 0.01, 1), 4);
  // A radius of 600 gives a circle 128 segments, and three quarters of that is 96.
  EXPECT_EQ(arcSegments(600, 3 * pi / 2, 1), 96);
  // An enormous sweep is capped at 65,536 segments.
  EXPECT_EQ(arcSegments(600, 1e300, 1), 65'536);
  ArcEntity quarter({0, 0}, 20, 0, pi / 2);
  const DisplayList list = listOf(quarter);
  ASSERT_EQ(list.polylines[0].size(), 5u);
  EXPECT_TRUE(near(list.polylines[0].back(), {0, 20}, 1e-12));
}

// Equal start and end parameters draw the whole ellipse, starting from that parameter. A major
// radius of 20 gives 17 points, and point 4 lies a quarter turn on from 1.0.
TEST(DisplayCurves, AnEllipseWithEqualEndsIsDrawnWhole) {
  engine::EllipseEntity ellipse({1, 1}, {20, 0}, 0.5);
  ellipse.startParam = ellipse.endParam = 1.0;
  const DisplayList list = listOf(ellipse);
  ASSERT_EQ(list.polylines[0].size(), 17u);
  EXPECT_TRUE(near(list.polylines[0].front(), list.polylines[0].back(), 1e-12));
  EXPECT_TRUE(near(list.polylines[0][4], ellipse.pointAt(1.0 + pi / 2), 1e-9));
}

// Without ltgen each segment is its own polyline: two for the open path, three with the closing
// edge. With ltgen the vertices form one run, which repeats the first vertex when the path is
// closed.
TEST(DisplayCurves, PolylinesGiveASegmentEachOrOneJoinedRun) {
  const struct {
    bool closed;
    bool ltgen;
    std::size_t polylines;
    std::size_t points;
  } cases[] = {{false, false, 2, 4}, {true, false, 3, 6}, {false, true, 1, 3}, {true, true, 1, 4}};
  for (const auto& c : cases) {
    // Labels the cases 0 to 3 from the closed and ltgen flags.
    SCOPED_TRACE(c.closed * 2 + c.ltgen);
    PolylineEntity polyline({{0, 0}, {10, 0}, {10, 10}}, c.closed);
    polyline.ltgen = c.ltgen;
    const DisplayList list = listOf(polyline);
    EXPECT_EQ(list.polylines.size(), c.polylines);
    EXPECT_EQ(test::pointCount(list), c.points);
  }
}

TEST(DisplayCurves, ABulgedSegmentIsFlattenedAlongItsArc) {
  PolylineEntity polyline({{0, 0}, {40, 0}}, {1, 0}, false);
  const DisplayList list = listOf(polyline);
  ASSERT_EQ(list.polylines.size(), 1u);
  ASSERT_EQ(list.polylines[0].size(), 9u);  // a half circle of radius 20: 8 segments
  // A bulge of 1 from (0, 0) to (40, 0) swings below the chord, through (20, -20).
  EXPECT_TRUE(near(list.polylines[0][4], {20, -20}, 1e-9));
  EXPECT_TRUE(near(list.polylines[0].back(), {40, 0}, 1e-9));
}

TEST(DisplayCurves, AWidePolylineIsLeftToItsOwnPainting) {
  PolylineEntity polyline({{0, 0}, {10, 0}, {10, 10}}, false);
  // A non-zero end width sets hasWidths and leaves all the geometry to the entity.
  polyline.setEndWidths({0, 0.5, 0});
  const DisplayList list = listOf(polyline);
  EXPECT_TRUE(list.polylines.empty());
  EXPECT_TRUE(list.hasWidths);
  EXPECT_TRUE(list.needsEntityPaint);
}

TEST(DisplayCurves, JoiningDropsOnlyRepeatedPoints) {
  std::vector<std::vector<Vector2>> lines = {{{9, 9}}, {{0, 0}, {1, 0}}, {}, {{1, 1e-10}, {2, 0}}, {{3, 0}, {4, 0}}};
  // The result keeps two lists: the one-point list, and one run made from the rest, with the empty
  // list gone. (1, 1e-10) counts as a repeat of (1, 0) and is dropped, while (2, 0) and (3, 0) are
  // both kept.
  joinPolylines(lines, 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], (std::vector<Vector2>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  std::vector<std::vector<Vector2>> single = {{{0, 0}, {1, 0}}};
  // A single list is left as it is.
  joinPolylines(single, 0);
  EXPECT_EQ(single.size(), 1u);
}

// Heights of 1 and 5 make the line a 3D wire with no flat polyline. An xline is drawn 1e6 to each
// side of its base point, and a ray 1e6 forward from its base point.
TEST(DisplayCurves, LinesWithHeightsAndInfiniteLinesAreDrawnAsTheyLie) {
  engine::LineEntity line({0, 0}, {10, 0});
  line.setHeights(1, 5);
  const DisplayList lifted = listOf(line);
  ASSERT_EQ(lifted.wires.size(), 1u);
  EXPECT_EQ(lifted.wires[0], (std::vector<Vector3>{{0, 0, 1}, {10, 0, 5}}));
  EXPECT_TRUE(lifted.polylines.empty());
  engine::XlineEntity xline({1, 1}, {0, 1});
  EXPECT_EQ(listOf(xline).polylines[0], (std::vector<Vector2>{{1, 1 - 1e6}, {1, 1 + 1e6}}));
  engine::RayEntity ray({1, 1}, {1, 0});
  EXPECT_EQ(listOf(ray).polylines[0], (std::vector<Vector2>{{1, 1}, {1 + 1e6, 1}}));
}

TEST(DisplayCurves, SplinesWithHeightsAreWiresAndTheFrameFollowsSplframe) {
  engine::Drawing drawing;
  engine::SplineEntity spline({{0, 0}, {10, 10}, {20, 0}, {30, 10}}, 3, true);
  spline.controlZ = {1, 2};  // fewer heights than points: drawn at the elevation
  spline.elevation = 7;
  // SPLFRAME 2 draws the spline as a wire only. SPLFRAME 1 adds the four control points as a
  // closed five-point frame.
  drawing.setIntVariable("SPLFRAME", 2);
  const DisplayList framed = listOf(spline, 1, &drawing);
  ASSERT_EQ(framed.wires.size(), 1u);
  EXPECT_EQ(framed.wires[0].size(), 17u);  // 42 pixels across: 16 segments
  EXPECT_EQ(framed.wires[0][3].z, 7);
  EXPECT_TRUE(framed.polylines.empty());
  drawing.setIntVariable("SPLFRAME", 1);
  const DisplayList withFrame = listOf(spline, 1, &drawing);
  ASSERT_EQ(withFrame.polylines.size(), 1u);
  EXPECT_EQ(withFrame.polylines[0].size(), 5u);
  EXPECT_EQ(withFrame.polylines[0].back(), (Vector2{0, 0}));
}

// Ten turns give 480 segments, 48 per turn. Small or negative turn counts still get 8 segments,
// and a huge count stops at 65,536.
TEST(DisplayCurves, AHelixIsDrawnWithEnoughSegmentsPerTurnUpToACap) {
  const struct {
    double turns;
    std::size_t points;
  } cases[] = {{10, 481}, {0.01, 9}, {1e12, 65'537}, {-5, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turns);
    engine::SplineEntity spline({{0, 0}, {1, 1}, {2, 0}}, 2, false);
    spline.controlZ = {0, 1, 2};
    spline.helix = engine::HelixData{};
    spline.helix->turns = c.turns;
    EXPECT_EQ(listOf(spline).wires[0].size(), c.points);
  }
}

// Thickness adds a copy of the circle lifted by 3. A point gets a single upright, from its
// elevation of 1 down to -1.
TEST(DisplayCurves, ThicknessAddsALiftedCopyAndUprights) {
  CircleEntity circle({0, 0}, 1);
  circle.thickness = 3;
  const DisplayList lifted = listOf(circle);
  ASSERT_EQ(lifted.wires.size(), 1u);
  EXPECT_EQ(lifted.wires[0].size(), lifted.polylines[0].size());
  EXPECT_EQ(lifted.wires[0][0].z, 3);

  engine::PointEntity point({2, 3});
  point.thickness = -2;
  point.elevation = 1;
  const DisplayList upright = listOf(point);
  ASSERT_EQ(upright.wires.size(), 1u);
  EXPECT_EQ(upright.wires[0], (std::vector<Vector3>{{2, 3, 1}, {2, 3, -1}}));

  engine::LineEntity line({0, 0}, {4, 0});
  line.thickness = 2;
  // The normal's length does not scale the lift. The line gives a copy at z = 2 plus an upright at
  // each end, 3 wires in all.
  line.normal = {0, 0, 5};
  const DisplayList box = listOf(line);
  ASSERT_EQ(box.wires.size(), 3u);
  EXPECT_EQ(box.wires[0], (std::vector<Vector3>{{0, 0, 2}, {4, 0, 2}}));
  EXPECT_EQ(box.wires[2], (std::vector<Vector3>{{4, 0, 0}, {4, 0, 2}}));

  ArcEntity arc({0, 0}, 1, 0, pi);
  arc.thickness = 1;
  EXPECT_EQ(listOf(arc).wires.size(), 3u);
  // The solid repeats its last corner, which gives one lifted outline and three uprights, not
  // four.
  engine::Solid2DEntity solid({0, 0}, {1, 0}, {0, 1}, {0, 1});
  solid.thickness = 1;
  EXPECT_EQ(listOf(solid).wires.size(), 1u + 3u);

  // A thickness of 1e-13 counts as none.
  circle.thickness = 1e-13;
  EXPECT_TRUE(listOf(circle).wires.empty());
}

}  // namespace
}  // namespace torv::render
