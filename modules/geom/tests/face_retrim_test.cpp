#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepPrimAPI_MakeWedge.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TopoDS.hxx>

#include "face_retrim.hpp"
#include "fixtures.hpp"
#include "occt_bridge.hpp"
#include "torv/geom/face_edit.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::expectValue;
using testing::pi;

// The shape the retrim makes, or a null shape when it fails.
TopoDS_Shape retrimmed(const TopoDS_Shape& shape, FaceSurfaces surfaces) {
  BRepTools_Modifier modifier;
  if (!retrimFaces(modifier, shape, std::move(surfaces), std::nullopt)) return {};
  return modifier.ModifiedShape(shape);
}

TEST(FaceRetrim, ATorusTubeGrowsWithItsSeamsRefitted) {
  // A whole torus has only seam edges: each is refitted as an iso-line.
  const TopoDS_Shape torus = BRepPrimAPI_MakeTorus(10, 2).Shape();
  const Handle(Geom_ToroidalSurface) old =
      Handle(Geom_ToroidalSurface)::DownCast(BRep_Tool::Surface(TopoDS::Face(occt::indexedFaces(torus)(1))));
  ASSERT_FALSE(old.IsNull());
  const Body r(retrimmed(torus, {{1, new Geom_ToroidalSurface(old->Position(), 10, 3)}}));
  ASSERT_FALSE(r.isEmpty());
  EXPECT_TRUE(r.isValid());
  EXPECT_NEAR(testing::volumeOf(r), 2 * pi * pi * 10 * 9, 1e-6);
}

TEST(FaceRetrim, AnEdgeWithoutACurveNextToAChosenFaceCannotBeRefitted) {
  // A sphere's poles are edges without a 3D curve.
  const Body sphere = expectValue(makeSphere(testing::world, 5));
  const Handle(Geom_SphericalSurface) old =
      Handle(Geom_SphericalSurface)::DownCast(BRep_Tool::Surface(TopoDS::Face(occt::indexedFaces(sphere.shape())(1))));
  ASSERT_FALSE(old.IsNull());
  EXPECT_TRUE(retrimmed(sphere.shape(), {{1, new Geom_SphericalSurface(old->Position(), 6)}}).IsNull());
  testing::expectError(offsetFacesTraced(sphere, {0}, 1), core::code::kernel,
                       "face offset failed in the geometry kernel: the faces round it cannot be made to meet it");
}

TEST(FaceRetrim, FacesThatNoLongerMeetTheirNeighboursFail) {
  // A top square to the x axis runs parallel to the sides at x = 0 and 10.
  const Body b = testing::box(10, 10, 10);
  int top = -1;
  for (int f = 0; f < b.faceCount(); ++f) {
    if (expectValue(faceGeometry(b, f)).axis.z > 0.5) top = f;
  }
  ASSERT_GE(top, 0);
  const Handle(Geom_Surface) across = new Geom_Plane(gp_Pnt(20, 0, 0), gp_Dir(1, 0, 0));
  EXPECT_TRUE(retrimmed(b.shape(), {{top + 1, across}}).IsNull());
}

TEST(FaceRetrim, MovingEveryFaceAtAVertexMovesItByExactlyTheMotion) {
  const Body b = testing::box(10, 10, 10);
  const math::Vector3 delta{0.1, 0.2, 0.3};
  const TracedBody r = expectValue(moveFacesTraced(b, {0, 1, 2, 3, 4, 5}, delta));
  ASSERT_EQ(r.body.vertexCount(), b.vertexCount());
  for (int v = 0; v < b.vertexCount(); ++v) {
    const math::Vector3 was = expectValue(vertexPoint(b, v));
    EXPECT_EQ(expectValue(vertexPoint(r.body, v)), (math::Vector3{was.x + 0.1, was.y + 0.2, was.z + 0.3}));
  }
}

TEST(FaceRetrim, AnApexWhereAFourthPlaneMissesTheOthersFails) {
  // A square pyramid: four planes meet at its apex. Tilting one of them
  // about its base edge leaves it passing by the point the others share.
  const Body pyramid(BRepPrimAPI_MakeWedge(10, 10, 10, 5, 5, 5, 5).Shape());
  ASSERT_EQ(pyramid.faceCount(), 5);
  int side = -1;
  for (int f = 0; f < pyramid.faceCount(); ++f) {
    const FaceGeometry g = expectValue(faceGeometry(pyramid, f));
    if (g.axis.x < -0.5) side = f;
  }
  ASSERT_GE(side, 0);
  testing::expectError(rotateFacesTraced(pyramid, {side}, {0, 0, 0}, {0, 0, 1}, 0.05), core::code::kernel,
                       "face rotate failed in the geometry kernel: the faces round it cannot be made to meet it");
  // Moved with all its faces, the apex simply travels with them.
  EXPECT_FALSE(core::isError(moveFacesTraced(pyramid, {0, 1, 2, 3, 4}, {1, 0, 0})));
}

}  // namespace
}  // namespace torv::geom
