/*
 * Checks the lower-level extrusion builders: straight extrusion by a height or along a vector,
 * tapered extrusion, and extruded surfaces from open or closed loops. Each test compares a body's
 * volume, bounds, area or vertex positions with a worked figure. The traced variants' FaceOrigin
 * records and edge roles are compared with fixed lists. sorted() first puts face records in a
 * fixed order, so the comparison does not rest on the order in which the builder emits faces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <TopAbs_Orientation.hxx>
#include <TopoDS_Shape.hxx>

#include "fixtures.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::expectError;
using testing::expectValue;
using testing::volumeOf;
using testing::rectangle;
using testing::world;


// Two points on the X axis at cx ± r are joined by two pieces of bulge 1; the cone-frustum test's
// volume treats the loop as a full circle of radius r about (cx, 0).
ProfileLoop circleOnX(double cx, double r) {
  ProfileLoop loop;
  loop.points = {{cx - r, 0}, {cx + r, 0}};
  loop.bulges = {1, 1};
  return loop;
}


// Takes the list by value and orders it by kind, then loop, then piece. Other fields are not
// compared, and std::sort leaves records that tie on these three in no set order.
std::vector<FaceOrigin> sorted(std::vector<FaceOrigin> faces) {
  std::sort(faces.begin(), faces.end(), [](const FaceOrigin& a, const FaceOrigin& b) {
    return std::tie(a.kind, a.loop, a.piece) < std::tie(b.kind, b.loop, b.piece);
  });
  return faces;
}

// A single rectangle's records: two caps of kind 1 and 2 with -1 entries, and four sides of kind 3
// numbered 0 to 3.
const std::vector<FaceOrigin> kRectangleRecords = {
    {1, -1, -1, 0, -1}, {2, -1, -1, 0, -1}, {3, 0, 0, 0, -1},
    {3, 0, 1, 0, -1},   {3, 0, 2, 0, -1},   {3, 0, 3, 0, -1}};

// A 10 by 20 rectangle moved 5 along Z gives volume 1000, and the closed solid gets no edge
// records.
TEST(Extrusion, AlongVectorTracesCapsAndSides) {
  const ProfileSweep sweep = expectValue(makeExtrudedProfileAlongTraced(world, {rectangle(0, 0, 10, 20)}, {0, 0, 5}));
  EXPECT_NEAR(volumeOf(sweep.body), 1000, 1e-6);
  EXPECT_EQ(sorted(sweep.faces), kRectangleRecords);
  EXPECT_TRUE(sweep.edges.empty());
}

// Only the vector's Z part, 5, lifts the XY profile, so the volume stays 10 · 20 · 5 = 1000.
TEST(Extrusion, SlantedVectorKeepsVolumeAndRecords) {
  const ProfileSweep sweep = expectValue(makeExtrudedProfileAlongTraced(world, {rectangle(0, 0, 10, 20)}, {3, 4, 5}));
  EXPECT_NEAR(volumeOf(sweep.body), 1000, 1e-6);
  EXPECT_EQ(sorted(sweep.faces), kRectangleRecords);
}

TEST(Extrusion, SlantedEndCapIsTheStartCapMovedByTheVector) {
  const math::Vector3 vector{3, 4, 5};
  const ProfileSweep sweep = expectValue(makeExtrudedProfileAlongTraced(world, {rectangle(0, 0, 10, 20)}, vector));
  math::Vector3 start, end;
  for (int i = 0; i < static_cast<int>(sweep.faces.size()); ++i) {
    if (sweep.faces[i].kind == 1) start = expectValue(faceGeometry(sweep.body, i)).centroid;
    if (sweep.faces[i].kind == 2) end = expectValue(faceGeometry(sweep.body, i)).centroid;
  }
  testing::expectNear(start, {5, 10, 0});
  testing::expectNear(end, start + vector);
}

// The hole is listed first, so its sides carry loop 0; the volume is (100 - 4) · 1 = 96, and no
// record has kind 0.
TEST(Extrusion, HoleSidesCarryTheHolesLoopIndex) {
  const ProfileSweep sweep =
      expectValue(makeExtrudedProfileAlongTraced(world, {rectangle(2, 2, 4, 4), rectangle(0, 0, 10, 10)}, {0, 0, 1}));
  EXPECT_NEAR(volumeOf(sweep.body), 96, 1e-6);
  int holeSides = 0;
  for (const FaceOrigin& f : sweep.faces) holeSides += (f.kind == 3 && f.loop == 0);
  EXPECT_EQ(holeSides, 4);
  EXPECT_EQ(std::count_if(sweep.faces.begin(), sweep.faces.end(), [](const FaceOrigin& f) { return f.kind == 0; }), 0);
}

// Height -4 runs the 2 by 3 rectangle down to z = -4, volume 24.
TEST(Extrusion, StraightExtrusionRunsAgainstTheNormalForNegativeHeight) {
  const Body body = expectValue(makeExtrudedProfile(world, {rectangle(0, 0, 2, 3)}, -4));
  EXPECT_NEAR(volumeOf(body), 24, 1e-9);
  testing::expectBounds(body.bounds(), {0, 0, -4}, {2, 3, 0});
}

// 750√3 ≈ 1299.04, so the coarse and fine checks agree.
TEST(Extrusion, AHexagonWhosePiecesRunAgainstItsListExtrudesWhole) {
  const Body body = expectValue(makeExtrudedProfile(world, {testing::hexagonListedClockwise()}, 10));
  EXPECT_NEAR(volumeOf(body), 1299.0, 0.1);
  EXPECT_NEAR(volumeOf(body), 750 * std::sqrt(3.0), 1e-6);
}

// A height of 1e-10 counts as zero and an infinite height shares its message. A vector in the
// profile's plane or of length 1e-10 is refused, as is a taper of exactly 90 degrees.
TEST(Extrusion, RefusalsNameTheFault) {
  const std::vector<ProfileLoop> square = {rectangle(0, 0, 1, 1)};
  expectError(makeExtrudedProfile(world, square, 1e-10), core::code::refused,
              "an extrusion needs a profile and a non-zero height");
  expectError(makeExtrudedProfile(world, square, INFINITY), core::code::refused,
              "an extrusion needs a profile and a non-zero height");
  expectError(makeExtrudedProfile(world, {}, 1), core::code::refused, "an extrusion needs a profile");
  expectError(makeExtrudedProfileAlongTraced(world, square, {1, 1, 0}), core::code::refused,
              "the direction lies in the profile's plane");
  expectError(makeExtrudedProfileAlongTraced(world, square, {0, 0, 1e-10}), core::code::refused,
              "an extrusion needs a non-zero direction");
  // The vector is judged before the frame.
  const Frame noZ{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  expectError(makeExtrudedProfileAlongTraced(noZ, square, {0, 0, 0}), core::code::refused,
              "an extrusion needs a non-zero direction");
  expectError(makeTaperedExtrusionTraced(world, square, 1, M_PI / 2), core::code::refused,
              "a tapered extrusion needs a non-zero height and a taper under 90 degrees");
}

// Each side insets 2 · tan(0.1) ≈ 0.201, so the top is a square about 9.599 wide.
TEST(TaperedExtrusion, PositiveTaperNarrowsAndTracesSides) {
  const ProfileSweep sweep = expectValue(makeTaperedExtrusionTraced(world, {rectangle(0, 0, 10, 10)}, 2, 0.1));
  const double inset = 2 * std::tan(0.1);
  const double top = 10 - 2 * inset;
  // A frustum of square sections: h/3 (A1 + A2 + sqrt(A1 A2)).
  EXPECT_NEAR(volumeOf(sweep.body), 2.0 / 3.0 * (100 + top * top + 10 * top), 1e-6);
  EXPECT_EQ(sorted(sweep.faces), kRectangleRecords);
}

// The far end at z = -2 narrows by the same 4 · tan(0.1) as for height 2.
TEST(TaperedExtrusion, NegativeHeightKeepsTheTaperMeaning) {
  const ProfileSweep sweep = expectValue(makeTaperedExtrusionTraced(world, {rectangle(0, 0, 10, 10)}, -2, 0.1));
  const double top = 10 - 4 * std::tan(0.1);
  EXPECT_NEAR(volumeOf(sweep.body), 2.0 / 3.0 * (100 + top * top + 10 * top), 1e-6);
  // The profile's own plane keeps its size; the far end is narrower.
  testing::expectBounds(sweep.body.bounds(), {0, 0, -2}, {10, 10, 0}, 1e-6);
  EXPECT_EQ(sorted(sweep.faces), kRectangleRecords);
}

// r = 10 - 10 · tan(0.2) ≈ 7.973, and the circle's two arcs give a single side record, piece 0.
TEST(TaperedExtrusion, CircleMakesAConeFrustum) {
  const double taper = 0.2;
  const double r = 10 - 10 * std::tan(taper);
  const ProfileSweep sweep = expectValue(makeTaperedExtrusionTraced(world, {circleOnX(0, 10)}, 10, taper));
  EXPECT_NEAR(volumeOf(sweep.body), M_PI * 10 / 3 * (100 + 10 * r + r * r), 1e-6);
  EXPECT_EQ(sorted(sweep.faces),
            (std::vector<FaceOrigin>{{1, -1, -1, 0, -1}, {2, -1, -1, 0, -1}, {3, 0, 0, 0, -1}}));
}

// A taper of 1e-13 yields volume 3 and the straight extrusion's records.
TEST(TaperedExtrusion, TinyTaperIsAStraightExtrusion) {
  const auto straight = expectValue(makeTaperedExtrusionTraced(world, {rectangle(0, 0, 1, 1)}, -3, 1e-13));
  EXPECT_NEAR(volumeOf(straight.body), 3, 1e-9);
  EXPECT_EQ(sorted(straight.faces), kRectangleRecords);
}

// Over height 100, a radius-10 circle closes once tan(taper) reaches 0.1, so atan(0.1) is the
// limit: just beyond it is refused, and half of it is accepted.
TEST(TaperedExtrusion, ShrinkingCircleClosingBeforeHeightIsRefused) {
  const double limit = std::atan(0.1);
  expectError(makeTaperedExtrusionTraced(world, {circleOnX(0, 10)}, 100, limit + 1e-6), core::code::refused,
              "the taper closes the profile before the height");
  EXPECT_FALSE(core::isError(makeTaperedExtrusionTraced(world, {circleOnX(0, 10)}, 100, limit * 0.5)));
  // As a hole, the same circle shrinks only under a negative taper.
  const ProfileLoop outer = rectangle(-100, -100, 100, 100);
  expectError(makeTaperedExtrusionTraced(world, {outer, circleOnX(0, 10)}, 100, -(limit + 1e-6)), core::code::refused,
              "the taper closes the profile before the height");
  // A positive taper past the limit widens the hole instead, leaving a body with volume.
  const ProfileSweep widened = expectValue(makeTaperedExtrusionTraced(world, {outer, circleOnX(0, 10)}, 100, limit + 1e-6));
  EXPECT_GT(volumeOf(widened.body), 0);
}

// Two open segments give two side faces, pieces 0 and 1, and the edge roles come out in this
// order; roles 2 and 3 appear here but not for the closed loop in the next test.
TEST(ExtrudedSurface, OpenPolylineListsBoundaryEdgeRoles) {
  ProfileLoop open;
  open.points = {{0, 0}, {10, 0}, {10, 10}};
  open.open = true;
  const ProfileSweep sweep = expectValue(makeExtrudedSurfaceTraced(world, open, {0, 0, 5}));
  EXPECT_EQ(sweep.body.kind(), Body::Kind::surface);
  EXPECT_EQ(sweep.body.faceCount(), 2);
  EXPECT_EQ(sorted(sweep.faces), (std::vector<FaceOrigin>{{3, 0, 0, 0, -1}, {3, 0, 1, 0, -1}}));
  std::vector<int> roles;
  for (const auto& [edge, role] : sweep.edges) roles.push_back(role);
  EXPECT_EQ(roles, (std::vector<int>{0, 1, 0, 1, 2, 3}));
}

TEST(ExtrudedSurface, ClosedLoopHasNoSideEdgeRolesAndReversesThePrism) {
  // A closed square's surface has 8 edge records, none of role 2 or more, and its shape is
  // reversed; an empty loop is too small, and a NaN taper cannot be applied.
  const ProfileSweep sweep = expectValue(makeExtrudedSurfaceTraced(world, rectangle(0, 0, 1, 1), {0, 0, 1}));
  for (const auto& [edge, role] : sweep.edges) EXPECT_LT(role, 2);
  EXPECT_EQ(sweep.edges.size(), 8u);
  EXPECT_EQ(sweep.body.shape().Orientation(), TopAbs_REVERSED);
  const Body tapered = expectValue(makeExtrudedSurface(world, rectangle(0, 0, 1, 1), {0, 0, 1}, 0.05));
  EXPECT_EQ(tapered.faceCount(), 4);
  expectError(makeExtrudedSurface(world, ProfileLoop{}, {0, 0, 1}, 0), core::code::refused,
              "the profile is too small");
  expectError(makeExtrudedSurface(world, rectangle(0, 0, 1, 1), {0, 0, 1}, NAN), core::code::refused,
              "the taper cannot be applied to this profile");
}

TEST(ExtrudedSurface, TaperLeansEveryWallByItsAngle) {
  // The square's walls, 10 high, lean out for a positive taper and in for a
  // negative one, hinged on the profile.
  const double lean = 10 * std::tan(0.1);
  for (const double taper : {0.1, -0.1}) {
    SCOPED_TRACE(taper);
    const Body sheet = expectValue(makeExtrudedSurface(world, rectangle(0, 0, 10, 10), {0, 0, 10}, taper));
    // lean = 10 · tan(0.1) ≈ 1.003 moves each top corner out by that much in both x and y, or in
    // by it for -0.1.
    const double out = taper > 0 ? lean : -lean;
    std::vector<math::Vector2> top;
    // Only the four vertices at z = 10 are kept, and each expected corner must match exactly one
    // of them.
    for (int v = 0; v < sheet.vertexCount(); ++v) {
      const math::Vector3 p = expectValue(vertexPoint(sheet, v));
      if (std::abs(p.z - 10) < 1e-9) top.push_back({p.x, p.y});
    }
    ASSERT_EQ(top.size(), 4u);
    for (const math::Vector2 corner : {math::Vector2{-out, -out}, math::Vector2{10 + out, -out},
                                       math::Vector2{10 + out, 10 + out}, math::Vector2{-out, 10 + out}}) {
      EXPECT_EQ(std::count_if(top.begin(), top.end(), [&](const math::Vector2& p) { return distance(p, corner) < 1e-6; }), 1)
          << corner.x << " " << corner.y;
    }
    for (int f = 0; f < sheet.faceCount(); ++f) {
      const FaceGeometry g = expectValue(faceGeometry(sheet, f));
      EXPECT_EQ(g.surface, SurfaceKind::plane);
      // Each wall is a plane whose axis has a Z part of size sin(0.1) ≈ 0.0998 for either sign of
      // taper.
      EXPECT_NEAR(std::abs(g.axis.z), std::sin(0.1), 1e-9);
    }
    // Four trapezoids between the sides 10 and 10 + 2 out, 10 / cos(taper) along the slope.
    EXPECT_NEAR(testing::areaOf(sheet), 4 * (10 + out) * 10 / std::cos(0.1), 1e-6);
  }
}

}  // namespace
}  // namespace torv::geom
