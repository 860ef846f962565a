/*
 * Checks planarRegionOfBody and regionFromPlanarSolid, which turn a flat region-kind solid body
 * into a layout holding a normal, an elevation, and loops with 2D vertices and one bulge per
 * vertex. It also checks roundToTwelveDigits, checks normaliseRegionLoop, which sets a loop's
 * winding and starting point, and checks entity replacement in a Drawing and a Layout. The
 * replacement keeps the old entity's handle and position in the list. Loop areas are measured with
 * a local shoelace sum, so the sign shows the winding.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dxf_planar_regions.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/region.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/geom/profile.hpp"

namespace torv::io::dxf {
namespace {

// Axis-aligned square from (low, low) to (high, high), listed counterclockwise.
geom::ProfileLoop dxfFiveSquare(double low, double high) {
  geom::ProfileLoop loop;
  loop.points = {{low, low}, {high, low}, {high, high}, {low, high}};
  return loop;
}

// Shoelace sum: positive for counterclockwise loops and negative for clockwise ones, so the 0 to
// 10 square gives 100.
double dxfFiveArea(const engine::RegionLoop& loop) {
  double twice = 0;
  for (std::size_t i = 0; i < loop.vertices.size(); ++i) {
    const math::Vector2 a = loop.vertices[i];
    const math::Vector2 b = loop.vertices[(i + 1) % loop.vertices.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2;
}

// The region lies at height 5 and faces down. The layout comes back facing +z at elevation 5, with
// the outer loop counterclockwise (area 100) and the 2 to 4 hole clockwise (area -4).
TEST(DxfFivePlanarRegions, SquareWithHoleFacingDownBecomesOneRegionFacingUp) {
  const geom::Frame frame{{0, 0, 5}, {0, 0, -1}, {1, 0, 0}};
  const auto body = geom::makeRegion(frame, {dxfFiveSquare(0, 10), dxfFiveSquare(2, 4)});
  ASSERT_FALSE(core::isError(body));
  const auto layout = planarRegionOfBody(core::valueOf(body));
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->normal, (math::Vector3{0, 0, 1}));
  EXPECT_EQ(layout->elevation, 5);
  ASSERT_EQ(layout->loops.size(), 2u);
  EXPECT_NEAR(dxfFiveArea(layout->loops[0]), 100, 1e-9);
  EXPECT_NEAR(dxfFiveArea(layout->loops[1]), -4, 1e-9);
  for (const engine::RegionLoop& loop : layout->loops) {
    ASSERT_EQ(loop.bulges.size(), loop.vertices.size());
    for (const math::Vector2& p : loop.vertices) {
      EXPECT_GE(p.x, loop.vertices[0].x - 1e-9);  // starts at its point of least x
    }
  }
}

// A closed box is not a flat region, so no layout is produced.
TEST(DxfFivePlanarRegions, SolidBodiesGiveNothing) {
  const auto box = geom::makeBox(geom::Frame{}, 1, 2, 3);
  ASSERT_FALSE(core::isError(box));
  EXPECT_FALSE(planarRegionOfBody(core::valueOf(box)).has_value());
}

// The result is null when the solid is not of Region kind, when a Region has no model to read, and
// when the entity is not a solid at all.
TEST(DxfFivePlanarRegions, OnlyRegionKindSolidsAreConsidered) {
  engine::Solid3DEntity solid;
  solid.kind = engine::SolidKind::Solid3D;
  EXPECT_EQ(regionFromPlanarSolid(solid), nullptr);
  engine::Solid3DEntity emptyRegion;
  emptyRegion.kind = engine::SolidKind::Region;
  EXPECT_EQ(regionFromPlanarSolid(emptyRegion), nullptr);  // no model to read
  const engine::LineEntity line({0, 0}, {1, 1});
  EXPECT_EQ(regionFromPlanarSolid(line), nullptr);
}

// The cases show that noise as small as 3e-11 becomes 0, that 0.1 + 0.2 lands exactly on 0.3, and
// that a value with six integer digits keeps six decimals.
TEST(DxfFivePlanarRegions, TwelveDigitRounding) {
  EXPECT_EQ(roundToTwelveDigits(3e-11), 0);
  EXPECT_EQ(roundToTwelveDigits(0.1 + 0.2), 0.3);
  EXPECT_EQ(roundToTwelveDigits(-123456.7890123456), -123456.789012);
}

// With true, the already counterclockwise square is only rotated to start at (0, 0), and the empty
// bulge list is filled with one zero per vertex.
TEST(DxfFivePlanarRegions, LoopsAreTurnedAndStartLowestLeft) {
  std::vector<math::Vector2> points = {{2, 0}, {2, 2}, {0, 2}, {0, 0}};
  std::vector<double> bulges;
  normaliseRegionLoop(points, bulges, true);
  EXPECT_EQ(points, (std::vector<math::Vector2>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
  EXPECT_EQ(bulges, (std::vector<double>{0, 0, 0, 0}));

  // Clockwise wanted: reversed, each bulge moved to the segment it retraces.
  std::vector<math::Vector2> arc = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  // The 0.5 bulge belongs to the segment from (0,0) to (2,0). After reversal, that segment is the
  // last one, retraced from (2,0), so it carries -0.5.
  std::vector<double> arcBulges = {0.5, 0, 0, 0};
  normaliseRegionLoop(arc, arcBulges, false);
  EXPECT_EQ(arc, (std::vector<math::Vector2>{{0, 0}, {0, 2}, {2, 2}, {2, 0}}));
  EXPECT_EQ(arcBulges, (std::vector<double>{0, 0, 0, -0.5}));

  // (0,3) and (1e-10,1) tie on least x within tolerance, and the lower y wins, so the loop starts
  // at (1e-10,1).
  std::vector<math::Vector2> tie = {{1, 5}, {0, 3}, {1e-10, 1}, {1, 0}};
  std::vector<double> none;
  normaliseRegionLoop(tie, none, true);
  EXPECT_EQ(tie.front(), (math::Vector2{1e-10, 1}));
}

// The replacement takes index 1 and handle 0x2A, and the handle lookup points to it. The old id no
// longer resolves, so a second replacement by that id returns null. Layout::replace keeps the
// first slot and handle 0x30 in the same way.
TEST(DxfFivePlanarRegions, ReplacementTakesHandleAndPlace) {
  engine::Drawing drawing;
  engine::Entity* first = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0}));
  auto middle = std::make_unique<engine::Solid3DEntity>();
  middle->handle = 0x2A;
  const std::uint64_t middleId = drawing.addEntity(std::move(middle))->id;
  drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 1}, math::Vector2{1, 1}));
  auto region = std::make_unique<engine::RegionEntity>();
  const std::uint64_t regionId = region->id;
  ASSERT_NE(drawing.replaceEntity(middleId, std::move(region)), nullptr);
  ASSERT_EQ(drawing.entities().size(), 3u);
  EXPECT_EQ(drawing.entities()[0].get(), first);
  EXPECT_EQ(drawing.entities()[1]->id, regionId);
  EXPECT_EQ(drawing.entities()[1]->handle, 0x2Au);
  EXPECT_EQ(drawing.entityByHandle(0x2A), drawing.entities()[1].get());
  EXPECT_EQ(drawing.entityById(middleId), nullptr);
  EXPECT_EQ(drawing.replaceEntity(middleId, std::make_unique<engine::RegionEntity>()), nullptr);

  engine::Layout layout;
  auto solid = std::make_unique<engine::Solid3DEntity>();
  solid->handle = 0x30;
  const std::uint64_t solidId = layout.add(std::move(solid))->id;
  layout.add(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0}));
  ASSERT_NE(layout.replace(solidId, std::make_unique<engine::RegionEntity>()), nullptr);
  EXPECT_EQ(layout.entities()[0]->type(), engine::EntityType::Region);
  EXPECT_EQ(layout.entities()[0]->handle, 0x30u);
}

}  // namespace
}  // namespace torv::io::dxf
