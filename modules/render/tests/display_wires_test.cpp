/*
 * Checks how listOf turns engine entities into the wire polylines of a DisplayList: solids,
 * polyface and grid meshes, 3D faces, polylines, sections and subdivision meshes. Each test builds
 * an entity, calls listOf, and asserts the count, length or points of list.wires. For a solid, a
 * drawing can be passed in, and its ISOLINES variable sets the density. The solid keeps an isoline
 * cache on the entity between calls, and the tests check when that cache is reused. The grid
 * helper gives vertices whose x equals their index, so a wire's x coordinates show which vertices
 * it read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "display_fixtures.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/face3d.hpp"
#include "torv/engine/mesh_entities.hpp"
#include "torv/engine/polyline3d.hpp"
#include "torv/engine/section.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/subd_mesh.hpp"

namespace torv::render {
namespace {

using math::Vector3;
using test::listOf;

// Puts count points on the x axis with x equal to the index, so vertex i reads back as x == i; a
// count of 0 gives an empty vector.
std::vector<Vector3> grid(std::size_t count) {
  std::vector<Vector3> v;
  for (std::size_t i = 0; i < count; ++i) v.push_back({double(i), 0, 0});
  return v;
}

TEST(DisplayWires, ASolidsIsolinesFollowTheDrawingsDensity) {
  engine::Drawing drawing;
  engine::Solid3DEntity solid;
  solid.wireframe = {{{0, 0, 0}, {1, 0, 0}}, {{5, 5, 5}}};
  const struct {
    std::int32_t isolines;
    std::int32_t density;
  } cases[] = {{5000, 2047}, {-3, 0}, {7, 7}};
  // Each case stores a different ISOLINES and expects the density kept on the solid: 5000 becomes
  // 2047, -3 becomes 0 and 7 stays 7, so these values are clamped into 0..2047.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.isolines);
    drawing.setIntVariable("ISOLINES", c.isolines);
    const DisplayList list = listOf(solid, 1, &drawing);
    EXPECT_EQ(solid.isolineCacheDensity, c.density);
    ASSERT_NE(solid.isolineCache, nullptr);
    EXPECT_TRUE(list.wires.empty());  // no ACIS data reads yet: nothing at this density
  }
  // A list built at 2047 leaves a cache whose address is taken; raising ISOLINES to 9000 must keep
  // that same object rather than build another.
  drawing.setIntVariable("ISOLINES", 2047);
  (void)listOf(solid, 1, &drawing);
  const auto* made = solid.isolineCache.get();
  drawing.setIntVariable("ISOLINES", 9000);
  (void)listOf(solid, 1, &drawing);
  EXPECT_EQ(solid.isolineCache.get(), made) << "a cache at 2047 serves every density above it";

  // At density 4 the two-polyline wireframe gives its one usable wire, and the cache made at 2047
  // is still the one held.
  drawing.setIntVariable("ISOLINES", 4);
  const DisplayList standard = listOf(solid, 1, &drawing);
  ASSERT_EQ(standard.wires.size(), 1u);  // the one-point polyline is left out
  EXPECT_EQ(solid.isolineCache.get(), made);
  EXPECT_EQ(listOf(solid).wires.size(), 1u);  // without a drawing: the wireframe
}

TEST(DisplayWires, APolyfaceDrawsItsVisibleEdges) {
  // Faces name 1-based vertex indices ended by 0. In face {1, -2, 3, 0} the x values 0, 1, 2 show
  // edges 1 to -2 and 3 back to 1, while the edge starting at the negative index is hidden. Face
  // {1, 2, 9, 0} names vertex 9 of only 8 and adds no wire.
  engine::PolyfaceEntity mesh(grid(8), {{1, -2, 3, 0}, {1, 2, 9, 0}});
  const DisplayList list = listOf(mesh);
  ASSERT_EQ(list.wires.size(), 2u);
  EXPECT_EQ(list.wires[0], (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(list.wires[1], (std::vector<Vector3>{{2, 0, 0}, {0, 0, 0}}));
}

TEST(DisplayWires, AMeshDrawsItsRowsThenItsColumns) {
  const struct {
    bool closedM;
    bool closedN;
    std::size_t rowPoints;
    std::size_t columnPoints;
  } cases[] = {{false, false, 4, 3}, {true, false, 4, 4}, {false, true, 5, 3}};
  // A 3 x 4 mesh gives 3 row wires of 4 points, then 4 column wires of 3 points. In these cases
  // closedM repeats the start of each column (3 to 4 points), and closedN does the same for each
  // row (4 to 5).
  for (const auto& c : cases) {
    // The label 0 to 3 encodes the two closed flags, so a failure names its case.
    SCOPED_TRACE(c.closedM * 2 + c.closedN);
    engine::MeshEntity mesh(3, 4, grid(12), c.closedM, c.closedN);
    const DisplayList list = listOf(mesh);
    ASSERT_EQ(list.wires.size(), 7u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(list.wires[i].size(), c.rowPoints);
    for (std::size_t j = 3; j < 7; ++j) EXPECT_EQ(list.wires[j].size(), c.columnPoints);
    EXPECT_EQ(list.wires[1][0].x, 4);  // row 1 starts at vertex 4
    EXPECT_EQ(list.wires[4][1].x, 5);  // column 1 goes on to vertex 5
  }
}

TEST(DisplayWires, MeshCountsBeyondTheVerticesReadNothingPastThem) {
  constexpr std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
  const struct {
    std::uint64_t rows;
    std::uint64_t cols;
    std::size_t wires;
  } cases[] = {{huge, 3, 2 + 3}, {3, huge, 1 + 5},    {huge, huge, 1 + 5},
               {0, 4, 0},       {4, 0, 0},          {1u << 31, 1u << 31, 1 + 5}};
  for (const auto& c : cases) {
    // The label mixes both counts mod 1000 only to tell the cases apart.
    SCOPED_TRACE(c.rows % 1000 + c.cols % 1000);
    // Only five vertices back counts up to 2^64 - 1, where rows x cols would not fit in 64 bits.
    // The expected totals stay within what five vertices can form, and a zero row or column count
    // gives no wires at all.
    engine::MeshEntity mesh(c.rows, c.cols, grid(5), true, true);
    const DisplayList list = listOf(mesh);
    EXPECT_EQ(list.wires.size(), c.wires);
  }
}

TEST(DisplayWires, FacesPolylinesAndSectionsAreWires) {
  // The fourth corner repeats the third, so the wire holds the three distinct corners plus the
  // first again, 4 points with front == back.
  engine::Face3DEntity triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0});
  const DisplayList face = listOf(triangle);
  ASSERT_EQ(face.wires.size(), 1u);
  EXPECT_EQ(face.wires[0].size(), 4u);
  EXPECT_EQ(face.wires[0].front(), face.wires[0].back());

  // A closed polyline of 3 points gets its start appended (4 points); a closed polyline of one
  // point gives no wire.
  engine::Polyline3DEntity polyline(grid(3), true);
  EXPECT_EQ(listOf(polyline).wires[0].size(), 4u);
  engine::Polyline3DEntity lone(grid(1), true);
  EXPECT_TRUE(listOf(lone).wires.empty());

  engine::SectionEntity section;
  // Section vertices come back as one wire, point for point, and the section needs no entity
  // paint.
  section.vertices = grid(2);
  EXPECT_EQ(listOf(section).wires[0], grid(2));
  EXPECT_FALSE(listOf(section).needsEntityPaint);
}

TEST(DisplayWires, ASubdivisionMeshDrawsEachEdgeOfItsSmoothedFacesOnce) {
  // One quad smoothed one level splits into 4 quads with 16 edges. The 4 inner edges are shared by
  // two quads each, so 16 - 4 = 12 distinct two-point wires remain; the smoothed result is also
  // kept in subdivisionCache.
  engine::SubDMeshEntity mesh({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, {}, {}, 1});
  const DisplayList list = listOf(mesh);
  ASSERT_EQ(list.wires.size(), 12u);
  for (const auto& w : list.wires) EXPECT_EQ(w.size(), 2u);
  EXPECT_TRUE(mesh.subdivisionCache.has_value());
}

}  // namespace
}  // namespace torv::render
