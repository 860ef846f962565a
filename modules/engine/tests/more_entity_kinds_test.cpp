/*
 * Covers many entity kinds at once. Each kind reports its type and clones with a new id, a reset
 * handle, and its xdata, bounds and grips. The rest checks each kind's own geometry: unit
 * directions for rays and xlines, flattened bulge arcs for regions, rotated image corners, shape
 * strokes, spline heights, and the visibility-state evaluation of dynamic blocks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fixtures.hpp"
#include "torv/engine/arc_points.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/construction_lines.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/light.hpp"
#include "torv/engine/mesh_entities.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/mline.hpp"
#include "torv/engine/polyline3d.hpp"
#include "torv/engine/region.hpp"
#include "torv/engine/section.hpp"
#include "torv/engine/shape.hpp"
#include "torv/engine/spline.hpp"
#include "torv/engine/subd_mesh.hpp"
#include "torv/engine/tolerance.hpp"
#include "torv/engine/viewport.hpp"
#include "torv/engine/wipeout.hpp"

namespace torv::engine {
namespace {

using fixture::near;
using fixture::pi;
using math::Vector2;
using math::Vector3;

TEST(ConstructionLines, KeepAUnitDirectionOrNone) {
  const RayEntity ray({1, 1}, {3, 4});
  // (3, 4) has length 5, so it is stored as (0.6, 0.8). A direction as short as 1e-11 becomes the
  // zero vector instead.
  EXPECT_EQ(ray.direction, (Vector2{0.6, 0.8}));
  EXPECT_EQ(RayEntity({0, 0}, {1e-11, 0}).direction, (Vector2{0, 0}));
  EXPECT_EQ(XlineEntity({0, 0}, {0, -2}).direction, (Vector2{0, -1}));
  EXPECT_EQ(XlineEntity({0, 0}, {1e-11, 0}).direction, (Vector2{0, 0}));
}

TEST(MoreEntityKinds, EachReportsItsKindAndClonesWithItsXdata) {
  // The lambda below captures quad by reference, which is fine because every case runs before the
  // test returns.
  SubDMeshData quad{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}};
  const struct {
    EntityType kind;
    std::function<std::unique_ptr<Entity>()> make;
  } cases[] = {
      {EntityType::Image, [] { return std::make_unique<ImageEntity>("a.png", Vector2{1, 2}, 3, 4); }},
      {EntityType::Xline, [] { return std::make_unique<XlineEntity>(Vector2{1, 2}, Vector2{1, 0}); }},
      {EntityType::Ray, [] { return std::make_unique<RayEntity>(Vector2{1, 2}, Vector2{1, 0}); }},
      {EntityType::Leader, [] { return std::make_unique<LeaderEntity>(std::vector<Vector2>{{0, 0}, {5, 5}}, "A"); }},
      {EntityType::MLine, [] { return std::make_unique<MLineEntity>(std::vector<Vector2>{{0, 0}, {5, 0}}, 20, 2); }},
      {EntityType::Wipeout, [] { return std::make_unique<WipeoutEntity>(std::vector<Vector2>{{0, 0}, {5, 0}}); }},
      {EntityType::Region, [] { return std::make_unique<RegionEntity>(); }},
      {EntityType::Polyline3D,
       [] { return std::make_unique<Polyline3DEntity>(std::vector<Vector3>{{0, 0, 0}, {1, 2, 3}}, true); }},
      {EntityType::Mesh,
       [] { return std::make_unique<MeshEntity>(1, 2, std::vector<Vector3>{{0, 0, 0}, {1, 2, 3}}, false, true); }},
      {EntityType::Polyface,
       [] {
         return std::make_unique<PolyfaceEntity>(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                                 std::vector<PolyfaceFace>{{1, 2, 3, 0}});
       }},
      {EntityType::Shape, [] { return std::make_unique<ShapeEntity>(Vector2{1, 1}, "BOX", 2.5); }},
      {EntityType::SubDMesh, [&quad] { return std::make_unique<SubDMeshEntity>(quad); }},
      {EntityType::Section, [] { return std::make_unique<SectionEntity>(); }},
      {EntityType::Viewport, [] { return std::make_unique<ViewportEntity>(); }},
      {EntityType::Light, [] { return std::make_unique<LightEntity>(); }},
      {EntityType::Tolerance, [] { return std::make_unique<ToleranceEntity>(Vector2{1, 2}); }},
      {EntityType::MLeader, [] { return std::make_unique<MLeaderEntity>(std::vector<Vector2>{{0, 0}, {5, 5}}, "A"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    auto source = c.make();
    source->setXdata("APP", {{1000, std::string("kept")}});
    // The handle is set so the test can show that a clone does not carry it over.
    source->handle = 0x42;
    const auto copy = source->clone();
    EXPECT_EQ(source->type(), c.kind);
    EXPECT_EQ(copy->type(), c.kind);
    EXPECT_NE(copy->id, source->id);
    // A clone gets a fresh id and handle 0 but keeps its xdata, bounds and grip points.
    EXPECT_EQ(copy->handle, 0u);
    ASSERT_NE(copy->xdata("APP"), nullptr);
    EXPECT_EQ(copy->bounds(), source->bounds());
    EXPECT_EQ(copy->gripPoints(), source->gripPoints());
  }
}

TEST(RegionEntity, ACloneOwnsItsLoops) {
  RegionEntity region;
  region.loops.push_back({{{0, 0}, {4, 0}, {4, 4}}, {}});
  auto copy = region.clone();
  // Changing the clone's loop must leave the source unchanged, so the loops are owned, not shared.
  static_cast<RegionEntity&>(*copy).loops[0].vertices[0] = {9, 9};
  EXPECT_EQ(region.loops[0].vertices[0], (Vector2{0, 0}));
}

TEST(RegionEntity, AnOutlineFlattensEachBulgedEdge) {
  RegionEntity region;
  // A straight edge along x, then a half circle back to the start.
  region.loops.push_back({{{0, 0}, {2, 0}}, {0, 1}});
  const auto outline = region.loopOutline(0, 16);
  // The straight edge gives the two vertices, then the bulge-1 half circle from (2, 0) back home
  // adds its points without repeating the start. That makes 17 points, and index 9 is eight of
  // sixteen steps along the arc, its top (1, 1).
  ASSERT_EQ(outline.size(), 1u + 16u);
  EXPECT_TRUE(near(outline[1], {2, 0}, 1e-12));
  EXPECT_TRUE(near(outline[9], {1, 1}, 1e-12));
  // A loop index out of range gives an empty outline, while a one-vertex loop gives just that
  // vertex.
  EXPECT_TRUE(region.loopOutline(1, 16).empty());
  region.loops.push_back({{{5, 5}}, {}});
  EXPECT_EQ(region.loopOutline(1, 16), (std::vector<Vector2>{{5, 5}}));
}

TEST(BulgeArcPoints, WalkTheArcInItsOwnDirection) {
  // Four segments give five points, so index 2 is the arc's midpoint, below the chord for positive
  // bulge and above it for negative.
  const auto ccw = bulgeArcPoints(*bulgeArc({0, 0}, {2, 0}, 1), 4);
  ASSERT_EQ(ccw.size(), 5u);
  EXPECT_TRUE(near(ccw[2], {1, -1}, 1e-12));  // counter-clockwise from (0, 0) to (2, 0) passes below
  const auto cw = bulgeArcPoints(*bulgeArc({0, 0}, {2, 0}, -1), 4);
  EXPECT_TRUE(near(cw[2], {1, 1}, 1e-12));
  EXPECT_TRUE(near(cw.back(), {2, 0}, 1e-12));
  // Zero segments still give the start point.
  EXPECT_EQ(bulgeArcPoints(*bulgeArc({0, 0}, {2, 0}, 1), 0).size(), 1u);
}

TEST(ImageEntity, CornersTurnWithTheRotation) {
  ImageEntity image("a.png", {1, 1}, 4, 2);
  image.rotation = pi / 2;
  const auto c = image.corners();
  // Rotated a quarter turn about (1, 1), the 4-wide edge points up to (1, 5) and the 2-high edge
  // points left to (−1, 1).
  EXPECT_TRUE(near(c[1], {1, 5}, 1e-12));
  EXPECT_TRUE(near(c[2], {-1, 5}, 1e-12));
  EXPECT_TRUE(near(c[3], {-1, 1}, 1e-12));
}

TEST(ShapeEntity, AnUnresolvedShapeIsASquareAsTallAsItsSize) {
  ShapeEntity shape({10, 20}, "BOX", 2.5);
  shape.widthFactor = 2;
  const auto strokes = shape.strokes();
  ASSERT_EQ(strokes.size(), 1u);
  // Size 2.5 sets the height, and widthFactor 2 stretches the width to 5, drawn as a closed
  // five-point outline.
  EXPECT_EQ(strokes[0], (std::vector<Vector2>{{10, 20}, {15, 20}, {15, 22.5}, {10, 22.5}, {10, 20}}));
}

TEST(ShapeEntity, ResolvedStrokesScaleByTheUnitHeight) {
  ShapeEntity shape({0, 0}, "TICK", 3);
  shape.glyph = std::make_shared<const ShapeEntity::Strokes>(ShapeEntity::Strokes{{{0, 0}, {6, 6}}, {{1, 1}}});
  shape.unitHeight = 6;
  const auto strokes = shape.strokes();
  ASSERT_EQ(strokes.size(), 2u);
  // Strokes scale by size / unitHeight = 3 / 6, so (6, 6) becomes (3, 3). A single-point stroke
  // survives as one point.
  EXPECT_EQ(strokes[0][1], (Vector2{3, 3}));
  EXPECT_EQ(strokes[1].size(), 1u);
  EXPECT_EQ(shape.clone()->bounds(), shape.bounds());
}

TEST(SplineEntity, Points3DFollowTheHeightsOnlyWithOnePerControlPoint) {
  SplineEntity spline({{0, 0}, {10, 0}}, 1, false);
  spline.controlZ = {0, 4};
  const auto lifted = spline.points3D(4);
  ASSERT_EQ(lifted.size(), 5u);
  // Two heights for two control points lift the midpoint to z = 2. With one height for two
  // controls, the heights are ignored and elevation 3 is used.
  EXPECT_TRUE(near(lifted[2], {5, 0, 2}, 1e-12));
  spline.controlZ = {7};
  spline.elevation = 3;
  const auto flat = spline.points3D(2);
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_TRUE(near(flat[1], {5, 0, 3}, 1e-12));
}

TEST(BlockEvaluateDynamic, ClonesTheEntitiesOfTheActiveVisibilityState) {
  Block block("DOOR");
  block.isDynamic = true;
  for (double x : {0.0, 1.0, 2.0}) block.addEntity(std::make_unique<PointEntity>(Vector2{x, 0}));
  // State "Open" lists entity indices 0 and 2, so only the points at x = 0 and x = 2 are cloned.
  block.visibilityStates.push_back({"Open", {0, 2}});
  BlockReferenceEntity reference;
  reference.activeVisibilityState = "Open";
  block.evaluateDynamic(reference);
  ASSERT_EQ(reference.evaluatedEntities.size(), 2u);
  EXPECT_EQ(static_cast<PointEntity&>(*reference.evaluatedEntities[1]).position, (Vector2{2, 0}));
  EXPECT_NE(reference.evaluatedEntities[0]->id, block.entities[0]->id);
  EXPECT_FALSE(reference.dynamicDirty);
  // An unknown state falls back to cloning all three entities.
  reference.activeVisibilityState = "Unknown";
  block.evaluateDynamic(reference);
  EXPECT_EQ(reference.evaluatedEntities.size(), 3u);
}

}  // namespace
}  // namespace torv::engine
