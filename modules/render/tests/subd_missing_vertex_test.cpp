#include <gtest/gtest.h>

#include "display_fixtures.hpp"
#include "torv/engine/subd_mesh.hpp"

namespace torv::render {
namespace {

// A file may name a vertex the mesh does not hold: that face is left out,
// the others are drawn.
TEST(ViewsSubDDisplay, AFaceNamingAMissingVertexIsLeftOut) {
  engine::SubDMeshData data{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 99}}, {}, {}, 0};
  engine::SubDMeshEntity lone(data);
  EXPECT_TRUE(test::listOf(lone).wires.empty());
  EXPECT_TRUE(lone.bounds().isEmpty());

  data.faces.push_back({0, 1, 2, 3});
  engine::SubDMeshEntity mixed(data);
  const DisplayList list = test::listOf(mixed);
  EXPECT_EQ(list.wires.size(), 4u);
  for (const auto& wire : list.wires)
    for (const math::Vector3& point : wire) {
      EXPECT_GE(point.x, 0.0);
      EXPECT_LE(point.x, 1.0);
    }
}

}  // namespace
}  // namespace torv::render
