/*
 * Checks makeRevolvedTraced, which turns profile loops about an axis from a start angle through a
 * sweep angle. It builds a solid, or a sheet when its last argument is false, and reports each
 * face's origin and each listed edge's role. Most cases revolve ring(), whose volume is 5 per
 * radian of sweep. The tests pin how close to 2π a turn counts as full and when a start angle is
 * ignored. They also pin which input check comes first and which edges a sheet lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixtures.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/geom/revolve.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::expectError;
using testing::expectValue;
using testing::volumeOf;
using testing::world;

// A 1 x 2 rectangle 2 to 3 away from the Y axis, in the XY plane.
ProfileLoop ring() {
  ProfileLoop loop;
  loop.points = {{2, 0}, {3, 0}, {3, 2}, {2, 2}};
  return loop;
}

constexpr math::Vector3 kOrigin{0, 0, 0};
constexpr math::Vector3 kYAxis{0, 1, 0};
// Pappus: area 2 at mean radius 2.5.
constexpr double kRingVolumePerRadian = 2 * 2.5;

int revolvedKindCount(const std::vector<FaceOrigin>& faces, int kind) {
  return static_cast<int>(std::count_if(faces.begin(), faces.end(), [&](const FaceOrigin& f) { return f.kind == kind; }));
}

TEST(Revolution, PartialTurnHasBothCapsAndTracedSides) {
  const ProfileSweep sweep = expectValue(makeRevolvedTraced(world, {ring()}, kOrigin, kYAxis, 0, M_PI / 2, true));
  // A quarter turn: 5 · π/2.
  EXPECT_NEAR(volumeOf(sweep.body), kRingVolumePerRadian * M_PI / 2, 1e-6);
  EXPECT_EQ(revolvedKindCount(sweep.faces, 1), 1);
  EXPECT_EQ(revolvedKindCount(sweep.faces, 2), 1);
  // One cap at each end, plus one traced side per rectangle edge.
  EXPECT_EQ(revolvedKindCount(sweep.faces, 3), 4);
}

TEST(Revolution, FullTurnThresholdSitsJustBelowTwoPi) {
  const ProfileSweep full =
      expectValue(makeRevolvedTraced(world, {ring()}, kOrigin, kYAxis, 0, 2 * M_PI - 1e-13, true));
  EXPECT_EQ(revolvedKindCount(full.faces, 1) + revolvedKindCount(full.faces, 2), 0);
  EXPECT_NEAR(volumeOf(full.body), kRingVolumePerRadian * 2 * M_PI, 1e-6);
  const ProfileSweep partial =
      expectValue(makeRevolvedTraced(world, {ring()}, kOrigin, kYAxis, 0, 2 * M_PI - 1e-11, true));
  EXPECT_EQ(revolvedKindCount(partial.faces, 1), 1);
  EXPECT_EQ(revolvedKindCount(partial.faces, 2), 1);
}

TEST(Revolution, NegativeAngleEqualsReversedAxis) {
  const ProfileSweep a = expectValue(makeRevolvedTraced(world, {ring()}, kOrigin, kYAxis, 0, -M_PI / 2, true));
  const ProfileSweep b = expectValue(makeRevolvedTraced(world, {ring()}, kOrigin, -kYAxis, 0, M_PI / 2, true));
  // A negative sweep fills the same space as the positive sweep about the reversed axis.
  testing::expectBounds(a.body.bounds(), b.body.bounds().min, b.body.bounds().max, 1e-9);
  EXPECT_EQ(revolvedKindCount(a.faces, 3), 4);
}

TEST(Revolution, StartAngleTurnsTheProfileFirst) {
  const ProfileSweep sweep =
      expectValue(makeRevolvedTraced(world, {ring()}, kOrigin, kYAxis, M_PI / 4, M_PI / 4, true));
  EXPECT_EQ(revolvedKindCount(sweep.faces, 3), 4);
  // Every face is a cap or a traced side; none is left as kind 0.
  EXPECT_EQ(revolvedKindCount(sweep.faces, 0), 0);
  // From 45 to 90 degrees about +Y: the swept ring lies at x >= 0, z <= 0.
  EXPECT_NEAR(sweep.body.bounds().max.z, -2 * std::sin(M_PI / 4), 1e-9);
  EXPECT_NEAR(sweep.body.bounds().min.x, 0, 1e-9);
  // Half of a quarter turn: 5 · π/4.
  EXPECT_NEAR(volumeOf(sweep.body), kRingVolumePerRadian * M_PI / 4, 1e-6);
}

TEST(Revolution, StartAngleBelow1e15IsIgnored) {
  const ProfileSweep plain = expectValue(makeRevolvedTraced(world, {ring()}, kOrigin, kYAxis, 0, M_PI / 2, true));
  const ProfileSweep tiny = expectValue(makeRevolvedTraced(world, {ring()}, kOrigin, kYAxis, 1e-16, M_PI / 2, true));
  // A start of 1e-16 is treated as zero: the bounds match with zero tolerance, and so do the face
  // origins.
  testing::expectBounds(tiny.body.bounds(), plain.body.bounds().min, plain.body.bounds().max, 0);
  EXPECT_EQ(tiny.faces, plain.faces);
}

TEST(Revolution, RefusalsNameTheFault) {
  ProfileLoop across;
  across.points = {{-1, 0}, {1, 0}, {1, 1}, {-1, 1}};
  // An empty profile, a zero or infinite axis, and a NaN axis origin all get this same message.
  expectError(makeRevolvedTraced(world, {}, kOrigin, kYAxis, 0, 1, true), core::code::refused,
              "a revolution needs a profile, an axis and a non-zero angle");
  expectError(makeRevolvedTraced(world, {ring()}, kOrigin, {0, 0, 0}, 0, 1, true), core::code::refused,
              "a revolution needs a profile, an axis and a non-zero angle");
  expectError(makeRevolvedTraced(world, {ring()}, kOrigin, {0, INFINITY, 0}, 0, 1, true), core::code::refused,
              "a revolution needs a profile, an axis and a non-zero angle");
  expectError(makeRevolvedTraced(world, {ring()}, {NAN, 0, 0}, kYAxis, 0, 1, true), core::code::refused,
              "a revolution needs a profile, an axis and a non-zero angle");
  // An axis along Z is the normal of the XY profile plane.
  expectError(makeRevolvedTraced(world, {ring()}, kOrigin, {0, 0, 1}, 0, 1, true), core::code::refused,
              "Axis of revolution is perpendicular to plane of revolve curve.");
  // across spans x = −1 to 1, so the Y axis cuts through it.
  expectError(makeRevolvedTraced(world, {across}, kOrigin, kYAxis, 0, 1, true), core::code::refused,
              "The object should be on one side of the axis.");
  const ProfileLoop onAxis{.points = {{0, 0}, {0, 3}}, .open = true};
  // A sheet whose line lies on the axis gets the same one-side refusal.
  expectError(makeRevolvedTraced(world, {onAxis}, kOrigin, kYAxis, 0, 1, false), core::code::refused,
              "The object should be on one side of the axis.");
  // The axis is judged before any profile is built.
  expectError(makeRevolvedTraced(world, {ProfileLoop{}}, kOrigin, {0, 0, -2}, 0, 1, true), core::code::refused,
              "Axis of revolution is perpendicular to plane of revolve curve.");
  // With an acceptable axis, the empty loop itself is what gets refused.
  expectError(makeRevolvedTraced(world, {ProfileLoop{}}, kOrigin, kYAxis, 0, 1, false), core::code::refused,
              "the profile is too small");
}

TEST(Revolution, RectangleWithASideOnTheAxisMakesACylinder) {
  ProfileLoop touching;
  touching.points = {{0, 0}, {1, 0}, {1, 3}, {0, 3}};
  const ProfileSweep sweep = expectValue(makeRevolvedTraced(world, {touching}, kOrigin, kYAxis, 0, 2 * M_PI, true));
  // Radius 1 and height 3, with one side on the axis: π · 1² · 3.
  EXPECT_NEAR(volumeOf(sweep.body), M_PI * 3, 1e-6);
}

TEST(RevolvedSurface, LineByQuarterTurnListsItsFourBoundaryEdges) {
  ProfileLoop line;
  line.points = {{2, 0}, {2, 3}};
  line.open = true;
  // An open line swept a quarter turn as a sheet gives a single traced side face.
  const ProfileSweep sweep = expectValue(makeRevolvedTraced(world, {line}, kOrigin, kYAxis, 0, M_PI / 2, false));
  EXPECT_EQ(sweep.body.kind(), Body::Kind::surface);
  EXPECT_EQ(sweep.faces, (std::vector<FaceOrigin>{{3, 0, 0, 0, -1}}));
  std::vector<int> roles;
  for (const auto& [edge, role] : sweep.edges) roles.push_back(role);
  // Each role appears once, in order 0 to 3. The next test shows roles 0 and 1 vanish on a full
  // turn, leaving the swept ends 2 and 3.
  EXPECT_EQ(roles, (std::vector<int>{0, 1, 2, 3}));
}

TEST(RevolvedSurface, FullTurnOfAnOpenLineListsOnlyTheSweptEnds) {
  ProfileLoop line;
  line.points = {{2, 0}, {2, 3}};
  line.open = true;
  const ProfileSweep sweep = expectValue(makeRevolvedTraced(world, {line}, kOrigin, kYAxis, 0, 2 * M_PI, false));
  for (const auto& [edge, role] : sweep.edges) EXPECT_GE(role, 2);
  EXPECT_EQ(sweep.edges.size(), 2u);
}

TEST(RevolvedSurface, HalfCircleSheetFacesTheSameWayWhicheverWayTheArcRuns) {
  // The same arc on the +x side of the Y axis, drawn upwards and downwards.
  const ProfileLoop up{.points = {{0, -1}, {0, 1}}, .bulges = {1}, .open = true};
  const ProfileLoop down{.points = {{0, 1}, {0, -1}}, .bulges = {-1}, .open = true};
  const ProfileSweep a = expectValue(makeRevolvedTraced(world, {up}, kOrigin, kYAxis, 0, 2 * M_PI, false));
  const ProfileSweep b = expectValue(makeRevolvedTraced(world, {down}, kOrigin, kYAxis, 0, 2 * M_PI, false));
  ASSERT_EQ(a.body.faceCount(), 1);
  ASSERT_EQ(b.body.faceCount(), 1);
  const FaceGeometry fa = expectValue(faceGeometry(a.body, 0));
  const FaceGeometry fb = expectValue(faceGeometry(b.body, 0));
  EXPECT_EQ(fa.surface, SurfaceKind::sphere);
  EXPECT_EQ(fa.inward, fb.inward);
  EXPECT_FALSE(fa.inward);
  // A full turn of the unit half circle makes a unit sphere of area 4π, facing outward whichever
  // way the arc runs.
  EXPECT_NEAR(fa.area, 4 * M_PI, 1e-6);
  // As with the line, a full turn lists only swept-end roles.
  for (const auto& [edge, role] : a.edges) EXPECT_GE(role, 2);
}

TEST(RevolvedSurface, OnlyTheFirstLoopIsRevolved) {
  ProfileLoop line;
  line.points = {{2, 0}, {2, 3}};
  line.open = true;
  // As a sheet, ring() after the line is ignored, so there is one face.
  const ProfileSweep sweep =
      expectValue(makeRevolvedTraced(world, {line, ring()}, kOrigin, kYAxis, 0, M_PI / 2, false));
  EXPECT_EQ(sweep.body.faceCount(), 1);
}

}  // namespace
}  // namespace torv::geom
