/*
 * Tests the six traced face edits (move, rotate, offset, replace, delete, draft), each of which
 * returns a new body with a history that links its faces, edges and vertices back to the input.
 * Faces are found by their geometry through faceTowards and faceOfKind, not by fixed indices.
 * expectSound unwraps a result and runs the checks every successful edit must pass. everyEdit
 * wraps each edit as one callable type, so the face-list refusals can be checked for all of them
 * in one loop. Expected volumes and bounds are worked out by hand, and failures are matched on
 * both the error code and the exact message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>

#include "fixtures.hpp"
#include "occt_bridge.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/face_edit.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::box;
using testing::expectError;
using testing::expectValue;
using testing::volumeOf;
using Entry = std::vector<History::Origin>;
using History::Relation::Same;
using History::Relation::Modified;
using History::Relation::Generated;
using testing::pi;
constexpr const char* kCannotMeet = "the faces round it cannot be made to meet it";

// What every face edit must leave: a valid solid whose faces, edges and
// vertices each have a history entry, every face traced to the input, and
// one deletion list per kind for the one input.
void expectSoundEdit(const TracedBody& r) {
  EXPECT_EQ(r.body.kind(), Body::Kind::solid);
  EXPECT_TRUE(r.body.isValid());
  EXPECT_GT(volumeOf(r.body), 0);
  ASSERT_EQ(static_cast<int>(r.history.faces.size()), r.body.faceCount());
  EXPECT_EQ(static_cast<int>(r.history.edges.size()), r.body.edgeCount());
  EXPECT_EQ(static_cast<int>(r.history.vertices.size()), r.body.vertexCount());
  // There is one deletion list per input body, not one per deleted face. A single input therefore
  // always gives size 1, even when nothing was deleted, as the {{}} in the move test shows.
  EXPECT_EQ(r.history.deletedFaces.size(), 1u);
  EXPECT_EQ(r.history.deletedEdges.size(), 1u);
  for (std::size_t f = 0; f < r.history.faces.size(); ++f) {
    EXPECT_FALSE(r.history.faces[f].empty()) << "face " << f << " has no origin";
  }
}

// This unwraps the result and checks it in one step, so a test can keep using the returned body.
// On error, expectValue records the failure and returns a default-constructed TracedBody, and the
// soundness checks then run on that as well.
TracedBody expectSound(core::Result<TracedBody> r) {
  TracedBody t = expectValue(std::move(r));
  expectSoundEdit(t);
  return t;
}

// The planar face whose outward normal is `normal`.
int faceTowards(const Body& b, const math::Vector3& normal) {
  // This returns the first planar face whose axis lies within 1e-9 of `normal`. It only finds a
  // face when given an exact unit normal, such as a box's axis directions. On a miss it returns
  // -1, which the edits refuse as "no such face".
  for (int f = 0; f < b.faceCount(); ++f) {
    const FaceGeometry g = expectValue(faceGeometry(b, f));
    if (g.surface == SurfaceKind::plane && math::distance(g.axis, normal) < 1e-9) return f;
  }
  ADD_FAILURE() << "no face facing that way";
  return -1;
}

// This returns the lowest-numbered face of the given surface kind, so on a body with several such
// faces only the first one is ever picked.
int faceOfKind(const Body& b, SurfaceKind kind) {
  for (int f = 0; f < b.faceCount(); ++f) {
    if (expectValue(faceGeometry(b, f)).surface == kind) return f;
  }
  ADD_FAILURE() << "no face of that kind";
  return -1;
}

// +z is used as the rotation axis, the draft plane's normal and the pull direction.
const math::Vector3 up{0, 0, 1};

// ---- the face-list check, shared by every edit

using Edit = std::function<core::Result<TracedBody>(const Body&, const std::vector<int>&)>;

// Every argument other than the body and face list is fixed to a value the edit accepts, so any
// refusal can only come from the body or the faces. The replace tool is a unit box captured by
// copy, with tool face 0.
std::vector<std::pair<const char*, Edit>> everyEdit() {
  const Body tool = box(1, 1, 1);
  return {
      {"move", [](const Body& b, const std::vector<int>& f) { return moveFacesTraced(b, f, {0, 0, 1}); }},
      {"rotate",
       [](const Body& b, const std::vector<int>& f) { return rotateFacesTraced(b, f, {0, 0, 0}, up, 0.1); }},
      {"offset", [](const Body& b, const std::vector<int>& f) { return offsetFacesTraced(b, f, 1); }},
      {"replace", [tool](const Body& b, const std::vector<int>& f) { return replaceFacesTraced(b, f, tool, 0); }},
      {"delete", [](const Body& b, const std::vector<int>& f) { return deleteFacesTraced(b, f); }},
      {"draft",
       [](const Body& b, const std::vector<int>& f) { return draftFacesTraced(b, f, {0, 0, 0}, up, up, 0.1); }},
  };
}

// Every case must give the same code and message for all six edits, so the face-list check behaves
// the same whichever edit runs it.
TEST(FaceEdit, FaceListsThatNameNoFaceOfASolidAreRefused) {
  const Body solid = box(10, 10, 10);
  // indexedFaces counts from 1, so (1) is the solid's first face. As a lone face it is not a solid
  // and is refused.
  const Body sheet(occt::indexedFaces(solid.shape())(1));
  const struct {
    Body body;
    std::vector<int> faces;
    const char* says;
  } cases[] = {
      {Body(), {0}, "only a solid's faces can be edited"},
      {sheet, {0}, "only a solid's faces can be edited"},
      {solid, {}, "no faces given"},
      {solid, {0, -1}, "no such face"},
      {solid, {6}, "no such face"},
  };
  for (const auto& [name, edit] : everyEdit()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.says);
      expectError(edit(c.body, c.faces), core::code::refused, c.says);
    }
  }
}

// ---- move and rotate

TEST(FaceMove, MovingTheTopUpGrowsTheBox) {
  const Body plain = box(10, 10, 10);
  const std::vector<SubshapeTag> edgeTags(plain.edgeCount(), SubshapeColor{7, {}});
  // Face tags, edge tags (all colour 7) and markers are all set, so the test can check that a move
  // keeping every face and edge carries all three lists over unchanged.
  const Body b = testing::everyFaceTagged(plain).withEdgeTags(edgeTags).withMarkers({2, 5});
  const int top = faceTowards(b, up);
  // Raising the 10×10 top by 5 makes the box 10×10×15, which gives a volume of 1500 and a top at z
  // = 15.
  const TracedBody r = expectSound(moveFacesTraced(b, {top}, {0, 0, 5}));
  EXPECT_NEAR(volumeOf(r.body), 1500, 1e-9);
  testing::expectBounds(r.body.bounds(), {0, 0, 0}, {10, 10, 15});
  EXPECT_EQ(r.body.faceTags(), b.faceTags());
  EXPECT_EQ(r.body.edgeTags(), b.edgeTags());
  EXPECT_EQ(r.body.markers(), b.markers());
  // The top is rebuilt; the bottom, which no moved face touches, is kept.
  EXPECT_EQ(r.history.faces[top], (Entry{{0, top, Modified, 0}}));
  const int bottom = faceTowards(b, {0, 0, -1});
  EXPECT_EQ(r.history.faces[bottom], (Entry{{0, bottom, Same, 0}}));
  // Each face has exactly one origin, so the move neither split nor merged any face.
  for (const Entry& e : r.history.faces) EXPECT_EQ(e.size(), 1u);
  // There is one empty list for the one input, because nothing was removed.
  EXPECT_EQ(r.history.deletedFaces, (std::vector<std::vector<std::int32_t>>{{}}));
  EXPECT_EQ(r.history.deletedEdges, (std::vector<std::vector<std::int32_t>>{{}}));
}

TEST(FaceMove, ARepeatedFaceMovesOnce) {
  const Body b = box(10, 10, 10);
  const int top = faceTowards(b, up);
  // The top is listed twice but the volume is still 1500, not 2000, so repeated indices count
  // once.
  const TracedBody r = expectSound(moveFacesTraced(b, {top, top}, {0, 0, 5}));
  EXPECT_NEAR(volumeOf(r.body), 1500, 1e-9);
}

TEST(FaceMove, MovingNowhereOrWithinItsOwnPlaneGivesTheSameSolid) {
  const Body b = box(10, 10, 10);
  const int top = faceTowards(b, up);
  // A zero shift and an in-plane shift of (3, -2, 0) both leave the top's plane where it was. The
  // solid keeps its 1000 volume and 10-unit bounds.
  for (const math::Vector3 delta : {math::Vector3{0, 0, 0}, math::Vector3{3, -2, 0}}) {
    const TracedBody r = expectSound(moveFacesTraced(b, {top}, delta));
    EXPECT_NEAR(volumeOf(r.body), 1000, 1e-9);
    testing::expectBounds(r.body.bounds(), {0, 0, 0}, {10, 10, 10});
  }
}

TEST(FaceMove, MovingEveryFaceMovesTheWholeSolid) {
  const Body b = box(10, 10, 10);
  // When all six faces move together the edit is a plain translation: the volume stays 1000 and
  // the bounds shift by (1, 2, 3).
  const TracedBody r = expectSound(moveFacesTraced(b, {0, 1, 2, 3, 4, 5}, {1, 2, 3}));
  EXPECT_NEAR(volumeOf(r.body), 1000, 1e-9);
  testing::expectBounds(r.body.bounds(), {1, 2, 3}, {11, 12, 13});
}

TEST(FaceMove, MovingACylindersTopStretchesIt) {
  const Body c = expectValue(makeCylinder(testing::world, 5, 10));
  const int top = faceTowards(c, up);
  // Radius 5 and height 10 + 4 give a volume of π·25·14.
  const TracedBody r = expectSound(moveFacesTraced(c, {top}, {0, 0, 4}));
  EXPECT_NEAR(volumeOf(r.body), pi * 25 * 14, 1e-6);
}

TEST(FaceMove, MovingTheRoundWallOfACylinderSlidesItAlongTheCaps) {
  // The wall's circles stay on the cap planes, so they travel with it.
  const Body c = expectValue(makeCylinder(testing::world, 5, 10));
  const int side = faceOfKind(c, SurfaceKind::cylinder);
  const TracedBody r = expectSound(moveFacesTraced(c, {side}, {1, 0, 0}));
  EXPECT_NEAR(volumeOf(r.body), pi * 25 * 10, 1e-6);
  // Shifting the side by 1 along x moves the x bounds from -5..5 to -4..6, while the volume stays
  // π·25·10.
  testing::expectBounds(r.body.bounds(), {-4, -5, 0}, {6, 5, 10}, 1e-6);
}

TEST(FaceMove, ADisplacementThatIsNotANumberIsRefused) {
  const Body b = box(10, 10, 10);
  expectError(moveFacesTraced(b, {0}, {0, NAN, 0}), core::code::refused, "the displacement is not a number");
}

TEST(FaceRotate, TiltingTheTopAboutAnEdgeMakesAWedge) {
  const Body b = box(10, 10, 10);
  const int top = faceTowards(b, up);
  const double angle = 0.1;
  // About +y through the top's edge at x = 0, the top sinks as x grows.
  const TracedBody r = expectSound(rotateFacesTraced(b, {top}, {0, 0, 10}, {0, 1, 0}, angle));
  // Rotating about +y takes points at larger x downward, so the top drops by x·tan(angle). This
  // removes a triangle of area 10·10·tan/2 across a depth of 10, which is 500·tan(0.1), about
  // 50.17.
  EXPECT_NEAR(volumeOf(r.body), 1000 - 500 * std::tan(angle), 1e-6);
  EXPECT_EQ(r.history.faces[top], (Entry{{0, top, Modified, 0}}));
}

TEST(FaceRotate, AnAxisWithoutLengthIsRefusedBeforeTheFaces) {
  const Body b = box(10, 10, 10);
  // The face list is empty here, yet the axis error is reported, so the rotation parameters are
  // checked first. An axis of length 1e-13 counts as having no length.
  expectError(rotateFacesTraced(b, {}, {0, 0, 0}, {1e-13, 0, 0}, 0.1), core::code::refused,
              "the rotation axis has no length");
  // An infinite angle gets the same message as NaN.
  expectError(rotateFacesTraced(b, {0}, {0, 0, 0}, up, INFINITY), core::code::refused,
              "the rotation is not a number");
}

// ---- offset

TEST(FaceOffset, EveryFaceOfABoxMovesOutAlongItsOwnNormal) {
  // Half the faces of a box lie reversed on their planes; all must grow.
  const Body b = box(10, 10, 10);
  // Each face is offset on its own, and every one must give 10·10·12 = 1200, whichever way its
  // surface is oriented.
  for (int f = 0; f < b.faceCount(); ++f) {
    SCOPED_TRACE(f);
    const TracedBody r = expectSound(offsetFacesTraced(b, {f}, 2));
    EXPECT_NEAR(volumeOf(r.body), 1200, 1e-9);
  }
}

TEST(FaceOffset, ANegativeDistanceMovesIntoTheMaterial) {
  const Body b = box(10, 10, 10);
  const TracedBody r = expectSound(offsetFacesTraced(b, {faceTowards(b, up)}, -4));
  // Moving the top 4 into the material leaves a 10·10·6 box, which is 600.
  EXPECT_NEAR(volumeOf(r.body), 600, 1e-9);
}

TEST(FaceOffset, ACylindersSideChangesItsRadius) {
  const Body c = expectValue(makeCylinder(testing::world, 5, 10));
  const int side = faceOfKind(c, SurfaceKind::cylinder);
  for (const double d : {1.0, -2.0}) {
    SCOPED_TRACE(d);
    const TracedBody r = expectSound(offsetFacesTraced(c, {side}, d));
    // d = 1 gives a radius of 6, and d = -2 gives a radius of 3, each over a height of 10.
    EXPECT_NEAR(volumeOf(r.body), pi * (5 + d) * (5 + d) * 10, 1e-6);
  }
}

TEST(FaceOffset, AConesSideMovesOutAlongItsNormal) {
  // Radii 5 and 2, height 6: the side leans by atan(1/2), so offsetting it
  // by 0.5 along its normal widens both radii by 0.5 × sqrt(5) / 2.
  const Body cone(BRepPrimAPI_MakeCone(5, 2, 6).Shape());
  const int side = faceOfKind(cone, SurfaceKind::cone);
  const TracedBody r = expectSound(offsetFacesTraced(cone, {side}, 0.5));
  const double grow = 0.5 * std::sqrt(5.0) / 2, big = 5 + grow, small = 2 + grow;
  EXPECT_NEAR(volumeOf(r.body), pi * 6 / 3 * (big * big + big * small + small * small), 1e-6);
  // Pinning the volume to a literal, alongside the frustum formula, catches the formula and the
  // code drifting together.
  EXPECT_NEAR(volumeOf(r.body), 324.695267881, 1e-6);
  // The offset face keeps its index and stays a cone.
  EXPECT_EQ(expectValue(faceGeometry(r.body, side)).surface, SurfaceKind::cone);
}

TEST(FaceOffset, ARoundFaceShrunkToNothingCannotBeMet) {
  const Body c = expectValue(makeCylinder(testing::world, 5, 10));
  const int side = faceOfKind(c, SurfaceKind::cylinder);
  // An offset of -5 shrinks the radius to exactly zero, and -7 would make it negative. Both fail
  // in the kernel rather than being refused.
  for (const double d : {-5.0, -7.0}) {
    SCOPED_TRACE(d);
    expectError(offsetFacesTraced(c, {side}, d), core::code::kernel,
                "face offset failed in the geometry kernel: the faces round it cannot be made to meet it");
  }
}

TEST(FaceOffset, ATorusTubeReachingItsAxisCannotBeMet) {
  const Body torus(BRepPrimAPI_MakeTorus(10, 2).Shape());
  ASSERT_EQ(torus.faceCount(), 1);
  // A tube radius of 2 + 8 = 10 equals the major radius, so the tube reaches the torus axis.
  expectError(offsetFacesTraced(torus, {0}, 8), core::code::kernel,
              "face offset failed in the geometry kernel: the faces round it cannot be made to meet it");
}

TEST(FaceOffset, ADistanceThatIsNotANumberIsRefused) {
  const Body b = box(10, 10, 10);
  expectError(offsetFacesTraced(b, {0}, NAN), core::code::refused, "the distance is not a number");
}

// ---- replace

TEST(FaceReplace, TheTopTakesAnotherBodysFaceSurface) {
  const Body b = box(10, 10, 10);
  const Body tool = box(2, 2, 15, testing::at(50, 50, 0));
  // The tool's top is 2×2 and far from the box, but the box's top still rises to the tool's plane
  // at z = 15, giving 1500. Only the tool face's surface is used, not its extent.
  const TracedBody r = expectSound(replaceFacesTraced(b, {faceTowards(b, up)}, tool, faceTowards(tool, up)));
  EXPECT_NEAR(volumeOf(r.body), 1500, 1e-9);
}

TEST(FaceReplace, APlacedToolFaceIsUsedWhereItIsPlaced) {
  const Body b = box(10, 10, 10);
  // The tool is moved to z 10..12 before use, so the new top sits at z = 12 and the volume is
  // 1200.
  const Body tool = expectValue(box(2, 2, 2).transformed(math::Matrix4::translation({0, 0, 10})));
  const TracedBody r = expectSound(replaceFacesTraced(b, {faceTowards(b, up)}, tool, faceTowards(tool, up)));
  EXPECT_NEAR(volumeOf(r.body), 1200, 1e-9);
}

TEST(FaceReplace, AToolFaceThatIsNotThereIsRefused) {
  const Body b = box(10, 10, 10);
  const Body tool = box(2, 2, 2);
  for (const int toolFace : {-1, 6}) {
    // A bad tool face gets its own message, apart from the "no such face" used for the edited
    // body's face list.
    expectError(replaceFacesTraced(b, {0}, tool, toolFace), core::code::refused, "no such face to replace it with");
  }
}

// ---- delete

TEST(FaceDelete, AHolesWallIsFilledAgain) {
  const Body b = box(10, 10, 10);
  const Body pin = expectValue(makeCylinder(testing::at(5, 5, -1), 2, 12));
  const Body holed = expectValue(subtract(b, {pin}, {})).body;
  // The pin runs right through, from z = -1 to 11, so the hole adds exactly one wall face to the
  // box's six.
  ASSERT_EQ(holed.faceCount(), 7);
  const int wall = faceOfKind(holed, SurfaceKind::cylinder);
  // With the wall gone, the top and bottom extend over the hole, which gives back six faces and
  // the full 1000 volume.
  const TracedBody r = expectSound(deleteFacesTraced(holed, {wall}));
  EXPECT_EQ(r.body.faceCount(), 6);
  EXPECT_NEAR(volumeOf(r.body), 1000, 1e-6);
  EXPECT_EQ(r.history.deletedFaces, (std::vector<std::vector<std::int32_t>>{{wall}}));
  for (const Entry& e : r.history.faces) {
    // No surviving origin with kind 0 points at the removed wall's index.
    for (const History::Origin& o : e) EXPECT_FALSE(o.kind == 0 && o.index == wall);
  }
}

TEST(FaceDelete, AGapTheNeighboursCannotCloseFails) {
  const Body b = box(10, 10, 10);
  // The four sides are vertical and never meet above the box, so removing the top leaves a gap
  // that the edit cannot close.
  expectError(deleteFacesTraced(b, {faceTowards(b, up)}), core::code::kernel,
              "face delete failed in the geometry kernel: the faces round it cannot be made to meet it");
}

// ---- draft

TEST(FaceDraft, ASideFaceLeansInwardGoingAlongThePull) {
  const Body b = testing::everyFaceTagged(box(10, 10, 10));
  const int side = faceTowards(b, {1, 0, 0});
  const double angle = 0.1;
  const TracedBody r = expectSound(draftFacesTraced(b, {side}, {0, 0, 0}, up, up, angle));
  // Hinged at z = 0, the face at x = 10 leans in by z tan(angle).
  EXPECT_NEAR(volumeOf(r.body), 1000 - 500 * std::tan(angle), 1e-6);
  EXPECT_EQ(r.body.faceTags(), b.faceTags());
  for (const Entry& e : r.history.faces) {
    // Drafting rebuilds faces without creating any, so no kind-0 origin is Generated.
    for (const History::Origin& o : e) EXPECT_FALSE(o.kind == 0 && o.relation == Generated);
  }
  const FaceGeometry leaned = expectValue(faceGeometry(r.body, side));
  // As the x = 10 face leans inward by 0.1, its outward normal tips up, and its z component
  // becomes sin(0.1).
  EXPECT_NEAR(leaned.axis.z, std::sin(angle), 1e-9);
  bool fromSide = false;
  for (const Entry& e : r.history.faces) fromSide |= e == Entry{{0, side, Modified, 0}};
  EXPECT_TRUE(fromSide);
}

// The body is empty and the face list is {}, yet each case reports its own parameter message, so
// these checks come before the face-list check.
TEST(FaceDraft, BadPlanesPullsAndAnglesAreRefusedBeforeTheFaces) {
  const struct {
    math::Vector3 normal, pull;
    double angle;
    const char* says;
  } cases[] = {
      {up, {0, 0, 1e-13}, 0.1, "the pull direction has no length"},
      {{0, 0, 1e-13}, up, 0.1, "the neutral plane has no normal"},
      {{1, 0, 0}, up, 0.1, "the pull direction lies in the neutral plane"},
      {{0, 0, 5e-11}, up, 0.1, "the pull direction lies in the neutral plane"},
      {up, up, pi / 2 - 1e-9, "the draft angle must be under 90 degrees"},
      {up, up, -pi / 2, "the draft angle must be under 90 degrees"},
      {up, up, NAN, "the draft angle must be under 90 degrees"},
      {up, up, 1e-13, "the draft needs an angle"},
      {{0, NAN, 1}, up, 0.1, "the neutral plane and pull direction must be finite numbers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(draftFacesTraced(Body(), {}, {0, 0, 0}, c.normal, c.pull, c.angle), core::code::refused, c.says);
  }
}

TEST(FaceDraft, AnglesJustInsideTheLimitsPassTheChecks) {
  const Body b = box(10, 10, 10);
  // π/2 − 2e-9 and a negative angle both get past the angle checks and reach "no faces given".
  // This places the upper limit between 1e-9 and 2e-9 below 90 degrees.
  for (const double angle : {pi / 2 - 2e-9, -0.1}) {
    SCOPED_TRACE(angle);
    const auto r = draftFacesTraced(b, {}, {0, 0, 0}, up, up, angle);
    expectError(r, core::code::refused, "no faces given");
  }
}

TEST(FaceDraft, AFaceSquareToThePullIsRefused) {
  const Body b = box(10, 10, 10);
  // The top's normal points along the pull, so the face cannot lean about the neutral plane. This
  // is refused before reaching the kernel.
  expectError(draftFacesTraced(b, {faceTowards(b, up)}, {0, 0, 0}, up, up, 0.1), core::code::refused,
              "a face cannot be drafted that way: it is square to the pull direction, or does not reach the neutral "
              "plane's side");
}

}  // namespace
}  // namespace torv::geom
