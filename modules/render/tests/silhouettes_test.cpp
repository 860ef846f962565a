/*
 * Checks silhouette extraction from triangle meshes. silhouetteTopology welds corners by position,
 * drops bad and collapsed triangles and keeps only edges between triangles that are not coplanar,
 * caching the result on the geometry; silhouettesOf then gives a view's outline from it. Tests
 * count segments for a unit cube from several eyes, parallel and perspective, and check that open
 * boundaries give no outline. A scene of tori is run with one thread and with four to show that
 * the parallel path finds the same segments for each piece.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "fixtures.hpp"
#include "torv/render/parallel.hpp"
#include "torv/render/silhouettes.hpp"

namespace torv::render {
namespace {

using test::cubeMesh;
using test::geometryOf;

// Restores the thread count however a test ends.
struct ThreadsGuard {
  // Setting 0 restores the default count, which the thread-pool tests show to be the hardware
  // concurrency.
  ~ThreadsGuard() { setParallelThreads(0); }
};

// A camera with only eye and up set; the rest keeps ViewCamera's defaults.
RasterView parallelView(math::Vector3 eye, math::Vector3 up = {0, 1, 0}) {
  math::ViewCamera c;
  c.eye = eye;
  c.up = up;
  return RasterView(c, 0, 0, 1, 0, 0);
}

// The same triangles with every corner its own position.
SceneMesh splitCorners(const SceneMesh& m) {
  SceneMesh out;
  for (std::uint32_t i : m.indices) {
    out.indices.push_back(std::uint32_t(out.positions.size()));
    out.positions.push_back(m.positions[i]);
  }
  return out;
}

// Segments as sorted pairs of sorted ends, for comparing sets.
std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>> normalised(const std::vector<Segment>& segments) {
  std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>> out;
  for (const Segment& s : segments) {
    std::array<double, 3> a{s.first.x, s.first.y, s.first.z}, b{s.second.x, s.second.y, s.second.z};
    if (b < a) std::swap(a, b);
    out.push_back({a, b});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Twelve triangles on a cube share 18 edges; the six face diagonals join coplanar triangles and
// drop out, leaving the 12 box edges. faces[0] lies in z = 0 with normal -z and centroid (1/3,
// 2/3, 0).
TEST(SilhouetteTopology, ACubeKeepsItsTwelveEdgesAndDropsTheDiagonals) {
  const auto g = geometryOf({cubeMesh()});
  const auto t = silhouetteTopology(*g);
  EXPECT_EQ(t->vertices.size(), 8u);
  EXPECT_EQ(t->faces.size(), 12u);
  ASSERT_EQ(t->edges.size(), 12u);
  for (const SilhouetteEdge& e : t->edges) {
    EXPECT_LT(e.lowVertex, e.highVertex);
    const math::Vector3 d = t->vertices[e.highVertex] - t->vertices[e.lowVertex];
    EXPECT_DOUBLE_EQ(d.length(), 1.0);  // box edges, never diagonals
  }
  EXPECT_EQ(t->faces[0].normal, (math::Vector3{0, 0, -1}));
  EXPECT_EQ(t->faces[0].centroid, (math::Vector3{1.0 / 3, 2.0 / 3, 0}));
}

// The split copy must weld back to 8 vertices and 12 edges and give the same hexagon segments from
// a corner view.
TEST(SilhouetteTopology, SplitCornersAreWeldedByPosition) {
  const auto indexed = geometryOf({cubeMesh()});
  const auto split = geometryOf({splitCorners(cubeMesh())});
  EXPECT_EQ(silhouetteTopology(*split)->vertices.size(), 8u);
  EXPECT_EQ(silhouetteTopology(*split)->edges.size(), 12u);
  const RasterView view = parallelView({1, -1, 1}, {0, 0, 1});
  EXPECT_EQ(normalised(silhouettesOf(*split, view)), normalised(silhouettesOf(*indexed, view)));
}

TEST(SilhouetteTopology, CornersWithinTheToleranceWeldAndCollapsedTrianglesDrop) {
  SceneMesh m;
  // Largest coordinate 1000: corners 1e-7 apart weld (tolerance 1e-6).
  m.positions = {{0, 0, 0}, {1e-7, 0, 0}, {0, 1, 0}, {1000, 0, 0}, {0, 0, 1}};
  // The first triangle collapses once corners 0 and 1 weld; the second keeps 0, 2 and 4, three
  // vertices. No triangle references position 3.
  m.indices = {0, 1, 2, 0, 2, 4};
  const auto t = silhouetteTopology(*geometryOf({m}));
  EXPECT_EQ(t->vertices.size(), 3u);
  EXPECT_EQ(t->faces.size(), 1u);
}

TEST(SilhouetteTopology, BadIndicesAndPointsThatAreNotFiniteTakeNoPart) {
  SceneMesh m = cubeMesh();
  m.positions.push_back({std::numeric_limits<double>::infinity(), 0, 0});
  m.positions.push_back({std::nan(""), 0, 0});
  // Appended: a triangle through the infinite point, one through the NaN point, one with index 99
  // past the end, and two loose indices. None may add a vertex, face or edge.
  m.indices.insert(m.indices.end(), {0, 1, 8, 0, 9, 1, 0, 1, 99, 0, 1});
  const auto t = silhouetteTopology(*geometryOf({m}));
  EXPECT_EQ(t->vertices.size(), 8u);
  EXPECT_EQ(t->faces.size(), 12u);
  EXPECT_EQ(t->edges.size(), 12u);
}

// The topology is built on the first call and stored as a shared pointer on the geometry; copy
// construction and assignment give the new geometry none while keeping its meshes.
TEST(SilhouetteTopology, IsCachedOnceAndACopyStartsWithout) {
  const auto g = geometryOf({cubeMesh()});
  EXPECT_FALSE(g->topology);
  const auto first = silhouetteTopology(*g);
  EXPECT_EQ(silhouetteTopology(*g), first);
  EXPECT_EQ(g->topology, first);
  const SceneGeometry copy = *g;
  EXPECT_FALSE(copy.topology);
  EXPECT_EQ(copy.meshes.size(), 1u);
  SceneGeometry assigned;
  assigned = *g;
  EXPECT_FALSE(assigned.topology);
}

// Looking down z, the top face's four edges form the outline, all at z = 1.
TEST(Silhouettes, ACubeAlongAnAxisShowsTheOutlineOfItsFacingSquare) {
  const auto g = geometryOf({cubeMesh()});
  const auto segments = silhouettesOf(*g, parallelView({0, 0, 1}));
  ASSERT_EQ(segments.size(), 4u);
  for (const Segment& s : segments) {
    EXPECT_EQ(s.first.z, 1);
    EXPECT_EQ(s.second.z, 1);
  }
}

TEST(Silhouettes, ASecondViewReusesTheTopologyAndGivesItsOwnOutline) {
  const auto g = geometryOf({cubeMesh()});
  EXPECT_EQ(silhouettesOf(*g, parallelView({0, 0, 1})).size(), 4u);
  const auto cached = g->topology;
  // From a corner a cube's outline is a hexagon.
  EXPECT_EQ(silhouettesOf(*g, parallelView({1, -1, 1}, {0, 0, 1})).size(), 6u);
  EXPECT_EQ(g->topology, cached);
}

TEST(Silhouettes, PerspectiveJudgesFacingFromTheEyePoint) {
  const auto g = geometryOf({cubeMesh()});
  math::ViewCamera c;
  c.target = {0.5, 0.5, 0};
  c.eye = {4.5, 0, 3};
  c.up = {0, 0, 1};
  c.perspective = true;
  c.distance = c.eye.length();
  // The eye stands at (5, 0.5, 3): the top and the +x side face it.
  EXPECT_EQ(silhouettesOf(*g, RasterView(c, 0, 0, 1, 0, 0)).size(), 6u);
  c.perspective = false;
  EXPECT_EQ(silhouettesOf(*g, RasterView(c, 0, 0, 1, 0, 0)).size(), 6u);
  // Above the middle, perspective sees only the top face, so the outline is its square of 4 edges,
  // whereas the corner eyes give a hexagon of 6.
  c.eye = {0, 0, 3};
  c.perspective = true;
  c.distance = 3;
  // Straight above the middle: the sides are turned away.
  EXPECT_EQ(silhouettesOf(*g, RasterView(c, 0, 0, 1, 0, 0)).size(), 4u);
}

// A lone triangle, a flat rectangle and empty geometry have only boundary edges or none, so no
// segment comes back.
TEST(Silhouettes, OpenMeshesHaveNoneAlongTheirBoundary) {
  SceneMesh triangle;
  triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  triangle.indices = {0, 1, 2};
  EXPECT_TRUE(silhouettesOf(*geometryOf({triangle}), parallelView({1, 1, 1})).empty());
  EXPECT_TRUE(silhouettesOf(*geometryOf({test::screenRectangle(0, 0, 4, 4, 4)}), parallelView({1, 1, 1})).empty());
  EXPECT_TRUE(silhouettesOf(SceneGeometry{}, parallelView({1, 1, 1})).empty());
}

// A torus of n x m quads around the z axis, moved by `offset`.
SceneMesh torus(int n, int m, math::Vector3 offset) {
  SceneMesh t;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const double u = 2 * std::numbers::pi * i / n, v = 2 * std::numbers::pi * j / m;
      const double r = 3 + std::cos(v);
      t.positions.push_back(offset + math::Vector3{r * std::cos(u), r * std::sin(u), std::sin(v)});
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const auto at = [&](int a, int b) { return std::uint32_t((a % n) * m + (b % m)); };
      t.indices.insert(t.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  return t;
}

// Pieces 0, 3, 6 and 9 share one torus; the others each get their own, moved along x. A 13th piece
// has no geometry.
Scene3D torusScene() {
  Scene3D scene;
  const auto shared = geometryOf({torus(24, 12, {0, 0, 0})});
  for (int k = 0; k < 12; ++k) {
    ScenePiece p;
    p.geometry = k % 3 == 0 ? shared : geometryOf({torus(16 + k, 10, {10.0 * k, 0, 0})});
    scene.pieces.push_back(p);
  }
  scene.pieces.push_back(ScenePiece{});  // no geometry
  return scene;
}

// Results come one list per piece in scene order, 13 in all. The four-thread run must match the
// one-thread run exactly, and the piece without geometry gives an empty list.
TEST(Silhouettes, AllThreadsFindWhatOneThreadFinds) {
  const ThreadsGuard guard;
  const RasterView view = parallelView({1, -2, 1}, {0, 0, 1});
  setParallelThreads(1);
  const auto serial = silhouetteSegments(torusScene(), view);
  setParallelThreads(4);
  const auto parallel = silhouetteSegments(torusScene(), view);
  ASSERT_EQ(serial.size(), 13u);
  EXPECT_EQ(parallel, serial);
  EXPECT_FALSE(serial[0].empty());
  EXPECT_TRUE(serial[12].empty());
}

}  // namespace
}  // namespace torv::render
