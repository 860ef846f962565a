/*
 * Tests for the stitch, trim and scale features. Each test builds bodies on an EditBench, adds one
 * feature with a table of arguments, runs it, and then checks the feature's health and exact
 * message, the resulting shapes and the naming tags. The refusal tests loop over case tables under
 * SCOPED_TRACE, so a failing row names itself by its expected message. A refused feature is
 * expected to leave the design's bodies as they were.
 */
#include <algorithm>
#include <cmath>

#include "fixtures.hpp"
#include "torv/features/surface_features.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::features {
namespace stitch_trim_test {
namespace {

using math::Vector3;
using model::BodyId;
using model::FeatureHealth;
using model::FeatureId;
using testing::Bench;
using testing::Ids;
using testing::Names;
using testing::ok;

// Registering the catalogue in the constructor is what lets add("stitch"), add("trim") and
// add("scale") resolve to real feature types.
struct EditBench : Bench {
  EditBench() { registerFeatures(registry); }
  std::string nameOf(BodyId id) { return d().findBody(id)->name; }
  std::size_t bodyCount() { return d().bodies.size(); }
  // Returns the name of the first face whose geometry the predicate accepts, built with name(body,
  // 0, i); edge lookups elsewhere pass 1 with an edge index instead. If nothing matches, the test
  // is marked failed but goes on with an empty Names argument.
  Names faceWhere(BodyId body, const std::function<bool(const geom::FaceGeometry&)>& wanted) {
    const geom::Body& shape = shapeOf(body);
    for (int i = 0; i < shape.faceCount(); ++i)
      if (wanted(ok(geom::faceGeometry(shape, i)))) return {name(body, 0, i)};
    ADD_FAILURE() << "no such face";
    return {};
  }
};

// Checks both the error health and the whole message, which starts with the feature's label, so
// any change in wording breaks these tests.
void expectFailed(const model::Feature& f, const std::string& message) {
  EXPECT_EQ(f.health, FeatureHealth::error);
  EXPECT_EQ(f.message, message);
}

void expectOk(const model::Feature& f) { EXPECT_EQ(f.health, FeatureHealth::ok) << f.message; }

// A 10 by 10 flat region whose corners are given in the frame's own 2D coordinates, so the origin,
// normal and x direction place and orient it; the bottom lid below uses x = +y so that, with its
// normal facing -z, it still covers 0..10 in x and y.
geom::Body square(Vector3 origin, Vector3 normal, Vector3 x) {
  geom::ProfileLoop loop;
  loop.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  return ok(geom::makeRegion(geom::Frame{origin, normal, x}, {loop}));
}

// Walls of a 10 mm square from z = 0 to z = 10, open at top and bottom.
geom::Body squareWalls() {
  geom::ProfileLoop loop;
  loop.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // Only the body is kept from the traced result; the trace is not needed here.
  return ok(geom::makeExtrudedSurfaceTraced(geom::Frame{}, loop, {0, 0, 10})).body;
}

// ---- stitch ----

TEST(Stitch, RefusesTooFewBodiesABadToleranceAndSolids) {
  // The first case pairs a single body with a negative tolerance and still expects the body-count
  // message, so the surfaces are checked before the tolerance.
  EditBench b;
  const BodyId walls = b.body(squareWalls());
  const BodyId lid = b.body(square({0, 0, 10}, {0, 0, 1}, {1, 0, 0}));
  const BodyId block = b.body(testing::box({50, 0, 0}, 5));
  const struct {
    model::FeatureArguments in;
    std::string says;
  } cases[] = {
      {{{"bodies", Ids{walls.value}}, {"tolerance", "-1 mm"}},
       "Stitch: Surfaces: stitching takes two surfaces or more"},
      {{{"bodies", Ids{walls.value, lid.value}}, {"tolerance", "0 mm"}}, "Stitch: Tolerance must be more than zero"},
      {{{"bodies", Ids{walls.value, lid.value}}, {"tolerance", "-0.1 mm"}}, "Stitch: Tolerance must be more than zero"},
      {{{"bodies", Ids{walls.value, block.value}}}, "Stitch: Surfaces: \"" + b.nameOf(block) + "\" is not a surface"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectFailed(b.run(b.add("stitch", c.in)), c.says);
  }
  // Every case was refused, so the walls, the lid and the block are still the only three bodies.
  EXPECT_EQ(b.bodyCount(), 3u);
}

TEST(Stitch, SurfacesThatCloseABoxBecomeOneSolidUnderTheFirstId) {
  EditBench b;
  const BodyId walls = b.body(squareWalls());
  const BodyId top = b.body(square({0, 0, 10}, {0, 0, 1}, {1, 0, 0}));
  const BodyId bottom = b.body(square({0, 0, 0}, {0, 0, -1}, {0, 1, 0}));
  // The lid's naming is copied before the run so that its face tag can be looked for in the
  // stitched body's naming afterwards.
  const model::Naming topNaming = b.d().findBody(top)->naming;
  const FeatureId id = b.add("stitch", {{"bodies", Ids{walls.value, top.value, bottom.value}}});
  expectOk(b.run(id));
  // Removed bodies keep their record with no shape.
  EXPECT_TRUE(b.shapeOf(top).isEmpty());
  EXPECT_TRUE(b.shapeOf(bottom).isEmpty());
  const geom::Body& made = b.shapeOf(walls);
  EXPECT_EQ(made.kind(), geom::Body::Kind::solid);
  // Four walls plus two lids close a 10 mm cube: 10 * 10 * 10 = 1000.
  EXPECT_NEAR(testing::volumeOf(made), 1000, 1e-6);
  // The lid's face keeps the tags it had.
  const model::Naming& naming = b.d().findBody(walls)->naming;
  // Six faces: the four walls and the two lids.
  ASSERT_EQ(naming.faces.size(), 6u);
  ASSERT_FALSE(topNaming.faces.empty());
  EXPECT_NE(std::find(naming.faces.begin(), naming.faces.end(), topNaming.faces[0]), naming.faces.end());
}

// ---- trim ----

TEST(Trim, RefusesACurvedToolAndSolids) {
  EditBench b;
  const BodyId walls = b.body(squareWalls());
  geom::Frame at;
  at.origin = {50, 0, 0};
  const BodyId rod = b.body(ok(geom::makeCylinder(at, 2, 5)));
  const BodyId block = b.body(testing::box({80, 0, 0}, 5));
  const Names round =
      b.faceWhere(rod, [](const geom::FaceGeometry& g) { return g.surface == geom::SurfaceKind::cylinder; });
  // An axis with z above 0.5 picks the box's upward-facing face.
  const Names flat = b.faceWhere(block, [](const geom::FaceGeometry& g) { return g.axis.z > 0.5; });
  const struct {
    model::FeatureArguments in;
    std::string says;
  } cases[] = {
      {{{"bodies", Ids{walls.value}}, {"tool_face", round}},
       "Trim: Tool face: the face is not flat (a surface is trimmed by a plane here)"},
      {{{"bodies", Ids{walls.value}}}, "Trim: neither Tool face nor Tool plane is set"},
      {{{"bodies", Ids{block.value}}, {"tool_face", flat}},
       "Trim: Surfaces: \"" + b.nameOf(block) + "\" is not a surface"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectFailed(b.run(b.add("trim", c.in)), c.says);
  }
}

TEST(Trim, KeepsTheSideTheNormalPointsToAndTagsTheCut) {
  const struct {
    bool flipped;
    double low, high;
  } cases[] = {{false, 4, 10}, {true, 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flipped);
    EditBench b;
    const BodyId walls = b.body(squareWalls());
    // The top of a block 4 mm high, its normal pointing up.
    const BodyId block = b.body(testing::box({50, 50, 0}, 4));
    const Names top = b.faceWhere(block, [](const geom::FaceGeometry& g) { return g.axis.z > 0.5; });
    const FeatureId id = b.add("trim", {{"bodies", Ids{walls.value}}, {"tool_face", top}, {"flipped", c.flipped}});
    expectOk(b.run(id));
    const geom::Body& made = b.shapeOf(walls);
    EXPECT_EQ(made.kind(), geom::Body::Kind::surface);
    EXPECT_NEAR(made.bounds().min.z, c.low, 1e-9);
    EXPECT_NEAR(made.bounds().max.z, c.high, 1e-9);
    // The four new free edges along z = 4 are the cut; the old rim is not.
    const model::Naming& naming = b.d().findBody(walls)->naming;
    // The naming holds one rim entry per edge of the trimmed body.
    ASSERT_EQ(naming.rims.size(), static_cast<std::size_t>(made.edgeCount()));
    int cut = 0;
    for (int i = 0; i < made.edgeCount(); ++i) {
      const geom::EdgeGeometry g = ok(geom::edgeGeometry(made, i));
      const bool atCut = std::fabs(g.start.z - 4) < 1e-9 && std::fabs(g.end.z - 4) < 1e-9;
      // An edge counts as tagged only when its tag list is exactly this feature's single "cut"
      // tag.
      const bool tagged = naming.rims[static_cast<std::size_t>(i)] == model::TagList{model::numberedTag(id, "cut")};
      EXPECT_EQ(tagged, atCut) << "edge " << i;
      cut += tagged;
    }
    // The square's four sides give the four cut edges.
    EXPECT_EQ(cut, 4);
  }
}

// ---- scale ----

TEST(Scale, RefusesAFactorAtOrBelowTheLimit) {
  EditBench b;
  const BodyId cube = b.body(testing::box({0, 0, 0}, 10));
  const struct {
    model::FeatureArguments in;
    const char* says;
  } cases[] = {
      {{{"factor", "1e-9"}}, "Scale: Factor must be more than zero"},
      {{{"kind", std::string("non_uniform")}, {"factor_y", "1"}, {"factor_z", "0"}}, "Scale: Factor X is not set"},
      {{{"kind", std::string("non_uniform")}, {"factor_x", "1"}, {"factor_y", "-1"}, {"factor_z", "0"}},
       "Scale: Factor Y must be more than zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // Each case's arguments are copied and given the cube, so the table rows only state what
    // differs.
    model::FeatureArguments in = c.in;
    in["bodies"] = Ids{cube.value};
    expectFailed(b.run(b.add("scale", in)), c.says);
  }
  expectOk(b.run(b.add("scale", {{"bodies", Ids{cube.value}}, {"factor", "2e-9"}})));
}

TEST(Scale, AUniformScaleKeepsTheBodyAndItsId) {
  EditBench b;
  const BodyId cube = b.body(testing::box({0, 0, 0}, 10));
  // A uniform scale changes the body in place: the count stays at one, and bounds 0..10 become
  // 0..20, so with no point given the scale is about the origin.
  expectOk(b.run(b.add("scale", {{"bodies", Ids{cube.value}}, {"factor", "2"}})));
  EXPECT_EQ(b.bodyCount(), 1u);
  const math::Bounds3 box = b.shapeOf(cube).bounds();
  testing::expectNear(box.min, {0, 0, 0}, "min");
  testing::expectNear(box.max, {20, 20, 20}, "max");
}

TEST(Scale, AboutAPointThatPointStaysWhereItIs) {
  EditBench b;
  const BodyId cube = b.body(testing::box({0, 0, 0}, 10));
  const auto [sketch, points] = b.sketch([](sketch::Sketch& s) {
    return Ids{testing::draw(s, sketch::Point{{10, 10}})};
  });
  // Scaling by 0.5 about (10, 10) maps x 0..10 to 10 + 0.5 * (0 - 10) = 5 up to 10; z 0..10
  // becomes 0..5, so the point lies at z = 0.
  expectOk(b.run(b.add("scale", {{"bodies", Ids{cube.value}}, {"about", points}, {"factor", "0.5"}})));
  const math::Bounds3 box = b.shapeOf(cube).bounds();
  testing::expectNear(box.min, {5, 5, 0}, "min");
  testing::expectNear(box.max, {10, 10, 5}, "max");
}

TEST(Scale, ANonUniformScaleAddsABodyAndLeavesTheGivenOne) {
  EditBench b;
  const BodyId cube = b.body(testing::box({0, 0, 0}, 10));
  const geom::Body before = b.shapeOf(cube);
  const FeatureId id = b.add("scale", {{"bodies", Ids{cube.value}},
                                       {"kind", std::string("non_uniform")},
                                       {"factor_x", "1"},
                                       {"factor_y", "1"},
                                       {"factor_z", "2"}});
  expectOk(b.run(id));
  ASSERT_EQ(b.bodyCount(), 2u);
  // The same shape implementation as before the run shows the given body was left untouched.
  EXPECT_EQ(b.shapeOf(cube).impl(), before.impl());
  // The new body is the last one in the design's list.
  const model::DesignBody& made = b.d().bodies.back();
  EXPECT_EQ(made.createdBy, id);
  // A scale by axes rebuilds the surfaces, with the kernel's 1e-7 tolerance.
  testing::expectNear(made.shape.bounds().max, {10, 10, 20}, "max", 1e-6);
  // Doubling only z gives 10 * 10 * 20 = 2000.
  EXPECT_NEAR(testing::volumeOf(made.shape), 2000, 1e-6);
  // Named from the tags of the body it came from.
  EXPECT_EQ(made.naming.faces.size(), 6u);
  for (const model::TagList& tags : made.naming.faces) EXPECT_FALSE(tags.empty());
}

}  // namespace
}  // namespace stitch_trim_test
}  // namespace torv::kest::features
