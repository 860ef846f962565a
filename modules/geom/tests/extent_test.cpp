/*
 * Checks how makeExtrudeTool and makeRevolveTool turn a spec's extents into a ProfileSweep, and
 * which specs they refuse and with what message. The extents covered are a distance or angle,
 * through all, to a face, to next, symmetric, two sides, and a start face or offset. Results are
 * judged by volume, cap heights, bounds and face records. Small helpers build Extent values and
 * pick faces of fixture bodies by centroid height or surface kind. Each test starts from a small
 * known profile: the unit square for extrusion, or a 1 by 1 rectangle at x 2 to 3 for revolution.
 * Expected volumes therefore follow from area times length, or from Pappus.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <BRepPrimAPI_MakeCone.hxx>
#include <gp_Ax2.hxx>

#include "fixtures.hpp"
#include "torv/geom/extent.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::box;
using testing::expectError;
using testing::expectValue;
using testing::rectangle;
using testing::at;
using testing::volumeOf;


// Only value and taper are set, and every other Extent field keeps its default; the revolve tests
// read the same value as an angle in radians rather than a length.
Extent distance(double value, double taper = 0) {
  Extent e;
  e.value = value;
  e.taper = taper;
  return e;
}

// Only the kind is set, so face, face index and value keep their defaults, which is how the
// refusal tests reach the messages about a missing face or body.
Extent ofKind(ExtentKind kind) {
  Extent e;
  e.kind = kind;
  return e;
}

// The face of `body` whose centroid has the largest (or smallest) z.
int faceAtZ(const Body& body, bool top) {
  int best = 0;
  // The sentinels let the first face always win, the strict comparison keeps the earlier face on a
  // tie, and a body with no faces yields 0.
  double bestZ = top ? -1e300 : 1e300;
  for (int i = 0; i < body.faceCount(); ++i) {
    const double z = expectValue(faceGeometry(body, i)).centroid.z;
    if (top ? z > bestZ : z < bestZ) {
      best = i;
      bestZ = z;
    }
  }
  return best;
}

// The last face of `body` on a surface of that kind, or -1.
int faceOfSurface(const Body& body, SurfaceKind kind) {
  int found = -1;
  for (int i = 0; i < body.faceCount(); ++i) {
    if (expectValue(faceGeometry(body, i)).surface == kind) found = i;
  }
  return found;
}

// The square spans (0, 0) to (1, 1) with area 1, so a straight sweep's volume equals its length.
ExtrudeSpec unitSquare() {
  ExtrudeSpec spec;
  spec.loops = {rectangle(0, 0, 1, 1)};
  return spec;
}

// The unit square swept until it meets that face.
ExtrudeSpec squareToFace(const Body& body, int face) {
  ExtrudeSpec spec = unitSquare();
  spec.side1 = ofKind(ExtentKind::ToFace);
  spec.side1.face = body;
  spec.side1.faceIndex = face;
  return spec;
}

// Records in sweep.faces line up with the body's face indices, so i goes straight to faceGeometry;
// these tests read kind 1 as the start cap and kind 2 as the end cap. With no matching record, a
// non-fatal failure is logged and NaN returned so the caller's EXPECT_NEAR fails as well.
double capZ(const ProfileSweep& sweep, int kind) {
  for (size_t i = 0; i < sweep.faces.size(); ++i) {
    if (sweep.faces[i].kind == kind) return expectValue(faceGeometry(sweep.body, static_cast<int>(i))).centroid.z;
  }
  ADD_FAILURE() << "no face of kind " << kind;
  return NAN;
}

// Each case spoils one field of an otherwise valid one-sided sweep of length 1: 1e-9 counts as
// zero, and a taper of exactly 90 degrees is refused. Captureless lambdas convert to the plain
// function pointer the struct holds.
TEST(ExtrudeExtent, RefusalsComeBeforeAnyGeometry) {
  const struct {
    void (*spoil)(ExtrudeSpec&);
    const char* says;
  } cases[] = {
      {[](ExtrudeSpec& s) { s.side1 = distance(1e-9); }, "The distance must be more than zero."},
      {[](ExtrudeSpec& s) { s.side1 = ofKind(ExtentKind::ThroughAll); }, "Through all needs a body to go through."},
      {[](ExtrudeSpec& s) { s.side1 = ofKind(ExtentKind::ToFace); }, "The face to stop at does not exist."},
      {[](ExtrudeSpec& s) { s.side1 = ofKind(ExtentKind::ToNext); }, "To next needs a body ahead."},
      {[](ExtrudeSpec& s) { s.side1 = distance(1, M_PI / 2); }, "The taper must be under 90 degrees."},
      {[](ExtrudeSpec& s) { s.startFaceIndex = 0; }, "The face to start from does not exist."},
      {[](ExtrudeSpec& s) {
         s.startFace = box(1, 1, 1);
         s.startFaceIndex = 0;
         s.side2 = distance(1);
       },
       "A sweep that starts from a face has one side."},
      {[](ExtrudeSpec& s) {
         s.startFace = box(1, 1, 1);
         s.startFaceIndex = 0;
         s.side1.taper = 0.1;
       },
       "A sweep that starts from a face cannot be tapered."},
      {[](ExtrudeSpec& s) { s.startOffset = NAN; }, "The start offset is not a number."},
      {[](ExtrudeSpec& s) { s.startOffset = INFINITY; }, "The start offset is not a number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    ExtrudeSpec spec = unitSquare();
    spec.side1 = distance(1);
    c.spoil(spec);
    expectError(makeExtrudeTool(spec), core::code::refused, c.says);
  }
}

// At taper 1.57 the walls lean about tan(1.57) ≈ 1256 per unit of height, so 0.001 of height
// insets each side about 1.26 and the 10 by 10 square stays open.
TEST(ExtrudeExtent, TaperJustUnderARightAngleIsAccepted) {
  ExtrudeSpec spec;
  spec.loops = {rectangle(0, 0, 10, 10)};
  spec.side1 = distance(0.001, 1.57);
  EXPECT_FALSE(core::isError(makeExtrudeTool(spec)));
}

// An empty Body counts as a target that is present but holds nothing, which draws a different
// refusal from having no targets at all.
TEST(ExtrudeExtent, TargetsWithNothingInThemGiveNothingToStopAt) {
  ExtrudeSpec spec = unitSquare();
  spec.side1 = ofKind(ExtentKind::ThroughAll);
  spec.targets = {Body{}};
  expectError(makeExtrudeTool(spec), core::code::refused, "There is nothing for the sweep to stop at.");
}

// Symmetric splits the distance 10 into 5 each way: caps at -5 and 5, volume 10.
TEST(ExtrudeExtent, SymmetricDistanceIsOnePrismAroundTheProfile) {
  ExtrudeSpec spec = unitSquare();
  spec.side1 = distance(10);
  spec.symmetric = true;
  const ProfileSweep tool = expectValue(makeExtrudeTool(spec));
  EXPECT_NEAR(volumeOf(tool.body), 10, 1e-9);
  EXPECT_NEAR(capZ(tool, 1), -5, 1e-9);
  EXPECT_NEAR(capZ(tool, 2), 5, 1e-9);
}

// Sides of 10 and 4 make one span from z = -4 to 10 with volume 14, and every face record says
// side 0 because nothing is built apart for the second side.
TEST(ExtrudeExtent, TwoStraightDistancesAreOnePrismWithSideOneFaces) {
  ExtrudeSpec spec = unitSquare();
  spec.side1 = distance(10);
  spec.side2 = distance(4);
  const ProfileSweep tool = expectValue(makeExtrudeTool(spec));
  EXPECT_NEAR(volumeOf(tool.body), 14, 1e-9);
  EXPECT_NEAR(capZ(tool, 1), -4, 1e-9);
  for (const FaceOrigin& f : tool.faces) EXPECT_EQ(f.side, 0);
}

// The tapered second side runs to z = -1 and side one to 2; the four records with side index 1 are
// its tapered walls, one per square edge.
TEST(ExtrudeExtent, TaperedSecondSideIsSweptApartAndJoined) {
  ExtrudeSpec spec = unitSquare();
  spec.side1 = distance(2);
  spec.side2 = distance(1, 0.1);
  const ProfileSweep tool = expectValue(makeExtrudeTool(spec));
  EXPECT_NEAR(capZ(tool, 1), -1, 1e-9);
  EXPECT_NEAR(capZ(tool, 2), 2, 1e-9);
  EXPECT_EQ(std::count_if(tool.faces.begin(), tool.faces.end(), [](const FaceOrigin& f) { return f.side == 1; }), 4);
}

// Flipping reverses the offset too: the sweep starts at z = -2 and runs 3 further down to -5.
TEST(ExtrudeExtent, FlippedOffsetRunsDownFromTheOffset) {
  ExtrudeSpec spec = unitSquare();
  spec.flipped = true;
  spec.startOffset = 2;
  spec.side1 = distance(3);
  const ProfileSweep tool = expectValue(makeExtrudeTool(spec));
  testing::expectBounds(tool.body.bounds(), {0, 0, -5}, {1, 1, -2});
}

// Through all must pass the target's top at z = 10 while still starting at the profile plane.
TEST(ExtrudeExtent, ThroughAllReachesBeyondEveryTarget) {
  ExtrudeSpec spec = unitSquare();
  spec.side1 = ofKind(ExtentKind::ThroughAll);
  spec.targets = {box(3, 3, 10, at(-1, -1, 0))};
  const ProfileSweep tool = expectValue(makeExtrudeTool(spec));
  EXPECT_GT(tool.body.bounds().max.z, 10);
  EXPECT_NEAR(tool.body.bounds().min.z, 0, 1e-9);
}

// The wall's bottom face at z = 7 sits off the profile, over x and y 5 to 6, so only its grown
// plane is reached: end cap at 7, volume 7.
TEST(ExtrudeExtent, ToFaceStopsAtTheGrownPlane) {
  const Body wall = box(1, 1, 1, at(5, 5, 7));
  ExtrudeSpec spec = unitSquare();
  spec.side1 = ofKind(ExtentKind::ToFace);
  spec.side1.face = wall;
  spec.side1.faceIndex = faceAtZ(wall, false);
  const ProfileSweep tool = expectValue(makeExtrudeTool(spec));
  EXPECT_NEAR(volumeOf(tool.body), 7, 1e-7);
  EXPECT_NEAR(capZ(tool, 2), 7, 1e-9);
  EXPECT_EQ(std::count_if(tool.faces.begin(), tool.faces.end(), [](const FaceOrigin& f) { return f.kind == 3; }), 4);
}

TEST(ExtrudeExtent, ToFaceThatStopsOnlyPartOfTheProfileIsRefused) {
  // The wall spans x 0.5 to 1.5 and z 3 to 4.
  const Body wall = box(1, 1, 1, at(0.5, 0, 3));
  ExtrudeSpec spec = unitSquare();
  spec.side1 = ofKind(ExtentKind::ToFace);
  spec.side1.face = wall;
  spec.side1.faceIndex = 0;  // the wall's side at x = 0.5 slices the sweep lengthwise
  ASSERT_NEAR(expectValue(faceGeometry(wall, 0)).centroid.x, 0.5, 1e-9);
  // Both lengthwise pieces reach the far end, which is tested first.
  expectError(makeExtrudeTool(spec), core::code::refused,
              "The face does not stop the whole profile: the sweep passes it or never reaches it.");
}

// The wall spans z -5 to -4, so its top face lies behind a sweep running up from z = 0.
TEST(ExtrudeExtent, ToFaceBehindTheProfileIsNeverReached) {
  const Body wall = box(3, 3, 1, at(-1, -1, -5));
  ExtrudeSpec spec = unitSquare();
  spec.side1 = ofKind(ExtentKind::ToFace);
  spec.side1.face = wall;
  spec.side1.faceIndex = faceAtZ(wall, true);
  expectError(makeExtrudeTool(spec), core::code::refused,
              "The face does not stop the whole profile: the sweep passes it or never reaches it.");
}

TEST(ExtrudeExtent, ToFaceOnACylinderStopsAlongTheWholeRound) {
  // A cylinder lying across the sweep, its axis along X at y = 0.5, z = 10;
  // the wall is longer than the profile is wide only once it is grown.
  const Body rod = expectValue(makeCylinder(Frame{{0.2, 0.5, 10}, {1, 0, 0}, {0, 1, 0}}, 3, 0.5));
  const int round = faceOfSurface(rod, SurfaceKind::cylinder);
  ASSERT_GE(round, 0);
  const ExtrudeSpec spec = squareToFace(rod, round);
  const ProfileSweep tool = expectValue(makeExtrudeTool(spec));
  // 10 less the part of the square's column above the rod's lower surface.
  const double c = 0.5;
  // This integrates sqrt(9 - u²) for u from -0.5 to 0.5, with the rod taken as radius 3: 0.5 ·
  // sqrt(8.75) ≈ 1.479 plus 9 · asin(1/6) ≈ 1.507 gives about 2.986, so the expected volume is
  // about 7.014.
  const double above = c * std::sqrt(9 - c * c) + 9 * std::asin(c / 3);
  EXPECT_NEAR(volumeOf(tool.body), 10 - above, 1e-6);
  // The curved stop still yields a single end-cap record besides the four sides.
  EXPECT_EQ(std::count_if(tool.faces.begin(), tool.faces.end(), [](const FaceOrigin& f) { return f.kind == 2; }), 1);
  EXPECT_EQ(std::count_if(tool.faces.begin(), tool.faces.end(), [](const FaceOrigin& f) { return f.kind == 3; }), 4);
}

TEST(ExtrudeExtent, ToFaceOnAConeIsGrownTowardsItsApex) {
  // The cone's own face spans radii 7 to 8 about x = 6; the profile lies at
  // radii 5 to 6, which only the grown cone reaches, at z = 3 + (8 - r) / 2.
  const Body cone(BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(6, 0.5, 3), gp_Dir(0, 0, 1)), 8, 7, 0.5).Shape());
  const int slope = faceOfSurface(cone, SurfaceKind::cone);
  ASSERT_GE(slope, 0);
  const ExtrudeSpec spec = squareToFace(cone, slope);
  const ProfileSweep tool = expectValue(makeExtrudeTool(spec));
  // This is a midpoint sum over a 200 by 200 grid of the unit square, where r is each cell's
  // distance from the axis at (6, 0.5). Each cell adds its height 3 + (8 - r) / 2 times its area
  // 1/n²; at the centre, r = 5.5 gives height 4.25.
  double volume = 0;
  const int n = 200;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double r = std::hypot((i + 0.5) / n - 6, (j + 0.5) / n - 0.5);
      volume += (3 + (8 - r) / 2) / (n * n);
    }
  }
  EXPECT_NEAR(volumeOf(tool.body), volume, 1e-5);
}

// The target spans z 4 to 6 over the whole square, so the sweep ends at 4 with volume 4.
TEST(ExtrudeExtent, ToNextForANewBodyStopsAtTheFirstTarget) {
  ExtrudeSpec spec = unitSquare();
  spec.side1 = ofKind(ExtentKind::ToNext);
  spec.targets = {box(3, 3, 2, at(-1, -1, 4))};
  const ProfileSweep tool = expectValue(makeExtrudeTool(spec));
  EXPECT_NEAR(volumeOf(tool.body), 4, 1e-7);

  // This box spans z -1 to 1, enclosing the profile plane.
  spec.targets = {box(3, 3, 2, at(-1, -1, -1))};
  expectError(makeExtrudeTool(spec), core::code::refused,
              "The profile is inside the body: there is nothing ahead to stop at.");
  // This box covers only x 0.5 to 1 of the square, and a Join spec meets the same refusal.
  spec.targets = {box(3, 3, 2, at(0.5, -1, 4))};
  expectError(makeExtrudeTool(spec), core::code::refused, "There is nothing ahead that stops the whole profile.");
  spec.operation = ToolOperation::Join;
  expectError(makeExtrudeTool(spec), core::code::refused, "There is nothing ahead that stops the whole profile.");
}

// The targets span z 8 to 10 and z 3 to 4, with the nearer one listed last; the cut tool runs only
// from the nearer one's bottom to its top, volume 1.
TEST(ExtrudeExtent, ToNextWhenCuttingTakesOnlyTheFirstLayer) {
  ExtrudeSpec spec = unitSquare();
  spec.side1 = ofKind(ExtentKind::ToNext);
  spec.operation = ToolOperation::Cut;
  spec.targets = {box(3, 3, 2, at(-1, -1, 8)), box(3, 3, 1, at(-1, -1, 3))};
  const ProfileSweep tool = expectValue(makeExtrudeTool(spec));
  EXPECT_NEAR(volumeOf(tool.body), 1, 1e-7);
  testing::expectBounds(tool.body.bounds(), {0, 0, 3}, {1, 1, 4}, 1e-7);
}

// The base spans z 0 to 3, so its top face starts the sweep at 3 and a length of 2 ends it at 5.
TEST(ExtrudeExtent, StartFaceBeginsTheSweepAtThatFace) {
  const Body base = box(3, 3, 3, at(-1, -1, 0));
  ExtrudeSpec spec = unitSquare();
  spec.startFace = base;
  spec.startFaceIndex = faceAtZ(base, true);
  spec.side1 = distance(2);
  const ProfileSweep tool = expectValue(makeExtrudeTool(spec));
  EXPECT_NEAR(volumeOf(tool.body), 2, 1e-7);
  EXPECT_NEAR(capZ(tool, 1), 3, 1e-9);
  EXPECT_NEAR(capZ(tool, 2), 5, 1e-9);
}

// The rod, taken as radius 3 about y = 0.5, z = -2, tops out at z = 1 over the square's middle and
// at -2 + sqrt(8.75) ≈ 0.958 at y = 0 and 1. Both caps follow that curve 2 apart, so the volume
// stays 2 and max z is 3.
TEST(ExtrudeExtent, DistanceFromACurvedStartFaceFollowsItAtBothEnds) {
  const Body rod = expectValue(makeCylinder(Frame{{-1, 0.5, -2}, {1, 0, 0}, {0, 1, 0}}, 3, 3));
  const int round = faceOfSurface(rod, SurfaceKind::cylinder);
  ASSERT_GE(round, 0);
  ExtrudeSpec spec = unitSquare();
  spec.startFace = rod;
  spec.startFaceIndex = round;
  spec.side1 = distance(2);
  const ProfileSweep tool = expectValue(makeExtrudeTool(spec));
  EXPECT_NEAR(volumeOf(tool.body), 2, 1e-6);
  EXPECT_NEAR(tool.body.bounds().max.z, 3, 1e-6);
  EXPECT_NEAR(tool.body.bounds().min.z, -2 + std::sqrt(9 - 0.25), 1e-6);
  EXPECT_EQ(std::count_if(tool.faces.begin(), tool.faces.end(), [](const FaceOrigin& f) { return f.kind == 1; }), 1);
  EXPECT_EQ(std::count_if(tool.faces.begin(), tool.faces.end(), [](const FaceOrigin& f) { return f.kind == 2; }), 1);
}

// The upper box's bottom is at z = 7 and the lower box's top at z = -3, giving caps at those
// heights and volume 10.
TEST(ExtrudeExtent, FacesOnBothSidesStopEachSide) {
  const Body above = box(3, 3, 1, at(-1, -1, 7));
  const Body below = box(3, 3, 1, at(-1, -1, -4));
  ExtrudeSpec spec = unitSquare();
  spec.side1 = ofKind(ExtentKind::ToFace);
  spec.side1.face = above;
  spec.side1.faceIndex = faceAtZ(above, false);
  Extent down = ofKind(ExtentKind::ToFace);
  down.face = below;
  down.faceIndex = faceAtZ(below, true);
  spec.side2 = down;
  const ProfileSweep tool = expectValue(makeExtrudeTool(spec));
  EXPECT_NEAR(volumeOf(tool.body), 10, 1e-6);
  EXPECT_NEAR(capZ(tool, 1), -3, 1e-9);
  EXPECT_NEAR(capZ(tool, 2), 7, 1e-9);
}

// The rectangle x 2 to 3, y 0 to 1 has area 1 at mean radius 2.5 from the Y axis, so a turn of
// angle a gives volume 2.5 a.
RevolveSpec quarterRing() {
  RevolveSpec spec;
  spec.loops = {rectangle(2, 0, 3, 1)};
  spec.axisDirection = {0, 1, 0};
  return spec;
}

// Starting from a one-sided turn of 1 radian: an axis direction of length 1e-13 counts as none, as
// do infinite or NaN axis values. Going 2e-9 past a full turn is refused, alone or summed over
// both sides.
TEST(RevolveExtent, RefusalsNameTheFault) {
  const struct {
    void (*spoil)(RevolveSpec&);
    const char* says;
  } cases[] = {
      {[](RevolveSpec& s) { s.side1 = ofKind(ExtentKind::ThroughAll); }, "Through all needs a body to go through."},
      {[](RevolveSpec& s) { s.side1 = distance(0); }, "The angle must be more than zero."},
      {[](RevolveSpec& s) { s.axisDirection = {0, 1e-13, 0}; }, "A revolution needs an axis."},
      {[](RevolveSpec& s) { s.axisDirection = {0, INFINITY, 0}; }, "A revolution needs an axis."},
      {[](RevolveSpec& s) { s.axisPoint = {0, NAN, 0}; }, "A revolution needs an axis."},
      {[](RevolveSpec& s) { s.side1 = distance(2 * M_PI + 2e-9); }, "An angle cannot be more than a full turn."},
      {[](RevolveSpec& s) {
         s.side1 = distance(M_PI);
         s.side2 = distance(M_PI + 2e-9);
       },
       "The two angles together are more than a full turn."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    RevolveSpec spec = quarterRing();
    spec.side1 = distance(1);
    c.spoil(spec);
    expectError(makeRevolveTool(spec), core::code::refused, c.says);
  }
}

// π/2 plus π/4 gives 2.5 · 3π/4 ≈ 5.89; then a single full turn gives 5π.
TEST(RevolveExtent, AnglesOnBothSidesMakeOneRevolution) {
  RevolveSpec spec = quarterRing();
  spec.side1 = distance(M_PI / 2);
  spec.side2 = distance(M_PI / 4);
  const ProfileSweep tool = expectValue(makeRevolveTool(spec));
  // Pappus: area 1 at mean radius 2.5.
  EXPECT_NEAR(volumeOf(tool.body), 2.5 * 3 * M_PI / 4, 1e-6);
  spec.side1 = distance(2 * M_PI);
  spec.side2.reset();
  EXPECT_NEAR(volumeOf(expectValue(makeRevolveTool(spec)).body), 2.5 * 2 * M_PI, 1e-6);
}

// The full turn does not depend on where the target lies; this one is far from the ring.
TEST(RevolveExtent, ThroughAllIsAFullTurn) {
  RevolveSpec spec = quarterRing();
  spec.side1 = ofKind(ExtentKind::ThroughAll);
  spec.targets = {box(1, 1, 1, at(50, 50, 50))};
  EXPECT_NEAR(volumeOf(expectValue(makeRevolveTool(spec)).body), 2.5 * 2 * M_PI, 1e-6);
}

TEST(RevolveExtent, ToFaceStopsAtAPlaneThroughTheAxis) {
  // The XY profile turns about +Y towards -Z; the plane x = 0 stops it a quarter turn on.
  const Body stop = box(1, 10, 10, at(-1, -5, -5));
  RevolveSpec spec = quarterRing();
  spec.side1 = ofKind(ExtentKind::ToFace);
  spec.side1.face = stop;
  spec.side1.faceIndex = 1;
  ASSERT_NEAR(expectValue(faceGeometry(stop, 1)).centroid.x, 0, 1e-9);
  const ProfileSweep tool = expectValue(makeRevolveTool(spec));
  EXPECT_NEAR(volumeOf(tool.body), 2.5 * M_PI / 2, 1e-6);
}

// The x = 0 side of the slab x in [-1, 0] meets the ring a quarter turn on.
Body slabAcrossTheTurn() { return box(1, 10, 10, at(-1, -5, -5)); }

// The ring stops a quarter turn on, with one start-cap and one end-cap record.
TEST(RevolveExtent, ToNextForANewBodyStopsWhereTheTurnFirstMeetsATarget) {
  RevolveSpec spec = quarterRing();
  spec.side1 = ofKind(ExtentKind::ToNext);
  spec.targets = {slabAcrossTheTurn()};
  const ProfileSweep tool = expectValue(makeRevolveTool(spec));
  EXPECT_NEAR(volumeOf(tool.body), 2.5 * M_PI / 2, 1e-6);
  EXPECT_EQ(std::count_if(tool.faces.begin(), tool.faces.end(), [](const FaceOrigin& f) { return f.kind == 1; }), 1);
  EXPECT_EQ(std::count_if(tool.faces.begin(), tool.faces.end(), [](const FaceOrigin& f) { return f.kind == 2; }), 1);
}

TEST(RevolveExtent, ToNextWhenCuttingTakesTheFirstCrossingOfTheSlab) {
  RevolveSpec spec = quarterRing();
  spec.side1 = ofKind(ExtentKind::ToNext);
  spec.operation = ToolOperation::Cut;
  spec.targets = {slabAcrossTheTurn()};
  const ProfileSweep tool = expectValue(makeRevolveTool(spec));
  // The ring's cross-section between x = -1 and x = 0 on the z < 0 side, 1 high.
  const auto under = [](double a) { return (std::sqrt(a * a - 1) + a * a * std::asin(1 / a)) / 2; };
  // under(a) is the area under a circle of radius a for x from 0 to 1: under(3) ≈ 2.943 and
  // under(2) ≈ 1.913, so the 1-high band holds about 1.030.
  EXPECT_NEAR(volumeOf(tool.body), under(3) - under(2), 1e-6);
  EXPECT_LT(tool.body.bounds().max.z, 0);
  // The slab's near wall starts the layer and its far wall ends it.
  EXPECT_EQ(std::count_if(tool.faces.begin(), tool.faces.end(), [](const FaceOrigin& f) { return f.kind == 1; }), 1);
  EXPECT_EQ(std::count_if(tool.faces.begin(), tool.faces.end(), [](const FaceOrigin& f) { return f.kind == 2; }), 1);
}

// A quarter turn to the face plus π/4 the other way make 3π/4 of turn, volume 2.5 · 3π/4, still
// with one cap of each kind.
TEST(RevolveExtent, FaceOnOneSideAndAnAngleOnTheOtherAreJoined) {
  RevolveSpec spec = quarterRing();
  spec.side1 = ofKind(ExtentKind::ToFace);
  spec.side1.face = slabAcrossTheTurn();
  spec.side1.faceIndex = 1;
  spec.side2 = distance(M_PI / 4);
  const ProfileSweep tool = expectValue(makeRevolveTool(spec));
  EXPECT_NEAR(volumeOf(tool.body), 2.5 * 3 * M_PI / 4, 1e-6);
  EXPECT_EQ(std::count_if(tool.faces.begin(), tool.faces.end(), [](const FaceOrigin& f) { return f.kind == 1; }), 1);
  EXPECT_EQ(std::count_if(tool.faces.begin(), tool.faces.end(), [](const FaceOrigin& f) { return f.kind == 2; }), 1);
}

}  // namespace
}  // namespace torv::geom
