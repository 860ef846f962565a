/*
 * Checks how a polyface mesh turns a face into a 3D face and its visible edges. Face indices are
 * 1-based, a negative index hides the edge that starts at that vertex, and a fourth index of 0
 * makes a triangle.
 */
#include <gtest/gtest.h>

#include <climits>

#include "fixtures.hpp"
#include "torv/engine/mesh_entities.hpp"

namespace torv::engine {
namespace {

using math::Vector3;

std::vector<Vector3> eightVertices() {
  std::vector<Vector3> v;
  // Vertex i sits at x = i, so an edge's x values name its vertex indices.
  for (int i = 1; i <= 8; ++i) v.push_back({double(i), 0, 0});
  return v;
}

TEST(PolyfaceEntity, ATriangleFaceCarriesItsHiddenEdges) {
  const PolyfaceEntity mesh(eightVertices(), {{1, -2, 3, 0}});
  const auto face = mesh.faceAsFace3D(0);
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->isTriangle());
  // Flag 2 marks the edge starting at vertex −2, i.e. 2 → 3, which visibleEdges leaves out.
  EXPECT_EQ(face->edgeFlags, 2);
  const auto edges = mesh.visibleEdges();
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0][0].x, 1);
  EXPECT_EQ(edges[0][1].x, 2);
  EXPECT_EQ(edges[1][0].x, 3);
  EXPECT_EQ(edges[1][1].x, 1);
}

TEST(PolyfaceEntity, FacesNamingMissingVerticesAreNoFaces) {
  // A zero in the first slot, an index past the eight vertices, or INT_MIN gives no face. On a
  // triangle, a hidden third edge sets both 4 and 8.
  const struct {
    PolyfaceFace face;
    bool exists;
    std::int32_t flags;
  } cases[] = {
      {{1, 2, 9, 0}, false, 0}, {{1, 2, 3, 9}, false, 0},   {{0, 2, 3, 4}, false, 0},
      {{INT_MIN, 2, 3, 0}, false, 0}, {{1, 2, 3, -4}, true, 8}, {{1, 2, -3, 0}, true, 12},
      {{-8, 7, 6, 5}, true, 1},
  };
  for (const auto& c : cases) {
    // Widened to 64 bits so that INT_MIN × 1000 cannot overflow.
    SCOPED_TRACE(std::int64_t{c.face[0]} * 1000 + c.face[3]);
    const PolyfaceEntity mesh(eightVertices(), {c.face});
    const auto face = mesh.faceAsFace3D(0);
    EXPECT_EQ(face != nullptr, c.exists);
    if (face) EXPECT_EQ(face->edgeFlags, c.flags);
  }
  EXPECT_EQ(PolyfaceEntity(eightVertices(), {}).faceAsFace3D(0), nullptr);
}

}  // namespace
}  // namespace torv::engine
