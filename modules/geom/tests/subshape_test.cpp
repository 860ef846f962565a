/*
 * Tests the public sub-shape queries on Body: face, edge and vertex geometry, points along an
 * edge, and the adjacency lists between faces, edges and vertices. The helpers find a face or edge
 * by its reported kind, so the tests do not depend on the kernel's numbering. The cases cover
 * out-of-range indices, a box's outward normals and two-way adjacency, a cylinder's seam and
 * closed circle, and a drilled hole's inward wall. They also cover a cone's degenerate apex edge,
 * reversed edges and faces, a spline face, fractions that are not finite, and a sphere.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include "fixtures.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using namespace testing;

// Radius 2 and height 5; the side area 2*pi*2*5 checked below follows from these.
Body smallCylinder() { return expectValue(makeCylinder(world, 2, 5)); }

// The one face (edge) of the given surface (curve) kind.
int firstFaceOfKind(const Body& b, SurfaceKind kind) {
  for (int i = 0; i < b.faceCount(); ++i) {
    // A face whose geometry cannot be read fails the test here instead of being passed over.
    if (expectValue(faceGeometry(b, i)).surface == kind) return i;
  }
  // -1 means no face of that kind; callers guard with ASSERT_GE before using it.
  return -1;
}

int edgeOfKind(const Body& b, CurveKind kind) {
  for (int i = 0; i < b.edgeCount(); ++i) {
    auto g = edgeGeometry(b, i);
    // Unlike the face search, errors are tolerated, since a cone's degenerate edge reports one and
    // must be skipped.
    if (!core::isError(g) && core::valueOf(g).curve == kind) return i;
  }
  return -1;
}

TEST(Subshape, IndicesOutsideTheMapsAreRefusedOrEmpty) {
  const Body b = box(1, 1, 1);
  // A unit box has 6 faces, 12 edges and 8 vertices, so each index here is just past the end.
  expectError(faceGeometry(b, 6), core::code::refused, "no such face");
  expectError(faceGeometry(b, -1), core::code::refused, "no such face");
  expectError(edgeGeometry(b, 12), core::code::refused, "no such edge");
  expectError(vertexPoint(b, 8), core::code::refused, "no such vertex");
  expectError(faceGeometry(Body(), 0), core::code::refused, "no such face");
  // The list queries answer out-of-range indices with empty lists, where the geometry queries
  // refuse.
  EXPECT_TRUE(faceEdges(b, 6).empty());
  EXPECT_TRUE(faceEdges(b, -1).empty());
  EXPECT_TRUE(edgeFaces(b, 12).empty());
  EXPECT_TRUE(vertexFaces(Body(), 0).empty());
}

TEST(Subshape, BoxFacesFaceOutwardAndAdjacencyAgreesBothWays) {
  const Body b = box(2, 4, 6);
  // Middle of a box spanning (0,0,0) to (2,4,6); for the top face, centroid (1,2,6) minus it is
  // (0,0,3), and its dot with axis (0,0,1) is 3 > 0.
  const math::Vector3 centre{1, 2, 3};
  for (int f = 0; f < b.faceCount(); ++f) {
    const FaceGeometry g = expectValue(faceGeometry(b, f));
    EXPECT_EQ(g.surface, SurfaceKind::plane);
    EXPECT_FALSE(g.inward);
    EXPECT_GT(math::dot(g.axis, g.centroid - centre), 0);
    EXPECT_NEAR(g.axis.length(), 1, 1e-12);
    const std::vector<int> edges = faceEdges(b, f);
    EXPECT_EQ(edges.size(), 4u);
    EXPECT_EQ(faceVertices(b, f).size(), 4u);
    for (int e : edges) {
      const std::vector<int> faces = edgeFaces(b, e);
      EXPECT_EQ(faces.size(), 2u);
      // Each edge of the face must name the face back among its two faces, so adjacency agrees in
      // both directions.
      EXPECT_NE(std::find(faces.begin(), faces.end(), f), faces.end());
    }
  }
  for (int v = 0; v < b.vertexCount(); ++v) {
    // Every box corner meets three edges and three faces.
    EXPECT_EQ(vertexEdges(b, v).size(), 3u);
    EXPECT_EQ(vertexFaces(b, v).size(), 3u);
  }
}

TEST(Subshape, CylinderSeamIsListedOnceAndCircleClosesOnOneVertex) {
  const Body c = smallCylinder();
  const int side = firstFaceOfKind(c, SurfaceKind::cylinder);
  ASSERT_GE(side, 0);
  const FaceGeometry g = expectValue(faceGeometry(c, side));
  EXPECT_FALSE(g.inward);
  EXPECT_DOUBLE_EQ(g.radius, 2);
  expectNear(g.axis, {0, 0, 1});
  EXPECT_NEAR(g.area, 2 * M_PI * 2 * 5, 1e-9);
  // The cylinder's only straight edge is the seam running up its side.
  const int seam = edgeOfKind(c, CurveKind::line);
  ASSERT_GE(seam, 0);
  // The seam borders the side face on both of its sides, yet the face is listed only once.
  EXPECT_EQ(edgeFaces(c, seam), std::vector<int>{side});
  const std::vector<int> sideEdges = faceEdges(c, side);
  // Likewise the face lists its seam once, though the seam occurs twice in the face's boundary.
  EXPECT_EQ(std::count(sideEdges.begin(), sideEdges.end(), seam), 1);
  const int circle = edgeOfKind(c, CurveKind::circle);
  // A full circle starts and ends at one vertex, so both ends give the same index.
  const std::vector<int> ends = edgeVertices(c, circle);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0], ends[1]);
  const EdgeGeometry e = expectValue(edgeGeometry(c, circle));
  EXPECT_TRUE(e.closed);
  expectNear(e.start, e.end);
  // Circumference 2*pi*2 = 4*pi.
  EXPECT_NEAR(e.length, 4 * M_PI, 1e-9);
  EXPECT_DOUBLE_EQ(e.radius, 2);
}

TEST(Subshape, DrilledHoleWallFacesInward) {
  TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 1, 12).Shape();
  const Body drilled(BRepAlgoAPI_Cut(box(10, 10, 10).shape(), drill).Shape());
  // The cut leaves a hole of radius 1 whose cylindrical wall has its normal pointing toward the
  // axis, which is reported as inward.
  const FaceGeometry wall = expectValue(faceGeometry(drilled, firstFaceOfKind(drilled, SurfaceKind::cylinder)));
  EXPECT_TRUE(wall.inward);
}

TEST(Subshape, ConeApexEdgeIsRefusedButItsVertexIsListed) {
  const Body cone(BRepPrimAPI_MakeCone(2, 0, 3).Shape());
  const int side = firstFaceOfKind(cone, SurfaceKind::cone);
  ASSERT_GE(side, 0);
  const FaceGeometry g = expectValue(faceGeometry(cone, side));
  // Base radius 2 and height 3 give a half angle of atan(2/3), about 0.588 rad.
  EXPECT_NEAR(g.halfAngle, std::atan2(2, 3), 1e-12);
  int apexEdge = -1;
  // The apex edge is the one whose geometry is an error; if several failed, the last one found
  // would be kept.
  for (int e = 0; e < cone.edgeCount(); ++e) {
    auto r = edgeGeometry(cone, e);
    if (core::isError(r)) apexEdge = e;
  }
  ASSERT_GE(apexEdge, 0);
  const char* says = "the edge is a point (a cone's apex, a sphere's pole)";
  expectError(edgeGeometry(cone, apexEdge), core::code::refused, says);
  expectError(pointOnEdge(cone, apexEdge, 0.5), core::code::refused, says);
  const std::vector<int> edges = faceEdges(cone, side);
  // The degenerate edge is left out of the face's edges, but the apex vertex at z = 3 must still
  // be among its vertices.
  EXPECT_EQ(std::count(edges.begin(), edges.end(), apexEdge), 0);
  bool apexListed = false;
  for (int v : faceVertices(cone, side)) apexListed |= std::fabs(expectValue(vertexPoint(cone, v)).z - 3) < 1e-9;
  EXPECT_TRUE(apexListed);
}

TEST(Subshape, ConeApexVertexSkipsItsDegenerateEdgeButKeepsItsFace) {
  const Body cone(BRepPrimAPI_MakeCone(2, 0, 3).Shape());
  int apex = -1;
  for (int v = 0; v < cone.vertexCount(); ++v) {
    if (std::fabs(expectValue(vertexPoint(cone, v)).z - 3) < 1e-9) apex = v;
  }
  ASSERT_GE(apex, 0);
  const std::vector<int> edges = vertexEdges(cone, apex);
  ASSERT_FALSE(edges.empty());
  // Every edge listed for the apex must read without error, so no degenerate edge may be among
  // them.
  for (int e : edges) EXPECT_FALSE(core::isError(edgeGeometry(cone, e))) << "degenerate edge " << e << " listed";
  const int side = firstFaceOfKind(cone, SurfaceKind::cone);
  // The apex touches only the side face; the base disc lies at z = 0.
  EXPECT_EQ(vertexFaces(cone, apex), std::vector<int>{side});
}

TEST(Subshape, ReversedLineRunsFromItsFarPoint) {
  // Reversal keeps the line from (0,0,0) to (4,0,0) but flips its orientation, and every query
  // follows the orientation.
  const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0)).Shape().Reversed();
  const Body b(edge);
  const EdgeGeometry g = expectValue(edgeGeometry(b, 0));
  expectNear(g.start, {4, 0, 0});
  expectNear(g.end, {0, 0, 0});
  expectNear(g.axis, {-1, 0, 0});
  expectNear(g.middle, {2, 0, 0});
  EXPECT_FALSE(g.closed);
  // Fraction 0.25 from the reversed start (4,0,0) toward (0,0,0) lands at 4 - 0.25*4 = 3.
  const CurvePoint quarter = expectValue(pointOnEdge(b, 0, 0.25));
  expectNear(quarter.point, {3, 0, 0});
  expectNear(quarter.tangent, {-1, 0, 0});
  // Fractions outside [0, 1] land on the ends: -0.5 gives the start and 2 gives the end.
  expectNear(expectValue(pointOnEdge(b, 0, -0.5)).point, {4, 0, 0});
  expectNear(expectValue(pointOnEdge(b, 0, 2)).point, {0, 0, 0});
}

TEST(Subshape, PlanarFaceNormalFollowsTheFaceAndItsAxes) {
  // A left-handed plane's surface normal opposes its axis; reversing the face flips it again.
  gp_Ax3 leftHanded(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
  // Reversing Y makes the frame left-handed while its main direction stays +Z.
  leftHanded.YReverse();
  const struct {
    gp_Ax3 axes;
    bool reversed;
    double normalZ;
  } cases[] = {{gp_Ax3(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), false, 1},
               {gp_Ax3(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), true, -1},
               {leftHanded, false, -1},
               {leftHanded, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.normalZ);
    // Each case is a 2 by 2 square in its plane's own coordinates.
    const TopoDS_Shape face = BRepBuilderAPI_MakeFace(gp_Pln(c.axes), -1, 1, -1, 1).Shape();
    const FaceGeometry g = expectValue(faceGeometry(Body(c.reversed ? face.Reversed() : face), 0));
    EXPECT_EQ(g.surface, SurfaceKind::plane);
    expectNear(g.axis, {0, 0, c.normalZ});
    expectNear(g.origin, {0, 0, 1});
    EXPECT_FALSE(g.inward);
  }
}

TEST(Subshape, FreeFormFaceReportsOnlyAreaAndCentroid) {
  const TopoDS_Shape plane = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), 0, 2, 0, 3).Shape();
  // Converting to NURBS turns the plane into a spline surface, which is reported as
  // SurfaceKind::other.
  const Body spline(BRepBuilderAPI_NurbsConvert(plane, true).Shape());
  const FaceGeometry g = expectValue(faceGeometry(spline, 0));
  EXPECT_EQ(g.surface, SurfaceKind::other);
  // For such a surface origin, axis and radius stay zero; only the area 2*3 = 6 and the centroid
  // at the middle (1, 1.5, 1) are measured.
  expectNear(g.origin, {});
  expectNear(g.axis, {});
  EXPECT_EQ(g.radius, 0);
  EXPECT_FALSE(g.inward);
  EXPECT_NEAR(g.area, 6, 1e-9);
  expectNear(g.centroid, {1, 1.5, 1});
}

TEST(Subshape, ReversedArcNegatesItsAxisAndSwapsItsEnds) {
  const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2);
  // A quarter arc of radius 2 from angle 0 to pi/2, running from (2,0,0) to (0,2,0).
  const TopoDS_Shape arc = BRepBuilderAPI_MakeEdge(circle, 0, M_PI / 2).Shape();
  const EdgeGeometry forward = expectValue(edgeGeometry(Body(arc), 0));
  EXPECT_EQ(forward.curve, CurveKind::circle);
  expectNear(forward.axis, {0, 0, 1});
  expectNear(forward.start, {2, 0, 0});
  expectNear(forward.end, {0, 2, 0});
  EXPECT_FALSE(forward.closed);
  const Body back(arc.Reversed());
  const EdgeGeometry g = expectValue(edgeGeometry(back, 0));
  // The reversed arc runs clockwise about +Z, so its axis becomes -Z, about which it still turns
  // counterclockwise.
  expectNear(g.axis, {0, 0, -1});
  expectNear(g.center, {});
  expectNear(g.start, {0, 2, 0});
  expectNear(g.end, {2, 0, 0});
  // The middle is at angle pi/4: 2*(cos, sin) = (sqrt 2, sqrt 2, 0).
  expectNear(g.middle, {std::sqrt(2.0), std::sqrt(2.0), 0});
  // A quarter of a circle of radius 2 is 2*pi*2/4 = pi long.
  EXPECT_NEAR(g.length, M_PI, 1e-9);
  const CurvePoint startOfBack = expectValue(pointOnEdge(back, 0, 0));
  // At the reversed start (0,2,0), travel toward (2,0,0) begins along +X.
  expectNear(startOfBack.tangent, {1, 0, 0});
}

TEST(Subshape, FractionThatIsNotANumberIsRefusedFirst) {
  const Body b = box(1, 1, 1);
  for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
    // Edge 99 does not exist, yet the message is about the fraction, so the fraction is checked
    // before the index.
    expectError(pointOnEdge(b, 99, bad), core::code::refused, "the place along the edge is not a number");
  }
}

TEST(Subshape, SphereHasCentreAndRadiusButNoAxis) {
  // Centre (1,2,3) and radius 2, so the area is 4*pi*2^2 = 16*pi; a sphere reports a zero axis.
  const Body s = expectValue(makeSphere({{1, 2, 3}, {0, 0, 1}, {1, 0, 0}}, 2));
  const FaceGeometry g = expectValue(faceGeometry(s, 0));
  EXPECT_EQ(g.surface, SurfaceKind::sphere);
  expectNear(g.origin, {1, 2, 3});
  expectNear(g.axis, {});
  EXPECT_NEAR(g.area, 16 * M_PI, 1e-7);
  // The looser 1e-7 tolerance allows for the measured curved surface.
  expectNear(g.centroid, {1, 2, 3}, 1e-7);
}

}  // namespace
}  // namespace torv::geom
