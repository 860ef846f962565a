#include "torv/geom/tessellation.hpp"

#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <thread>

#include "fixtures.hpp"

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

}  // namespace
}  // namespace torv::geom
