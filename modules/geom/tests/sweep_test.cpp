/*
 * Tests for makeSweptTraced, which sweeps profile loops drawn in a frame along a chain of path
 * pieces and returns the body together with `faces`, one FaceOrigin record per body face in the
 * body's face order. The helpers build straight and arc pieces and count records by kind. Each
 * test checks the outcome through volume, area, bounds, cap corners or the records themselves.
 * Records of kind 1 are the start cap, 2 the end cap and 3 the sides, which also carry their loop,
 * path piece and position along it. Other tests turn on options (reverse, twist, scale, align,
 * Frenet, parallel, translate-only) or check refusals and kernel errors by code and message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixtures.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/geom/sweep.hpp"

namespace torv::geom {
namespace {

using testing::expectError;
using testing::expectValue;
using testing::rectangle;
using testing::volumeOf;
using testing::world;

// Only the ends are set; every other field keeps its default, which these tests use as a straight
// line.
PathPiece straightPiece(const math::Vector3& a, const math::Vector3& b) {
  PathPiece p;
  p.start = a;
  p.end = b;
  return p;
}

// Kind 1 is the arc through start, middle and end; the rest comes from straightPiece.
PathPiece arcPiece(const math::Vector3& a, const math::Vector3& m, const math::Vector3& b) {
  PathPiece p = straightPiece(a, b);
  p.kind = 1;
  p.middle = m;
  return p;
}

// A straight path up the z axis in two pieces, 0..4 and 4..10.
const std::vector<PathPiece> kTwoPieces = {straightPiece({0, 0, 0}, {0, 0, 4}), straightPiece({0, 0, 4}, {0, 0, 10})};

ProfileLoop circleProfile(double cx, double cy, double r) { return testing::circleLoop(cx, cy, r); }

// For a square swept along kTwoPieces this gives 1 for kind 1, 1 for kind 2 and 8 for kind 3.
int sweptKindCount(const ProfileSweep& s, int kind) {
  return static_cast<int>(std::count_if(s.faces.begin(), s.faces.end(), [&](const FaceOrigin& f) { return f.kind == kind; }));
}

// The 2 x 2 square has area 4 and the path is 10 long, so the volume is 40. Four profile edges
// times two path pieces give the eight side records.
TEST(Sweep, SquareAlongStraightPathHasSideSquaredTimesLength) {
  const ProfileSweep s =
      expectValue(makeSweptTraced(world, {rectangle(-1, -1, 1, 1)}, kTwoPieces, {0, 0, 0}, {}, true));
  EXPECT_NEAR(volumeOf(s.body), 4 * 10, 1e-6);
  // One record per face, so faces[f] describes body face f; capCorners relies on the same
  // matching.
  ASSERT_EQ(s.faces.size(), static_cast<size_t>(s.body.faceCount()));
  EXPECT_EQ(sweptKindCount(s, 1), 1);
  EXPECT_EQ(sweptKindCount(s, 2), 1);
  EXPECT_EQ(sweptKindCount(s, 3), 8);
  EXPECT_EQ(sweptKindCount(s, 0), 0);
  // Each edge and piece pair must appear exactly once, so no side is recorded twice or merged
  // across the join at z = 4.
  for (int piece = 0; piece < 4; ++piece) {
    for (int along = 0; along < 2; ++along) {
      const FaceOrigin side{3, 0, piece, 0, along};
      EXPECT_EQ(std::count(s.faces.begin(), s.faces.end(), side), 1) << piece << " " << along;
    }
  }
}

// Reversing changes where the sweep starts but not the solid: the volume is still 40 over z 0..10.
TEST(Sweep, ReversedPathCountsPiecesAsGiven) {
  SweepOptions options;
  options.reversePath = true;
  // Reversed, the path starts at z = 10: the profile is put there.
  const ProfileSweep s =
      expectValue(makeSweptTraced(world, {rectangle(-1, -1, 1, 1)}, kTwoPieces, {0, 0, 0}, options, true));
  EXPECT_NEAR(volumeOf(s.body), 40, 1e-6);
  const math::Bounds3 b = s.body.bounds();
  EXPECT_NEAR(b.min.z, 0, 1e-7);
  EXPECT_NEAR(b.max.z, 10, 1e-7);
  // The side along the piece given first (z 0..4) still says path piece 0.
  const FaceOrigin firstPieceSide{3, 0, 0, 0, 0};
  EXPECT_EQ(std::count(s.faces.begin(), s.faces.end(), firstPieceSide), 1);
}

// The tolerance is wider than for straight sweeps because the twisted sides are curved.
TEST(Sweep, QuarterTurnTwistIsAValidSolid) {
  SweepOptions options;
  options.twist = M_PI / 2;
  const ProfileSweep s =
      expectValue(makeSweptTraced(world, {rectangle(-1, -1, 1, 1)}, kTwoPieces, {0, 0, 0}, options, true));
  EXPECT_TRUE(s.body.isValid());
  EXPECT_EQ(s.body.kind(), Body::Kind::solid);
  // A twisted square keeps its cross-section area.
  EXPECT_NEAR(volumeOf(s.body), 40, 0.05);
}

// The corners of the face with record `kind`, in the face's vertex order.
std::vector<math::Vector3> capCorners(const ProfileSweep& s, int kind) {
  std::vector<math::Vector3> corners;
  // The index f serves both as the record index and as the body's face number.
  for (std::size_t f = 0; f < s.faces.size(); ++f) {
    if (s.faces[f].kind != kind) continue;
    for (const int v : faceVertices(s.body, static_cast<int>(f))) corners.push_back(expectValue(vertexPoint(s.body, v)));
  }
  return corners;
}

// The start cap must hold the rectangle as placed at z = 0. The end cap at z = 10 must hold it
// turned by +pi/6 about z. For example, corner (2, 1) goes to (2c - n, 2n + c) = (1.232, 1.866).
TEST(Sweep, TwistTurnsTheEndCapCounterClockwiseAboutThePath) {
  // A 4 x 2 rectangle shows a turn that a square would hide; a twelfth of a
  // turn tells the two ways apart.
  SweepOptions options;
  options.twist = M_PI / 6;
  const ProfileSweep s =
      expectValue(makeSweptTraced(world, {rectangle(-2, -1, 2, 1)}, kTwoPieces, {0, 0, 0}, options, true));
  // A 4 x 2 rectangle over 10 gives 80.
  EXPECT_NEAR(volumeOf(s.body), 80, 1e-3);
  const std::vector<math::Vector3> start = capCorners(s, 1), end = capCorners(s, 2);
  ASSERT_EQ(start.size(), 4u);
  ASSERT_EQ(end.size(), 4u);
  const double c = std::cos(M_PI / 6), n = std::sin(M_PI / 6);
  for (const math::Vector2 corner : {math::Vector2{-2, -1}, math::Vector2{2, -1}, math::Vector2{2, 1}, math::Vector2{-2, 1}}) {
    SCOPED_TRACE(::testing::Message() << corner.x << " " << corner.y);
    const math::Vector3 placed{corner.x, corner.y, 0};
    const math::Vector3 turned{corner.x * c - corner.y * n, corner.x * n + corner.y * c, 10};
    // The factory makes one tolerance predicate per corner. A count of exactly 1 also rules out a
    // cap that repeats a corner.
    const auto near = [](const math::Vector3& p) { return [p](const math::Vector3& q) { return distance(p, q) < 1e-6; }; };
    EXPECT_EQ(std::count_if(start.begin(), start.end(), near(placed)), 1);
    EXPECT_EQ(std::count_if(end.begin(), end.end(), near(turned)), 1);
  }
}

// A single piece keeps the frustum formula simple: 10/3 x (4 + 16 + 8) = 93.33.
TEST(Sweep, ScaleGrowsTheProfileLinearly) {
  SweepOptions options;
  options.scale = 2;
  const ProfileSweep s = expectValue(
      makeSweptTraced(world, {rectangle(-1, -1, 1, 1)}, {straightPiece({0, 0, 0}, {0, 0, 10})}, {0, 0, 0}, options, true));
  // Side 2 growing to side 4: a frustum of volume h/3 (A1 + A2 + sqrt(A1 A2)).
  EXPECT_NEAR(volumeOf(s.body), 10.0 / 3 * (4 + 16 + 8), 0.05);
}

// The second loop lies inside the first and is cut out: (100 - 4 pi) x 10 = 874.3.
TEST(Sweep, HoleIsCutAndItsSidesCarryItsLoopIndex) {
  const ProfileSweep s = expectValue(makeSweptTraced(world, {rectangle(-5, -5, 5, 5), circleProfile(0, 0, 2)},
                                                     {straightPiece({0, 0, 0}, {0, 0, 10})}, {0, 0, 0}, {}, true));
  EXPECT_NEAR(volumeOf(s.body), (100 - M_PI * 4) * 10, 1e-3);
  int holeSides = 0;
  // A bool adds as 0 or 1, so this counts the side records that belong to loop 1.
  for (const FaceOrigin& f : s.faces) holeSides += f.kind == 3 && f.loop == 1;
  EXPECT_GE(holeSides, 1);
  EXPECT_EQ(sweptKindCount(s, 1), 1);
  EXPECT_EQ(sweptKindCount(s, 2), 1);
}

// The slot runs from y -6 to 6, past both edges of the 10 mm square, leaving bars 4 x 10 on each
// side. Two bars times 4 x 10 x 10 gives 800.
TEST(Sweep, HolesThatSplitTheProfileKeepEverySolid) {
  // A slot across the whole square leaves two bars; both stay.
  const ProfileSweep s = expectValue(makeSweptTraced(world, {rectangle(-5, -5, 5, 5), rectangle(-1, -6, 1, 6)},
                                                     {straightPiece({0, 0, 0}, {0, 0, 10})}, {0, 0, 0}, {}, true));
  EXPECT_EQ(s.body.solidCount(), 2);
  EXPECT_NEAR(volumeOf(s.body), 2 * 4 * 10 * 10, 1e-6);
}

// The volume is the circle's area, pi, times the length of the path its centre follows, pi/2 x 10,
// or about 49.35.
TEST(Sweep, ArcPathMakesAQuarterTorus) {
  // Circle of radius 1 at x = 10 swept a quarter turn about the z axis.
  Frame frame{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  // (c, c, 0) is the point at 45 degrees on the radius-10 circle, the middle of the quarter arc.
  const double c = 10 / std::sqrt(2.0);
  const ProfileSweep s = expectValue(makeSweptTraced(frame, {circleProfile(10, 0, 1)}, {arcPiece({10, 0, 0}, {c, c, 0}, {0, 10, 0})},
                                                     {10, 0, 0}, {}, true));
  EXPECT_NEAR(volumeOf(s.body), M_PI * 1 * (M_PI / 2 * 10), 1e-3);
}

// Two half arcs end where they began. The volume is pi x 2 pi x 10, about 197.4, and there is no
// end cap record.
TEST(Sweep, ClosedPathRecordsOnlyTheStartCap) {
  Frame frame{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  const ProfileSweep s = expectValue(makeSweptTraced(
      frame, {circleProfile(10, 0, 1)}, {arcPiece({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}), arcPiece({-10, 0, 0}, {0, -10, 0}, {10, 0, 0})},
      {10, 0, 0}, {}, true));
  EXPECT_NEAR(volumeOf(s.body), M_PI * 2 * M_PI * 10, 1e-2);
  EXPECT_EQ(sweptKindCount(s, 2), 0);
}

// The middle piece has no length. Volume stays 40, and no record names piece 1.
TEST(Sweep, ZeroLengthLineIsSkipped) {
  const std::vector<PathPiece> path = {straightPiece({0, 0, 0}, {0, 0, 4}), straightPiece({0, 0, 4}, {0, 0, 4}),
                                       straightPiece({0, 0, 4}, {0, 0, 10})};
  const ProfileSweep s = expectValue(makeSweptTraced(world, {rectangle(-1, -1, 1, 1)}, path, {0, 0, 0}, {}, true));
  EXPECT_NEAR(volumeOf(s.body), 40, 1e-6);
  for (const FaceOrigin& f : s.faces) EXPECT_NE(f.pathPiece, 1);
}

// The last argument is false, as in every surface case here. An open polyline of two 2 mm segments
// swept 5 gives two side faces and area 4 x 5 = 20.
TEST(Sweep, SurfaceFromOneOpenCurve) {
  ProfileLoop open;
  open.points = {{0, 0}, {2, 0}, {2, 2}};
  open.open = true;
  const ProfileSweep s = expectValue(
      makeSweptTraced(world, {open}, {straightPiece({0, 0, 0}, {0, 0, 5})}, {0, 0, 0}, {}, false));
  EXPECT_EQ(s.body.kind(), Body::Kind::surface);
  EXPECT_EQ(s.faces.size(), 2u);
  EXPECT_EQ(sweptKindCount(s, 3), 2);
  EXPECT_NEAR(testing::areaOf(s.body), 4 * 5, 1e-6);
}

// Aligned, the square stands across +x, so the body spans x 5..15 with its 2 x 2 section.
TEST(Sweep, AlignToPathTurnsTheProfileSquareToThePath) {
  SweepOptions options;
  options.alignToPath = true;
  // Path along +x, profile drawn in the xy plane: aligned, it stands square to x.
  const ProfileSweep s = expectValue(
      makeSweptTraced(world, {rectangle(-1, -1, 1, 1)}, {straightPiece({5, 0, 0}, {15, 0, 0})}, {0, 0, 0}, options, true));
  EXPECT_NEAR(volumeOf(s.body), 40, 1e-6);
  const math::Bounds3 b = s.body.bounds();
  EXPECT_NEAR(b.min.x, 5, 1e-7);
  EXPECT_NEAR(b.max.x, 15, 1e-7);
}

TEST(Sweep, FrameAlongMinusZIsTheGlobalFrame) {
  SweepOptions options;
  options.alignToPath = true;
  // Path straight down: the start frame is the world frame, so the profile keeps its x and y.
  const ProfileSweep s = expectValue(
      makeSweptTraced(world, {rectangle(0, 0, 3, 1)}, {straightPiece({0, 0, 0}, {0, 0, -10})}, {0, 0, 0}, options, true));
  // The extent is exactly x 0..3, y 0..1 and z -10..0, so nothing was turned or mirrored.
  testing::expectBounds(s.body.bounds(), {0, 0, -10}, {3, 1, 0}, 1e-7);
}

// Along a plane arc the Frenet frame gives the same quarter torus as the default, about 49.35.
TEST(Sweep, FrenetFrameAlongAnArcMakesTheSameTorus) {
  SweepOptions options;
  options.frenet = true;
  Frame frame{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  const double c = 10 / std::sqrt(2.0);
  const ProfileSweep s = expectValue(makeSweptTraced(frame, {circleProfile(10, 0, 1)}, {arcPiece({10, 0, 0}, {c, c, 0}, {0, 10, 0})},
                                                     {10, 0, 0}, options, true));
  EXPECT_TRUE(s.body.isValid());
  EXPECT_NEAR(volumeOf(s.body), M_PI * 1 * (M_PI / 2 * 10), 1e-3);
}

TEST(Sweep, ParallelKeepsThePlacedFrameAndIgnoresTheTwist) {
  SweepOptions options;
  options.parallel = true;
  options.twist = M_PI / 2;
  const ProfileSweep s =
      expectValue(makeSweptTraced(world, {rectangle(-1, -1, 1, 1)}, kTwoPieces, {0, 0, 0}, options, true));
  // A twisted square would reach sqrt(2) out at its corners half way up.
  testing::expectBounds(s.body.bounds(), {-1, -1, 0}, {1, 1, 10}, 1e-7);
  // The sides stay flat, so the volume is the untwisted 40.
  EXPECT_NEAR(volumeOf(s.body), 40, 1e-6);
}

// The path runs from (10, 0, 0) to (c, c, 0) with c of about 7.071.
TEST(Sweep, ParallelFrameDoesNotTurnAlongAnArc) {
  // A square standing in the xz plane carried an eighth of a turn round z:
  // kept parallel it ends still in the xz plane, where a turning frame would
  // leave it square to the arc, reaching further in y.
  SweepOptions options;
  options.parallel = true;
  Frame frame{{0, 0, 0}, {0, -1, 0}, {1, 0, 0}};
  const double c = 10 / std::sqrt(2.0);
  // The point at pi/8 lies halfway along the eighth turn.
  const math::Vector3 middle{10 * std::cos(M_PI / 8), 10 * std::sin(M_PI / 8), 0};
  const ProfileSweep s = expectValue(makeSweptTraced(frame, {rectangle(9, -1, 11, 1)},
                                                     {arcPiece({10, 0, 0}, middle, {c, c, 0})}, {10, 0, 0}, options, true));
  const math::Bounds3 b = s.body.bounds();
  // Kept in the xz plane, the end square spans only y = c and x from c - 1 (about 6.071) to c + 1.
  EXPECT_NEAR(b.max.y, c, 1e-6);
  EXPECT_NEAR(b.min.x, c - 1, 1e-6);
}

// A twist of 1e-13 must give the same record list as no twist, compared with ==, and the volume of
// 40 to within 1e-9.
TEST(Sweep, TinyTwistCountsAsNone) {
  SweepOptions options;
  options.twist = 1e-13;
  const ProfileSweep plain =
      expectValue(makeSweptTraced(world, {rectangle(-1, -1, 1, 1)}, kTwoPieces, {0, 0, 0}, {}, true));
  const ProfileSweep tiny =
      expectValue(makeSweptTraced(world, {rectangle(-1, -1, 1, 1)}, kTwoPieces, {0, 0, 0}, options, true));
  EXPECT_EQ(tiny.faces, plain.faces);
  EXPECT_NEAR(volumeOf(tiny.body), 40, 1e-9);
}

// Both the line and the path lie in the xy plane. The default placement refuses, while
// translateOnly and alignToPath each sweep it into a 2 x 10 strip of area 20.
TEST(Sweep, OnlyTheDefaultPlacementRefusesAPathInTheProfilePlane) {
  // An open line along y swept along x, both in the xy plane.
  ProfileLoop across;
  across.points = {{0, -1}, {0, 1}};
  across.open = true;
  const std::vector<PathPiece> alongX = {straightPiece({0, 0, 0}, {10, 0, 0})};
  expectError(makeSweptTraced(world, {across}, alongX, {0, 0, 0}, {}, false), core::code::refused,
              "Path curve is coplanar with or tangent to the plane of the profile curve.");
  SweepOptions translate;
  translate.translateOnly = true;
  SweepOptions align;
  align.alignToPath = true;
  for (const SweepOptions& options : {translate, align}) {
    const ProfileSweep s = expectValue(makeSweptTraced(world, {across}, alongX, {0, 0, 0}, options, false));
    EXPECT_NEAR(testing::areaOf(s.body), 2 * 10, 1e-6);
  }
}

// Each case is refused with code `refused` and exactly the message given.
TEST(Sweep, RefusalsSayWhatIsWrong) {
  const std::vector<ProfileLoop> square = {rectangle(-1, -1, 1, 1)};
  const std::vector<PathPiece> up = {straightPiece({0, 0, 0}, {0, 0, 10})};
  SweepOptions badScale;
  badScale.scale = 0;
  SweepOptions nanTwist;
  nanTwist.twist = NAN;
  // A spline of kind 2 with a single pole.
  PathPiece onePole;
  onePole.kind = 2;
  onePole.poles = {{0, 0, 0}};
  // Every call runs while the array is built, before the loop checks the results.
  const struct {
    core::Result<ProfileSweep> result;
    const char* says;
  } cases[] = {
      {makeSweptTraced(world, {}, up, {}, {}, true), "a sweep needs a profile and a path"},
      {makeSweptTraced(world, square, {}, {}, {}, true), "a sweep needs a profile and a path"},
      {makeSweptTraced(world, square, up, {}, badScale, true), "a sweep needs a positive scale"},
      {makeSweptTraced(world, square, up, {}, nanTwist, true), "a sweep needs a positive scale"},
      {makeSweptTraced(world, square, {straightPiece({0, 0, 0}, {0, 0, 1}), straightPiece({1, 1, 1}, {1, 1, 5})}, {}, {}, true),
       "the path is not one connected curve"},
      {makeSweptTraced(world, square, {onePole}, {}, {}, true), "the path is not one connected curve"},
      {makeSweptTraced(world, square, {straightPiece({0, 0, 0}, {10, 0, 0})}, {}, {}, true),
       "Path curve is coplanar with or tangent to the plane of the profile curve."},
      {makeSweptTraced(world, {square[0], square[0]}, up, {}, {}, false), "a swept surface takes one profile curve"},
      {makeSweptTraced(world, {ProfileLoop{}}, up, {}, {}, true), "a profile loop is open or too small"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(c.result, core::code::refused, c.says);
  }
}

// Three collinear points define no circle. The sweep passes the kernel's failure on as a kernel
// error rather than a refusal.
TEST(Sweep, ArcThroughCollinearPointsIsAKernelError) {
  const auto r = makeSweptTraced(world, {rectangle(-1, -1, 1, 1)}, {arcPiece({0, 0, 0}, {0, 0, 1}, {0, 0, 2})}, {}, {}, true);
  ASSERT_TRUE(core::isError(r));
  EXPECT_EQ(core::errorOf(r).code, core::code::kernel);
  // rfind starting at position 0 equals 0 only when the message begins with this text.
  EXPECT_EQ(core::errorOf(r).message.rfind("SWEEP failed in the geometry kernel", 0), 0u);
}

// Clamped quadratic knots with three equally spaced collinear poles trace the straight segment z
// 0..10, so the volume is 40.
TEST(Sweep, SplinePathSweeps) {
  PathPiece spline;
  spline.kind = 2;
  spline.degree = 2;
  spline.poles = {{0, 0, 0}, {0, 0, 5}, {0, 0, 10}};
  spline.knots = {0, 0, 0, 1, 1, 1};
  const ProfileSweep s =
      expectValue(makeSweptTraced(world, {rectangle(-1, -1, 1, 1)}, {spline}, {0, 0, 0}, {}, true));
  EXPECT_NEAR(volumeOf(s.body), 40, 1e-5);
}

TEST(Sweep, ReversedRationalSplineKeepsItsShape) {
  // A quarter circle of radius 10 as a rational quadratic; the weight of its
  // last pole is left out (1). Run backwards it must still be that circle.
  PathPiece quarter;
  quarter.kind = 2;
  quarter.degree = 2;
  quarter.start = {10, 0, 0};
  quarter.end = {0, 10, 0};
  quarter.poles = {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  // Two weights for three poles; the middle weight sqrt(0.5) gives the exact quarter circle.
  quarter.weights = {1, std::sqrt(0.5)};
  quarter.knots = {0, 0, 0, 1, 1, 1};
  SweepOptions options;
  options.reversePath = true;
  options.alignToPath = true;
  const ProfileSweep s =
      expectValue(makeSweptTraced(world, {circleProfile(0, 0, 1)}, {quarter}, {0, 0, 0}, options, true));
  // This is the same quarter torus volume as the arc case, pi x (pi/2 x 10).
  EXPECT_NEAR(volumeOf(s.body), M_PI * 1 * (M_PI / 2 * 10), 1e-3);
}

}  // namespace
}  // namespace torv::geom
