/*
 * Tests the 2D geometric queries of many drawing entities: bounds, closest point, distance, grip
 * points, grip moves and transforms. Each test builds its entity directly from points or fields
 * and checks exact or tolerance-bounded results. Entities that hold 3D points (polylines, meshes,
 * sections, lights, faces) are measured from above, in x and y only. Several tests also check what
 * the queries return for empty or degenerate input, such as no vertices, out-of-range grip
 * indices, overflowing counts and unusable bulges.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "fixtures.hpp"
#include "torv/engine/entity_creation.hpp"

namespace torv::engine {
namespace {

using fixture::near;
using fixture::pi;
using math::Bounds2;
using math::Matrix4;
using math::Vector2;
using math::Vector3;

// Scaling x by -1 mirrors across the y axis; the mirroring test uses it to check which oriented
// values flip.
const Matrix4 kMirrorX = Matrix4::scaling(Vector3{-1, 1, 1});

// Lets an expected box be written as its two corners, min first.
Bounds2 box(Vector2 min, Vector2 max) { return {min, max}; }

// Construction lines are bounded at 1e6 units: the xline along (1, 1) through the origin spans
// ±1e6 on both axes, while the ray only reaches forward to (1e6, 0). A point behind the ray, such
// as (-5, 3), snaps to the ray's base, but the xline projects it to (-5, 0).
TEST(ConstructionLines, ReachAMillionFromTheirPoint) {
  EXPECT_EQ(XlineEntity({0, 0}, {1, 1}).bounds(), box({-1e6, -1e6}, {1e6, 1e6}));
  EXPECT_EQ(RayEntity({0, 0}, {1, 0}).bounds(), box({0, 0}, {1e6, 0}));
  EXPECT_EQ(RayEntity({0, 0}, {1, 0}).closestPoint({-5, 3}), (Vector2{0, 0}));
  EXPECT_EQ(RayEntity({0, 0}, {1, 0}).closestPoint({5, 3}), (Vector2{5, 0}));
  EXPECT_EQ(XlineEntity({0, 0}, {1, 0}).closestPoint({-5, 3}), (Vector2{-5, 0}));
  EXPECT_EQ(XlineEntity({0, 0}, {1, 0}).distanceTo({-5, 3}), 3);
}

TEST(ConstructionLines, ACollapsingTransformKeepsTheDirection) {
  XlineEntity line({1, 0}, {1, 0});
  // A quarter turn moves the base (1, 0) to (0, 1) and turns the direction (1, 0) to (0, 1).
  line.transform(Matrix4::rotationZ(pi / 2));
  EXPECT_TRUE(near(line.base, {0, 1}, 1e-15));
  EXPECT_TRUE(near(line.direction, {0, 1}, 1e-15));
  // Scaling x and y to zero sends the base to the origin and would shrink the direction to zero
  // length. The test expects the previous direction (0, 1) to be kept.
  line.transform(Matrix4::scaling(Vector3{0, 0, 1}));
  EXPECT_EQ(line.base, (Vector2{0, 0}));
  EXPECT_TRUE(near(line.direction, {0, 1}, 1e-15));
}

// The default viewport is 100 by 75 about the origin, so its frame runs from -50 to 50 in x and
// from -37.5 to 37.5 in y. Distance is taken to that frame, not to the area inside it: (10, 30)
// lies 7.5 below the top side.
TEST(ViewportEntity, InsideTheWindowTheFrameIsNearest) {
  const ViewportEntity viewport;
  const struct {
    Vector2 point;
    double distance;
    Vector2 nearest;
  } cases[] = {
      {{10, 30}, 7.5, {10, 37.5}},  {{0, 0}, 37.5, {0, 37.5}},  // top before bottom on a tie
      {{-45, 0}, 5, {-50, 0}},      {{0, -30}, 7.5, {0, -37.5}},
      {{50, 0}, 0, {50, 0}},        {{60, 0}, 10, {50, 0}},
      {{53, 41.5}, 5, {50, 37.5}},
  };
  for (const auto& c : cases) {
    // Tags each failure with x * 1000 + y; for example, (53, 41.5) shows up as 53041.5.
    SCOPED_TRACE(c.point.x * 1000 + c.point.y);
    EXPECT_DOUBLE_EQ(viewport.distanceTo(c.point), c.distance);
    EXPECT_EQ(viewport.closestPoint(c.point), c.nearest);
  }
  EXPECT_EQ(viewport.bounds(), box({-50, -37.5}, {50, 37.5}));
}

TEST(ViewportEntity, GripsMoveTheSidesTheyStandOn) {
  ViewportEntity viewport;
  const auto grips = viewport.gripPoints();
  ASSERT_EQ(grips.size(), 8u);
  // Grip 0 is the top-left corner, 3 is the middle of the right side and 7 is the middle of the
  // left side.
  EXPECT_EQ(grips[0], (Vector2{-50, 37.5}));
  EXPECT_EQ(grips[3], (Vector2{50, 0}));
  EXPECT_EQ(grips[7], (Vector2{-50, 0}));
  // Dragging the top-left corner to (-60, 40) moves only the left and top sides. The width becomes
  // 50 - (-60) = 110, the height 40 - (-37.5) = 77.5, and the centre ((-60 + 50) / 2, (40 - 37.5)
  // / 2) = (-5, 1.25).
  viewport.moveGrip(0, {-60, 40});
  EXPECT_EQ(viewport.center, (Vector2{-5, 1.25}));
  EXPECT_EQ(viewport.width, 110);
  EXPECT_EQ(viewport.height, 77.5);

  ViewportEntity dragged;
  dragged.moveGrip(3, {-50, 0});  // the right side onto the left one
  // A collapsed side leaves a width of 1 rather than 0.
  EXPECT_EQ(dragged.width, 1);
  dragged.moveGrip(5, {0, 100});  // the bottom past the top
  // The frame now spans 37.5 to 100: the height is 100 - 37.5 = 62.5 and the centre y is (37.5 +
  // 100) / 2 = 68.75.
  EXPECT_EQ(dragged.height, 62.5);
  EXPECT_EQ(dragged.center.y, 68.75);
  // Index 8 lies past the eight grips, so the frame keeps its size.
  dragged.moveGrip(8, {5, 5});
  EXPECT_EQ(dragged.height, 62.5);
}

TEST(ViewportEntity, ARotatedWindowStaysAxisAligned) {
  ViewportEntity viewport;
  viewport.center = {10, 0};
  // The centre (10, 0) turns to (0, 10), but width and height keep 100 and 75 instead of swapping.
  // A later scaling of (2, 3) multiplies them to 200 and 225.
  viewport.transform(Matrix4::rotationZ(pi / 2));
  EXPECT_TRUE(near(viewport.center, {0, 10}, 1e-12));
  EXPECT_DOUBLE_EQ(viewport.width, 100);
  EXPECT_DOUBLE_EQ(viewport.height, 75);
  viewport.transform(Matrix4::scaling(Vector3{2, 3, 1}));
  EXPECT_DOUBLE_EQ(viewport.width, 200);
  EXPECT_DOUBLE_EQ(viewport.height, 225);
}

// Four corners of an axis-aligned square, counter-clockwise from (from, from), with an empty bulge
// list so every edge is straight.
RegionLoop regionSquare(double from, double to) { return {{{from, from}, {to, from}, {to, to}, {from, to}}, {}}; }

// The outer square spans 0 to 10, so (12, 5) lies 2 from its right edge. Once the hole from 4 to 6
// is added, the centre (5, 5) lies 1 from the hole's edges.
TEST(RegionEntity, InsideTheOuterLoopAndOutsideTheHolesIsZero) {
  RegionEntity region;
  region.loops = {regionSquare(0, 10)};
  EXPECT_EQ(region.distanceTo({5, 5}), 0);
  EXPECT_EQ(region.distanceTo({12, 5}), 2);
  region.loops.push_back(regionSquare(4, 6));
  EXPECT_EQ(region.distanceTo({5, 5}), 1);
  EXPECT_EQ(region.distanceTo({2, 5}), 0);
  EXPECT_EQ(region.gripPoints().size(), 4u);  // the outer loop's vertices only
  // Grip 4 lies past the four outer grips, so the hole keeps its vertices.
  region.moveGrip(4, {9, 9});
  EXPECT_EQ(region.loops[1].vertices, regionSquare(4, 6).vertices);
  // An empty region measures to the origin: (3, 4) is 5 away.
  EXPECT_EQ(RegionEntity().distanceTo({3, 4}), 5);
  EXPECT_EQ(RegionEntity().closestPoint({3, 4}), (Vector2{0, 0}));
}

// The loop runs (0, 0) to (2, 0) straight, then back with bulge 1, giving a half circle of radius
// 1 about (1, 0) on the upper side. That yields the box (0, 0) to (2, 1). From (3, 1) the nearest
// arc point lies along (2, 1) / √5 from the centre.
TEST(RegionEntity, BulgedEdgesBoundAndAttractAsArcs) {
  RegionEntity region;
  // A straight edge along x and a half circle over it, back to the start.
  region.loops = {{{{0, 0}, {2, 0}}, {0, 1}}};
  EXPECT_TRUE(near(region.bounds(), box({0, 0}, {2, 1}), 1e-15));
  EXPECT_TRUE(near(region.closestPoint({1, 3}), {1, 1}, 1e-15));
  EXPECT_TRUE(near(region.closestPoint({3, 1}), {1 + 2 / std::sqrt(5.0), 1 / std::sqrt(5.0)}, 1e-15));
  // As near to the straight edge as to the arc: the earlier edge wins.
  EXPECT_EQ(region.closestPoint({1, 0.5}), (Vector2{1, 0}));
  // A whole circle of two half circles. At its centre every point is as
  // near: each arc offers its start, and the first vertex stays.
  region.loops = {{{{2, 0}, {0, 0}}, {1, 1}}};
  // Two bulge-1 half circles make the full circle about (1, 0) with radius 1, so the box reaches y
  // = -1 and y = 1.
  EXPECT_TRUE(near(region.bounds(), box({0, -1}, {2, 1}), 1e-15));
  EXPECT_EQ(region.closestPoint({1, 0}), (Vector2{2, 0}));
  EXPECT_TRUE(near(region.closestPoint({1, -3}), {1, -1}, 1e-15));
  // Beyond the arc's span the nearer end answers.
  region.loops = {{{{0, 0}, {2, 0}, {2, -5}}, {0.2}}};
  // The 0.2 bulge turns the first edge into a shallow arc. The point (-1, 0.5) lies outside that
  // arc's span, so the endpoint (0, 0) is nearest.
  EXPECT_EQ(region.closestPoint({-1, 0.5}), (Vector2{0, 0}));
}

// NaN, infinity and a bulge as small as 1e-11 all give a flat box and the straight-edge point (1,
// 0).
TEST(RegionEntity, UnusableBulgesAreStraightEdges) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (const double bulge : {kNaN, std::numeric_limits<double>::infinity(), 1e-11}) {
    SCOPED_TRACE(bulge);
    RegionEntity region;
    region.loops = {{{{0, 0}, {2, 0}}, {0, bulge}}};
    EXPECT_EQ(region.bounds(), box({0, 0}, {2, 0}));
    EXPECT_EQ(region.closestPoint({1, 3}), (Vector2{1, 0}));
  }
}

TEST(MirroringTurnsOrientedDataOver, RegionsMultilinesAndImages) {
  RegionEntity region;
  region.loops = {{{{0, 0}, {2, 0}}, {0.5, -1}}};
  // Mirroring negates every bulge, {0.5, -1} to {-0.5, 1}, and maps the vertex (2, 0) to (-2, 0).
  region.transform(kMirrorX);
  EXPECT_EQ(region.loops[0].bulges, (std::vector<double>{-0.5, 1}));
  EXPECT_EQ(region.loops[0].vertices[1], (Vector2{-2, 0}));

  // Justification 0 and 2 swap under the mirror, while 1 stays.
  for (const auto& [before, after] : {std::pair{0, 2}, {1, 1}, {2, 0}}) {
    MLineEntity mline({{0, 0}, {10, 0}}, 2, 2);
    mline.justification = static_cast<std::uint8_t>(before);
    mline.transform(kMirrorX);
    EXPECT_EQ(mline.justification, after);
  }
  MLineEntity turned({{0, 0}, {10, 0}}, 2, 2);
  turned.justification = 0;
  // A half turn is not a mirror, so justification 0 is kept.
  turned.transform(Matrix4::rotationZ(pi));
  EXPECT_EQ(turned.justification, 0);

  ImageEntity image("a.png", {1, 0}, 4, 2);
  // The mirrored image has its insertion moved from (1, 0) to (-1, 0), its rotation set to pi and
  // its size kept positive.
  image.transform(kMirrorX);
  EXPECT_DOUBLE_EQ(image.rotation, pi);
  EXPECT_DOUBLE_EQ(image.width, 4);
  EXPECT_DOUBLE_EQ(image.height, 2);
  EXPECT_EQ(image.insertion, (Vector2{-1, 0}));
}

// The 4 by 2 picture counts as filled: (1, 1) is at distance 0, while (6, 1) is 2 past the right
// edge. The closest point of (1, 0.5) is still on the frame, at (1, 0) on the bottom edge.
TEST(ImageEntity, ThePictureCountsAsItsOwnArea) {
  ImageEntity image("a.png", {0, 0}, 4, 2);
  EXPECT_EQ(image.distanceTo({1, 1}), 0);
  EXPECT_EQ(image.distanceTo({6, 1}), 2);
  EXPECT_EQ(image.closestPoint({1, 0.5}), (Vector2{1, 0}));
  image.transform(Matrix4::scaling(Vector3{2, 3, 1}));
  EXPECT_DOUBLE_EQ(image.width, 8);
  EXPECT_DOUBLE_EQ(image.height, 6);
  // After the (2, 3) scaling the far corner is (8, 6). Dragging it to (9, 7) shifts the insertion
  // by (1, 1) and keeps the 8 by 6 size.
  image.moveGrip(2, {9, 7});  // the far corner drags the whole picture
  EXPECT_EQ(image.insertion, (Vector2{1, 1}));
  EXPECT_EQ(image.width, 8);
  // Index 4 leaves the insertion where it was.
  image.moveGrip(4, {0, 0});
  EXPECT_EQ(image.insertion, (Vector2{1, 1}));
}

// With the annotation, the box runs from (-2, -2) to (13, 12.5); without it, it ends at the last
// point (10, 10). The point (10, 0) is nearest the segment at (5, 5). A leader with no points has
// an empty box even with text, and its closest point is the origin.
TEST(LeaderEntity, TheBoxHoldsTheArrowAndTheAnnotation) {
  LeaderEntity leader({{0, 0}, {10, 10}}, "AB");
  EXPECT_EQ(leader.bounds(), box({-2, -2}, {13, 12.5}));
  EXPECT_EQ(leader.closestPoint({10, 0}), (Vector2{5, 5}));
  leader.annotation.clear();
  EXPECT_EQ(leader.bounds(), box({-2, -2}, {10, 10}));
  EXPECT_EQ(LeaderEntity({}, "AB").bounds(), Bounds2{});
  EXPECT_EQ(LeaderEntity({}, "").closestPoint({3, 3}), (Vector2{0, 0}));
  // A uniform scaling by 2 doubles the arrow size from 2 to 4.
  leader.transform(Matrix4::scaling(2));
  EXPECT_EQ(leader.arrowSize, 4);
}

TEST(MLineEntity, NearestPointsLieOnTheElementLines) {
  // The two element lines lie at y = ±1 about the path. The nearest point to (5, 5) is therefore
  // (5, 1), and the box spans -1 to 1 in y.
  const MLineEntity mline({{0, 0}, {10, 0}}, 2, 2);
  EXPECT_TRUE(near(mline.closestPoint({5, 5}), {5, 1}, 1e-12));
  EXPECT_TRUE(near(mline.bounds(), box({0, -1}, {10, 1}), 1e-12));
  // With a single point there are no element lines: that point is both the nearest point and the
  // whole box.
  const MLineEntity single({{3, 4}}, 2, 2);
  EXPECT_EQ(single.closestPoint({0, 0}), (Vector2{3, 4}));
  EXPECT_EQ(single.bounds(), box({3, 4}, {3, 4}));
}

TEST(WipeoutEntity, ThePolygonCountsAsItsOwnArea) {
  // Inside the polygon the distance is 0. (-3, 5) is 3 from the edge that closes (0, 10) back to
  // (0, 0).
  const WipeoutEntity wipeout({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(wipeout.distanceTo({5, 5}), 0);
  EXPECT_EQ(wipeout.distanceTo({-3, 5}), 3);
  EXPECT_EQ(wipeout.closestPoint({-3, 5}), (Vector2{0, 5}));  // on the closing edge
  // A one-point wipeout answers with its point.
  EXPECT_EQ(WipeoutEntity({{2, 2}}).closestPoint({0, 0}), (Vector2{2, 2}));
}

TEST(Polyline3DEntity, MeasuresToItsSegmentsSeenFromAbove) {
  // The z values are ignored. Open, the segments are (0, 0)-(10, 0) and (10, 0)-(10, 10), so (3,
  // 4) lies 4 above the first segment.
  Polyline3DEntity polyline({{0, 0, 5}, {10, 0, -5}, {10, 10, 0}}, false);
  EXPECT_EQ(polyline.distanceTo({3, 4}), 4);
  EXPECT_EQ(polyline.closestPoint({3, 4}), (Vector2{3, 0}));
  polyline.closed = true;
  EXPECT_EQ(polyline.segmentCount(), 3u);
  // Closing adds the diagonal from (10, 10) back to (0, 0). Projecting (3, 4) onto y = x gives
  // (3.5, 3.5), about 0.71 away and nearer than 4.
  EXPECT_TRUE(near(polyline.closestPoint({3, 4}), {3.5, 3.5}, 1e-12));
  const Polyline3DEntity lone({{1, 1, 1}}, true);
  // One vertex gives no segment even when closed: the distance is the largest double and the
  // closest point is the origin.
  EXPECT_EQ(lone.distanceTo({0, 0}), std::numeric_limits<double>::max());
  EXPECT_EQ(lone.closestPoint({5, 5}), (Vector2{0, 0}));
}

// Each vertex has x equal to its index, y alternating 0 and 1, and z = 7, so a grip's x tells
// which vertex it came from.
std::vector<Vector3> numbered(int count) {
  std::vector<Vector3> v;
  for (int i = 0; i < count; ++i) v.push_back({double(i), double(i % 2), 7});
  return v;
}

TEST(MeshEntity, GripsAreTheFourCorners) {
  // In the 2 by 3 grid the rows are vertices 0-2 and 3-5, so the corners are vertices 0, 2, 3 and
  // 5. A zero count or no vertices gives no grips.
  const MeshEntity mesh(2, 3, numbered(6), false, false);
  const auto grips = mesh.gripPoints();
  ASSERT_EQ(grips.size(), 4u);
  EXPECT_EQ(grips[0].x, 0);
  EXPECT_EQ(grips[1].x, 2);
  EXPECT_EQ(grips[2].x, 3);
  EXPECT_EQ(grips[3].x, 5);
  EXPECT_TRUE(MeshEntity(0, 3, numbered(6), false, false).gripPoints().empty());
  EXPECT_TRUE(MeshEntity(2, 3, {}, false, false).gripPoints().empty());
}

TEST(MeshEntity, RowAndColumnLinesWrapWhenClosed) {
  // A 2 x 2 grid: rows along x, columns along y.
  MeshEntity mesh(2, 2, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}, false, false);
  // Only the grid's edges count, not the area or diagonals: (-1, 5) is 1 from the edge x = 0, and
  // the centre (5, 5) is 5 from every edge.
  EXPECT_EQ(mesh.distanceTo({-1, 5}), 1);
  EXPECT_EQ(mesh.distanceTo({5, 5}), 5);
  // Three in a row, closed along the row: the wrap joins (20, 0) back to (0, 0).
  MeshEntity row(1, 3, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, false, false);
  EXPECT_EQ(row.closestPoint({10, -3}), (Vector2{10, 0}));
  row.vertices[1] = {10, -10, 0};
  // With the middle vertex at (10, -10), the first segment lies on x + y = 0. The point (10, 1) is
  // |10 + 1| / √2 = 5.5√2 from it, with its foot (4.5, -4.5) inside the segment.
  EXPECT_DOUBLE_EQ(row.distanceTo({10, 1}), 5.5 * std::sqrt(2.0));
  row.closedN = true;
  // The wrap segment from (20, 0) to (0, 0) passes 1 below (10, 1).
  EXPECT_EQ(row.distanceTo({10, 1}), 1);
  // A zero count gives no lines: the distance is the largest double and the closest point is the
  // origin.
  EXPECT_EQ(MeshEntity(0, 2, numbered(2), false, false).distanceTo({0, 0}), std::numeric_limits<double>::max());
  EXPECT_EQ(MeshEntity(2, 0, numbered(2), false, false).closestPoint({5, 5}), (Vector2{0, 0}));
}

TEST(MeshEntity, CountsBeyondTheVerticesReadNothingPastThem) {
  // A 2^32 by 2^32 grid has a vertex count whose product is 2^64, which does not fit in 64 bits.
  // Only four vertices are held, so queries use just those.
  constexpr std::uint64_t kHuge = std::uint64_t{1} << 32;
  MeshEntity mesh(kHuge, kHuge, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}}, true, true);
  EXPECT_EQ(mesh.bounds(), box({0, 0}, {3, 0}));
  EXPECT_EQ(mesh.closestPoint({1.5, 2}), (Vector2{1.5, 0}));
  EXPECT_EQ(mesh.distanceTo({1.5, 2}), 2);
  // Vertex 0 is the only corner within the four held vertices.
  ASSERT_EQ(mesh.gripPoints(), (std::vector<Vector2>{{0, 0}}));
  mesh.moveGrip(0, {9, 9});
  // Grip 1 does not exist, so vertex 3 keeps (3, 0, 1). Grip 0 moved vertex 0 to (9, 9) with its z
  // of 1 kept.
  mesh.moveGrip(1, {8, 8});
  EXPECT_EQ(mesh.vertices[0], (Vector3{9, 9, 1}));
  EXPECT_EQ(mesh.vertices[3], (Vector3{3, 0, 1}));

  // A corner index that overflows 64 bits is missing too.
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  MeshEntity overflowing(most, most, numbered(3), true, true);
  EXPECT_EQ(overflowing.gripPoints().size(), 1u);
  // The vertices are (0, 0), (1, 1) and (2, 0); from (0.5, 5) the nearest point is the vertex (1,
  // 1).
  EXPECT_TRUE(near(overflowing.closestPoint({0.5, 5}), {1, 1}, 1e-12));

  // 2 x 2 promised, three held: the last corner is skipped in grips and moves alike.
  MeshEntity shortMesh(2, 2, numbered(3), true, true);
  EXPECT_EQ(shortMesh.gripPoints().size(), 3u);
  shortMesh.moveGrip(2, {-1, -1});
  // Grip 2 moves vertex 2 to (-1, -1) and keeps its z of 7.
  EXPECT_EQ(shortMesh.vertices[2], (Vector3{-1, -1, 7}));
}

// Face indices count corners from 1, and a negative index hides the edge that starts at that
// corner. With no hidden edges, (6, 6) is nearest the hypotenuse at (5, 5), √2 away. With every
// edge hidden the answer is the origin, but with no vertices it is the query point itself.
TEST(PolyfaceEntity, OnlyVisibleEdgesAttract) {
  const std::vector<Vector3> corners{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  EXPECT_TRUE(near(PolyfaceEntity(corners, {{1, 2, 3, 0}}).closestPoint({6, 6}), {5, 5}, 1e-12));
  // The hypotenuse starts at the hidden corner 2; of the two legs as near, the first wins.
  EXPECT_EQ(PolyfaceEntity(corners, {{1, -2, 3, 0}}).closestPoint({6, 6}), (Vector2{6, 0}));
  EXPECT_EQ(PolyfaceEntity(corners, {{-1, -2, -3, 0}}).closestPoint({6, 6}), (Vector2{0, 0}));
  EXPECT_EQ(PolyfaceEntity({}, {{1, 2, 3, 0}}).closestPoint({6, 6}), (Vector2{6, 6}));
  EXPECT_EQ(PolyfaceEntity(corners, {{1, 2, 3, 0}}).distanceTo({6, 6}), std::sqrt(2.0));
}

// For the line (0, 0) to (4, 0) the view direction is (0, -1, 0). The grips are the two vertices,
// the back-line point, the midpoint (2, 0), and the midpoint plus the view direction, (2, -1).
TEST(SectionEntity, TheDirectionGripTurnsTheSectionRound) {
  SectionEntity section;
  section.vertices = {{0, 0, 0}, {4, 0, 0}};
  section.backLine = {{1, -2, 5}};
  EXPECT_EQ(section.viewDirection(), (Vector3{0, -1, 0}));
  EXPECT_EQ(section.gripPoints(), (std::vector<Vector2>{{0, 0}, {4, 0}, {1, -2}, {2, 0}, {2, -1}}));
  section.moveGrip(4, {2, -3});  // still in front: nothing changes
  EXPECT_EQ(section.flags, 0);
  // Dragging the direction grip to the other side sets flags to 4, mirrors the back-line point
  // across the section line from (1, -2) to (1, 2), and turns the view to (0, 1, 0).
  section.moveGrip(4, {2, 3});
  EXPECT_EQ(section.flags, 4);
  EXPECT_EQ(section.backLine[0], (Vector3{1, 2, 5}));
  EXPECT_EQ(section.viewDirection(), (Vector3{0, 1, 0}));
  section.moveGrip(3, {3, 1});  // the middle grip moves everything
  // The midpoint moves from (2, 0) to (3, 1), so every vertex and back-line point shifts by (1,
  // 1).
  EXPECT_EQ(section.vertices[1], (Vector3{5, 1, 0}));
  EXPECT_EQ(section.backLine[0], (Vector3{2, 3, 5}));
  // Index 5 is past the five grips, so vertex 0 stays at (1, 1, 0).
  section.moveGrip(5, {0, 0});
  EXPECT_EQ(section.vertices[0], (Vector3{1, 1, 0}));
}

TEST(SectionEntity, DegenerateLinesLookAlongY) {
  SectionEntity section;
  EXPECT_EQ(section.viewDirection(), (Vector3{0, 1, 0}));
  // With no vertices the closest point is the query point.
  EXPECT_EQ(section.closestPoint({3, 3}), (Vector2{3, 3}));
  section.vertices = {{0, 0, 0}, {0, 0, 5}};  // along the vertical
  EXPECT_EQ(section.viewDirection(), (Vector3{0, 1, 0}));
  section.vertices = {{0, 0, 0}, {1e-11, 0, 0}};  // a normal too short to be a direction
  EXPECT_EQ(section.viewDirection(), (Vector3{0, 0, 0}));
  section.vertices = {{2, 2, 2}};
  EXPECT_EQ(section.closestPoint({3, 3}), (Vector2{2, 2}));
}

// Heights scale by the cube root of the transform's volume change: scaling by 2 changes volume by
// 8, whose cube root is 2, so 3 becomes 6 and -1 becomes -2. A zero-volume flattening leaves the
// heights and the vertical unchanged.
TEST(SectionEntity, HeightsScaleWithTheCubeRootOfTheVolume) {
  SectionEntity section;
  section.vertices = {{0, 0, 0}, {4, 0, 0}};
  section.topHeight = 3;
  section.bottomHeight = -1;
  section.transform(Matrix4::scaling(2));
  EXPECT_DOUBLE_EQ(section.topHeight, 6);
  EXPECT_DOUBLE_EQ(section.bottomHeight, -2);
  section.transform(Matrix4::scaling(Vector3{1, 1, 0}));  // flattening: no volume to measure
  EXPECT_DOUBLE_EQ(section.topHeight, 6);
  EXPECT_EQ(section.vertical, (Vector3{0, 0, 1}));
}

TEST(LightEntity, ADistantLightHasNoPlace) {
  LightEntity light;
  light.position = {3, 4, 5};
  light.target = {6, 8, 0};
  // Seen from above, the light's position (3, 4, 5) is a single point, 5 from the origin.
  EXPECT_EQ(light.bounds(), box({3, 4}, {3, 4}));
  EXPECT_EQ(light.gripPoints(), (std::vector<Vector2>{{3, 4}}));
  EXPECT_EQ(light.distanceTo({0, 0}), 5);
  light.lightType = 3;
  // Light type 3 adds the target as a second grip.
  EXPECT_EQ(light.gripPoints(), (std::vector<Vector2>{{3, 4}, {6, 8}}));
  light.lightType = 1;
  // Light type 1 has an empty box, no grips and a distance of 1e300, while its closest point still
  // reports the position.
  EXPECT_TRUE(light.bounds().isEmpty());
  EXPECT_TRUE(light.gripPoints().empty());
  EXPECT_EQ(light.distanceTo({0, 0}), 1e300);
  EXPECT_EQ(light.closestPoint({9, 9}), (Vector2{3, 4}));
  light.moveGrip(7, {1, 1});  // any index but 0 moves the target
  // The target's new z is 0, and the position keeps its z of 5 when grip 0 moves it.
  EXPECT_EQ(light.target, (Vector3{1, 1, 0}));
  light.moveGrip(0, {2, 2});
  EXPECT_EQ(light.position, (Vector3{2, 2, 5}));
}

// Four vertices of a unit square joined by one four-corner face; the remaining fields are as
// listed.
SubDMeshData smoothedSquare() { return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, {}, {}, 1}; }

// A closed cube smooths into a rounder, smaller body.
SubDMeshData smoothedCube() {
  // Eight corners of a unit cube and its six four-corner faces.
  return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
          {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}},
          {},
          {},
          1};
}

TEST(SubDMeshEntity, ActsOnTheSmoothedMeshAndHasNoGrips) {
  SubDMeshEntity mesh(smoothedCube());
  // The mesh has no grips, and a grip move leaves the control vertices alone.
  EXPECT_TRUE(mesh.gripPoints().empty());
  mesh.moveGrip(0, {5, 5});
  EXPECT_EQ(mesh.data.vertices[0], (Vector3{0, 0, 0}));
  // Turned so that vertical edges stand outermost, which smoothing pulls in.
  mesh.transform(Matrix4::rotationZ(pi / 4));
  double controlMost = 0;
  for (const Vector3& v : mesh.data.vertices) controlMost = std::max(controlMost, v.x);
  // After the eighth turn, the control vertices reach further in x than the smoothed mesh's box by
  // more than 0.1. That shows bounds come from the smoothed surface.
  EXPECT_LT(mesh.bounds().max.x, controlMost - 0.1);
  // A closest point lies on the smoothed mesh, so its distance is 0. Empty data answers with the
  // query point.
  EXPECT_EQ(mesh.distanceTo(mesh.closestPoint({0.5, -3})), 0);
  EXPECT_EQ(SubDMeshEntity({}).closestPoint({4, 4}), (Vector2{4, 4}));
}

TEST(SubDMeshEntity, ConstCallsFromTwoThreadsShareOneCache) {
  const SubDMeshEntity mesh(smoothedSquare());
  Bounds2 seen[2];
  // Both threads call bounds on the same const mesh; they must see the same box. Afterwards
  // subdivisionCache must report a size of 4.
  std::thread worker([&] { seen[0] = mesh.bounds(); });
  seen[1] = mesh.bounds();
  worker.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(mesh.subdivisionCache->size(), 4u);
}

TEST(ShapeEntity, ThePositionIsAlwaysInTheBox) {
  ShapeEntity shape({10, 10}, "TICK", 1);
  shape.glyph = std::make_shared<const ShapeEntity::Strokes>(ShapeEntity::Strokes{{{2, 2}, {3, 2}}});
  // The stroke from (12, 12) to (13, 12) alone would give a flat box. The position (10, 10) is
  // added, so (10, 9) is nearest at the position itself.
  EXPECT_EQ(shape.bounds(), box({10, 10}, {13, 12}));
  EXPECT_EQ(shape.closestPoint({12.5, 13}), (Vector2{12.5, 12}));
  EXPECT_EQ(shape.closestPoint({10, 9}), (Vector2{10, 10}));
}

}  // namespace
}  // namespace torv::engine
