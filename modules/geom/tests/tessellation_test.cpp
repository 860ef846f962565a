#include "torv/geom/tessellation.hpp"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <gp_Circ.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <thread>

#include "fixtures.hpp"
#include "mesh_lock.hpp"
#include "occt_bridge.hpp"
#include "torv/geom/body_edit.hpp"
#include "torv/geom/boolean.hpp"

namespace torv::geom {
namespace {

using testing::box;
using testing::expectValue;

Body cylinder(double radius = 10, double height = 20) {
  return expectValue(makeCylinder(testing::world, radius, height));
}

bool anyFaceMeshed(const Body& body) {
  for (TopExp_Explorer it(body.shape(), TopAbs_FACE); it.More(); it.Next()) {
    TopLoc_Location location;
    if (!BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location).IsNull()) return true;
  }
  return false;
}

// Some face of `a` is the same kernel face (shared, perhaps placed elsewhere)
// as a face of `b`.
bool sharesAFace(const Body& a, const Body& b) {
  const TopTools_IndexedMapOfShape faces = occt::indexedFaces(b.shape());
  for (TopExp_Explorer it(a.shape(), TopAbs_FACE); it.More(); it.Next()) {
    for (int i = 1; i <= faces.Extent(); ++i) {
      if (faces(i).IsPartner(it.Current())) return true;
    }
  }
  return false;
}

TEST(Tessellation, EmptyBodyGivesNothing) {
  Tessellation t = expectValue(tessellateBody(Body(), {}));
  EXPECT_TRUE(t.faces.empty());
  EXPECT_TRUE(t.edges.empty());
}

TEST(Tessellation, BoxNormalsPointOutAndWindingAgrees) {
  Tessellation t = expectValue(tessellateBody(box(10, 10, 10), {}));
  ASSERT_EQ(t.faces.size(), 6u);
  const math::Vector3 centre{5, 5, 5};
  for (const auto& face : t.faces) {
    ASSERT_EQ(face.points.size(), face.normals.size());
    ASSERT_FALSE(face.triangles.empty());
    for (std::size_t i = 0; i < face.points.size(); ++i) {
      EXPECT_NEAR(face.normals[i].length(), 1.0, 1e-6);
      EXPECT_NEAR(math::dot(face.normals[i], face.points[i] - centre), 5.0, 1e-6);
    }
    for (std::size_t k = 0; k < face.triangles.size(); k += 3) {
      const auto& p = face.points;
      const auto winding = math::cross(p[face.triangles[k + 1]] - p[face.triangles[k]],
                                       p[face.triangles[k + 2]] - p[face.triangles[k]]);
      EXPECT_GT(math::dot(winding, face.normals[face.triangles[k]]), 0.0);
    }
  }
}

TEST(Tessellation, BoxEdgesAreStraightCornerToCorner) {
  Tessellation t = expectValue(tessellateBody(box(10, 10, 10), {}));
  ASSERT_EQ(t.edges.size(), 12u);
  for (std::size_t i = 0; i < t.edges.size(); ++i) {
    const auto& edge = t.edges[i];
    EXPECT_EQ(edge.edge, static_cast<int>(i));
    EXPECT_FALSE(edge.seam);
    ASSERT_EQ(edge.points.size(), 2u);
    EXPECT_NEAR(math::distance(edge.points[0], edge.points[1]), 10.0, 1e-9);
  }
}

TEST(Tessellation, CylinderHasExactlyOneSeam) {
  Tessellation t = expectValue(tessellateBody(cylinder(), {}));
  EXPECT_EQ(std::count_if(t.edges.begin(), t.edges.end(), [](const auto& e) { return e.seam; }), 1);
  EXPECT_EQ(t.edges.size(), 3u);
}

TEST(Tessellation, FlatAngleRefinesCirclesOfPlanesAndCylinders) {
  const auto circlePoints = [](const TessellationOptions& options) {
    Tessellation t = expectValue(tessellateBody(cylinder(), options));
    std::size_t most = 0;
    for (const auto& e : t.edges) most = std::max(most, e.points.size());
    return most;
  };
  // A deflection this coarse leaves the angle in charge of the sampling.
  EXPECT_LT(circlePoints({.deflection = 10, .angle = 0.5, .copyShape = true}), 20u);
  EXPECT_GE(circlePoints({.deflection = 10, .angle = 0.5, .copyShape = true, .flatAngle = 0.1}), 60u);
}

// Every normal of every face record is a unit vector along `outward` at its
// point, and every triangle with an area is wound to agree with the normal of
// its corners (a sphere's mesh has triangles of no area at its poles).
template <class Outward>
void expectOutwardNormals(const Tessellation& t, Outward outward) {
  for (const auto& face : t.faces) {
    ASSERT_EQ(face.points.size(), face.normals.size());
    for (std::size_t i = 0; i < face.points.size(); ++i) {
      EXPECT_NEAR(face.normals[i].length(), 1.0, 1e-6);
      EXPECT_GT(math::dot(face.normals[i], outward(face, face.points[i])), 0.99)
          << "face " << face.face << " point " << face.points[i].x << "," << face.points[i].y << "," << face.points[i].z << " normal " << face.normals[i].x << "," << face.normals[i].y << "," << face.normals[i].z;
    }
    for (std::size_t k = 0; k < face.triangles.size(); k += 3) {
      const auto& p = face.points;
      const auto winding = math::cross(p[face.triangles[k + 1]] - p[face.triangles[k]],
                                       p[face.triangles[k + 2]] - p[face.triangles[k]]);
      if (winding.length() < 1e-12) continue;
      EXPECT_GT(math::dot(winding, face.normals[face.triangles[k]]), 0.0) << "face " << face.face;
    }
  }
}

math::Vector3 unit(const math::Vector3& v) { return v * (1.0 / v.length()); }

TEST(Tessellation, SphereNormalsPointOutEverywhere) {
  Tessellation t = expectValue(tessellateBody(expectValue(makeSphere(testing::world, 10)), {}));
  ASSERT_FALSE(t.faces.empty());
  expectOutwardNormals(t, [](const FaceTriangles&, const math::Vector3& p) { return unit(p); });
}

TEST(Tessellation, NormalsOfAHoleInABoxPointIntoTheHole) {
  // A 20 mm box with a radius-4 hole through it along z at (10, 10): the hole's
  // face is reversed in the body, so its normals turn toward the axis.
  const TopoDS_Shape drill =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -5), gp_Dir(0, 0, 1)), 4, 30).Shape();
  BRepAlgoAPI_Cut cut(box(20, 20, 20).shape(), drill);
  ASSERT_TRUE(cut.IsDone());
  Body holed(cut.Shape());
  Tessellation t = expectValue(tessellateBody(holed, {.copyShape = true}));
  ASSERT_EQ(t.faces.size(), 7u);
  const auto fromAxis = [](const math::Vector3& p) { return math::Vector3{p.x - 10, p.y - 10, 0}; };
  const auto isHole = [&](const FaceTriangles& face) {
    return std::all_of(face.points.begin(), face.points.end(),
                       [&](const math::Vector3& p) { return std::abs(fromAxis(p).length() - 4) < 1e-6; });
  };
  EXPECT_EQ(std::count_if(t.faces.begin(), t.faces.end(), isHole), 1);
  // A flat face lies on one side of the box: the coordinate that is 0 or 20
  // at all its points names the side.
  const auto side = [](const FaceTriangles& face) -> math::Vector3 {
    for (int axis = 0; axis < 3; ++axis) {
      const auto at = [axis](const math::Vector3& p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
      for (double level : {0.0, 20.0}) {
        if (!std::all_of(face.points.begin(), face.points.end(),
                         [&](const math::Vector3& p) { return std::abs(at(p) - level) < 1e-9; })) {
          continue;
        }
        math::Vector3 n{};
        (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = level == 0 ? -1 : 1;
        return n;
      }
    }
    return {};
  };
  const auto outward = [&](const FaceTriangles& face, const math::Vector3& p) {
    return isHole(face) ? unit(fromAxis(p)) * -1.0 : side(face);
  };
  expectOutwardNormals(t, outward);
}

TEST(Tessellation, ReversedFacesTurnNormalsAndWindings) {
  // The same cylinder with every face turned round: same points, normals
  // negated, the last two corners of every triangle swapped.
  const Body body = cylinder();
  const Body turned(body.shape().Reversed());
  Tessellation ahead = expectValue(tessellateBody(body, {.copyShape = true}));
  Tessellation back = expectValue(tessellateBody(turned, {.copyShape = true}));
  ASSERT_EQ(ahead.faces.size(), 3u);
  ASSERT_EQ(back.faces.size(), ahead.faces.size());
  for (std::size_t f = 0; f < ahead.faces.size(); ++f) {
    const FaceTriangles &a = ahead.faces[f], &b = back.faces[f];
    EXPECT_EQ(a.face, b.face);
    EXPECT_EQ(a.points, b.points);
    ASSERT_EQ(a.normals.size(), b.normals.size());
    for (std::size_t i = 0; i < a.normals.size(); ++i) EXPECT_EQ(a.normals[i] * -1.0, b.normals[i]);
    ASSERT_EQ(a.triangles.size(), b.triangles.size());
    for (std::size_t k = 0; k < a.triangles.size(); k += 3) {
      EXPECT_EQ(b.triangles[k], a.triangles[k]);
      EXPECT_EQ(b.triangles[k + 1], a.triangles[k + 2]);
      EXPECT_EQ(b.triangles[k + 2], a.triangles[k + 1]);
    }
  }
}

// The edge polylines of a sphere, which depend on both deflection and angle.
std::vector<std::vector<math::Vector3>> sphereLines(const TessellationOptions& options) {
  Tessellation t = expectValue(tessellateBody(expectValue(makeSphere(testing::world, 40)), options));
  std::vector<std::vector<math::Vector3>> lines;
  for (const auto& e : t.edges) lines.push_back(e.points);
  return lines;
}

// A body of one circular arc of 2.9 radians: wide enough that a deflection of
// a tenth of its diagonal, not the largest angle, decides its sampling.
Body arcBody(double radius) {
  const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), radius);
  return Body(TopoDS_Shape(BRepBuilderAPI_MakeEdge(circle, 0, 2.9).Edge()));
}

std::vector<math::Vector3> arcLine(const Body& body, const TessellationOptions& options) {
  Tessellation t = expectValue(tessellateBody(body, options));
  return t.edges.size() == 1 ? t.edges[0].points : std::vector<math::Vector3>{};
}

TEST(Tessellation, AutomaticDeflectionIsAShareOfTheDiagonal) {
  struct Row {
    double radius, deflection, relative;
    // The deflection expected, as a share of the diagonal.
    double share;
  };
  const Row rows[] = {
      {10, -1, 0.001, 0.001},
      {10, 0, 0.02, 0.02},
      {10, NAN, 0.02, 0.02},
      {10, INFINITY, 0.02, 0.02},
      {10, -1, 5, 0.1},       // relative share clamped to 0.1
      {10, -1, 1e-9, 1e-6},   // and to 1e-6
      {0.01, -1, 1e-9, 0.0},  // never below 1e-7 mm
  };
  for (const Row& row : rows) {
    const Body body = arcBody(row.radius);
    const math::Bounds3 b = body.bounds();
    const double expected = std::max(1e-7, (b.max - b.min).length() * row.share);
    const auto given = arcLine(body, {.deflection = row.deflection, .relativeDeflection = row.relative, .angle = 1.5});
    EXPECT_GT(given.size(), 1u);
    EXPECT_EQ(given, arcLine(body, {.deflection = expected, .angle = 1.5})) << row.radius << " " << row.relative;
    // The comparison can tell this value from a slightly coarser one.
    EXPECT_NE(given, arcLine(body, {.deflection = expected * 3, .angle = 1.5})) << row.radius << " " << row.relative;
  }
}

TEST(Tessellation, AngleIsClampedToItsRange) {
  struct Row {
    double given, expected;
  };
  for (const Row row : {Row{3, 1.5}, Row{0, 0.01}, Row{-2, 0.01}}) {
    EXPECT_EQ(sphereLines({.deflection = 100, .angle = row.given, .copyShape = true}),
              sphereLines({.deflection = 100, .angle = row.expected, .copyShape = true}))
        << row.given;
  }
  EXPECT_NE(sphereLines({.deflection = 100, .angle = 1.5, .copyShape = true}),
            sphereLines({.deflection = 100, .angle = 0.01, .copyShape = true}));
}

TEST(Tessellation, FlatAngleIsIgnoredWhenAFaceIsCurvedOtherwise) {
  EXPECT_EQ(sphereLines({.deflection = 100, .angle = 0.5, .copyShape = true, .flatAngle = 0.1}),
            sphereLines({.deflection = 100, .angle = 0.5, .copyShape = true}));
}

TEST(Tessellation, ShortEdgeTagListLeavesLaterEdgesUntagged) {
  const SubshapeTag red = SubshapeColor{0, 0xFF0000};
  Body tagged = box(10, 10, 10).withEdgeTags({std::nullopt, red});
  Tessellation t = expectValue(tessellateBody(tagged, {}));
  ASSERT_EQ(t.edges.size(), 12u);
  EXPECT_EQ(t.edges[1].tag, red);
  for (std::size_t i = 2; i < t.edges.size(); ++i) EXPECT_FALSE(t.edges[i].tag.has_value());
}

TEST(Tessellation, CopyLeavesTheBodyUnmeshedAndOwnShapeKeepsIt) {
  Body body = box(10, 20, 30);
  expectValue(tessellateBody(body, {.copyShape = true}));
  EXPECT_FALSE(anyFaceMeshed(body));
  expectValue(tessellateBody(body, {}));
  EXPECT_TRUE(anyFaceMeshed(body));
}

TEST(Tessellation, TwoThreadsOnOneBodyGetTheSameTriangles) {
  Body body = expectValue(makeSphere(testing::world, 10));
  Tessellation a, b;
  std::thread first([&] { a = expectValue(tessellateBody(body, {})); });
  std::thread second([&] { b = expectValue(tessellateBody(body.withMarkers({1}), {})); });
  first.join();
  second.join();
  ASSERT_EQ(a.faces.size(), b.faces.size());
  for (std::size_t i = 0; i < a.faces.size(); ++i) {
    EXPECT_EQ(a.faces[i].triangles, b.faces[i].triangles);
    ASSERT_EQ(a.faces[i].points.size(), b.faces[i].points.size());
  }
}

// Every face of `derived` that is a kernel face of `source` too, with its
// edges, is under the mesh locks of both.
void expectSharedFacesUnderBothLocks(const Body& derived, const Body& source) {
  const std::vector<std::size_t> mine = meshStripes(derived.shape()), theirs = meshStripes(source.shape());
  const TopTools_IndexedMapOfShape sourceFaces = occt::indexedFaces(source.shape());
  int shared = 0;
  for (TopExp_Explorer it(derived.shape(), TopAbs_FACE); it.More(); it.Next()) {
    for (int i = 1; i <= sourceFaces.Extent(); ++i) {
      if (!sourceFaces(i).IsPartner(it.Current())) continue;
      ++shared;
      const std::vector<std::size_t> face = meshStripes(it.Current());
      EXPECT_TRUE(std::includes(mine.begin(), mine.end(), face.begin(), face.end()));
      EXPECT_TRUE(std::includes(theirs.begin(), theirs.end(), face.begin(), face.end()));
    }
  }
  EXPECT_GT(shared, 0);
}

TEST(Tessellation, BodiesHoldingOneKernelFaceShareItsMeshLock) {
  const Body sphere = expectValue(makeSphere(testing::world, 10));
  const Body joined = expectValue(unite({sphere, box(5, 5, 5, testing::at(20, 0, 0))}, {})).body;
  const std::vector<Body> lumps = lumpsOf(joined);
  ASSERT_EQ(lumps.size(), 2u);
  expectSharedFacesUnderBothLocks(joined, sphere);
  expectSharedFacesUnderBothLocks(lumps[0], joined);
  expectSharedFacesUnderBothLocks(lumps[1], joined);
  expectSharedFacesUnderBothLocks(sphere.withMarkers({1}), sphere);
  expectSharedFacesUnderBothLocks(expectValue(sphere.transformed(math::Matrix4::translation({1, 2, 3}))), sphere);
}

// A union leaves the faces it does not cut as they were: the result holds the
// input's very kernel faces. The calls ask for ever finer meshes, so that they
// keep replacing the triangulations of the shared faces while the other
// thread reads them.
TEST(Tessellation, UnionAndItsInputMeshTheirSharedFacesInTurn) {
  const Body sphere = expectValue(makeSphere(testing::world, 10));
  const Body joined = expectValue(unite({sphere, box(5, 5, 5, testing::at(20, 0, 0))}, {})).body;
  ASSERT_TRUE(sharesAFace(joined, sphere));
  const auto tessellateFiner = [](const Body& body, double first) {
    for (int k = 0; k < 200; ++k) {
      const Tessellation t = expectValue(tessellateBody(body, {.deflection = first / (1 + 0.05 * k)}));
      EXPECT_EQ(t.faces.size(), static_cast<std::size_t>(body.faceCount()));
    }
  };
  std::thread a([&] { tessellateFiner(joined, 1.0); });
  std::thread b([&] { tessellateFiner(sphere, 0.97); });
  a.join();
  b.join();
}

}  // namespace
}  // namespace torv::geom
