/*
 * Checks how faceOrigins labels the faces of a swept body and how nearestPieceEdge ties an edge to
 * a profile piece. In these tests kind 1 marks the face given as the sweep's first shape, kind 2 a
 * distinct last shape, and kind 3 a side traced back to a profile piece. NamedEnds names the two
 * end shapes without building anything, so the cap rules can be tried on a plain cube. The last
 * argument of faceOrigins asks for caps; when it is false, only the side tracing from piece points
 * runs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include "fixtures.hpp"
#include "profile_sweep_internal.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::expectValue;
using testing::rectangle;
using testing::world;

// A sweep that only names its first and last shapes and generates nothing,
// so the cap rules can be checked on their own.
class NamedEnds : public BRepPrimAPI_MakeSweep {
 public:
  NamedEnds(TopoDS_Shape first, TopoDS_Shape last) : first_(std::move(first)), last_(std::move(last)) {}
  TopoDS_Shape FirstShape() override { return first_; }
  TopoDS_Shape LastShape() override { return last_; }

 private:
  TopoDS_Shape first_, last_;
};

Body unitCube() { return testing::box(1, 1, 1); }

// indexedFaces counts from 1, so the zero-based face index is shifted by one.
TopoDS_Shape faceOf(const Body& body, int index) { return occt::indexedFaces(body.shape())(index + 1); }

// The face of `body` whose centroid is nearest `point`.
int faceNear(const Body& body, const math::Vector3& point) {
  int best = 0;
  // Starts above any real distance; the strict comparison below keeps the lowest index when two
  // centroids are equally near.
  double bestDistance = 1e300;
  for (int i = 0; i < body.faceCount(); ++i) {
    const double d = (expectValue(faceGeometry(body, i)).centroid - point).length();
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int sweepKindCount(const std::vector<FaceOrigin>& faces, int kind) {
  return static_cast<int>(std::count_if(faces.begin(), faces.end(), [&](const FaceOrigin& f) { return f.kind == kind; }));
}

TEST(FaceOrigins, LastShapeThatIsTheFirstGivesOnlyAStartCap) {
  const Body cube = unitCube();
  const TopoDS_Shape bottom = faceOf(cube, 0);
  const TopoDS_Face profile = TopoDS::Face(bottom);
  // The same face, whichever way it faces, is the same shape.
  for (const TopoDS_Shape& last : {bottom, bottom.Reversed()}) {
    NamedEnds sweep(bottom, last);
    // With first and last the same face, in either orientation, face 0 becomes the start cap and
    // no face is labelled an end cap.
    const std::vector<FaceOrigin> faces = faceOrigins(cube, profile, {}, sweep, nullptr, true);
    EXPECT_EQ(faces[0], (FaceOrigin{1, -1, -1, 0, -1}));
    EXPECT_EQ(sweepKindCount(faces, 1), 1);
    EXPECT_EQ(sweepKindCount(faces, 2), 0);
  }
  // With a different last shape, face 1 becomes the end cap while face 0 stays the start cap.
  NamedEnds sweep(bottom, faceOf(cube, 1));
  const std::vector<FaceOrigin> faces = faceOrigins(cube, profile, {}, sweep, nullptr, true);
  EXPECT_EQ(faces[0].kind, 1);
  EXPECT_EQ(faces[1], (FaceOrigin{2, -1, -1, 0, -1}));
}

TEST(FaceOrigins, WireProfileGetsNoCapsEvenWhenAskedFor) {
  const Body cube = unitCube();
  TopoDS_Shape outer;
  // Keeps the last wire the explorer visits; a cube face has one wire, so this is its outer
  // boundary.
  for (TopExp_Explorer it(faceOf(cube, 0), TopAbs_WIRE); it.More(); it.Next()) outer = it.Current();
  NamedEnds sweep(faceOf(cube, 0), faceOf(cube, 1));
  // Given a wire rather than a face as profile, every face stays kind 0 even though caps were
  // requested.
  const std::vector<FaceOrigin> faces = faceOrigins(cube, outer, {}, sweep, nullptr, true);
  EXPECT_EQ(sweepKindCount(faces, 0), cube.faceCount());
}

// Corners of a unit prism touch three faces; a point inside a face, one.
TEST(FaceOrigins, FallbackTakesTheOnePieceEdgeOnAFaceAndNoneOfSeveral) {
  std::vector<PieceEdge> unused;
  const TopoDS_Face profile = expectValue(profileFace(gp_Ax2(), {rectangle(0, 0, 1, 1)}, &unused));
  BRepPrimAPI_MakePrism prism(profile, gp_Vec(0, 0, 1), false, true);
  const Body body(prism.Shape());
  const std::vector<PieceEdge> points = {
      {0, 0, gp_Pnt(0, 0, 0)},            // x = 0, y = 0 and the bottom
      {0, 1, gp_Pnt(1, 1, 1)},            // x = 1, y = 1 and the top
      {0, 2, gp_Pnt(0.5, 1 + 5e-7, 0.5)}, // y = 1 only, just within reach
      {0, 3, gp_Pnt(0.5, -2e-6, 0.5)},    // out of reach of y = 0
  };
  // No caps are asked for, so each face is labelled from the points alone: a face takes a piece
  // only when exactly one point lies on it.
  const std::vector<FaceOrigin> faces = faceOrigins(body, profile, points, prism, nullptr, false);
  // Side y = 0 holds only point 0, since point 3 is 2e-6 off, and side x = 0 also holds only point
  // 0.
  EXPECT_EQ(faces[faceNear(body, {0.5, 0, 0.5})], (FaceOrigin{3, 0, 0, 0, -1}));
  EXPECT_EQ(faces[faceNear(body, {0, 0.5, 0.5})], (FaceOrigin{3, 0, 0, 0, -1}));
  // The top holds only point 1, and the third field changes from 0 to 1 with it.
  EXPECT_EQ(faces[faceNear(body, {0.5, 0.5, 1})], (FaceOrigin{3, 0, 1, 0, -1}));
  // Side y = 1 holds both point 1 and point 2, so it keeps the default origin.
  EXPECT_EQ(faces[faceNear(body, {0.5, 1, 0.5})], FaceOrigin{});
}

TEST(FaceOrigins, HoleAfterTheOuterLoopKeepsItsOwnIndex) {
  const ProfileSweep sweep =
      expectValue(makeExtrudedProfileAlongTraced(world, {rectangle(0, 0, 10, 10), rectangle(2, 2, 4, 4)}, {0, 0, 1}));
  int holeSides = 0;
  // The hole is listed second, and its four walls carry loop index 1.
  for (const FaceOrigin& f : sweep.faces) holeSides += f.kind == 3 && f.loop == 1;
  EXPECT_EQ(holeSides, 4);
  // The point (2, 3, 0.5) sits on the hole's x = 2 wall.
  EXPECT_EQ(sweep.faces[faceNear(sweep.body, {2, 3, 0.5})].loop, 1);
}

TEST(NearestPieceEdge, TakesTheFirstPointWithinReachOfTheMidpoint) {
  const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0)).Edge();
  const std::vector<PieceEdge> atLimit = {{0, 0, gp_Pnt(1, 1e-6, 0)}};
  // The edge's midpoint is (1, 0, 0). A point exactly 1e-6 away is already out of reach, and an
  // empty list also gives null.
  EXPECT_EQ(nearestPieceEdge(edge, atLimit), nullptr);
  EXPECT_EQ(nearestPieceEdge(edge, {}), nullptr);
  const std::vector<PieceEdge> tied = {{0, 0, gp_Pnt(1, 1e-6, 0)}, {0, 1, gp_Pnt(1, 5e-7, 0)},
                                       {0, 2, gp_Pnt(1, -5e-7, 0)}, {0, 3, gp_Pnt(1, 1e-7, 0)}};
  // Three points are within reach; the nearest, 1e-7 away, wins although it is listed last.
  EXPECT_EQ(nearestPieceEdge(edge, tied), &tied[3]);
  const std::vector<PieceEdge> equal = {{0, 0, gp_Pnt(1, 0, 5e-7)}, {0, 1, gp_Pnt(1, 5e-7, 0)}};
  // At equal distances the earlier entry wins.
  EXPECT_EQ(nearestPieceEdge(edge, equal), &equal[0]);
}

}  // namespace
}  // namespace torv::geom
