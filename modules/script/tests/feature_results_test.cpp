/*
 * Tests what a feature wrapper reports as its results. These are faces and edges filtered by kind,
 * direction or nearness, the bodies it made, work geometry in the design's units, a sketch
 * feature's sketch, and a tapped hole's thread data and cosmetic marks. Each test sets up its
 * design through the fixture, runs script in the fixture's scope and reads the values back through
 * eval, holds, text and raised.
 */
#include "script_features_fixture.hpp"

#include "torv/model/regeneration.hpp"

// What a feature made: faces, edges, bodies, work geometry, its sketch, a
// hole's thread and the cosmetic threads it shows.
namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::ScriptFeaturesScope;

TEST(ScriptFeaturesResults, SideFacesAndEdgesOfAnExtrude) {
  ScriptFeaturesScope t;
  t.extrude();
  // The fixture's extrude has four side faces and, below, twelve edges.
  EXPECT_EQ(t.eval("len(f.side_faces())").cast<int>(), 4);
  // No argument, None and 'side' all give the same list of side faces.
  EXPECT_TRUE(t.holds("f.side_faces() == f.side_faces(None) == f.faces('side')"));
  EXPECT_EQ(t.eval("len(f.edges())").cast<int>(), 12);
  // A made_by given is replaced by the feature itself.
  EXPECT_EQ(t.eval("len(f.edges(made_by=None, direction=(0, 0, 1)))").cast<int>(), 4);
  // nearest narrows the edges to the single one closest to the point.
  EXPECT_EQ(t.eval("len(f.edges(made_by=f, nearest=(0, 0, 5)))").cast<int>(), 1);
  // faces() refuses made_by even when it names the feature itself, while edges() accepts it and
  // replaces it.
  EXPECT_EQ(t.raised("f.faces(made_by=f)"),
            "Error: A feature's faces() are the ones it made: made_by is the feature itself.");
  const auto refused = t.raised("f.edges(colour='red')");
  // Only the start of the message is fixed, so an unknown filter name is checked by prefix.
  EXPECT_EQ(refused.rfind("Error: edges() has no filter \"colour\"", 0), 0u) << refused;
  // An extrude has no sketch, axis, point or thread, and no cosmetics.
  EXPECT_TRUE(t.holds("f.sketch is None and f.axis is None and f.point is None and f.thread is None"));
  EXPECT_TRUE(t.holds("f.cosmetics == []"));
}

TEST(ScriptFeaturesResults, ASuppressedFeatureMadeNothing) {
  ScriptFeaturesScope t;
  t.extrude();
  t.run("f.suppressed = True");
  // A suppressed feature gives empty lists for faces, side faces and edges.
  EXPECT_TRUE(t.holds("f.faces() == [] and f.side_faces() == [] and f.edges() == []"));
}

TEST(ScriptFeaturesResults, BodiesLeaveOutWhatIsGone) {
  ScriptFeaturesScope t;
  t.extrude();
  // The extra output id names no body in the design, so bodies skips it and still counts one.
  t.design.features.back().outputs.push_back(987654321);
  EXPECT_EQ(t.eval("len(f.bodies)").cast<int>(), 1);
}

TEST(ScriptFeaturesResults, WorkGeometryInTheDesignsUnits) {
  // The design is in cm, and the offset of 5 reads back as 5.0 along z.
  ScriptFeaturesScope t("cm");
  t.scope["xy"] = t.originPlane();
  t.run("w = c.add_feature('work_plane', method='offset', planes=xy, distance=5)");
  EXPECT_TRUE(t.holds("w.plane == {'origin': (0.0, 0.0, 5.0), 'normal': (0.0, 0.0, 1.0), 'x': (1.0, 0.0, 0.0)}"))
      << t.text("repr(w.plane)");
  EXPECT_TRUE(t.holds("w.axis is None and w.point is None"));
  // Not computed yet: no place.
  t.design.features.back().frame.reset();
  EXPECT_TRUE(t.holds("w.plane is None"));
  (void)model::regenerate(t.design);
}

TEST(ScriptFeaturesResults, TheSketchOfASketchFeature) {
  ScriptFeaturesScope t;
  // A feature wrapper on the sketch's own id is a sketch feature, and its sketch is the fixture's
  // s.
  t.scope["sketch_feature"] = py::cast(PyFeature{t.ref, t.s.id});
  EXPECT_TRUE(t.holds("sketch_feature.sketch == s"));
}

TEST(ScriptFeaturesResults, ATappedHolesThreadAndCosmetics) {
  ScriptFeaturesScope t;
  t.extrude();
  const auto point = t.draw(t.s, {sketch::Point{{10, 10}}});
  // The first id that draw returns is the point at (10, 10), used as the hole's centre.
  t.scope["centre"] = py::cast(PyEntity{t.ref, t.s.id, point.at(0)});
  t.run("hole = c.add_feature('hole', points=[centre], type='simple', tap='tapped', thread='m6', "
        "extent='distance', depth=8, thread_depth=6, flipped=True)");
  // ASSERT ends the test here if the hole failed, since every check below reads its thread.
  ASSERT_TRUE(t.holds("hole.ok")) << t.text("hole.message");
  EXPECT_TRUE(t.holds("hole.thread == {'key': 'm6', 'label': 'M6', 'tapped': True, 'taper': False, 'major': 6.0, "
                      "'pitch': 1.0, 'tap_drill': 5.0, 'depth': 6.0}"))
      << t.text("repr(hole.thread)");
  // A thread depth of 0 reads back as no depth, None.
  t.run("hole['thread_depth'] = 0");
  EXPECT_TRUE(t.holds("hole.thread['depth'] is None"));
  // An untapped hole with a plain diameter has no thread at all.
  t.run("hole['tap'] = 'none'\nhole['diameter'] = 5");
  EXPECT_TRUE(t.holds("hole.thread is None"));
  t.run("hole['tap'] = 'tapped'");
  // The mark lies on the drilled wall, so its diameter is the tap drill's;
  // with no thread depth it runs the whole depth.
  EXPECT_TRUE(t.holds("[(c['kind'], c['label'], c['pitch'], c['length'], c['diameter'], c['internal'], "
                      "c['left_hand'], c['origin'], c['axis']) for c in hole.cosmetics] "
                      "== [('thread', 'M6', 1.0, 8.0, 5.0, True, False, (10.0, 10.0, 0.0), (0.0, 0.0, 1.0))]"))
      << t.text("repr(hole.cosmetics)");
  // Clearing the reference's design stands for a closed design, so reading cosmetics raises.
  t.ref->design = nullptr;
  EXPECT_EQ(t.raised("hole.cosmetics"), "Error: The design is closed.");
}

}  // namespace
}  // namespace torv::kest::script
