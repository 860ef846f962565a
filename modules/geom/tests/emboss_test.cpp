/*
 * Exercises makeEmbossTool. From a body, a face index, a sketch frame, profile loops, a height and
 * a wrap flag, it returns a solid that thickens the part of the profile landing on that face,
 * together with one FaceOrigin per face of that solid. The helpers find a face by its geometry and
 * count matching origins. Each test checks the tool's volume, bounds, solid count or origins on
 * boxes, drilled boxes and cylinders. The last two tests fix the span checks of wrapping and the
 * wording of each refusal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "fixtures.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/emboss.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::at;
using testing::box;
using testing::expectError;
using testing::expectValue;
using testing::rectangle;
using testing::volumeOf;

ProfileLoop disc(double cx, double cy, double r) { return testing::circleLoop(cx, cy, r); }

// The first face whose geometry passes the test.
int faceWhere(const Body& body, const std::function<bool(const FaceGeometry&)>& test) {
  for (int i = 0; i < body.faceCount(); ++i) {
    if (test(expectValue(faceGeometry(body, i)))) return i;
  }
  // Records a test failure without aborting and returns -1, which callers then pass on as a face
  // index.
  ADD_FAILURE() << "no such face";
  return -1;
}

int topOf(const Body& body, double z) {
  // A face counts as the top at height z when its centroid lies within 1e-9 of z and its axis
  // points mostly upward.
  return faceWhere(body, [z](const FaceGeometry& g) { return std::fabs(g.centroid.z - z) < 1e-9 && g.axis.z > 0.5; });
}

int count(const std::vector<FaceOrigin>& faces, const FaceOrigin& f) {
  // Counts the recorded faces whose origin equals f, comparing FaceOrigin as a whole with ==.
  return static_cast<int>(std::count(faces.begin(), faces.end(), f));
}

TEST(Emboss, ProjectedCircleRaisesACylinder) {
  const Body target = box(10, 10, 10);
  // The sketch frame sits at z = 20 above the box, and the disc of radius 2 at (5, 5) projects
  // straight down onto the top face.
  const ProfileSweep tool =
      expectValue(makeEmbossTool(target, topOf(target, 10), at(0, 0, 20), {disc(5, 5, 2)}, 1.5, false));
  // The volume is πr²h = π·4·1.5, and the bounds run from the top face at z = 10 up to 10 + 1.5 =
  // 11.5.
  EXPECT_NEAR(volumeOf(tool.body), M_PI * 4 * 1.5, 1e-6);
  testing::expectBounds(tool.body.bounds(), {3, 3, 10}, {7, 7, 11.5}, 1e-6);
  // There must be exactly one origin entry per face of the tool body.
  ASSERT_EQ(tool.faces.size(), static_cast<size_t>(tool.body.faceCount()));
  EXPECT_EQ(count(tool.faces, {1, -1, -1, 0, -1}), 1);
  EXPECT_EQ(count(tool.faces, {2, -1, -1, 0, -1}), 1);
  EXPECT_GE(count(tool.faces, {3, 0, 0, 0, -1}), 1);
  // The hole test below names the origin {0, -1, -1, 0, -1} as "no origin"; a plain box top
  // produces no such face.
  EXPECT_EQ(count(tool.faces, {0, -1, -1, 0, -1}), 0);
}

TEST(Emboss, NegativeHeightGoesIntoTheBody) {
  const Body target = box(10, 10, 10);
  // A height of -0.5 sinks the 3 by 2 rectangle from (1, 1) to (4, 3) into the box. The tool
  // therefore spans z 9.5 to 10, with volume 6 · 0.5 = 3.
  const ProfileSweep tool =
      expectValue(makeEmbossTool(target, topOf(target, 10), at(0, 0, 20), {rectangle(1, 1, 4, 3)}, -0.5, false));
  EXPECT_NEAR(volumeOf(tool.body), 6 * 0.5, 1e-6);
  testing::expectBounds(tool.body.bounds(), {1, 1, 9.5}, {4, 3, 10}, 1e-6);
  // Each of the rectangle's four sides gives exactly one wall, told apart by the third field, 0 to
  // 3.
  for (int piece = 0; piece < 4; ++piece) EXPECT_EQ(count(tool.faces, {3, 0, piece, 0, -1}), 1) << piece;
}

TEST(Emboss, ProfileAcrossAnEdgeKeepsThePartOnTheFace) {
  // Half of the circle hangs over the side of the box: only the half on top is thickened.
  const Body target = box(10, 10, 10);
  // The disc is centred on the box's edge at x = 10, so half its area lies on the face: π·4/2 at
  // height 1.
  const ProfileSweep tool =
      expectValue(makeEmbossTool(target, topOf(target, 10), at(0, 0, 20), {disc(10, 5, 2)}, 1, false));
  EXPECT_NEAR(volumeOf(tool.body), M_PI * 4 / 2, 1e-6);
}

Body drilledBox(double x, double y, double radius) {
  // The cylinder starts at z = -1 and is 12 high, so it passes through both faces of the 10-high
  // box before being subtracted, leaving a through hole.
  return expectValue(subtract(box(10, 10, 10), {expectValue(makeCylinder(at(x, y, -1), radius, 12))}, {})).body;
}

TEST(Emboss, ProfileAcrossAHoleGivesTwoSolids) {
  // A strip over a through hole lands on the face as two separate pieces.
  const Body target = drilledBox(5, 5, 2);
  // The strip from y 4.5 to 5.5 crosses the hole of radius 2 at (5, 5), which cuts it into one
  // piece on each side.
  const ProfileSweep tool =
      expectValue(makeEmbossTool(target, topOf(target, 10), at(0, 0, 20), {rectangle(1, 4.5, 9, 5.5)}, 1, false));
  EXPECT_EQ(tool.body.solidCount(), 2);
  // Each of the two solids brings its own faces with origins 1 and 2.
  EXPECT_EQ(count(tool.faces, {1, -1, -1, 0, -1}), 2);
  EXPECT_EQ(count(tool.faces, {2, -1, -1, 0, -1}), 2);
}

TEST(Emboss, WallsAlongAHoleInTheFaceHaveNoOrigin) {
  // A through hole of radius 1 at (6, 5) lies partly under the circle.
  const Body drilled = drilledBox(6, 5, 1);
  // The disc and the hole's rim overlap. The walls that follow the hole get the no-origin value,
  // while the disc's own arc still gives origin 3.
  const ProfileSweep tool =
      expectValue(makeEmbossTool(drilled, topOf(drilled, 10), at(0, 0, 20), {disc(5, 5, 2)}, 1, false));
  EXPECT_EQ(tool.body.solidCount(), 1);
  EXPECT_GE(count(tool.faces, {3, 0, 0, 0, -1}), 1);
  EXPECT_GE(count(tool.faces, {0, -1, -1, 0, -1}), 1);
}

TEST(Emboss, OnlyThePartFacingTheSketchIsKept) {
  // A cylinder lying along x: the prism from the sketch above crosses its
  // side twice, and only the upper crossing stays.
  const Body target = expectValue(makeCylinder(Frame{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 5, 20));
  const int side = faceWhere(target, [](const FaceGeometry& g) { return g.surface == SurfaceKind::cylinder; });
  const ProfileSweep tool = expectValue(makeEmbossTool(target, side, at(0, 0, 20), {disc(10, 0, 2)}, 1, false));
  EXPECT_EQ(tool.body.solidCount(), 1);
  // Only the upper crossing is kept, so the whole tool sits above z = 4, near the top of the
  // radius-5 side.
  EXPECT_GT(tool.body.bounds().min.z, 4);
}

TEST(Emboss, WrapRollsTheProfileRoundACylinder) {
  // Cylinder of radius 10 about z; the sketch plane x = 20 faces it.
  const Body target = expectValue(makeCylinder(testing::world, 10, 30));
  const int side = faceWhere(target, [](const FaceGeometry& g) { return g.surface == SurfaceKind::cylinder; });
  // The sketch plane at x = 20 has its normal along x, so the plane is parallel to the cylinder's
  // z axis, as wrapping requires.
  const Frame sketch{{20, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // 2D x runs along y, 2D y along z: a 5 wide, 4 high patch, centred on the nearest line.
  const ProfileSweep tool = expectValue(makeEmbossTool(target, side, sketch, {rectangle(-2.5, 10, 2.5, 14)}, 1, true));
  // An annular sector of angle 5/10 between radii 10 and 11, 4 high.
  EXPECT_NEAR(volumeOf(tool.body), 0.5 / 2 * (121 - 100) * 4, 1e-3);
  EXPECT_EQ(count(tool.faces, {1, -1, -1, 0, -1}), 1);
  EXPECT_EQ(count(tool.faces, {2, -1, -1, 0, -1}), 1);
  for (int piece = 0; piece < 4; ++piece) EXPECT_EQ(count(tool.faces, {3, 0, piece, 0, -1}), 1) << piece;
}

TEST(Emboss, WrapSpanChecks) {
  // The radius is 1, so once round is 2π. The sketch at x = 5 is nearest the cylinder along its 2D
  // line x = 0.
  const Body target = expectValue(makeCylinder(testing::world, 1, 30));
  const int side = faceWhere(target, [](const FaceGeometry& g) { return g.surface == SurfaceKind::cylinder; });
  const Frame sketch{{5, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // A width of 2π, the full circumference at radius 1, is already refused.
  expectError(makeEmbossTool(target, side, sketch, {rectangle(-M_PI, 10, M_PI, 12)}, 0.5, true), core::code::refused,
              "the profile is longer than the cylinder is round");
  // This profile is only 5 wide, under 2π, but its far end at 8 lies more than 2π from the nearest
  // line at x = 0.
  expectError(makeEmbossTool(target, side, sketch, {rectangle(3, 10, 8, 12)}, 0.5, true), core::code::refused,
              "the profile is more than once round the cylinder from where its plane is nearest it");
  // Just short of once round passes the span checks.
  const double almost = M_PI - 1e-6;
  const auto nearlyRound = makeEmbossTool(target, side, sketch, {rectangle(-almost, 10, almost, 12)}, 0.5, true);
  // A nearly full wrap may still fail later on, so any error is accepted as long as it is not a
  // refusal from the span checks.
  if (core::isError(nearlyRound)) {
    EXPECT_NE(core::errorOf(nearlyRound).code, core::code::refused) << core::errorOf(nearlyRound).message;
  }
  // Tilting the normal by 1e-6 toward z makes the plane no longer parallel to the axis, and even
  // that small tilt is refused.
  const Frame tilted{{5, 0, 0}, {1, 0, 1e-6}, {0, 1, 0}};
  expectError(makeEmbossTool(target, side, tilted, {rectangle(-1, 10, 1, 12)}, 0.5, true), core::code::refused,
              "the profile's plane must be parallel to the cylinder's axis");
}

TEST(Emboss, RefusalsSayWhatIsWrong) {
  const Body target = box(10, 10, 10);
  const int top = topOf(target, 10);
  const std::vector<ProfileLoop> c = {disc(5, 5, 2)};
  // Every call runs while the array is built, and the loop only checks the stored results. The
  // cases: a 1e-9 height and NaN both count as nothing, faceCount() is one past the last index, a
  // disc at (50, 50) misses the 10-wide top, and wrap is asked of a planar face.
  const struct {
    core::Result<ProfileSweep> result;
    const char* says;
  } cases[] = {
      {makeEmbossTool(Body{}, 0, at(0, 0, 20), c, 1, false), "the body is empty"},
      {makeEmbossTool(target, top, at(0, 0, 20), c, 1e-9, false), "a height of nothing"},
      {makeEmbossTool(target, top, at(0, 0, 20), c, NAN, false), "a height of nothing"},
      {makeEmbossTool(target, target.faceCount(), at(0, 0, 20), c, 1, false), "no such face"},
      {makeEmbossTool(target, -1, at(0, 0, 20), c, 1, false), "no such face"},
      {makeEmbossTool(target, top, at(0, 0, 20), {disc(50, 50, 2)}, 1, false), "the profile does not land on the face"},
      {makeEmbossTool(target, top, at(0, 0, 20), c, 1, true), "only a cylindrical face can be wrapped round"},
  };
  for (const auto& k : cases) {
    // SCOPED_TRACE labels any failure with the expected message, which tells apart the two cases
    // that share a message.
    SCOPED_TRACE(k.says);
    expectError(k.result, core::code::refused, k.says);
  }
}

}  // namespace
}  // namespace torv::geom
