/*
 * Tests how origin planes, axes and points become work items sized from the model's bounds, how
 * those items become translucent, opaque or cross-shaped scene pieces, and how a thread cosmetic
 * is drawn as a helix. The work-geometry tests switch on origin elements of a fresh design's root
 * and check the items in the order they are asked for. The thread tests share the global cosmetic
 * `gThread`, which each call to `threadCurves` fills in before the feature that emits it is added.
 */
#include "torv/view/work_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "torv/geom/primitives.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/view/picture.hpp"
#include "torv/view/scene_building.hpp"

namespace torv::kest::view {
namespace {

using math::Bounds3;
using math::Vector3;
using model::Design;

void expectNearPoint(Vector3 got, Vector3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
  EXPECT_NEAR(got.z, want.z, 1e-9);
}

// Each index must be accepted; the test expects 0, 3 and 6 to yield a plane, an axis and a point,
// in that order.
Design& withOrigins(Design& d, std::initializer_list<int> shown) {
  for (int e : shown) EXPECT_TRUE(d.setOriginVisible(d.root, e, true));
  return d;
}

TEST(WorkGeometry, AnEmptySceneSizesItAsTwentyMillimetres) {
  Design d(model::featureRegistry());
  withOrigins(d, {0, 3, 6});
  const std::vector<WorkItem> items = workGeometryItems(d, Bounds3{});
  ASSERT_EQ(items.size(), 3u);
  const model::Component& root = *d.findComponent(d.root);

  const WorkItem& plane = items[0];
  EXPECT_EQ(plane.kind, 0);
  EXPECT_TRUE(plane.origin);
  EXPECT_EQ(plane.id, root.origin[0]);
  ASSERT_EQ(plane.triangles.size(), 2u);
  ASSERT_EQ(plane.outlines.size(), 1u);
  // Five points, so opposite corners sit at indices 0 and 2.
  ASSERT_EQ(plane.outlines[0].size(), 5u);
  expectNearPoint(plane.outlines[0][0], {-6, -6, 0});
  expectNearPoint(plane.outlines[0][2], {6, 6, 0});
  expectNearPoint(*plane.normal, {0, 0, 1});

  const WorkItem& axis = items[1];
  EXPECT_EQ(axis.kind, 1);
  ASSERT_EQ(axis.outlines.size(), 1u);
  EXPECT_NEAR(math::distance(axis.outlines[0][0], axis.outlines[0][1]), 18, 1e-9);

  EXPECT_EQ(items[2].kind, 2);
  render::Scene3D scene;
  addWorkGeometry(d, scene);
  ASSERT_EQ(scene.pieces.size(), 3u);
  // The plane is a translucent fill of two triangles (six positions), the axis is opaque, and the
  // point is a cross of three 0.8-long curves, one along each axis.
  EXPECT_EQ(scene.pieces[0].color, 0x5C9DEDu);
  EXPECT_DOUBLE_EQ(scene.pieces[0].opacity, 0.25);
  EXPECT_EQ(scene.pieces[0].geometry->meshes[0].positions.size(), 6u);
  EXPECT_DOUBLE_EQ(scene.pieces[1].opacity, 1.0);
  const render::SceneGeometry& cross = *scene.pieces[2].geometry;
  ASSERT_EQ(cross.curves.size(), 3u);
  expectNearPoint(cross.curves[0][0], {-0.4, 0, 0});
  expectNearPoint(cross.curves[2][1], {0, 0, 0.4});
}

TEST(WorkGeometry, AnOriginPlaneStaysUnderAFarModel) {
  Design d(model::featureRegistry());
  withOrigins(d, {0});
  Bounds3 far;
  far.add(Vector3{100, 200, 0});
  far.add(Vector3{130, 240, 0});
  const std::vector<WorkItem> items = workGeometryItems(d, far);
  ASSERT_EQ(items.size(), 1u);
  // The half-size is 0.3 of the bounds' diagonal, hypot(30, 40) = 50, centred on their middle
  // (115, 220), so the plane covers 100..130 by 205..235.
  const double half = 50 * 0.3;
  expectNearPoint(items[0].outlines[0][0], {115 - half, 220 - half, 0});
  expectNearPoint(items[0].outlines[0][2], {115 + half, 220 + half, 0});
}

TEST(WorkGeometry, PlanesAndAxesThroughAPlacement) {
  const math::Matrix4 lift = math::Matrix4::translation({0, 0, 7});
  // The reference point {5,5,5} projects to (5,5,0) on the plane, which spans half-size 1 around
  // it, giving 4..6, then the placement lifts z to 7.
  const WorkItem plane = planeItem({{0, 0, 0}, {0, 0, 2}, {3, 0, 0}}, 1, {5, 5, 5}, lift);
  expectNearPoint(plane.outlines[0][0], {4, 4, 7});
  expectNearPoint(plane.triangles[1][2], {4, 6, 7});
  // On the axis the point projects to z 5, spanning 3..7 with half-length 2, so 10..14 after the
  // lift.
  const WorkItem axis = axisItem({{1, 1, 0}, {0, 0, 4}}, 2, {5, 5, 5}, lift);
  expectNearPoint(axis.outlines[0][0], {1, 1, 10});
  expectNearPoint(axis.outlines[0][1], {1, 1, 14});
}

TEST(WorkGeometry, AVisibleOriginPlaneAloneMakesAPicture) {
  Design d(model::featureRegistry());
  withOrigins(d, {0});
  ImageOptions o;
  o.width = o.height = 64;
  // With work geometry hidden there is nothing to draw, so rendering fails.
  EXPECT_TRUE(core::isError(renderImage(d, o)));
  o.scene.showWorkGeometry = true;
  const core::Result<render::RasterImage> image = renderImage(d, o);
  ASSERT_FALSE(core::isError(image)) << core::errorOf(image).message;
  EXPECT_EQ(core::valueOf(image).width, 64);
}

// A feature type whose only output is one thread cosmetic.
model::Cosmetic gThread;

// Built once; the lambda copies `gThread` at each call, so changes made before `addFeature` are
// what it returns.
model::FeatureRegistry& markRegistry() {
  static model::FeatureRegistry registry = [] {
    model::FeatureRegistry r;
    model::FeatureType t;
    t.key = "mark";
    t.label = "Mark";
    t.cosmetics = [](const Design&, const model::Feature&) { return std::vector<model::Cosmetic>{gThread}; };
    EXPECT_FALSE(core::isError(r.add(std::move(t))));
    return r;
  }();
  return registry;
}

// Returns the curves of the first thread-mark piece, or nothing when the feature cannot be added
// or nothing is drawn.
std::vector<render::Polyline> threadCurves(double pitch, double length) {
  Design d(markRegistry());
  const core::Result<geom::Body> box = geom::makeBox(geom::Frame{}, 10, 10, 10);
  const core::Result<model::BodyId> body = d.addBody(d.root, core::valueOf(box), "Bar");
  gThread = model::Cosmetic{};
  gThread.body = core::valueOf(body);
  gThread.radius = 2;
  gThread.length = length;
  gThread.pitch = pitch;
  const core::Result<model::FeatureId> f = d.addFeature("mark", d.root, {}, "");
  EXPECT_FALSE(core::isError(f));
  if (core::isError(f)) return {};
  d.feature(core::valueOf(f))->health = model::FeatureHealth::ok;
  render::Scene3D scene;
  addThreadMarks(d, scene, 0);
  if (scene.pieces.empty()) return {};
  EXPECT_EQ(scene.pieces[0].color, 0x5B6470u);
  return scene.pieces[0].geometry->curves;
}

TEST(ThreadMarks, PointsPerTurnFollowTheTurns) {
  const struct {
    double pitch, length;
    std::size_t points;
  } cases[] = {{1, 10, 241}, {0.01, 10, 8001}};
  for (const auto& c : cases) {
    const std::vector<render::Polyline> curves = threadCurves(c.pitch, c.length);
    ASSERT_EQ(curves.size(), 1u) << c.pitch;
    EXPECT_EQ(curves[0].size(), c.points) << c.pitch;
    // Just off the surface: radius 2 plus 0.01.
    EXPECT_NEAR(std::hypot(curves[0][5].x, curves[0][5].y), 2.01, 1e-9);
    EXPECT_NEAR(curves[0].back().z, c.length, 1e-9);
  }
}

TEST(ThreadMarks, AHelixOfEndlessTurnsIsCapped) {
  const std::vector<render::Polyline> curves = threadCurves(1e-9, 10);
  ASSERT_EQ(curves.size(), 1u);
  // A pitch of 1e-9 would mean 1e10 turns; the helix stops at 100000 segments plus the end point.
  EXPECT_EQ(curves[0].size(), 100001u);
}

}  // namespace
}  // namespace torv::kest::view
