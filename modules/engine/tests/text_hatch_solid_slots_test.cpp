/*
 * Tests geometry behaviour of text, hatch and 2D solid entities: bounds, widths, closest points
 * and distances, grips and grip moves, transforms and clones. Text width comes from a
 * per-character estimate unless measured extents were stored under the key for the current
 * content. Hatches are loops of vertices with bulges or elliptical edges, and holes count as
 * outside. A solid holds four corners, and moving a triangle's third grip also moves its fourth
 * corner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixtures.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::engine {
namespace {

using fixture::near;
using fixture::pi;
using math::Bounds2;
using math::Matrix4;
using math::Vector2;

// Builds an axis-aligned square from (lo,lo) to (hi,hi), counter-clockwise, with no bulges or
// ellipses.
HatchLoop derivedSquare(double lo, double hi) {
  HatchLoop loop;
  loop.vertices = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
  return loop;
}

// The estimate is 0.6 of the height per character: 3 × 0.6 × 2.5 = 4.5. hAlign 1 centres the box
// on the position (10 − 2.25), vAlign 3 puts its top there, and vAlign 1 raises its bottom by a
// third of the height. %%c10 gives 3 × 0.6 × 1 = 1.8.
TEST(TextSlots, AnUnmeasuredTextIsEstimatedFromItsDecodedCharacters) {
  TextEntity text({10, 20}, 2.5, 0, "ABC");
  EXPECT_DOUBLE_EQ(text.writtenWidth(), 4.5);
  EXPECT_TRUE(near(text.bounds(), Bounds2{{10, 20}, {14.5, 22.5}}, 1e-12));
  text.hAlign = 1;
  text.vAlign = 3;
  EXPECT_TRUE(near(text.bounds(), Bounds2{{7.75, 17.5}, {12.25, 20}}, 1e-12));
  text.hAlign = 0;
  text.vAlign = 1;
  EXPECT_NEAR(text.bounds().min.y, 20 + 2.5 / 3, 1e-12);
  // The diameter code counts as one character.
  TextEntity diameter({0, 0}, 1, 0, "%%c10");
  EXPECT_DOUBLE_EQ(diameter.writtenWidth(), 1.8);
}

// A measured advance is per unit height: 1.5 × 2 = 3. Ink extents take over the width (1.25 × 2)
// and the y range, and right alignment puts the ink's right edge on the position. New content no
// longer matches the key, so the estimate 0.6 × 2 × 4 returns.
TEST(TextSlots, AMeasurementCountsOnlyForTheTextItWasMadeFor) {
  TextEntity text({0, 0}, 2, 0, "AB");
  TextExtents extents;
  extents.advance = 1.5;
  text.setMeasuredExtents(extents, "key");
  EXPECT_DOUBLE_EQ(text.writtenWidth(), 3);
  EXPECT_TRUE(near(text.bounds(), Bounds2{{0, 0}, {3, 2}}, 1e-12));
  extents.hasInk = true;
  extents.minX = 0.1;
  extents.minY = -0.2;
  extents.maxX = 1.25;
  extents.maxY = 0.7;
  text.setMeasuredExtents(extents, "key");
  EXPECT_DOUBLE_EQ(text.writtenWidth(), 2.5);  // the ink's right edge, not the advance
  text.hAlign = 2;
  EXPECT_TRUE(near(text.bounds(), Bounds2{{0.2 - 2.5, -0.4}, {0, 1.4}}, 1e-12));
  text.content = "ABCD";
  EXPECT_DOUBLE_EQ(text.writtenWidth(), 0.6 * 2 * 4);
}

// At a quarter turn, width 2.4 runs along +y and height 2 toward -x. An inside point returns
// itself, and (3,5) clamps to the corner (0,2.4).
TEST(TextSlots, ClosestPointsClampToTheTurnedBox) {
  TextEntity text({0, 0}, 2, pi / 2, "AB");  // box 2.4 along +y, 2 toward -x
  EXPECT_TRUE(near(text.closestPoint({-1, 1}), {-1, 1}, 1e-12));
  EXPECT_NEAR(text.distanceTo({-1, 1}), 0, 1e-12);
  EXPECT_TRUE(near(text.closestPoint({3, 5}), {0, 2.4}, 1e-12));
  EXPECT_NEAR(text.distanceTo({3, 5}), std::hypot(3, 2.6), 1e-12);
}

// Fit text still has one grip at its position. Any index, such as 7, moves it, and fitEnd shifts
// by the same offset (1,2).
TEST(TextSlots, TheOnlyGripMovesTheSecondAlignmentPointAlong) {
  TextEntity text({1, 1}, 2, 0, "A");
  text.fit = 1;
  text.fitEnd = {5, 1};
  EXPECT_EQ(text.gripPoints(), (std::vector<Vector2>{{1, 1}}));
  text.moveGrip(7, {2, 3});
  EXPECT_EQ(text.position, (Vector2{2, 3}));
  EXPECT_EQ(text.fitEnd, (Vector2{6, 3}));
}

// A mirror in x moves the position but keeps height and rotation, toggling backward; a second
// mirror toggles it back. A y scale of 2 doubles the height.
TEST(TextSlots, MirrorsTurnTheTextBackwardAndScalesChangeItsHeight) {
  TextEntity text({1, 0}, 2, 0, "A");
  const Matrix4 mirror = Matrix4::scaling({-1, 1, 1});
  text.transform(mirror);
  EXPECT_EQ(text.position, (Vector2{-1, 0}));
  EXPECT_DOUBLE_EQ(text.height, 2);
  EXPECT_NEAR(text.rotation, 0, 1e-12);
  EXPECT_TRUE(text.backward);
  text.transform(mirror);
  EXPECT_FALSE(text.backward);

  TextEntity tall({0, 0}, 2, 0, "A");
  tall.transform(Matrix4::scaling({1, 2, 1}));
  EXPECT_DOUBLE_EQ(tall.height, 4);
  EXPECT_DOUBLE_EQ(tall.rotation, 0);
}

// Under a non-uniform scale the half circle of bulge 1 cannot stay circular. The bulges are
// dropped, segment 0 becomes an elliptical edge, and the outline matches the old one stretched in
// x.
TEST(HatchSlots, ANonUniformScaleTurnsBulgesIntoEllipticalEdges) {
  HatchLoop loop;
  loop.vertices = {{0, 0}, {2, 0}};
  loop.bulges = {1, 0};  // a half circle below the chord, then straight back
  HatchEntity hatch({loop}, 1, "ANSI31");
  const std::vector<Vector2> before = hatch.loops[0].outline();
  hatch.transform(Matrix4::scaling({2, 1, 1}));
  const HatchLoop& moved = hatch.loops[0];
  EXPECT_TRUE(moved.bulges.empty());
  ASSERT_EQ(moved.ellipses.size(), 1u);
  EXPECT_EQ(moved.ellipses[0].segment, 0u);
  const auto after = moved.outline();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_TRUE(near(after[i], {before[i].x * 2, before[i].y}, 1e-12)) << i;
  }
  // Scales of 2 and 1 turn patternScale 1 into 1.5.
  EXPECT_DOUBLE_EQ(hatch.patternScale, 1.5);

  HatchEntity straight({derivedSquare(0, 1)}, 1, "ANSI31");
  straight.transform(Matrix4::scaling({3, 1, 1}));
  EXPECT_TRUE(straight.loops[0].ellipses.empty());
  EXPECT_EQ(straight.loops[0].outline(), (std::vector<Vector2>{{0, 0}, {3, 0}, {3, 1}, {0, 1}}));
}

// A rotation adds its angle to patternAngle. A mirror in x reflects angles as pi − a, for both the
// pattern and the gradient.
TEST(HatchSlots, PatternAnglesTurnWithTheMatrixAndAreReflectedByMirrors) {
  HatchEntity hatch({derivedSquare(0, 1)}, 1, "ANSI31");
  hatch.patternAngle = 0.25;
  hatch.transform(Matrix4::rotationZ(pi / 2));
  EXPECT_NEAR(hatch.patternAngle, 0.25 + pi / 2, 1e-12);
  HatchEntity mirrored({derivedSquare(0, 1)}, 1, "ANSI31");
  mirrored.patternAngle = 0.25;
  mirrored.gradient = HatchGradient{};
  mirrored.gradient->angle = 0.5;
  mirrored.transform(Matrix4::scaling({-1, 1, 1}));
  EXPECT_NEAR(mirrored.patternAngle, pi - 0.25, 1e-12);
  EXPECT_NEAR(mirrored.gradient->angle, pi - 0.5, 1e-12);
}

// A point inside the hole lies outside the hatch, so its distance runs to the hole's nearest edge.
// Grips are each loop's first vertex, and moving one shifts the whole loop, ellipses included, by
// (10,0) while the other loops stay put.
TEST(HatchSlots, DistancesCountHolesAndGripsMoveWholeLoops) {
  HatchLoop hole = derivedSquare(4, 6);
  hole.ellipses.push_back({1, {6, 5}, {0, -1}, {1, 0}, 0, pi});  // bulges out to x = 7
  HatchEntity hatch({derivedSquare(0, 10), hole}, 1, "ANSI31");
  EXPECT_DOUBLE_EQ(hatch.distanceTo({2, 2}), 0);
  EXPECT_NEAR(hatch.distanceTo({5, 5}), 1, 1e-12);  // inside the hole: to its nearest edge
  EXPECT_TRUE(near(hatch.closestPoint({5, 4.5}), {5, 4}, 1e-12));
  EXPECT_EQ(hatch.gripPoints(), (std::vector<Vector2>{{0, 0}, {4, 4}}));
  hatch.moveGrip(1, {14, 4});
  EXPECT_EQ(hatch.loops[1].vertices[2], (Vector2{16, 6}));
  EXPECT_EQ(hatch.loops[1].ellipses[0].center, (Vector2{16, 5}));
  EXPECT_EQ(hatch.loops[0].vertices[0], (Vector2{0, 0}));

  // With no loops there are no bounds or grips, and the closest point is the origin.
  const HatchEntity empty({}, 1, "ANSI31");
  EXPECT_TRUE(empty.bounds().isEmpty());
  EXPECT_TRUE(empty.gripPoints().empty());
  EXPECT_EQ(empty.closestPoint({3, 4}), (Vector2{0, 0}));
}

// Cloning resets an island style outside the known values to 0, while a valid one such as 2 is
// copied.
TEST(HatchSlots, ClonesMendAnUnknownIslandStyle) {
  HatchEntity hatch({derivedSquare(0, 1)}, 1, "ANSI31");
  hatch.islandStyle = 7;
  EXPECT_EQ(dynamic_cast<const HatchEntity&>(*hatch.clone()).islandStyle, 0);
  hatch.islandStyle = 2;
  EXPECT_EQ(dynamic_cast<const HatchEntity&>(*hatch.clone()).islandStyle, 2);
}

// Index 4 lies past the four corners and changes nothing. Separating grip 3 from grip 2 turns the
// triangle into a quadrilateral with four grips.
TEST(Solid2DSlots, ATriangleKeepsItsShapeUnderItsGrips) {
  Solid2DEntity triangle({0, 0}, {4, 0}, {0, 4});
  EXPECT_FALSE(triangle.trace);
  EXPECT_EQ(triangle.gripPoints().size(), 3u);
  const auto before = triangle.corners;
  triangle.moveGrip(4, {9, 9});
  EXPECT_EQ(triangle.corners, before);
  triangle.moveGrip(2, {1, 5});
  EXPECT_EQ(triangle.corners[3], (Vector2{1, 5}));
  triangle.moveGrip(3, {2, 6});
  EXPECT_EQ(triangle.gripPoints().size(), 4u);
}

// The corners (0,0),(2,0),(0,2),(2,2) enclose the 2 by 2 square. Inside points have distance 0,
// and outside ones measure to the nearest edge.
TEST(Solid2DSlots, DistancesAreZeroInsideAndToTheOutlineOutside) {
  const Solid2DEntity quad({0, 0}, {2, 0}, {0, 2}, {2, 2});
  EXPECT_DOUBLE_EQ(quad.distanceTo({1, 1}), 0);
  EXPECT_TRUE(near(quad.closestPoint({1, 3}), {1, 2}, 1e-12));
  EXPECT_DOUBLE_EQ(quad.distanceTo({3, 1}), 1);
  EXPECT_TRUE(near(quad.bounds(), Bounds2{{0, 0}, {2, 2}}, 0));
}

}  // namespace
}  // namespace torv::engine
