#include <gtest/gtest.h>

#include <stdexcept>

#include "fixtures.hpp"
#include "torv/engine/subd_mesh.hpp"

namespace torv::engine {
namespace {

using fixture::near;
using math::Vector3;

SubDMeshData unitQuad(std::int32_t level) {
  return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, {}, {}, level};
}

// Two quads side by side sharing the edge from vertex 1 to vertex 4.
SubDMeshData twoQuads() {
  return {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 1}, {2, 1, 0}}, {{0, 1, 4, 3}, {1, 2, 5, 4}}, {}, {}, 1};
}

TEST(SubDivision, OneQuadSplitsIntoFourAroundItsCentre) {
  const SubDMeshData once = catmullClarkStep(unitQuad(1));
  ASSERT_EQ(once.vertices.size(), 9u);  // 4 vertex points, 4 edge points, 1 face point
  EXPECT_EQ(once.vertices[0], (Vector3{0, 0, 0}));  // one face around it: it stays
  EXPECT_EQ(once.vertices[4], (Vector3{0.5, 0, 0}));  // edge (0, 1): a border, so its midpoint
  EXPECT_EQ(once.vertices[8], (Vector3{0.5, 0.5, 0}));
  ASSERT_EQ(once.faces.size(), 4u);
  EXPECT_EQ(once.faces[0], (std::vector<std::int32_t>{0, 4, 8, 5}));
  EXPECT_EQ(once.level, 0);
  SubDMeshEntity entity(unitQuad(1));
  EXPECT_EQ(entity.quads().size(), 4u);
  EXPECT_EQ(entity.edges().size(), 12u);
}

TEST(SubDivision, TheLevelCountsStepsUpToFour) {
  const struct {
    std::int32_t level;
    std::size_t quads;
  } cases[] = {{7, 256}, {4, 256}, {2, 16}, {0, 1}, {-3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    const SubDMeshData smoothed = subdivide(unitQuad(c.level));
    EXPECT_EQ(smoothed.level, 0);
    EXPECT_EQ(facesToQuads(smoothed).size(), c.quads);
  }
  EXPECT_EQ(subdivide(unitQuad(0)).vertices, unitQuad(0).vertices);
}

TEST(SubDivision, CreasesSoftenByOneAStep) {
  SubDMeshData mesh = twoQuads();
  mesh.edges = {{4, 1}, {0, 1}};
  mesh.creases = {2.5, -1};
  const SubDMeshData once = catmullClarkStep(mesh);
  // Table order: edge (0, 1) first, then (1, 4); each splits in two halves.
  ASSERT_EQ(once.creases, (std::vector<double>{-1, -1, 1.5, 1.5}));
  EXPECT_EQ(catmullClarkStep(once).creases.back(), 0.5);
  // A crease at 1.5 or more is sharp: the shared edge's point is its midpoint.
  const std::int32_t shared = once.edges[2].second;
  EXPECT_EQ(once.vertices[std::size_t(shared)], (Vector3{1, 0.5, 0.5}));
}

TEST(SubDivision, ASoftCreaseSmoothsLikeNone) {
  SubDMeshData creased = twoQuads();
  creased.edges = {{1, 4}};
  creased.creases = {0.5};
  EXPECT_EQ(catmullClarkStep(creased).vertices, catmullClarkStep(twoQuads()).vertices);
}

TEST(SubDivision, FacesNamingMissingVerticesAreDropped) {
  SubDMeshData mesh = unitQuad(1);
  mesh.faces.push_back({0, 1, 9});
  mesh.faces.push_back({-1, 0, 1});
  EXPECT_EQ(catmullClarkStep(mesh).faces.size(), 4u);
  mesh.level = 0;
  EXPECT_EQ(facesToQuads(mesh).size(), 1u);
}

TEST(SubDivision, SmoothingStopsBeforeTooManyFaces) {
  SubDMeshData mesh = unitQuad(1);
  // One face of so many corners would make more faces than the cap in one step.
  mesh.faces[0].assign(kMostSubdividedFaces + 1, 0);
  const SubDMeshData kept = subdivide(mesh);
  EXPECT_EQ(kept.level, 0);
  EXPECT_EQ(kept.vertices.size(), 4u);
}

TEST(SubDMeshEntity, ControlFacesDrawTheirFanEdges) {
  const struct {
    std::vector<std::int32_t> face;
    std::size_t edges;
  } cases[] = {{{0, 1, 2}, 3}, {{0, 1, 2, 3, 4}, 7}, {{0, 1}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face.size());
    SubDMeshEntity entity({{{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {1, 3, 0}, {-1, 2, 0}}, {c.face}, {}, {}, 0});
    EXPECT_EQ(entity.edges().size(), c.edges);
  }
}

TEST(SubDMeshEntity, TheCacheTravelsWithAClonesAndGoesWithATransform) {
  SubDMeshEntity entity(unitQuad(1));
  ASSERT_EQ(entity.quads().size(), 4u);
  auto copy = entity.clone();
  auto& mesh = static_cast<SubDMeshEntity&>(*copy);
  EXPECT_TRUE(mesh.subdivisionCache.has_value());
  mesh.transform(math::Matrix4::translation({1, 0, 0}));
  EXPECT_FALSE(mesh.subdivisionCache.has_value());
  EXPECT_TRUE(near(mesh.quads()[0][0], {1, 0, 0}, 0));
}

}  // namespace
}  // namespace torv::engine
