/*
 * Tests makeCoilTraced, which sweeps a planar profile along a helix about an axis in the profile's
 * plane. Its arguments are the frame, the loops, the axis point and direction, the pitch, the
 * turns, and a left-hand flag. Volumes are checked against screwVolume, bounds against the pitch
 * times the turns, and the traced face records against the caps and the per-turn side faces. A
 * table of bad inputs checks each refusal message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixtures.hpp"
#include "torv/geom/coil.hpp"

namespace torv::geom {
namespace {

using testing::expectError;
using testing::expectValue;
using testing::rectangle;
using testing::volumeOf;

// The xz plane: profile point (u, v) is the model point (u, 0, v).
const Frame kXZ{{0, 0, 0}, {0, -1, 0}, {1, 0, 0}};

// A circular loop of radius r centred at (cx, cy) in profile coordinates.
ProfileLoop circle(double cx, double cy, double r) { return testing::circleLoop(cx, cy, r); }

// A screw motion sweeps the profile's area along its centroid's circle only:
// the advance along the axis stays in the profile's plane.
double screwVolume(double area, double centroidRadius, double turns) {
  // For example, a unit circle at radius 5 over 2.5 turns gives π · 2π · 5 · 2.5 = 25π², about
  // 246.7.
  return area * 2 * M_PI * centroidRadius * turns;
}

TEST(Coil, TwoAndAHalfTurnsEndHalfWayRound) {
  // Pitch 4 over 2.5 turns advances 10 along z. The circle spans z -1..1, so the bounds run from
  // -1 to 11.
  const ProfileSweep s = expectValue(makeCoilTraced(kXZ, {circle(5, 0, 1)}, {0, 0, 0}, {0, 0, 1}, 4, 2.5, false));
  EXPECT_TRUE(s.body.isValid());
  EXPECT_NEAR(volumeOf(s.body), screwVolume(M_PI, 5, 2.5), 0.5);
  const math::Bounds3 b = s.body.bounds();
  EXPECT_NEAR(b.min.z, -1, 1e-3);
  EXPECT_NEAR(b.max.z, 11, 1e-3);
  // A coil path has no pieces, so no face carries a path piece index.
  for (const FaceOrigin& f : s.faces) EXPECT_EQ(f.pathPiece, -1);
  // Exactly one face matches each of the two cap records, which start with 1 and 2.
  EXPECT_EQ(std::count(s.faces.begin(), s.faces.end(), FaceOrigin{1, -1, -1, 0, -1}), 1);
  EXPECT_EQ(std::count(s.faces.begin(), s.faces.end(), FaceOrigin{2, -1, -1, 0, -1}), 1);
}

TEST(Coil, TurnsJustOverAWholeNumberAreRoundedDown) {
  // A 2 x 2 square centred at radius 5, so its area is 4 and its centroid radius is 5.
  const ProfileSweep three = expectValue(makeCoilTraced(kXZ, {rectangle(4, -1, 6, 1)}, {0, 0, 0}, {0, 0, 1}, 4, 3, false));
  const ProfileSweep over =
      expectValue(makeCoilTraced(kXZ, {rectangle(4, -1, 6, 1)}, {0, 0, 0}, {0, 0, 1}, 4, 3 + 1e-10, false));
  EXPECT_NEAR(volumeOf(three.body), screwVolume(4, 5, 3), 0.5);
  // 3 + 1e-10 turns behaves as exactly 3 turns: same volume and same face count.
  EXPECT_NEAR(volumeOf(over.body), volumeOf(three.body), 1e-6);
  EXPECT_EQ(over.body.faceCount(), three.body.faceCount());
}

TEST(Coil, EachStartedTurnIsOneEdgeOfThePath) {
  // A square's four sides along one helix edge per turn, plus the two caps.
  for (const double turns : {3.0, 2.5, 3 + 1e-10}) {
    SCOPED_TRACE(turns);
    const ProfileSweep s =
        expectValue(makeCoilTraced(kXZ, {rectangle(4, -1, 6, 1)}, {0, 0, 0}, {0, 0, 1}, 4, turns, false));
    // Four sides times three helix edges plus two caps gives 14. At 2.5 turns, the third turn is
    // started, so it still counts as an edge.
    EXPECT_EQ(s.body.faceCount(), 4 * 3 + 2);
    // The faces of kind 3 are the twelve side faces swept along the helix.
    EXPECT_EQ(std::count_if(s.faces.begin(), s.faces.end(), [](const FaceOrigin& f) { return f.kind == 3; }), 12);
  }
}

TEST(Coil, LeftHandIsTheMirrorImage) {
  // 1.25 turns, right hand first, then left hand.
  const ProfileSweep right = expectValue(makeCoilTraced(kXZ, {circle(5, 0, 1)}, {0, 0, 0}, {0, 0, 1}, 4, 1.25, false));
  const ProfileSweep left = expectValue(makeCoilTraced(kXZ, {circle(5, 0, 1)}, {0, 0, 0}, {0, 0, 1}, 4, 1.25, true));
  EXPECT_NEAR(volumeOf(left.body), volumeOf(right.body), 1e-3);
  // A quarter turn past one whole: the right hand ends towards +y, the left towards -y.
  const math::Bounds3 r = right.body.bounds(), l = left.body.bounds();
  // Mirroring flips y, so each y extent of one coil equals the negated opposite extent of the
  // other.
  EXPECT_NEAR(r.max.y, -l.min.y, 1e-3);
  EXPECT_NEAR(r.min.y, -l.max.y, 1e-3);
  // The circle reaches radius 6, and after the quarter turn it lies towards +y, beyond 5.5.
  EXPECT_GT(r.max.y, 5.5);
}

TEST(Coil, ProfileJustLowerThanThePitchPasses) {
  // The rectangle is 2 high along the axis (v 0..2). A pitch of exactly 2 makes the turns touch
  // and is refused, while 2 + 2e-7 passes.
  expectError(makeCoilTraced(kXZ, {rectangle(4, 0, 6, 2)}, {0, 0, 0}, {0, 0, 1}, 2, 1, false), core::code::refused,
              "the turns run into one another: the pitch must be more than the profile's height along the axis");
  EXPECT_FALSE(core::isError(makeCoilTraced(kXZ, {rectangle(4, 0, 6, 2)}, {0, 0, 0}, {0, 0, 1}, 2 + 2e-7, 1, false)));
}

TEST(Coil, RefusalsSayWhatIsWrong) {
  const std::vector<ProfileLoop> square = {rectangle(4, 0, 6, 2)};
  ProfileLoop ellipse;
  // An elliptic arc, which a coil profile does not accept.
  ellipse.ellipse = EllipseArc2{{5, 0}, {1, 0}, 0.5, 0, 2 * M_PI};
  // A closed loop of one point makes no wire.
  ProfileLoop lonePoint;
  lonePoint.points = {{5, 1}};
  // Each case pairs a result with the message it must carry.
  const struct {
    core::Result<ProfileSweep> result;
    const char* says;
  } cases[] = {
      {makeCoilTraced(kXZ, {}, {0, 0, 0}, {0, 0, 1}, 4, 1, false), "a coil needs a profile"},
      {makeCoilTraced(kXZ, square, {0, 0, 0}, {0, 0, 1e-13}, 4, 1, false), "the axis has no direction"},
      {makeCoilTraced(kXZ, square, {0, 0, 0}, {0, 0, INFINITY}, 4, 1, false), "the axis has no direction"},
      {makeCoilTraced(kXZ, square, {NAN, 0, 0}, {0, 0, 1}, 4, 1, false), "the axis has no direction"},
      {makeCoilTraced(kXZ, square, {0, 0, 0}, {0, 0, 1}, 4, 1e9, false), "a coil makes at most 10000 turns"},
      {makeCoilTraced(kXZ, square, {0, 0, 0}, {0, 0, 1}, 0, 1, false), "a coil's pitch must be more than zero"},
      {makeCoilTraced(kXZ, square, {0, 0, 0}, {0, 0, 1}, INFINITY, 1, false), "a coil's pitch must be more than zero"},
      {makeCoilTraced(kXZ, square, {0, 0, 0}, {0, 0, 1}, 4, 1e-10, false), "a coil must turn"},
      {makeCoilTraced(kXZ, square, {0, 1e-5, 0}, {0, 0, 1}, 4, 1, false), "the axis must lie in the profile's plane"},
      {makeCoilTraced(kXZ, square, {0, 0, 0}, {0, 1, 0}, 4, 1, false), "the axis must lie in the profile's plane"},
      {makeCoilTraced(kXZ, {ellipse}, {0, 0, 0}, {0, 0, 1}, 4, 1, false), "a coil's profile must be of lines and arcs"},
      {makeCoilTraced(kXZ, {rectangle(0, 0, 0, 2)}, {0, 0, 0}, {0, 0, 1}, 4, 1, false), "the profile lies on the axis"},
      {makeCoilTraced(kXZ, {square[0], lonePoint}, {0, 0, 0}, {0, 0, 1}, 4, 1, false),
       "a profile loop is open or too small"},
  };
  // Every case must fail with the refused code and its own message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(c.result, core::code::refused, c.says);
  }
}

}  // namespace
}  // namespace torv::geom
