/*
 * Tests buildScene, which turns a Design into render pieces under SceneOptions and fills a
 * SceneReport with counts. The pieces come from bodies in each component placement, from sketch
 * curves and from exploded-view trails. The tests cover section cuts and caps, appearance and
 * focus opacity, analysis and section overriding face colours, and placedGeometry, which moves
 * geometry by a matrix and keeps mirrored triangles facing out. The helpers make 10 mm cubes and
 * count triangles.
 */
#include "torv/view/scene_building.hpp"

#include <gtest/gtest.h>

#include "torv/geom/primitives.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::view {
namespace {

using math::Matrix4;
using math::Vector3;
using model::ComponentId;
using model::Design;

geom::Body cube(double size, Vector3 corner = {}) {
  // Moving the frame origin makes the cube span from corner to corner + size on each axis.
  geom::Frame frame;
  frame.origin = corner;
  core::Result<geom::Body> box = geom::makeBox(frame, size, size, size);
  EXPECT_FALSE(core::isError(box));
  return core::valueOf(box);
}

model::BodyId addCube(Design& d, ComponentId component, Vector3 corner = {}) {
  // EXPECT rather than ASSERT, because this helper returns a value.
  const core::Result<model::BodyId> id = d.addBody(component, cube(10, corner), "Cube");
  EXPECT_FALSE(core::isError(id));
  return core::valueOf(id);
}

void expectNear(Vector3 got, Vector3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
  EXPECT_NEAR(got.z, want.z, 1e-9);
}

std::size_t triangleCount(const render::SceneGeometry& g) {
  std::size_t n = 0;
  // Each mesh adds a third of its index count.
  for (const render::SceneMesh& m : g.meshes) n += m.indices.size() / 3;
  return n;
}

// The section plane is at height z with normal +z. The test below shows that the part under it is
// kept.
SceneOptions sectionAt(double z, bool capped = true) {
  SceneOptions o;
  o.section = Section{{0, 0, z}, {0, 0, 1}, capped, 0xC8553D};
  return o;
}

TEST(BuildScene, APlainCubeIsOnePieceInTheDefaultColour) {
  Design d(model::featureRegistry());
  const model::BodyId id = addCube(d, d.root);
  SceneReport report;
  // The body and its edges both get the default colour, with one mesh per face (6) and 12 edges.
  const render::Scene3D scene = buildScene(d, {}, &report);
  ASSERT_EQ(scene.pieces.size(), 1u);
  const render::ScenePiece& p = scene.pieces[0];
  EXPECT_EQ(p.bodyId, id.value);
  EXPECT_EQ(p.color, 0xAEB8C6u);
  EXPECT_EQ(p.edgeColor, 0xAEB8C6u);
  EXPECT_EQ(p.opacity, 1.0);
  EXPECT_EQ(p.geometry->meshes.size(), 6u);
  EXPECT_EQ(p.geometry->edges.size(), 12u);
  EXPECT_EQ(report.bodies, 1);
  EXPECT_EQ(std::size_t(report.triangles), triangleCount(*p.geometry));
  EXPECT_EQ(report.pieces, 1);
}

TEST(BuildScene, AComponentPlacedThreeTimesCountsItsTrianglesThrice) {
  Design d(model::featureRegistry());
  const core::Result<model::OccurrenceId> first = d.addComponent(d.root, "Part", Matrix4{});
  ASSERT_FALSE(core::isError(first));
  const ComponentId part = d.findOccurrence(core::valueOf(first))->component;
  addCube(d, part);
  // The first occurrence sits at the origin and the two extra placements at x=20 and x=40, giving
  // three pieces. Triangles are counted once per placement.
  for (double x : {20.0, 40.0}) ASSERT_FALSE(core::isError(d.placeComponent(d.root, part, Matrix4::translation({x, 0, 0}))));
  SceneReport report;
  const render::Scene3D scene = buildScene(d, {}, &report);
  ASSERT_EQ(scene.pieces.size(), 3u);
  const std::size_t one = triangleCount(*scene.pieces[0].geometry);
  EXPECT_EQ(report.bodies, 3);
  EXPECT_EQ(std::size_t(report.triangles), 3 * one);
  EXPECT_EQ(triangleCount(*scene.pieces[2].geometry), one);
  // Each placement moves its copy to where the occurrence lies.
  double least = 1e9;
  for (const render::SceneMesh& m : scene.pieces[2].geometry->meshes)
    for (Vector3 p : m.positions) least = std::min(least, p.x);
  // The third piece is the x=40 placement, so pieces follow the placement order.
  EXPECT_NEAR(least, 40, 1e-9);
}

TEST(BuildScene, ASectionCapsTheCutOrLeavesItOpen) {
  Design d(model::featureRegistry());
  addCube(d, d.root);
  const render::Scene3D capped = buildScene(d, sectionAt(5), nullptr);
  ASSERT_EQ(capped.pieces.size(), 1u);
  int caps = 0;
  for (const render::SceneMesh& m : capped.pieces[0].geometry->meshes) {
    // Nothing above the cut is kept.
    for (Vector3 p : m.positions) EXPECT_LE(p.z, 5 + 1e-9);
    if (m.hasColor) {
      ++caps;
      EXPECT_EQ(m.color, 0xC8553Du);
    }
  }
  EXPECT_EQ(caps, 1);
  // The five faces left below the cut plus one cap make 6 meshes. Without a cap there are 5, all
  // uncoloured.
  EXPECT_EQ(capped.pieces[0].geometry->meshes.size(), 6u);

  const render::Scene3D open = buildScene(d, sectionAt(5, false), nullptr);
  ASSERT_EQ(open.pieces.size(), 1u);
  EXPECT_EQ(open.pieces[0].geometry->meshes.size(), 5u);
  for (const render::SceneMesh& m : open.pieces[0].geometry->meshes) EXPECT_FALSE(m.hasColor);
}

TEST(BuildScene, ASectionMissingTheBodyKeepsOrDropsItWhole) {
  Design d(model::featureRegistry());
  // The cube spans z from 1 to 11.
  addCube(d, d.root, {0, 0, 1});
  SceneReport plain, below;
  buildScene(d, {}, &plain);
  // A cut at 0 removes the whole body. A cut at 20 keeps it whole, with the same triangle count
  // and no cap.
  EXPECT_TRUE(buildScene(d, sectionAt(0), nullptr).pieces.empty());
  const render::Scene3D whole = buildScene(d, sectionAt(20), &below);
  ASSERT_EQ(whole.pieces.size(), 1u);
  EXPECT_EQ(below.triangles, plain.triangles);
  for (const render::SceneMesh& m : whole.pieces[0].geometry->meshes) EXPECT_FALSE(m.hasColor);
}

TEST(BuildScene, TheOccurrenceAppearanceOverridesOpacityAndKeepsTheBodyColour) {
  Design d(model::featureRegistry());
  const core::Result<model::OccurrenceId> occ = d.addComponent(d.root, "Part", Matrix4{});
  ASSERT_FALSE(core::isError(occ));
  const ComponentId part = d.findOccurrence(core::valueOf(occ))->component;
  const model::BodyId body = addCube(d, part);
  model::Appearance red;
  red.rgb = 0xFF0000;
  ASSERT_TRUE(d.setBodyAppearance(body, red));
  model::Appearance named;
  named.appearance = "Glass";
  named.opacity = 0.5;
  ASSERT_TRUE(d.setOccurrenceAppearance(core::valueOf(occ), named));
  const render::Scene3D scene = buildScene(d, {}, nullptr);
  ASSERT_EQ(scene.pieces.size(), 1u);
  // The body's own rgb survives the named occurrence appearance, while the occurrence's opacity of
  // 0.5 is applied.
  EXPECT_EQ(scene.pieces[0].color, 0xFF0000u);
  EXPECT_DOUBLE_EQ(scene.pieces[0].opacity, 0.5);

  // Out of focus it is ghosted.
  SceneOptions focus;
  focus.focusComponent = d.newComponent("Other");
  // When another component has focus, the opacity is multiplied by 0.3, the default ghostOpacity.
  EXPECT_DOUBLE_EQ(buildScene(d, focus, nullptr).pieces[0].opacity, 0.5 * 0.3);
  focus.focusComponent = part;
  EXPECT_DOUBLE_EQ(buildScene(d, focus, nullptr).pieces[0].opacity, 0.5);
}

TEST(BuildScene, AnEmptyDesignHasNoPieces) {
  Design d(model::featureRegistry());
  // Every field starts at 9, so the checks show that buildScene resets them to zero.
  SceneReport report{9, 9, 9, 9};
  EXPECT_TRUE(buildScene(d, {}, &report).pieces.empty());
  EXPECT_EQ(report.bodies, 0);
  EXPECT_EQ(report.triangles, 0);
  EXPECT_EQ(report.pieces, 0);
}

TEST(BuildScene, SketchCurvesBySortAndNeverPoints) {
  Design d(model::featureRegistry());
  const core::Result<model::FeatureId> id = d.addSketch(d.root, d.findComponent(d.root)->origin[0], "S");
  ASSERT_FALSE(core::isError(id)) << core::errorOf(id).message;
  sketch::Sketch s;
  // The sketch has one normal line, one construction circle and one point.
  ASSERT_FALSE(core::isError(s.insertEntity({.id = 700, .geometry = sketch::Line{{0, 0}, {10, 0}}})));
  ASSERT_FALSE(core::isError(s.insertEntity({.id = 701, .geometry = sketch::Circle{{0, 0}, 3}, .construction = true})));
  ASSERT_FALSE(core::isError(s.insertEntity({.id = 702, .geometry = sketch::Point{{4, 4}}})));
  model::Feature& f = *d.feature(core::valueOf(id));
  f.sketch = std::make_shared<sketch::Sketch>(std::move(s));
  f.health = model::FeatureHealth::ok;

  SceneReport report;
  const render::Scene3D scene = buildScene(d, {}, &report);
  // The point yields no piece. The line's piece comes first and the construction circle's second,
  // each with its own colour and holding the sketch feature id as bodyId.
  ASSERT_EQ(scene.pieces.size(), 2u);
  EXPECT_EQ(scene.pieces[0].color, 0x1565C0u);
  EXPECT_EQ(scene.pieces[1].color, 0xE08A1Eu);
  for (const render::ScenePiece& p : scene.pieces) {
    EXPECT_EQ(p.bodyId, core::valueOf(id).value);
    ASSERT_EQ(p.geometry->curves.size(), 1u);
  }
  // The sketch lies on the root's first origin plane, where sketch point (10,0) maps to (10,0,0).
  expectNear(scene.pieces[0].geometry->curves[0].back(), {10, 0, 0});
  EXPECT_EQ(report.sketches, 1);
  EXPECT_EQ(report.pieces, 2);

  // A sketch whose feature is in error is not shown.
  f.health = model::FeatureHealth::error;
  EXPECT_TRUE(buildScene(d, {}, nullptr).pieces.empty());
}

TEST(BuildScene, ExplodedTrailsComeLastInGrey) {
  Design d(model::featureRegistry());
  const core::Result<model::OccurrenceId> occ = d.addComponent(d.root, "Part", Matrix4{});
  ASSERT_FALSE(core::isError(occ));
  addCube(d, d.findOccurrence(core::valueOf(occ))->component);
  const core::Result<std::uint64_t> view = d.addExplodedView(d.root, "");
  ASSERT_FALSE(core::isError(view));
  ASSERT_FALSE(core::isError(d.addExplodeStep(core::valueOf(view), core::valueOf(occ), {10, 0, 0}, true)));
  const core::Result<model::OccurrenceId> other = d.addComponent(d.root, "Other", Matrix4::translation({0, 30, 0}));
  ASSERT_FALSE(core::isError(other));
  addCube(d, d.findOccurrence(core::valueOf(other))->component);
  ASSERT_FALSE(core::isError(d.addExplodeStep(core::valueOf(view), core::valueOf(other), {0, 5, 0}, true)));
  SceneOptions o;
  o.explodedView = core::valueOf(view);
  SceneReport report;
  const render::Scene3D scene = buildScene(d, o, &report);
  // There is one piece per moved cube, then the trails. report.pieces counts only the two cubes.
  ASSERT_EQ(scene.pieces.size(), 3u);
  EXPECT_EQ(report.pieces, 2);
  const render::ScenePiece& trails = scene.pieces[2];
  // The trails piece carries the exploded view id, with one curve per step.
  EXPECT_EQ(trails.bodyId, core::valueOf(view));
  EXPECT_EQ(trails.color, 0x8A8F99u);
  EXPECT_EQ(trails.geometry->curves.size(), 2u);
}

TEST(BuildScene, FaceColoursShowOnlyInPlainPictures) {
  Design d(model::featureRegistry());
  const model::BodyId body = addCube(d, d.root);
  model::Appearance blue;
  blue.rgb = 0x0000FF;
  // Names a face of the body so that an appearance can be attached to it.
  const core::Result<model::SubshapeName> face = d.nameSubshape(body, 0, 2);
  ASSERT_FALSE(core::isError(face));
  ASSERT_FALSE(core::isError(d.setFaceAppearance(core::valueOf(face), blue)));
  const auto blueMeshes = [](const render::Scene3D& scene) {
    int n = 0;
    for (const render::SceneMesh& m : scene.pieces.at(0).geometry->meshes) n += m.hasColor && m.color == 0x0000FF;
    return n;
  };
  // The blue face appears as its own coloured mesh only in a plain picture. Draft analysis or a
  // section repaints it.
  EXPECT_EQ(blueMeshes(buildScene(d, {}, nullptr)), 1);
  SceneOptions draft;
  draft.analysis.kind = Analysis::draft;
  EXPECT_EQ(blueMeshes(buildScene(d, draft, nullptr)), 0);
  EXPECT_EQ(blueMeshes(buildScene(d, sectionAt(5), nullptr)), 0);
}

TEST(PlacedGeometry, AMirrorTurnsTrianglesToKeepFacingOut) {
  render::SceneGeometry g;
  render::SceneMesh m;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.normals.assign(3, {0.6, 0, 0.8});
  m.indices = {0, 1, 2};
  g.meshes.push_back(m);
  g.curves.push_back({{1, 2, 3}});
  // Scaling x by -1 flips handedness, so the indices turn to 0, 2, 1 to keep the winding facing
  // out. Positions, normals and curve points are mirrored as well.
  const auto mirrored = placedGeometry(g, Matrix4::scaling({-1, 1, 1}));
  EXPECT_EQ(mirrored->meshes[0].indices, (std::vector<std::uint32_t>{0, 2, 1}));
  EXPECT_EQ(mirrored->meshes[0].positions[1], (Vector3{-1, 0, 0}));
  EXPECT_NEAR(mirrored->meshes[0].normals[0].x, -0.6, 1e-12);
  EXPECT_EQ(mirrored->curves[0][0], (Vector3{-1, 2, 3}));
  // A translation keeps the winding and leaves the normals unchanged.
  const auto moved = placedGeometry(g, Matrix4::translation({0, 0, 5}));
  EXPECT_EQ(moved->meshes[0].indices, m.indices);
  EXPECT_EQ(moved->meshes[0].normals[0], m.normals[0]);
}

}  // namespace
}  // namespace torv::kest::view
