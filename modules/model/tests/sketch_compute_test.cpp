/*
 * Tests how regenerating a sketch feature copes with changes to what it depends on: the parameters
 * behind its dimensions, the face it lies on, the edges, corners and entities projected into it,
 * and the bodies it sections. Each test builds a sketch, runs it, changes one input and runs it
 * again. It then checks health and message, and compares the feature's sketch pointer with the
 * stored one to tell whether the sketch was solved anew or kept. SketchComputeBench adds a 10 mm
 * box whose shape and naming can be replaced. DimensionBench adds a dimensioned line.
 * GrowingPatternSketch adds a circle pattern whose count is a parameter, used to check temporary
 * ids and ids handed out on two threads.
 */
#include <gtest/gtest.h>

#include <set>

#include "input_fixtures.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/sketch_projection.hpp"

namespace torv::kest::model {
namespace {

using testing::addBody;
using testing::expectNear;
using testing::InputsBench;
using testing::ok;
using testing::sketchWith;
using K = sketch::ConstraintKind;
using Ids = std::vector<std::uint64_t>;

// Indices passed to b.origin to pick an origin plane.
constexpr int kXY = 0, kXZ = 1;

// A distance constraint between a line's two ends, which becomes a length dimension once added
// with an expression.
sketch::Constraint lengthOf(std::uint64_t line) {
  sketch::Constraint c;
  c.kind = K::distance;
  c.points = {{line, sketch::PointRole::start, 0}, {line, sketch::PointRole::end, 0}};
  return c;
}

geom::Body boxAt(math::Vector3 corner, double size) {
  return core::valueOf(geom::makeBox(geom::Frame{corner}, size, size, size));
}

// The first face of the shape whose plane faces the direction.
int faceFacing(const geom::Body& shape, math::Vector3 normal) {
  // Faces without a plane give an error and are skipped, and normals are compared within 1e-9.
  for (int f = 0; f < shape.faceCount(); ++f) {
    auto plane = facePlaneOf(shape, f);
    if (!core::isError(plane) && math::distance(core::valueOf(plane).normal, normal) < 1e-9) return f;
  }
  // Returns face 0 after recording the failure, so the test carries on but is marked failed.
  ADD_FAILURE() << "no such face";
  return 0;
}

// The edge the two faces share.
int edgeBetween(const geom::Body& shape, int a, int b) {
  // Walks the edges of face a and returns the first one whose faces include b.
  for (int e : geom::faceEdges(shape, a))
    for (int f : geom::edgeFaces(shape, e))
      if (f == b) return e;
  ADD_FAILURE() << "no such edge";
  return 0;
}

// A design with a given box from (0, 0, 0) to (10, 10, 10) beside its sketches.
struct SketchComputeBench {
  InputsBench b;
  // A cube from (0, 0, 0) to (10, 10, 10), added as a given body.
  BodyId box = addBody(b.d(), b.root(), boxAt({0, 0, 0}, 10));

  Design& d() { return b.d(); }
  DesignBody& body() { return *d().findBody(box); }
  const geom::Body& shape() { return body().shape; }
  // The tests use kind 0 to name a face, 1 an edge and 2 a corner.
  SubshapeName named(std::int32_t kind, int index) { return ok(d().nameSubshape(box, kind, index)); }
  // The box is given a new shape (named by index like the first, or as
  // given); what read it computes again.
  void reshapeBox(geom::Body shape, Naming naming = {}) {
    body().givenShape = std::move(shape);
    body().givenNaming = std::move(naming);
    d().markStale({box});
  }
  const Feature& run(FeatureId id) { return b.run(id); }
  const Feature& sketchFeature(FeatureId id) { return b.feature(id); }
};

const sketch::Line& lineIn(const Feature& f, std::uint64_t id) {
  return std::get<sketch::Line>(f.sketch->findEntity(id)->geometry);
}

TEST(SolveSketch, NothingChangedKeepsTheStoredSketchAndSolvesNothing) {
  InputsBench b;
  // sketchWith builds a sketch through the callback and returns it together with the ids the
  // callback made.
  const auto [sketch, made] = sketchWith(b, b.root(), [](sketch::Sketch& s) {
    return Ids{ok(s.addEntity(sketch::Line{{0, 0}, {10, 0}}, false))};
  });
  // The "10 mm" expression becomes a parameter that the dimension follows.
  const std::uint64_t dimension = ok(b.d().addSketchDimension(sketch, lengthOf(made[0]), "10 mm", false));
  const std::shared_ptr<const sketch::Sketch> stored = b.feature(sketch).sketch;

  // Nothing changed since the sketch was built, so the run keeps the same shared sketch; a sketch
  // on an origin plane gets no frame.
  const Feature& f = b.run(sketch);
  EXPECT_EQ(f.health, FeatureHealth::ok);
  EXPECT_EQ(f.message, "");
  EXPECT_EQ(f.sketch, stored);
  EXPECT_FALSE(f.frame);

  // Its parameter changed behind its back: solved again with the new value.
  const std::uint64_t parameter = stored->findConstraint(dimension)->parameter;
  (void)ok(b.d().parameters.setExpression(parameter, "12 mm"));
  const Feature& changed = b.run(sketch);
  EXPECT_EQ(changed.health, FeatureHealth::ok);
  EXPECT_NE(changed.sketch, stored);
  // The new sketch holds 12 and the line is solved to that length, while the stored one still
  // reads 10.
  EXPECT_EQ(changed.sketch->findConstraint(dimension)->value, 12);
  const sketch::Line& line = lineIn(changed, made[0]);
  EXPECT_NEAR(math::distance(line.start, line.end), 12, 1e-9);
  EXPECT_EQ(stored->findConstraint(dimension)->value, 10);  // the stored one is never changed
}

TEST(SolveSketch, AFaceNoLongerFlatIsRefused) {
  SketchComputeBench s;
  const int top = faceFacing(s.shape(), {0, 0, 1});
  const SubshapeName face = s.named(0, top);
  const FeatureId sketch = ok(s.d().addSketchOnFace(s.b.root(), face, ""));
  EXPECT_EQ(s.run(sketch).health, FeatureHealth::ok);

  // A cylinder whose curved face now carries the top face's tags.
  const geom::Body cylinder = core::valueOf(geom::makeCylinder(geom::Frame{}, 5, 10));
  // The curved face takes the top face's first tag list, and each flat end gets a fresh tag that
  // matches nothing.
  Naming naming;
  for (int f = 0; f < cylinder.faceCount(); ++f) {
    const bool curved = core::valueOf(geom::faceGeometry(cylinder, f)).surface != geom::SurfaceKind::plane;
    naming.faces.push_back(curved ? face.tags.front() : TagList{"cylinder#" + std::to_string(f)});
  }
  s.reshapeBox(cylinder, naming);
  const Feature& f = s.run(sketch);
  EXPECT_EQ(f.health, FeatureHealth::error);
  EXPECT_EQ(f.message, "Sketch: Face: the face is not flat: a sketch lies on a plane");
}

TEST(SolveSketch, ASketchOnAFaceFollowsTheFace) {
  SketchComputeBench s;
  const FeatureId sketch = ok(s.d().addSketchOnFace(s.b.root(), s.named(0, faceFacing(s.shape(), {0, 0, 1})), ""));
  const std::shared_ptr<const sketch::Sketch> stored = s.sketchFeature(sketch).sketch;
  // The box is moved up by 5, so its top lies at z = 15. The sketch's frame follows it, and the
  // sketch itself is kept.
  s.reshapeBox(boxAt({0, 0, 5}, 10));
  const Feature& f = s.run(sketch);
  EXPECT_EQ(f.health, FeatureHealth::ok);
  ASSERT_TRUE(f.frame);
  EXPECT_NEAR(f.frame->origin.z, 15, 1e-9);
  expectNear(f.frame->normal, {0, 0, 1}, "normal");
  EXPECT_EQ(f.sketch, stored);
}

TEST(SolveSketch, AProjectedEdgeFollowsItsEdgeAndCostsNothingWhenItStays) {
  SketchComputeBench s;
  const FeatureId sketch = ok(s.d().addSketch(s.b.root(), s.b.origin(s.b.root(), kXY), ""));
  const int top = faceFacing(s.shape(), {0, 0, 1});
  const int front = faceFacing(s.shape(), {0, -1, 0});
  // The edge between top and front runs along y = 0, z = 10; projecting it into the XY sketch
  // gives one line.
  const std::uint64_t line = ok(s.d().projectIntoSketch(sketch, s.named(1, edgeBetween(s.shape(), top, front)))).at(0);
  const sketch::Line before = lineIn(s.sketchFeature(sketch), line);
  const std::shared_ptr<const sketch::Sketch> stored = s.sketchFeature(sketch).sketch;

  // A run with nothing changed reuses the stored sketch.
  EXPECT_EQ(s.run(sketch).sketch, stored);
  // The box is moved 3 along x, so both ends of the line move by (3, 0).
  s.reshapeBox(boxAt({3, 0, 0}, 10));
  const Feature& f = s.run(sketch);
  EXPECT_EQ(f.health, FeatureHealth::ok);
  ASSERT_NE(f.sketch, stored);
  const sketch::Line& after = lineIn(f, line);
  expectNear(after.start, before.start + math::Vector2{3, 0}, "start", 1e-9);
  expectNear(after.end, before.end + math::Vector2{3, 0}, "end", 1e-9);
}

TEST(SolveSketch, AProjectedLineNowRunningTheOtherWayIsUnchanged) {
  InputsBench b;
  const auto [source, lines] = sketchWith(b, b.root(), [](sketch::Sketch& s) {
    return Ids{ok(s.addEntity(sketch::Line{{1, 1}, {4, 2}}, false))};
  });
  const FeatureId sketch = ok(b.d().addSketch(b.root(), b.origin(b.root(), kXY), ""));
  const std::uint64_t copy = ok(b.d().projectEntityIntoSketch(sketch, lines[0]));
  ASSERT_EQ(b.run(sketch).health, FeatureHealth::ok);
  const std::shared_ptr<const sketch::Sketch> stored = b.feature(sketch).sketch;

  (void)ok(b.d().editSketch(source, [&](sketch::Sketch& s) {
    // Reversing the source keeps the same two points, so the copy is unchanged and the stored
    // sketch is reused.
    return s.reshapeEntity(lines[0], sketch::Line{{4, 2}, {1, 1}});
  }));
  const Feature& f = b.run(sketch);
  EXPECT_EQ(f.health, FeatureHealth::ok);
  EXPECT_EQ(f.sketch, stored);
  expectNear(lineIn(f, copy).start, {1, 1}, "start");

  // Moved as well: the projected line follows, still in its own direction.
  (void)ok(b.d().editSketch(source, [&](sketch::Sketch& s) {
    return s.reshapeEntity(lines[0], sketch::Line{{4, 3}, {1, 2}});
  }));
  const Feature& moved = b.run(sketch);
  EXPECT_NE(moved.sketch, stored);
  // The copy's start (1, 2) is its old start (1, 1) shifted by the move (0, 1), not the source's
  // new start (4, 3).
  expectNear(lineIn(moved, copy).start, {1, 2}, "moved start");
  expectNear(lineIn(moved, copy).end, {4, 3}, "moved end");
}

TEST(SolveSketch, AnEdgeNowSplitInTwoGivesItsFirstPieceAndWarns) {
  SketchComputeBench s;
  const FeatureId sketch = ok(s.d().addSketch(s.b.root(), s.b.origin(s.b.root(), kXY), ""));
  const int top = faceFacing(s.shape(), {0, 0, 1});
  const int front = faceFacing(s.shape(), {0, -1, 0});
  const int back = faceFacing(s.shape(), {0, 1, 0});
  const int frontEdge = edgeBetween(s.shape(), top, front), backEdge = edgeBetween(s.shape(), top, back);
  const std::uint64_t line = ok(s.d().projectIntoSketch(sketch, s.named(1, frontEdge))).at(0);
  ASSERT_EQ(s.run(sketch).health, FeatureHealth::ok);

  // The back face takes the front's name: the edge now names two edges.
  Naming twoFronts = namingOf(s.body());
  twoFronts.faces[static_cast<std::size_t>(back)] = twoFronts.faces[static_cast<std::size_t>(front)];
  s.reshapeBox(s.body().givenShape, twoFronts);
  const Feature& f = s.run(sketch);
  EXPECT_EQ(f.health, FeatureHealth::warning);
  EXPECT_EQ(f.message,
            "what was projected into the sketch now gives 2 curves where it gave 1: project it again to have them as "
            "they are");
  // Which of the two edges comes first decides the result: the front edge lies at y = 0 and the
  // back edge at y = 10.
  const double y = frontEdge < backEdge ? 0 : 10;
  EXPECT_EQ(lineIn(f, line).start.y, y);
  EXPECT_EQ(lineIn(f, line).end.y, y);
}

TEST(SolveSketch, ProjectionsWhoseSourcesAreGoneStayWithAWarning) {
  SketchComputeBench s;
  const FeatureId sketch = ok(s.d().addSketch(s.b.root(), s.b.origin(s.b.root(), kXY), ""));
  const int top = faceFacing(s.shape(), {0, 0, 1});
  (void)ok(s.d().projectIntoSketch(sketch, s.named(1, geom::faceEdges(s.shape(), top).front())));
  (void)ok(s.d().projectIntoSketch(sketch, s.named(2, geom::faceVertices(s.shape(), top).front())));
  ASSERT_EQ(s.run(sketch).health, FeatureHealth::ok);
  const std::shared_ptr<const sketch::Sketch> stored = s.sketchFeature(sketch).sketch;

  Naming renamed = namingOf(s.body());
  // Every face gets a new tag, so neither the projected edge nor the projected corner can be
  // found.
  for (TagList& tags : renamed.faces) tags = {"renamed" + tags.front()};
  s.reshapeBox(s.body().givenShape, renamed);
  const Feature& f = s.run(sketch);
  EXPECT_EQ(f.health, FeatureHealth::warning);
  EXPECT_EQ(f.message,
            "an edge that was projected into the sketch no longer exists: what it gave stays where it was; a corner "
            "that was projected into the sketch no longer exists: what it gave stays where it was");
  EXPECT_EQ(f.sketch, stored);
}

TEST(SolveSketch, ASectionOfABodyNoLongerThereStays) {
  SketchComputeBench s;
  const FeatureId sketch = ok(s.d().addSketch(s.b.root(), s.b.origin(s.b.root(), kXZ), ""));
  // Moving the box to span y from -5 to 5 lets the XZ plane at y = 0 cut it into a square of four
  // lines.
  s.reshapeBox(boxAt({0, -5, 0}, 10));
  (void)s.run(sketch);
  const Ids made = ok(s.d().intersectIntoSketch(sketch, s.box));
  ASSERT_EQ(made.size(), 4u);
  const std::shared_ptr<const sketch::Sketch> stored = s.sketchFeature(sketch).sketch;
  // An empty body, which the plane no longer cuts.
  s.reshapeBox(geom::Body());
  const Feature& f = s.run(sketch);
  EXPECT_EQ(f.health, FeatureHealth::warning);
  EXPECT_EQ(f.message, "the sketch's plane no longer cuts \"" + s.body().name + "\": its section stays as it was");
  EXPECT_EQ(f.sketch, stored);
}

TEST(SolveSketch, AnEntityOfASketchFailingNowIsTakenAsItWasWithoutItsWarning) {
  SketchComputeBench s;
  // above lies on the box's top face, and below projects above's line.
  const FeatureId above = ok(s.d().addSketchOnFace(s.b.root(), s.named(0, faceFacing(s.shape(), {0, 0, 1})), ""));
  std::uint64_t line = 0;
  (void)ok(s.d().editSketch(above, [&](sketch::Sketch& k) -> core::Result<bool> {
    line = ok(k.addEntity(sketch::Line{{1, 1}, {4, 2}}, false));
    return true;
  }));
  const FeatureId below = ok(s.d().addSketch(s.b.root(), s.b.origin(s.b.root(), kXY), ""));
  const std::uint64_t copy = ok(s.d().projectEntityIntoSketch(below, line));
  ASSERT_EQ(s.run(below).health, FeatureHealth::ok);
  const std::shared_ptr<const sketch::Sketch> stored = s.sketchFeature(below).sketch;

  // Emptying the box makes above fail. below still takes the projected line as it was and reports
  // no warning.
  s.reshapeBox(geom::Body());
  const Feature& f = s.run(below);
  EXPECT_EQ(s.sketchFeature(above).health, FeatureHealth::error);
  EXPECT_EQ(f.health, FeatureHealth::ok);
  EXPECT_EQ(f.message, "");
  EXPECT_EQ(f.sketch, stored);
  EXPECT_TRUE(f.sketch->findEntity(copy));
}

// A line whose length is the parameter "d1".
struct DimensionBench {
  InputsBench b;
  FeatureId sketch;
  Ids made;
  std::uint64_t dimension = 0;
  std::uint64_t parameter = 0;

  DimensionBench() {
    std::tie(sketch, made) = sketchWith(b, b.root(), [](sketch::Sketch& s) {
      const std::uint64_t line = ok(s.addEntity(sketch::Line{{0, 0}, {10, 0}}, false));
      (void)ok(s.addConstraint({0, K::horizontal, {}, {line}}));
      return Ids{line};
    });
    dimension = ok(b.d().addSketchDimension(sketch, lengthOf(made[0]), "10 mm", false));
    parameter = b.d().findSketch(sketch)->findConstraint(dimension)->parameter;
  }
  const std::string& name() { return b.d().parameters.findById(parameter)->name; }
};

TEST(SolveSketch, ADimensionWhoseParameterFailsKeepsItsLastGoodValue) {
  DimensionBench t;
  // z is a plain number parameter, 1 at first.
  const std::uint64_t z = ok(t.b.d().parameters.add(0, "z", params::kNumber, "1", ""));
  (void)ok(t.b.d().parameters.setExpression(t.parameter, "10 mm / z"));
  (void)ok(t.b.d().parameters.setExpression(z, "0"));
  const params::Parameter& p = *t.b.d().parameters.findById(t.parameter);
  ASSERT_TRUE(p.error);
  const Feature& f = t.b.run(t.sketch);
  EXPECT_EQ(f.health, FeatureHealth::warning);
  EXPECT_EQ(f.message, std::string(sketch::constraintLabel(K::distance)) + " uses its last good value (" + p.name +
                           ": " + *p.error + ")");
  // The run leaves the design's own sketch in place.
  EXPECT_EQ(f.sketch.get(), t.b.d().findSketch(t.sketch));
}

TEST(SolveSketch, DimensionsThatCannotTakeTheirValueFail) {
  DimensionBench t;
  const std::shared_ptr<const sketch::Sketch> stored = t.b.feature(t.sketch).sketch;
  // Refused by the dimension itself, named by its parameter.
  (void)ok(t.b.d().parameters.setExpression(t.parameter, "-5 mm"));
  // The expected message comes from trying -5 on a copy, so the dimension's refusal text is not
  // written out in the test.
  sketch::Sketch copy = *stored;
  const core::Result<bool> refusal = copy.setDimensionValue(t.dimension, -5);
  ASSERT_TRUE(core::isError(refusal));
  const Feature& negative = t.b.run(t.sketch);
  EXPECT_EQ(negative.health, FeatureHealth::error);
  EXPECT_EQ(negative.message, t.name() + ": " + core::errorOf(refusal).message);
  EXPECT_EQ(negative.sketch, stored);

  // Both ends held: the solver's own words.
  (void)ok(t.b.d().parameters.setExpression(t.parameter, "10 mm"));
  (void)ok(t.b.d().editSketch(t.sketch, [&](sketch::Sketch& s) -> core::Result<bool> {
    // Fixing both ends holds the length at 10, so a value of 20 cannot be reached.
    for (sketch::PointRole role : {sketch::PointRole::start, sketch::PointRole::end})
      if (auto fixed = s.addConstraint({0, K::fix, {{t.made[0], role, 0}}, {}}); core::isError(fixed))
        return core::errorOf(fixed);
    return true;
  }));
  (void)ok(t.b.d().parameters.setExpression(t.parameter, "20 mm"));
  const std::shared_ptr<const sketch::Sketch> held = t.b.feature(t.sketch).sketch;
  sketch::Sketch contradicted = *held;
  (void)ok(contradicted.setDimensionValue(t.dimension, 20));
  // Solving a copy set to 20 directly gives the report whose message the feature must carry.
  const sketch::SolveReport report = sketch::solve(contradicted, {1e-11, 200, true, held.get()});
  ASSERT_FALSE(report.solved);
  const Feature& f = t.b.run(t.sketch);
  EXPECT_EQ(f.health, FeatureHealth::error);
  EXPECT_EQ(f.message, report.message);
  EXPECT_EQ(f.sketch, held);
}

// A circle repeated in a row whose count is the parameter of the pattern.
struct GrowingPatternSketch {
  InputsBench& b;
  FeatureId sketch;
  std::uint64_t count = 0;

  GrowingPatternSketch(InputsBench& bench, ComponentId c) : b(bench) {
    Ids made;
    std::tie(sketch, made) = sketchWith(b, c, [](sketch::Sketch& s) {
      return Ids{ok(s.addEntity(sketch::Circle{{0, 0}, 1}, false))};
    });
    (void)ok(b.d().addRectangularSketchPattern(sketch, {made, "2", "5 mm", {1, 0}, "", "", {0, 1}}));
    // count holds the id of the parameter behind the pattern's count.
    count = b.feature(sketch).patterns.at(0).count;
  }
  const SketchPattern& pattern() { return b.feature(sketch).patterns.at(0); }
};

TEST(SolveSketch, NewPatternInstancesTakeTemporaryIdsUntilTheMerge) {
  InputsBench b;
  GrowingPatternSketch p(b, b.root());
  (void)b.run(p.sketch);
  (void)ok(b.d().parameters.setExpression(p.count, "4"));
  std::vector<SketchPattern> seen;
  std::uint64_t counterDuring = 0;
  // The probe runs during regeneration and records the pattern as the sketch input gives it, along
  // with the design's id counter at that moment.
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    seen = ok(c.inputSketch(p.sketch.value, "sketch")).patterns;
    counterDuring = c.design().ids.value;
    return true;
  };
  const FeatureId probe = b.add("probe");
  const std::uint64_t counterBefore = b.d().ids.value;
  const std::uint64_t kept = p.pattern().made.at(0).at(0);

  EXPECT_EQ(b.run(probe).health, FeatureHealth::ok);
  // The counter did not move during the run, so the new copies took temporary ids instead.
  EXPECT_EQ(counterDuring, counterBefore);
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_EQ(seen[0].made.size(), 3u);
  // The existing copy keeps its id, and the two new ones are temporary.
  EXPECT_EQ(seen[0].made[0][0], kept);
  EXPECT_GE(seen[0].made[1][0], kFirstTemporaryId);
  EXPECT_GE(seen[0].made[2][0], kFirstTemporaryId);

  // After the run, the new copies have ids from the counter, between counterBefore and its new
  // value.
  ASSERT_EQ(p.pattern().made.size(), 3u);
  EXPECT_EQ(p.pattern().made[0][0], kept);
  for (std::size_t i = 1; i < 3; ++i) {
    const std::uint64_t id = p.pattern().made[i][0];
    EXPECT_GE(id, counterBefore);
    EXPECT_LT(id, b.d().ids.value);
    const auto& circle = std::get<sketch::Circle>(b.d().findSketch(p.sketch)->findEntity(id)->geometry);
    // A count of 4 gives three copies at 5 * (i + 1), that is x = 5, 10 and 15.
    expectNear(circle.center, {5.0 * static_cast<double>(i + 1), 0}, "instance", 1e-9);
  }
}

TEST(SolveSketch, PatternsOfTwoComponentsGrowOnTwoWorkersWithDistinctIds) {
  InputsBench b;
  GrowingPatternSketch first(b, b.bench.component("First"));
  GrowingPatternSketch second(b, b.bench.component("Second"));
  (void)regenerate(b.d(), {.threads = 2});
  for (GrowingPatternSketch* p : {&first, &second}) (void)ok(b.d().parameters.setExpression(p->count, "5"));
  // One work item per component, so the two patterns grow on separate threads.
  const RegenReport report = regenerate(b.d(), {.threads = 2});
  EXPECT_EQ(report.workItems, 2u);
  EXPECT_EQ(report.errors + report.warnings, 0u);
  std::set<std::uint64_t> ids;
  for (GrowingPatternSketch* p : {&first, &second}) {
    ASSERT_EQ(p->pattern().made.size(), 4u);
    for (const auto& instance : p->pattern().made) {
      EXPECT_LT(instance.at(0), b.d().ids.value);
      EXPECT_TRUE(b.d().findSketch(p->sketch)->findEntity(instance.at(0)));
      ids.insert(instance.at(0));
    }
  }
  // A count of 5 gives four copies in each pattern, and eight distinct ids show the two workers
  // never handed out the same id.
  EXPECT_EQ(ids.size(), 8u);
}

}  // namespace
}  // namespace torv::kest::model
