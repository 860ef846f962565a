/*
 * Tests how a feature's compute resolves plane, axis, point, sketch, sketch entity and profile
 * inputs during regeneration. Most tests replace the probe compute of an InputsBench, regenerate,
 * and collect what it resolved. Origins, work features and sketches of a component placed with
 * turnedAndLifted come back carried into place. Work features that fail now are served as they
 * were last computed, with a single warning. WorkBench calls workGeometry on a hand-built
 * RegenPass, where an outcome from the current pass overrides the frame stored on the feature.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "input_fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::addBody;
using testing::box;
using testing::expectNear;
using testing::expectRefusal;
using testing::InputsBench;
using testing::ok;
using testing::setInput;
using testing::sketchWith;

using Ids = std::vector<std::uint64_t>;

// Origin indices of a component.
constexpr int kXY = 0, kXZ = 1, kYAxis = 4, kOriginPoint = 6;

// Turned a quarter turn about z, then lifted by 5.
math::Matrix4 turnedAndLifted() {
  // The rotation is applied first: (x, y, z) goes to (-y, x, z + 5), so (1, 0, 0) lands at (0, 1,
  // 5).
  return math::Matrix4::translation({0, 0, 5}) * math::Matrix4::rotationZ(std::numbers::pi / 2);
}

// Puts the geometries straight into the sketch, past the checks of editing,
// as a file may hold them; their new ids in order.
Ids putEntities(Design& d, FeatureId sketch, const std::vector<sketch::Entity>& geometries) {
  // The sketch is copied and the feature is given the new pointer, so the checks of editSketch are
  // never run.
  auto changed = std::make_shared<sketch::Sketch>(*d.findSketch(sketch));
  Ids ids;
  for (const sketch::Entity& g : geometries) {
    // Each entity takes its id from the design's counter, so the ids cannot collide with other
    // objects.
    ids.push_back(d.ids.nextId());
    changed->entities.push_back({ids.back(), g, false, false});
  }
  d.feature(sketch)->sketch = changed;
  return ids;
}

void expectPlane(const FacePlane& got, const FacePlane& want) {
  expectNear(got.origin, want.origin, "origin");
  expectNear(got.normal, want.normal, "normal");
  // Each part of the plane is compared within expectNear's tolerance, not exactly.
  expectNear(got.x, want.x, "x");
}

// A design whose work features stand before the repeating one; the pass is
// set on the probe as the feature computing.
struct WorkBench {
  InputsBench b;
  FeatureId computed = b.add("work_plane");
  FeatureId recomputed = b.add("work_plane");
  FeatureId failedHere = b.add("work_plane");
  FeatureId neverComputed = b.add("work_plane");
  FeatureId failedBlank = b.add("work_plane");
  FeatureId suppressed = b.add("work_plane");
  // The probe stands after the six work planes above and before `later`, which sets what counts as
  // coming later.
  FeatureId probe = b.add("probe");
  FeatureId later = b.add("work_plane");
  RegenShared shared;
  RegenOptions options;
  RegenPass pass{b.d(), options, shared};

  WorkBench() {
    for (FeatureId id : {computed, recomputed, failedHere, suppressed, later}) {
      // These get a stored frame at z = 1 and health ok. neverComputed and failedBlank get no
      // frame.
      b.d().feature(id)->frame = plane(1);
      b.d().feature(id)->health = FeatureHealth::ok;
    }
    b.d().feature(failedBlank)->health = FeatureHealth::error;
    b.d().setFeatureSuppressed(suppressed, true);
    // The pass is set up as if the probe were computing at its own index.
    pass.index = b.d().featureIndex(probe);
    pass.feature = b.d().feature(probe);
    pass.type = b.d().featureTypeOf(probe);
    pass.outcomes.resize(2);
    pass.outcomes[0].feature = recomputed;
    pass.outcomes[0].health = FeatureHealth::ok;
    // This pass recomputed one plane to z = 2, and failed to compute failedHere.
    pass.outcomes[0].plane = plane(2);
    pass.outcomes[1].feature = failedHere;
    pass.outcomes[1].health = FeatureHealth::error;
  }
  static FacePlane plane(double z) { return {{0, 0, z}, {0, 0, 1}, {1, 0, 0}}; }
  std::string quoted(FeatureId id) { return core::quoted(b.feature(id).name); }
  // Resolves a work plane by raw id with the label "Probe: Plane", the prefix of every refusal
  // below.
  core::Result<FacePlane> of(FeatureId id) { return workGeometry(pass, b.d(), id.value, "Probe: Plane"); }
};

TEST(WorkGeometry, TheLastOutcomeHereWinsOverTheStoredPlane) {
  WorkBench w;
  EXPECT_EQ(ok(w.of(w.computed)), WorkBench::plane(1));
  // Because it has an outcome in this pass, the recomputed plane is served at z = 2 rather than
  // its stored z = 1.
  EXPECT_EQ(ok(w.of(w.recomputed)), WorkBench::plane(2));
  EXPECT_TRUE(w.pass.warnings.empty());
}

TEST(WorkGeometry, FailedHereServesItsLastPlaneWarningOnce) {
  WorkBench w;
  EXPECT_EQ(ok(w.of(w.failedHere)), WorkBench::plane(1));
  // The stored plane is served both times, but the warning is added only once.
  EXPECT_EQ(ok(w.of(w.failedHere)), WorkBench::plane(1));
  EXPECT_EQ(w.pass.warnings, std::vector<std::string>{w.quoted(w.failedHere) + " has an error: it is used as it was"});
}

TEST(WorkGeometry, RefusesWithoutAPlaneToServe) {
  WorkBench w;
  const struct {
    FeatureId feature;
    std::string says;
  } cases[] = {
      {w.later, " comes later in the timeline"},
      {w.suppressed, " is suppressed"},
      {w.failedBlank, " has an error"},
      {w.neverComputed, " has not been computed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectRefusal(w.of(c.feature), core::code::refused, "Probe: Plane: " + w.quoted(c.feature) + c.says);
  }
  // None of the refusals adds a warning.
  EXPECT_TRUE(w.pass.warnings.empty());
}

TEST(InputPlane, OriginAndWorkPlanesComeIntoTheFeaturesComponent) {
  InputsBench b;
  const ComponentId part = b.bench.component("Part", turnedAndLifted());
  const FeatureId work = b.add("work_plane", {{"offset", std::string("3 mm")}});
  std::vector<FacePlane> got;
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    // Cleared first so that a compute run again does not leave duplicates in the list.
    got.clear();
    for (std::uint64_t id : {b.origin(b.root(), kXY), b.origin(part, kXZ), work.value})
      got.push_back(ok(c.inputPlane(id, "plane")));
    return true;
  };
  EXPECT_EQ(b.run(b.add("probe")).health, FeatureHealth::ok);
  ASSERT_EQ(got.size(), 3u);
  expectPlane(got[0], {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  // The part's XZ plane, normal +y and x along x, turned to normal -x and x along +y.
  expectPlane(got[1], {{0, 0, 5}, {-1, 0, 0}, {0, 1, 0}});
  expectPlane(got[2], {{0, 0, 3}, {0, 0, 1}, {1, 0, 0}});
}

TEST(InputPlane, AWorkPlaneFailingNowIsUsedAsItWasWithOneWarning) {
  InputsBench b;
  const FeatureId work = b.add("work_plane", {{"offset", std::string("3 mm")}});
  FacePlane got;
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    (void)c.inputPlane(work.value, "plane");
    got = ok(c.inputPlane(work.value, "plane"));
    return true;
  };
  const FeatureId probe = b.add("probe");
  EXPECT_EQ(b.run(probe).health, FeatureHealth::ok);
  // With "broken" set and every feature forced to recompute, the work plane fails. The probe still
  // receives its last plane at z = 3 and ends with a warning.
  setInput(b.d(), work, "broken", true);
  const Feature& f = b.run(probe, {.forceAll = true});
  EXPECT_EQ(b.feature(work).health, FeatureHealth::error);
  expectPlane(got, {{0, 0, 3}, {0, 0, 1}, {1, 0, 0}});
  EXPECT_EQ(f.health, FeatureHealth::warning);
  EXPECT_EQ(f.message, core::quoted(b.feature(work).name) + " has an error: it is used as it was");
}

TEST(InputPlane, RepetitionCarriesPlanesButIdsOfOtherKindsAreNotFound) {
  InputsBench b;
  const BodyId body = addBody(b.d(), b.root(), box(1));
  FacePlane moved;
  core::Result<FacePlane> wrong = core::refused("not run");
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    // A body id is not a plane, so resolving it as one gives notFound.
    wrong = c.inputPlane(body.value, "plane");
    // While repeating, each resolved plane is moved by the repetition: the root XY plane comes out
    // with its origin at (10, 0, 0).
    c.pass().repetition = math::Matrix4::translation({10, 0, 0});
    c.pass().repeating = true;
    moved = ok(c.inputPlane(b.origin(b.root(), kXY), "plane"));
    c.pass().repeating = false;
    return true;
  };
  b.run(b.add("probe"));
  expectPlane(moved, {{10, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  expectRefusal(wrong, core::code::notFound, "Probe: Plane: the plane it was given is no longer in the design");
}

TEST(InputAxis, SketchLinesOriginAndWorkAxes) {
  InputsBench b;
  const FeatureId sketch = ok(b.d().addSketch(b.root(), b.origin(b.root(), kXY), ""));
  // The lines are 1 long (along y), 1e-13 long (too short to have a direction), and 5e-11 long
  // along (4, -3), which resolves to (0.8, -0.6). The circle cannot serve as an axis.
  const Ids lines = putEntities(b.d(), sketch,
                                {sketch::Line{{1, 2}, {1, 3}}, sketch::Line{{1, 2}, {1, 2 + 1e-13}},
                                 sketch::Line{{1, 2}, {1 + 4e-11, 2 - 3e-11}}, sketch::Circle{{0, 0}, 1}});
  const FeatureId work = b.add("work_axis", {{"offset", std::string("4 mm")}});
  const BodyId body = addBody(b.d(), b.root(), box(1));
  const struct {
    std::uint64_t id;
    AxisLine axis;
    int code;
    std::string says;
  } cases[] = {
      {lines[0], {{1, 2, 0}, {0, 1, 0}}, 0, ""},
      {lines[1], {}, core::code::refused, "Probe: Axis has no direction"},
      // Shorter than normalized() takes, long enough to have a direction.
      {lines[2], {{1, 2, 0}, {0.8, -0.6, 0}}, 0, ""},
      {lines[3], {}, core::code::refused, "Probe: Axis: the sketch entity is a circle, not a line"},
      {b.origin(b.root(), kYAxis), {{0, 0, 0}, {0, 1, 0}}, 0, ""},
      {work.value, {{0, 0, 4}, {0, 0, 1}}, 0, ""},
      {body.value, {}, core::code::notFound, "Probe: Axis: the axis it was given is no longer in the design"},
  };
  std::vector<core::Result<AxisLine>> got;
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    // All cases are resolved in one compute, and the results are checked afterwards in the same
    // order.
    for (const auto& k : cases) got.push_back(c.inputAxis(k.id, "axis"));
    return true;
  };
  b.run(b.add("probe"));
  ASSERT_EQ(got.size(), std::size(cases));
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    if (cases[i].code) {
      expectRefusal(got[i], cases[i].code, cases[i].says);
      continue;
    }
    ASSERT_FALSE(core::isError(got[i])) << core::errorOf(got[i]).message;
    expectNear(core::valueOf(got[i]).origin, cases[i].axis.origin, "origin");
    // The direction is compared to 1e-9 but must be of unit length to 1e-12, so a short line must
    // still come back fully normalized.
    expectNear(core::valueOf(got[i]).direction, cases[i].axis.direction, "direction", 1e-9);
    EXPECT_NEAR(core::valueOf(got[i]).direction.length(), 1, 1e-12);
  }
}

TEST(InputPoint, PointsOfPlacedComponentsComeWhereTheyArePlaced) {
  InputsBench b;
  const ComponentId part = b.bench.component("Part", turnedAndLifted());
  const auto [sketch, made] = sketchWith(b, part, [](sketch::Sketch& s) {
    return Ids{ok(s.addEntity(sketch::Point{{1, 0}}, false)), ok(s.addEntity(sketch::Line{{0, 0}, {1, 1}}, false))};
  });
  const FeatureId work = b.add("work_point", {{"offset", std::string("2 mm")}}, part);
  const struct {
    std::uint64_t id;
    math::Vector3 point;
    int code;
    std::string says;
  } cases[] = {
      {made[0], {0, 1, 5}, 0, ""},
      {made[1], {}, core::code::refused, "Probe: Point: the sketch entity is a line, not a point"},
      {b.origin(part, kOriginPoint), {0, 0, 5}, 0, ""},
      {work.value, {0, 0, 7}, 0, ""},
      {sketch.value, {}, core::code::notFound, "Probe: Point: the point it was given is no longer in the design"},
  };
  std::vector<core::Result<math::Vector3>> got;
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    got.clear();
    for (const auto& k : cases) got.push_back(c.inputPoint(k.id, "point"));
    return true;
  };
  b.run(b.add("probe"));
  ASSERT_EQ(got.size(), std::size(cases));
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    if (cases[i].code)
      expectRefusal(got[i], cases[i].code, cases[i].says);
    else
      expectNear(ok(got[i]), cases[i].point, "point");
  }
}

TEST(InputSketch, RefusesSketchesItCannotUse) {
  InputsBench b;
  const FeatureId hidden = ok(b.d().addSketch(b.root(), b.origin(b.root(), kXY), ""));
  b.d().setFeatureSuppressed(hidden, true);
  const FeatureId maker = b.add("maker");
  const FeatureId probe = b.add("probe");
  const FeatureId later = ok(b.d().addSketch(b.root(), b.origin(b.root(), kXY), ""));
  std::vector<core::Result<RegenContext::InputSketch>> got;
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    // Each sketch fails for a different reason. later comes after the probe, hidden is suppressed,
    // and maker is not a sketch at all, which gives notFound.
    for (FeatureId id : {later, hidden, maker}) got.push_back(c.inputSketch(id.value, "sketch"));
    return true;
  };
  b.run(probe);
  ASSERT_EQ(got.size(), 3u);
  expectRefusal(got[0], core::code::refused,
                "Probe: Sketch: " + core::quoted(b.feature(later).name) + " comes later in the timeline");
  expectRefusal(got[1], core::code::refused,
                "Probe: Sketch: " + core::quoted(b.feature(hidden).name) + " is suppressed");
  expectRefusal(got[2], core::code::notFound, "Probe: Sketch: its sketch is no longer in the design");
}

TEST(InputEntity, MissingEntitiesAreNotFound) {
  InputsBench b;
  const auto [sketch, made] = sketchWith(b, b.root(), [](sketch::Sketch& s) {
    return Ids{ok(s.addEntity(sketch::Point{{1, 0}}, false))};
  });
  std::vector<core::Result<RegenContext::InputEntity>> got;
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    got.push_back(c.inputEntity(made[0], "point"));
    got.push_back(c.inputEntity(987654, "point"));
    // The sketch as computed here has lost the entity.
    FeatureOutcome emptied;
    emptied.feature = sketch;
    emptied.health = FeatureHealth::ok;
    emptied.sketch = std::make_shared<const sketch::Sketch>();
    // Outcomes are consulted before the stored sketch, so the emptied sketch added here hides the
    // entity. The refusal then names the sketch.
    c.pass().outcomes.push_back(emptied);
    got.push_back(c.inputEntity(made[0], "point"));
    // The outcome is removed again so that the rest of the pass sees the sketch as stored.
    c.pass().outcomes.pop_back();
    return true;
  };
  b.run(b.add("probe"));
  ASSERT_EQ(got.size(), 3u);
  const RegenContext::InputEntity& found = ok(got[0]);
  EXPECT_EQ(found.entity.id, made[0]);
  EXPECT_EQ(found.sketch.id, sketch);
  EXPECT_EQ(found.sketch.sketch.get(), b.d().findSketch(sketch));
  expectRefusal(got[1], core::code::notFound,
                "Probe: Point: the sketch entity it was given is no longer in the design");
  expectRefusal(got[2], core::code::notFound,
                "Probe: Point: the sketch entity it was given is no longer in " + core::quoted(b.feature(sketch).name));
}

TEST(InputSketch, ASketchOfAPlacedComponentHasItsFrameCarried) {
  InputsBench b;
  const ComponentId part = b.bench.component("Part", turnedAndLifted());
  const auto [sketch, made] = sketchWith(b, part, [](sketch::Sketch& s) {
    return Ids{ok(s.addEntity(sketch::Point{{1, 0}}, false))};
  });
  RegenContext::InputSketch got;
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    got = ok(c.inputSketch(sketch.value, "sketch"));
    return true;
  };
  b.run(b.add("probe"));
  EXPECT_EQ(got.id, sketch);
  EXPECT_EQ(got.sketch.get(), b.d().findSketch(sketch));
  // The frame is carried like the component: x turns to +y, y turns to -x, the normal stays +z,
  // and the origin is lifted to z = 5.
  expectNear(got.frame.origin, {0, 0, 5}, "origin");
  expectNear(got.frame.x, {0, 1, 0}, "x");
  expectNear(got.frame.y, {-1, 0, 0}, "y");
  expectNear(got.frame.normal, {0, 0, 1}, "normal");
}

TEST(InputSketch, ReadingAnotherComponentsSketchRedoesTheWholeTimelineAsOneWorkItem) {
  InputsBench b;
  const ComponentId first = b.bench.component("First");
  const ComponentId second = b.bench.component("Second");
  const auto [sketch, made] = sketchWith(b, first, [](sketch::Sketch& s) {
    return Ids{ok(s.addEntity(sketch::Point{{1, 0}}, false))};
  });
  b.add("maker", {}, first);
  math::Vector3 got;
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    got = ok(c.inputPoint(made[0], "point"));
    return true;
  };
  const FeatureId probe = b.add("probe", {}, second);
  // Without looking inside the computes, the two components split into two work items.
  ASSERT_EQ(splitIntoWorkItems(b.d(), {.threads = 2}, true).size(), 2u);
  const RegenReport report = regenerate(b.d(), {.threads = 2});
  // Reading a point from another component's sketch makes regeneration run the whole timeline
  // again as one work item, and the probe still gets the point.
  EXPECT_EQ(report.workItems, 1u);
  EXPECT_EQ(report.errors, 0u);
  EXPECT_EQ(b.feature(probe).health, FeatureHealth::ok);
  // First is not placed, so the sketch point (1, 0) stays at (1, 0, 0).
  expectNear(got, {1, 0, 0}, "point");
}

TEST(InputProfiles, RegionsPartlyGoneGiveTheRestWithAWarning) {
  InputsBench b;
  const auto [sketch, circles] = sketchWith(b, b.root(), [](sketch::Sketch& s) {
    return Ids{ok(s.addEntity(sketch::Circle{{0, 0}, 1}, false)), ok(s.addEntity(sketch::Circle{{5, 0}, 1}, false)),
               ok(s.addEntity(sketch::Circle{{10, 0}, 1}, false))};
  });
  std::vector<ProfileRef> refs;
  // Each of the three separate circles bounds one region, and each gets a reference by index.
  for (std::size_t i = 0; i < 3; ++i) refs.push_back(ok(b.d().profileRefOf(sketch, i)));
  core::Result<std::vector<RegenContext::InputProfile>> got = core::refused("not run");
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    got = c.inputProfiles("profiles");
    return true;
  };
  const FeatureId probe = b.add("probe", {{"profiles", refs}});
  auto remove = [&](std::uint64_t circle) {
    (void)ok(b.d().editSketch(sketch, [&](sketch::Sketch& s) { return s.removeEntity(circle); }));
  };

  EXPECT_EQ(b.run(probe).health, FeatureHealth::ok);
  ASSERT_EQ(ok(got).size(), 3u);
  EXPECT_EQ(ok(got)[2].sketchId, sketch);
  EXPECT_EQ(ok(got)[2].sketch.get(), b.d().findSketch(sketch));
  EXPECT_EQ(ok(got)[2].region.key().sides, refs[2].key.sides);

  remove(circles[1]);
  const Feature& some = b.run(probe);
  // Removing the middle circle leaves two regions, and the remaining references keep their order:
  // regions 0 and 2.
  ASSERT_EQ(ok(got).size(), 2u);
  EXPECT_EQ(ok(got)[0].region.key().sides, refs[0].key.sides);
  EXPECT_EQ(ok(got)[1].region.key().sides, refs[2].key.sides);
  EXPECT_EQ(some.health, FeatureHealth::warning);
  // The feature keeps working with a warning that counts the missing regions: 1 of 3.
  EXPECT_EQ(some.message, "Probe: Profiles: 1 of its 3 regions are no longer there; the rest are used");

  remove(circles[0]);
  remove(circles[2]);
  b.run(probe);
  // With every circle gone, no region is left, so the input is refused as notFound instead of
  // giving a warning.
  expectRefusal(got, core::code::notFound,
                "Probe: Profiles: " + core::quoted(b.feature(sketch).name) +
                    ": the profile is no longer there: no region is bounded by those curves in that way");
}

}  // namespace
}  // namespace torv::kest::model
