#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/geom/profile.hpp"

namespace torv::geom {
namespace {

using testing::expectError;
using testing::expectValue;
using testing::areaOf;
using testing::rectangle;
using testing::world;



TEST(ProfileRegion, TwoHalfCirclesMakeOneCircularFace) {
  ProfileLoop disc;
  disc.points = {{0, 0}, {2, 0}};
  disc.bulges = {1, 1};
  const Body sheet = expectValue(makeRegion(world, {disc}));
  EXPECT_EQ(sheet.kind(), Body::Kind::surface);
  EXPECT_EQ(sheet.faceCount(), 1);
  EXPECT_EQ(sheet.edgeCount(), 1);
  EXPECT_NEAR(areaOf(sheet), M_PI, 1e-9);
}

TEST(ProfileRegion, HoleIsCutWhicheverLoopComesFirstAndWhicheverWayItRuns) {
  ProfileLoop hole = rectangle(2, 2, 4, 4);
  std::reverse(hole.points.begin(), hole.points.end());
  ProfileLoop outer = rectangle(0, 0, 10, 10);
  std::reverse(outer.points.begin(), outer.points.end());
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {hole, outer}))), 96, 1e-9);
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {rectangle(0, 0, 10, 10), rectangle(2, 2, 4, 4)}))), 96, 1e-9);
}

TEST(ProfileRegion, PiecesDrawnBackwardsWithSmallGapsAreChained) {
  ProfileLoop loop;
  // Each piece runs against the loop's direction; the corners miss by 5e-6.
  auto segment = [](math::Vector2 from, math::Vector2 to) {
    ProfilePiece piece;
    piece.start = from;
    piece.end = to;
    return piece;
  };
  loop.pieces = {segment({10, 0}, {0, 0}), segment({10, 10}, {10, 5e-6}), segment({0, 10}, {10, 10}),
                 segment({0, 5e-6}, {0, 10})};
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {loop}))), 100, 1e-3);
  loop.pieces[1].end = {10, 2e-5};
  expectError(makeRegion(world, {loop}), core::code::refused, "a profile loop is open or too small");
}

TEST(ProfileRegion, EllipseAndSplineLoopsBoundFaces) {
  ProfileLoop ellipse;
  ellipse.ellipse = EllipseArc2{{1, 1}, {3, 0}, 0.5, 0, 2 * M_PI};
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {ellipse}))), M_PI * 3 * 1.5, 1e-6);
  ellipse.ellipse->endAngle = M_PI;
  expectError(makeRegion(world, {ellipse}), core::code::refused, "a profile loop is open or too small");

  ProfileLoop closed;
  ProfilePiece spline;
  spline.spline = BSpline2{2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {5, 5}, {10, 0}}, {}};
  ProfilePiece chord;
  chord.start = {10, 0};
  chord.end = {0, 0};
  closed.pieces = {spline, chord};
  // The area under a parabola through its control triangle is 2/3 of it.
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {closed}))), 2.0 / 3.0 * 25, 1e-6);
}

TEST(ProfileRegion, RefusalsNameTheFault) {
  ProfileLoop bow;
  bow.points = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  const struct {
    std::vector<ProfileLoop> loops;
    const char* says;
  } cases[] = {
      {{}, "an extrusion needs a profile"},
      {{ProfileLoop{.points = {{0, 0}, {1e-10, 0}}}}, "a profile loop is open or too small"},
      {{bow}, "the profile crosses itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(makeRegion(world, c.loops), core::code::refused, c.says);
  }
}

TEST(ProfileRegion, FullCircleIsRecognisedInEitherDirection) {
  ProfileLoop cw;
  cw.points = {{0, 0}, {0, 4}};
  cw.bulges = {-1, -1};
  const Body sheet = expectValue(makeRegion(Frame{{0, 0, 7}, {0, 0, 1}, {1, 0, 0}}, {cw}));
  EXPECT_EQ(sheet.edgeCount(), 1);
  EXPECT_NEAR(areaOf(sheet), 4 * M_PI, 1e-9);
}

TEST(ProfileLoopArea, CountsOnlyTheSegmentsTheLoopHas) {
  // The bulge after the last point of an open loop belongs to no segment.
  const ProfileLoop open{.points = {{0, 0}, {2, 0}}, .bulges = {0, 1}, .open = true};
  EXPECT_NEAR(open.twiceSignedArea(), 0, 1e-12);
  const ProfileLoop disc{.points = {{0, 0}, {2, 0}}, .bulges = {1, 1}};
  EXPECT_NEAR(disc.twiceSignedArea(), 2 * M_PI, 1e-12);
}

TEST(PlanarFaceLoops, DiscReadsBackAsTwoHalfCircles) {
  ProfileLoop disc;
  disc.points = {{0, 0}, {2, 0}};
  disc.bulges = {1, 1};
  const Body sheet = expectValue(makeRegion(world, {disc}));
  const auto loops = planarFaceLoops(sheet, world);
  ASSERT_TRUE(loops.has_value());
  ASSERT_EQ(loops->size(), 1u);
  ASSERT_EQ((*loops)[0].size(), 1u);
  const ProfileLoop& back = (*loops)[0][0];
  ASSERT_EQ(back.points.size(), 2u);
  EXPECT_NEAR(std::fabs(back.bulges[0]), 1, 1e-12);
  EXPECT_EQ(back.bulges[0], back.bulges[1]);
  EXPECT_NEAR(math::distance(back.points[0], back.points[1]), 2, 1e-9);
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {back}))), M_PI, 1e-9);
}

TEST(PlanarFaceLoops, RectangleWithHoleRoundTrips) {
  const Body sheet = expectValue(makeRegion(world, {rectangle(0, 0, 10, 10), rectangle(2, 2, 4, 4)}));
  const auto loops = planarFaceLoops(sheet, world);
  ASSERT_TRUE(loops.has_value());
  ASSERT_EQ((*loops)[0].size(), 2u);
  EXPECT_NEAR(std::fabs((*loops)[0][0].twiceSignedArea()), 200, 1e-9);
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, (*loops)[0]))), 96, 1e-9);
}

TEST(PlanarFaceLoops, EllipseOrSolidGivesNone) {
  ProfileLoop ellipse;
  ellipse.ellipse = EllipseArc2{{0, 0}, {3, 0}, 0.5, 0, 2 * M_PI};
  EXPECT_FALSE(planarFaceLoops(expectValue(makeRegion(world, {ellipse})), world).has_value());
  EXPECT_FALSE(planarFaceLoops(Body{}, world).has_value());
}

TEST(CommonPlane, FacesMustShareOnePlane) {
  const Body sheet = expectValue(makeRegion(Frame{{0, 0, 3}, {0, 0, 1}, {1, 0, 0}}, {rectangle(0, 0, 1, 1)}));
  const auto plane = commonPlane(sheet);
  ASSERT_TRUE(plane.has_value());
  EXPECT_NEAR(plane->first.z, 3, 1e-12);
  EXPECT_NEAR(std::fabs(plane->second.z), 1, 1e-12);
  EXPECT_FALSE(commonPlane(testing::box(1, 1, 1)).has_value());
  EXPECT_FALSE(commonPlane(Body{}).has_value());
}

}  // namespace
}  // namespace torv::geom
