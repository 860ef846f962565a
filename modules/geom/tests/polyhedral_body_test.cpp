/*
 * Checks that polyhedralBody turns a list of triangles into a body and fills the PolyhedronReport
 * counters. A closed mesh becomes a solid whatever way its triangles are wound, and a mesh with a
 * gap stays a surface. Separate closed pieces count as separate solids, unusable triangles are
 * skipped and counted, and meshes over the limit or without area are refused. Most cases start
 * from the size-6 tetrahedron, whose volume is 6³ / 6 = 36.
 */
#include "torv/geom/polyhedral_body.hpp"

#include <cmath>
#include <algorithm>

#include "fixtures.hpp"
#include "torv/geom/mass_properties.hpp"

namespace torv::geom {
namespace {

using testing::expectError;
using testing::expectValue;

// A closed tetrahedron with outward windings, corners at the origin and on
// the three axes at `size` (volume size³ / 6), moved by `offset`.
std::vector<MeshTriangle> tetrahedron(double size = 6, math::Vector3 offset = {}) {
  const math::Vector3 o = offset, a = offset + math::Vector3{size, 0, 0},
                      b = offset + math::Vector3{0, size, 0}, c = offset + math::Vector3{0, 0, size};
  // The last face, a b c, is the slanted one, and it is the only face not touching the origin
  // corner o.
  return {{o, b, a}, {o, a, c}, {o, c, b}, {a, b, c}};
}

using testing::volumeOf;

TEST(PolyhedralBody, ClosedTetrahedronMakesOneSolid) {
  PolyhedronReport report;
  Body body = expectValue(polyhedralBody(tetrahedron(), {}, &report));
  EXPECT_EQ(report.faces, 4u);
  EXPECT_EQ(report.skipped, 0u);
  EXPECT_EQ(report.openEdges, 0u);
  EXPECT_TRUE(report.solid);
  EXPECT_EQ(report.solids, 1u);
  EXPECT_EQ(body.kind(), Body::Kind::solid);
  EXPECT_NEAR(volumeOf(body), 36.0, 1e-9);
}

TEST(PolyhedralBody, ReversedWindingsStillGivePositiveVolume) {
  auto triangles = tetrahedron();
  // Swapping two corners flips every triangle, so the whole mesh is wound inward, yet the expected
  // volume is still +36.
  for (auto& t : triangles) std::swap(t[1], t[2]);
  PolyhedronReport report;
  Body body = expectValue(polyhedralBody(triangles, {}, &report));
  EXPECT_TRUE(report.solid);
  EXPECT_NEAR(volumeOf(body), 36.0, 1e-9);
}

TEST(PolyhedralBody, MissingTriangleLeavesAnOpenSheet) {
  auto triangles = tetrahedron();
  // Dropping the slanted face a b c leaves its three edges ab, bc and ca each used by one triangle
  // only, hence openEdges 3.
  triangles.pop_back();
  PolyhedronReport report;
  Body body = expectValue(polyhedralBody(triangles, {}, &report));
  EXPECT_EQ(report.faces, 3u);
  EXPECT_EQ(report.openEdges, 3u);
  EXPECT_FALSE(report.solid);
  EXPECT_EQ(report.solids, 0u);
  EXPECT_EQ(body.kind(), Body::Kind::surface);
}

TEST(PolyhedralBody, TwoSeparateTetrahedraGiveTwoSolids) {
  auto triangles = tetrahedron();
  // Shifted 20 along X, so the copy shares no corner or edge with the first; 36 + 36 = 72.
  const auto other = tetrahedron(6, {20, 0, 0});
  triangles.insert(triangles.end(), other.begin(), other.end());
  PolyhedronReport report;
  Body body = expectValue(polyhedralBody(triangles, {}, &report));
  EXPECT_TRUE(report.solid);
  EXPECT_EQ(report.solids, 2u);
  EXPECT_EQ(body.solidCount(), 2);
  EXPECT_NEAR(volumeOf(body), 72.0, 1e-9);
}

TEST(PolyhedralBody, DegenerateTrianglesAreSkipped) {
  auto triangles = tetrahedron();
  const math::Vector3 p{1, 1, 1};
  triangles.push_back({p, p, math::Vector3{2, 2, 2}});                         // two equal corners
  triangles.push_back({p, math::Vector3{2, 2, 2}, math::Vector3{3, 3, 3}});    // on one line
  // With tolerance 0.5, this triangle's shortest side is exactly 0.5, and it is expected among the
  // skipped ones, so a side equal to the tolerance is not enough.
  triangles.push_back({p, p + math::Vector3{0.5, 0, 0}, p + math::Vector3{0, 3, 0}});  // side = tolerance
  triangles.push_back({p, math::Vector3{INFINITY, 0, 0}, math::Vector3{0, 5, 0}});   // not a finite point
  triangles.push_back({p, math::Vector3{NAN, 0, 0}, math::Vector3{0, 5, 0}});
  PolyhedronReport report;
  Body body = expectValue(polyhedralBody(triangles, {.tolerance = 0.5}, &report));
  EXPECT_EQ(report.faces, 4u);
  // All five added triangles are skipped while the four tetrahedron faces still close into one
  // solid.
  EXPECT_EQ(report.skipped, 5u);
  EXPECT_TRUE(report.solid);
}

TEST(PolyhedralBody, TriangleLimitIsInclusive) {
  PolyhedronReport report;
  expectValue(polyhedralBody(tetrahedron(), {.maxTriangles = 4}, &report));
  auto five = tetrahedron();
  five.push_back(five.front());
  // Preset to 99 so the check below shows that a refused mesh leaves the caller's report
  // unwritten.
  PolyhedronReport untouched{.faces = 99};
  expectError(polyhedralBody(five, {.maxTriangles = 4}, &untouched), core::code::refused,
              "the mesh has 5 triangles; at most 4 are made a body");
  EXPECT_EQ(untouched.faces, 99u);
}

TEST(PolyhedralBody, MeshWithoutAreaIsRefused) {
  const math::Vector3 p{1, 2, 3};
  // An empty mesh and a single triangle with three equal corners both get the same refusal.
  const std::vector<std::vector<MeshTriangle>> meshes = {{}, {{p, p, p}}};
  for (const auto& mesh : meshes) {
    expectError(polyhedralBody(mesh, {}), core::code::refused, "the mesh has no triangle with an area");
  }
}

}  // namespace
}  // namespace torv::geom
