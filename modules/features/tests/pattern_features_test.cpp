/*
 * Tests the pattern, circular pattern, path pattern and mirror features, plus cancellation inside
 * `makeInstances`. `PatternBench` registers the model and feature types along with two test types.
 * "block" makes a cube, and "notch" cuts one from the component's first body. Both place their
 * cube's corner through `repeatedPoint`, so a pattern that repeats them moves each copy. A test
 * adds features to the root component, regenerates the whole design, then checks the created
 * bodies, their centroids and volumes. It also checks instance names read from face tags, and the
 * feature's health and message.
 */
#include "torv/features/pattern_features.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regen_pass.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/model/sketch_feature.hpp"

namespace torv::kest::features {
namespace {

using model::BodyId;
using model::FeatureArguments;
using model::FeatureId;
using model::RegenContext;
using testing::Ids;
using testing::ok;
using testing::volumeOf;

// Any missing link gives 0 instead of an error: no input, an input that does not hold alternative
// 1 (a parameter id), or an id with no parameter.
double patternLength(const RegenContext& c, std::string_view key) {
  const model::FeatureInputValue* v = c.feature().inputValue(key);
  const std::uint64_t* id = v ? std::get_if<1>(v) : nullptr;
  const params::Parameter* p = id ? c.design().parameters.findById(*id) : nullptr;
  return p ? p->value.value : 0;
}

// A box of "size" with its corner at (x, 0, z), carried by the repetition.
geom::Body patternBlockOf(const RegenContext& c) {
  geom::Frame at;
  // Only the corner passes through `repeatedPoint`, so each instance shifts or turns the corner
  // while the box keeps its axis-aligned size; y always starts at 0.
  at.origin = c.repeatedPoint({patternLength(c, "x"), 0, patternLength(c, "z")});
  const double s = patternLength(c, "size");
  // With the default size of 2 mm, the centroid sits at the corner plus (1, 1, 1), which the
  // expected centroids below build on.
  return ok(geom::makeBox(at, s, s, s));
}

model::FeatureType patternTestType(std::string key, std::string label, testing::Compute compute) {
  model::FeatureType t;
  t.key = std::move(key);
  t.label = std::move(label);
  // Size defaults to 2 mm, and x and z to 0 mm, so a plain "block" is the 2 mm cube at the origin.
  t.inputs = {model::valueInput("size", "Size", params::kLength, "2 mm"),
              model::valueInput("x", "X", params::kLength, "0 mm"),
              model::valueInput("z", "Z", params::kLength, "0 mm")};
  t.compute = std::move(compute);
  return t;
}

// "block" adds a box; "notch" cuts one from the component's first body.
struct PatternBench {
  // Every type is registered before the design is made from this registry in the constructor.
  model::FeatureRegistry registry;
  std::unique_ptr<model::Design> design;

  // The constructor registers the built-in types first, then the two test types.
  PatternBench() {
    model::registerModelTypes(registry);
    registerFeatures(registry);
    (void)registry.add(patternTestType("block", "Block", [](RegenContext& c) -> core::Result<bool> {
      c.addBody(patternBlockOf(c), {}, "");
      return true;
    }));
    (void)registry.add(patternTestType("notch", "Notch", [](RegenContext& c) -> core::Result<bool> {
      // `at(0)` throws if the component has no body yet, so "notch" needs a body made earlier in
      // the timeline.
      const BodyId first = c.componentBodies(c.feature().component).at(0);
      // The cut is taken from the body as it stands at this point in regeneration, so repeated
      // notches remove material from the already-cut shape.
      auto cut = geom::subtract(*c.currentBody(first), {patternBlockOf(c)}, {});
      if (core::isError(cut)) return core::errorOf(cut);
      return c.modifyBody(first, core::valueOf(cut).body, {});
    }));
    design = std::make_unique<model::Design>(registry);
  }
  // Ids of the root component's origin items. The tests use 0 as the XY plane, 2 as the plane
  // offset along x, and 3, 4 and 5 as the x, y and z directions.
  std::uint64_t origin(int index) { return design->findComponent(design->root)->origin[index]; }
  FeatureId add(std::string_view type, const FeatureArguments& inputs = {}) {
    return ok(design->addFeature(type, design->root, inputs, ""));
  }
  // Regenerates the whole design on one thread by default, then returns the feature's state after
  // it.
  const model::Feature& run(FeatureId id, const model::RegenOptions& options = {.threads = 1}) {
    model::regenerate(*design, options);
    return *design->feature(id);
  }
  // `at` throws for a feature that has not been computed.
  std::vector<BodyId> made(FeatureId id) { return design->cache.at(id).created; }
  const model::DesignBody& body(BodyId id) { return *design->findBody(id); }
  math::Vector3 centroid(BodyId id) { return ok(geom::massProperties(body(id).shape)).centroid; }
  // The instance name in the first face tag of the body ("f9:@2.0:..." gives "2.0").
  std::string instanceOf(BodyId id) {
    const std::string& tag = body(id).naming.faces.at(0).at(0);
    const auto at = tag.find(":@");
    // Takes the text between ":@" and the next colon.
    return tag.substr(at + 2, tag.find(':', at + 2) - at - 2);
  }
};

// The feature's message is printed on failure.
void expectPatternOk(const model::Feature& f) { EXPECT_EQ(f.health, model::FeatureHealth::ok) << f.message; }

void expectPatternFailed(const model::Feature& f, const std::string& message) {
  EXPECT_EQ(f.health, model::FeatureHealth::error);
  EXPECT_EQ(f.message, message);
}

// Count and spacing are expression strings, so invalid values reach the feature and are reported
// as its own errors.
FeatureArguments rowOf(PatternBench& t, FeatureId source, std::string count, std::string spacing, std::string mode) {
  return {{"features", Ids{source.value}},
          {"direction", Ids{t.origin(3)}},
          {"count", std::move(count)},
          {"spacing", std::move(spacing)},
          {"mode", std::move(mode)}};
}

// With count 4 the source counts as instance 0, so three bodies are made, named "1.0" to "3.0".
// With "spacing" each step is 10. With "extent" the 10 mm covers the three steps, giving 10/3, and
// the centroids sit at x = 1 + step × (1, 2, 3).
TEST(PatternFeatures, ARowPlacesItsInstancesAlongTheDirectionInOrder) {
  const struct {
    const char* mode;
    const char* distribution;
    double step;
  } cases[] = {{"identical", "spacing", 10}, {"adjust", "spacing", 10}, {"adjust", "extent", 10.0 / 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.distribution);
    PatternBench t;
    const FeatureId block = t.add("block");
    FeatureArguments row = rowOf(t, block, "4", "10 mm", c.mode);
    row["distribution"] = std::string(c.distribution);
    const FeatureId pattern = t.add("pattern", row);
    expectPatternOk(t.run(pattern));
    const std::vector<BodyId> made = t.made(pattern);
    ASSERT_EQ(made.size(), 3u);
    const char* names[] = {"1.0", "2.0", "3.0"};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(t.instanceOf(made[i]), names[i]);
      testing::expectNear(t.centroid(made[i]), {1 + c.step * static_cast<double>(i + 1), 1, 1}, names[i], 1e-6);
    }
  }
}

// A 3 by 2 grid has six positions minus the source at "0.0", leaving five bodies. The first index
// runs fastest, so the second row comes after the first. The last, "2.1", sits at x = 2 × 10 + 1
// and y = 1 × 5 + 1.
TEST(PatternFeatures, AGridOrdersItsInstancesRowByRow) {
  PatternBench t;
  const FeatureId block = t.add("block");
  FeatureArguments grid = rowOf(t, block, "3", "10 mm", "identical");
  grid["direction2"] = Ids{t.origin(4)};
  grid["count2"] = std::string("2");
  grid["spacing2"] = std::string("5 mm");
  const FeatureId pattern = t.add("pattern", grid);
  expectPatternOk(t.run(pattern));
  std::vector<std::string> names;
  for (BodyId b : t.made(pattern)) names.push_back(t.instanceOf(b));
  EXPECT_EQ(names, (std::vector<std::string>{"1.0", "2.0", "0.1", "1.1", "2.1"}));
  testing::expectNear(t.centroid(t.made(pattern).back()), {21, 6, 1}, "2.1", 1e-6);
}

// Each case fails on its first problem. The 3000-instance total is refused before the zero
// distance in the same case is reported.
TEST(PatternFeatures, CountsAndStepsAreCheckedInOrder) {
  const struct {
    const char* count;
    const char* spacing;
    const char* count2;  // empty: a single row
    const char* message;
  } cases[] = {
      {"1000", "0 mm", "3", "Pattern: more than 2000 instances"},
      {"2.5", "10 mm", "", "Pattern: Count must be a whole number, 1 or more"},
      {"0", "10 mm", "", "Pattern: Count must be a whole number, 1 or more"},
      {"-3", "10 mm", "", "Pattern: Count must be a whole number, 1 or more"},
      {"2001", "10 mm", "", "Pattern: Count is more than 2000"},
      {"2", "0 mm", "", "Pattern: Distance must not be zero"},
      {"2", "10 mm", "2", "Pattern: Distance 2 must not be zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    PatternBench t;
    const FeatureId block = t.add("block");
    FeatureArguments row = rowOf(t, block, c.count, c.spacing, "identical");
    // The second direction and count are added only for the grid cases, and they always come with
    // a zero second distance.
    if (*c.count2) {
      row["direction2"] = Ids{t.origin(4)};
      row["count2"] = std::string(c.count2);
      row["spacing2"] = std::string("0 mm");
    }
    expectPatternFailed(t.run(t.add("pattern", row)), c.message);
  }
}

// A count within a tiny amount of 2 is read as 2, which gives one instance besides the source.
TEST(PatternFeatures, ANearlyWholeCountIsReadAsWhole) {
  PatternBench t;
  const FeatureId pattern = t.add("pattern", rowOf(t, t.add("block"), "2.0000000001", "10 mm", "identical"));
  expectPatternOk(t.run(pattern));
  EXPECT_EQ(t.made(pattern).size(), 1u);
}

TEST(PatternFeatures, ParallelDirectionsAndAnEmptyPatternAreRefused) {
  PatternBench t;
  FeatureArguments parallel = rowOf(t, t.add("block"), "2", "10 mm", "identical");
  // The same direction, even when flipped, is refused: opposite directions count as running the
  // same way.
  parallel["direction2"] = Ids{t.origin(3)};
  parallel["flipped2"] = true;
  parallel["count2"] = std::string("2");
  parallel["spacing2"] = std::string("5 mm");
  expectPatternFailed(t.run(t.add("pattern", parallel)), "Pattern: Direction 2 runs the same way as Direction");
  // An empty source id whose key is then erased leaves neither Features nor Bodies set.
  FeatureArguments empty = rowOf(t, FeatureId(), "2", "10 mm", "identical");
  empty.erase("features");
  expectPatternFailed(t.run(t.add("pattern", empty)), "Pattern: neither Features nor Bodies is set");
}

TEST(PatternFeatures, RepeatedCutsTakeMaterialFromTheBodyAsItIsNow) {
  for (const char* mode : {"identical", "adjust"}) {
    SCOPED_TRACE(mode);
    PatternBench t;
    const FeatureId block = t.add("block", {{"size", std::string("10 mm")}});
    const FeatureId notch = t.add("notch");
    const FeatureId pattern = t.add("pattern", rowOf(t, notch, "3", "3 mm", mode));
    expectPatternOk(t.run(pattern));
    const BodyId plate = t.made(block).at(0);
    // The original notch plus two repeats at 3 mm steps remove three separate 2 mm cubes (8 mm³
    // each) from the 10 mm plate. Nothing new is made.
    EXPECT_NEAR(volumeOf(t.body(plate).shape), 1000 - 3 * 8, 1e-6);
    EXPECT_TRUE(t.made(pattern).empty());
  }
}

TEST(PatternFeatures, CopyingAFeatureThatAddedAndTookAwayDoesBothAtEachInstance) {
  PatternBench t;
  // Joins a 2 mm cube at x = 10 and cuts a 3 mm cube from the far corner.
  ASSERT_FALSE(
      core::isError(t.registry.add(patternTestType("reshape", "Reshape", [](RegenContext& c) -> core::Result<bool> {
        const BodyId first = c.componentBodies(c.feature().component).at(0);
        auto grown = geom::unite({*c.currentBody(first), testing::box({10, 0, 0}, 2)}, {});
        if (core::isError(grown)) return core::errorOf(grown);
        auto cut = geom::subtract(core::valueOf(grown).body, {testing::box({0, 7, 0}, 3)}, {});
        if (core::isError(cut)) return core::errorOf(cut);
        return c.modifyBody(first, core::valueOf(cut).body, {});
      }))));
  const FeatureId block = t.add("block", {{"size", std::string("10 mm")}});
  const FeatureId reshape = t.add("reshape");
  FeatureArguments up = rowOf(t, reshape, "2", "4 mm", "identical");
  // The direction is replaced by origin 5 while the count and spacing of the row are kept.
  up["direction"] = Ids{t.origin(5)};
  const FeatureId pattern = t.add("pattern", up);
  expectPatternOk(t.run(pattern));
  // 1000 + 8 - 27 by the feature, then + 8 - 27 by the instance.
  EXPECT_NEAR(volumeOf(t.body(t.made(block).at(0)).shape), 1000 + 2 * (8 - 27), 1e-6);
  // The joined cube is added to the existing body, not made as a separate one.
  EXPECT_EQ(t.design->bodies.size(), 1u);
}

TEST(PatternFeatures, SkippedInstancesMakeNothingAndTheNextOneFollows) {
  PatternBench t;
  const FeatureId block = t.add("block");
  const FeatureId pattern = t.add("pattern", rowOf(t, block, "4", "10 mm", "identical"));
  // Skipping "2.0" makes no body there, and "3.0" keeps its name instead of being renumbered.
  ASSERT_TRUE(t.design->setInstanceSkipped(pattern, "2.0", true));
  expectPatternOk(t.run(pattern));
  std::vector<std::string> names;
  for (BodyId b : t.made(pattern)) names.push_back(t.instanceOf(b));
  EXPECT_EQ(names, (std::vector<std::string>{"1.0", "3.0"}));
}

TEST(PatternFeatures, RepeatedBodiesAreWrappedInTheirInstanceTags) {
  PatternBench t;
  const FeatureId block = t.add("block");
  // The block is run first so that its body exists and its id can be given as the "bodies" input.
  const BodyId original = [&] {
    t.run(block);
    return t.made(block).at(0);
  }();
  FeatureArguments row = rowOf(t, FeatureId(), "2", "10 mm", "adjust");
  row.erase("features");
  row["bodies"] = Ids{original.value};
  const FeatureId pattern = t.add("pattern", row);
  expectPatternOk(t.run(pattern));
  ASSERT_EQ(t.made(pattern).size(), 1u);
  const model::DesignBody& copy = t.body(t.made(pattern)[0]);
  const std::string wrapped =
      "f" + std::to_string(pattern.value) + ":@1.0:of(" + t.body(original).naming.faces[0][0] + ")";
  EXPECT_EQ(copy.naming.faces[0][0], wrapped);
}

TEST(PatternFeatures, ACircularPatternTurnsRoundItsAxis) {
  const struct {
    const char* angle;  // empty: unset
    double degrees[3];
  } cases[] = {{"", {90, 180, 270}}, {"90 deg", {30, 60, 90}}, {"-90 deg", {-30, -60, -90}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    PatternBench t;
    // The block starts at x = 9, so its centroid (10, 1, 1) is at radius √101 and angle atan2(1,
    // 10) about the z axis.
    const FeatureId block = t.add("block", {{"x", std::string("9 mm")}});
    FeatureArguments round{{"features", Ids{block.value}},
                           {"axis", Ids{t.origin(5)}},
                           {"count", std::string("4")},
                           {"mode", std::string("identical")}};
    if (*c.angle) round["angle"] = std::string(c.angle);
    const FeatureId pattern = t.add("circular_pattern", round);
    expectPatternOk(t.run(pattern));
    const std::vector<BodyId> made = t.made(pattern);
    ASSERT_EQ(made.size(), 3u);
    const double radius = std::hypot(10.0, 1.0);
    const double start = std::atan2(1.0, 10.0);
    for (std::size_t i = 0; i < 3; ++i) {
      const double a = start + c.degrees[i] * M_PI / 180;
      testing::expectNear(t.centroid(made[i]), {radius * std::cos(a), radius * std::sin(a), 1}, "instance", 1e-6);
    }
  }
}

TEST(PatternFeatures, ACircularPatternOverNoAngleIsRefused) {
  PatternBench t;
  const FeatureId pattern = t.add("circular_pattern", {{"features", Ids{t.add("block").value}},
                                                       {"axis", Ids{t.origin(5)}},
                                                       {"count", std::string("3")},
                                                       {"angle", std::string("0 deg")}});
  expectPatternFailed(t.run(pattern), "Circular Pattern: Angle must not be zero");
}

// A sketch on the XY plane holding what `draw` adds; the ids it returns.
std::vector<std::uint64_t> patternPath(PatternBench& t,
                                       const std::function<std::vector<std::uint64_t>(sketch::Sketch&)>& draw) {
  // Origin 0 is the XY plane, so sketch coordinates become model x and y with z = 0.
  const FeatureId s = ok(t.design->addSketch(t.design->root, t.origin(0), ""));
  std::vector<std::uint64_t> made;
  (void)ok(t.design->editSketch(s, [&](sketch::Sketch& k) -> core::Result<bool> {
    made = draw(k);
    return true;
  }));
  return made;
}

// With count 5 and "extent", the open 100 mm line takes steps of 25, ending on the far end. The
// closed 100 mm square takes steps of 20, since a fifth step would land back on the start.
TEST(PatternFeatures, APathPatternSpreadsOverAnOpenOrAClosedPath) {
  const struct {
    bool closed;
    double at[4];
  } cases[] = {{false, {25, 50, 75, 100}}, {true, {20, 40, 60, 80}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closed);
    PatternBench t;
    const FeatureId block = t.add("block");
    // Along x, or round a 25 mm square from its corner.
    const std::vector<std::uint64_t> path = patternPath(t, [&](sketch::Sketch& k) {
      if (!c.closed) return Ids{testing::draw(k, sketch::Line{{0, 0}, {100, 0}})};
      return testing::rectangle(k, 0, 0, 25, 25);
    });
    const FeatureId pattern = t.add("path_pattern", {{"features", Ids{block.value}},
                                                     {"path", path},
                                                     {"count", std::string("5")},
                                                     {"distribution", std::string("extent")},
                                                     {"mode", std::string("identical")}});
    expectPatternOk(t.run(pattern));
    const std::vector<BodyId> made = t.made(pattern);
    ASSERT_EQ(made.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      const double d = c.at[i];
      // Without an orientation each copy is only moved. For the square the centroid follows its
      // sides in turn: along x to 25, up y to 50, back along x to 75, then down to 100.
      const math::Vector3 want = !c.closed ? math::Vector3{1 + d, 1, 1}
                                 : d <= 25 ? math::Vector3{1 + d, 1, 1}
                                 : d <= 50 ? math::Vector3{26, 1 + d - 25, 1}
                                 : d <= 75 ? math::Vector3{1 + 75 - d, 26, 1}
                                           : math::Vector3{1, 1 + 100 - d, 1};
      testing::expectNear(t.centroid(made[i]), want, "instance", 1e-6);
    }
  }
}

// Spacing 60 puts instance 1 at 60 and instance 2 at 120, past the 100 mm line; the message names
// the first instance that does not fit.
TEST(PatternFeatures, APathPatternRefusesInstancesPastItsEnd) {
  PatternBench t;
  const FeatureId block = t.add("block");
  const std::vector<std::uint64_t> path = patternPath(t, [](sketch::Sketch& k) {
    return Ids{testing::draw(k, sketch::Line{{0, 0}, {100, 0}})};
  });
  FeatureArguments along{{"features", Ids{block.value}},
                         {"path", path},
                         {"count", std::string("3")},
                         {"spacing", std::string("60 mm")},
                         {"mode", std::string("identical")}};
  const FeatureId pattern = t.add("path_pattern", along);
  expectPatternFailed(t.run(pattern), "Path Pattern: instance 2 is beyond the end of the path");
  // The same inputs with zero spacing, added as a separate feature.
  const FeatureId zero = t.add("path_pattern", [&] {
    FeatureArguments a = along;
    a["spacing"] = std::string("0 mm");
    return a;
  }());
  expectPatternFailed(t.run(zero), "Path Pattern: Distance must be more than zero");
}

TEST(PatternFeatures, TurningWithAQuarterArcTurnsTheInstanceAQuarter) {
  PatternBench t;
  // A 2 x 2 x 2 block at (10, 0, 0) to (12, 2, 2); the arc from (10, 0) round
  // the origin to (0, 10).
  const FeatureId block = t.add("block", {{"x", std::string("10 mm")}});
  const std::vector<std::uint64_t> path = patternPath(t, [](sketch::Sketch& k) {
    return Ids{testing::draw(k, sketch::Arc{{0, 0}, 10, 0, M_PI / 2})};
  });
  // With "path" orientation each copy also turns with the path's tangent. From the arc's start at
  // (10, 0) to its end at (0, 10) the tangent turns from +y to -x: a quarter turn.
  const FeatureId pattern = t.add("path_pattern", {{"features", Ids{block.value}},
                                                   {"path", path},
                                                   {"count", std::string("2")},
                                                   {"distribution", std::string("extent")},
                                                   {"orientation", std::string("path")},
                                                   {"mode", std::string("identical")}});
  expectPatternOk(t.run(pattern));
  ASSERT_EQ(t.made(pattern).size(), 1u);
  // Moved to (0, 10) and turned by 90 degrees about +z there.
  testing::expectNear(t.centroid(t.made(pattern)[0]), {-1, 11, 1}, "turned", 1e-6);
}

TEST(PatternFeatures, AMirrorReflectsABodyInAPlaneAsANewBody) {
  PatternBench t;
  // An offset of 5 mm from origin 0 gives the plane z = 5.
  const FeatureId plane =
      t.add("work_plane",
            {{"method", std::string("offset")}, {"planes", Ids{t.origin(0)}}, {"distance", std::string("5 mm")}});
  const FeatureId block = t.add("block", {{"z", std::string("1 mm")}});
  const FeatureId mirror = t.add("mirror", {{"features", Ids{block.value}}, {"plane", Ids{plane.value}}});
  expectPatternOk(t.run(mirror));
  ASSERT_EQ(t.made(mirror).size(), 1u);
  const BodyId copy = t.made(mirror)[0];
  // z -> 10 - z: the block from 1 to 3 goes to 7 to 9.
  testing::expectNear(t.centroid(copy), {1, 1, 8}, "mirrored", 1e-6);
  EXPECT_NEAR(volumeOf(t.body(copy).shape), 8, 1e-6);
  // Every face tag of the mirrored body carries "@m:".
  for (const model::TagList& tags : t.body(copy).naming.faces)
    for (const std::string& tag : tags) EXPECT_NE(tag.find("@m:"), std::string::npos) << tag;
}

TEST(PatternFeatures, AMirrorJoinsATouchingBodyIntoOne) {
  PatternBench t;
  const FeatureId block = t.add("block");
  t.run(block);
  const BodyId original = t.made(block).at(0);
  // The YZ plane through x = 2: the block's right face.
  const FeatureId plane =
      t.add("work_plane",
            {{"method", std::string("offset")}, {"planes", Ids{t.origin(2)}}, {"distance", std::string("2 mm")}});
  const FeatureId mirror =
      t.add("mirror", {{"bodies", Ids{original.value}}, {"plane", Ids{plane.value}}, {"join", true}});
  // With "join" the copy merges into the original: volume 8 + 8 = 16 and no new body.
  expectPatternOk(t.run(mirror));
  EXPECT_TRUE(t.made(mirror).empty());
  EXPECT_NEAR(volumeOf(t.body(original).shape), 16, 1e-6);
  EXPECT_EQ(t.design->bodies.size(), 1u);
}

TEST(PatternFeatures, AMirrorInAFaceIgnoresWhichWayTheFacePoints) {
  // Slabs whose top (normal +z) and bottom (normal -z) faces lie at z = 5.
  for (const char* slabZ : {"3 mm", "5 mm"}) {
    SCOPED_TRACE(slabZ);
    PatternBench t;
    // At z = 3 the slab's top face lies on z = 5; at z = 5 its bottom face does. Either way the
    // mirror face is the same plane, facing opposite ways.
    const FeatureId slab = t.add("block", {{"x", std::string("20 mm")}, {"z", std::string(slabZ)}});
    const FeatureId block = t.add("block", {{"z", std::string("1 mm")}});
    t.run(block);
    const BodyId slabBody = t.made(slab).at(0);
    model::SubshapeName face;
    for (int i = 0; i < t.body(slabBody).shape.faceCount(); ++i) {
      const geom::FaceGeometry g = ok(geom::faceGeometry(t.body(slabBody).shape, i));
      // Keeps the face whose axis is ±z and whose origin lies at z = 5; if none is found the name
      // stays empty and the assert below stops the case.
      if (std::abs(std::abs(g.axis.z) - 1) < 1e-9 && std::abs(g.origin.z - 5) < 1e-9)
        face = ok(t.design->nameSubshape(slabBody, 0, i));
    }
    ASSERT_FALSE(face.tags.empty());
    const FeatureId mirror =
        t.add("mirror", {{"features", Ids{block.value}}, {"plane_face", std::vector<model::SubshapeName>{face}}});
    expectPatternOk(t.run(mirror));
    ASSERT_EQ(t.made(mirror).size(), 1u);
    testing::expectNear(t.centroid(t.made(mirror)[0]), {1, 1, 8}, "mirrored", 1e-6);
  }
}

TEST(PatternFeatures, AMirroredCutIsCutAgainOnTheOtherSide) {
  PatternBench t;
  // A 10 mm plate with the 2 mm notch at its origin corner; the mirror plane is at x = 5.
  const FeatureId block = t.add("block", {{"size", std::string("10 mm")}});
  const FeatureId notch = t.add("notch");
  const FeatureId plane =
      t.add("work_plane",
            {{"method", std::string("offset")}, {"planes", Ids{t.origin(2)}}, {"distance", std::string("5 mm")}});
  const FeatureId mirror = t.add("mirror", {{"features", Ids{notch.value}}, {"plane", Ids{plane.value}}});
  expectPatternOk(t.run(mirror));
  const geom::Body& plate = t.body(t.made(block).at(0)).shape;
  // The mirrored notch removes the corner from 8 to 10 in x, so two 8 mm³ cubes are gone and the
  // centroid stays at x = 5.
  EXPECT_NEAR(volumeOf(plate), 1000 - 2 * 8, 1e-6);
  // The second notch takes the corner at x = 10: the centroid stays mid-way.
  EXPECT_NEAR(ok(geom::massProperties(plate)).centroid.x, 5, 1e-6);

  // "m" names the mirror's single instance; skipping it leaves only the first notch.
  ASSERT_TRUE(t.design->setInstanceSkipped(mirror, "m", true));
  expectPatternOk(t.run(mirror));
  EXPECT_NEAR(volumeOf(t.body(t.made(block).at(0)).shape), 1000 - 8, 1e-6);
}

// What a feature that makes three instances of its bodies saw.
struct PatternCancelProbe {
  // Set only while the probe computes, so the cancel callback can reach the pass in progress and
  // sees nothing outside it.
  RegenContext* live = nullptr;
  bool succeeded = false;
  // The number of bodies created in the pass when `makeInstances` returned.
  std::size_t made = 0;
};

TEST(PatternFeatures, CancellingBetweenInstancesKeepsTheEarlierOnesAndSucceeds) {
  PatternCancelProbe probe;
  PatternBench t;
  model::FeatureType type;
  type.key = "probe";
  type.label = "Probe";
  type.inputs = repeatInputs(false);
  type.compute = [&](RegenContext& c) -> core::Result<bool> {
    probe.live = &c;
    std::vector<Instance> instances;
    // Three instances moved 10, 20 and 30 along x, named "1" to "3".
    for (int i = 1; i <= 3; ++i) instances.push_back({math::Matrix4::translation({10.0 * i, 0, 0}), std::to_string(i)});
    auto done = makeInstances(c, instances, true, false);
    probe.succeeded = !core::isError(done);
    probe.made = c.pass().result.created.size();
    probe.live = nullptr;
    return done;
  };
  ASSERT_FALSE(core::isError(t.registry.add(type)));
  const FeatureId block = t.add("block");
  t.run(block);
  t.add("probe", {{"bodies", Ids{t.made(block).at(0).value}}});
  model::RegenOptions options{.threads = 1};
  // Asked for after every instance: stop once the first one is there.
  options.cancel = [&] { return probe.live && !probe.live->pass().result.created.empty(); };
  model::regenerate(*t.design, options);
  // Stopping between instances is not an error: the probe succeeds and keeps the one body already
  // made.
  EXPECT_TRUE(probe.succeeded);
  EXPECT_EQ(probe.made, 1u);
}

TEST(PatternFeatures, AMirrorNeedsOnePlane) {
  PatternBench t;
  const FeatureId block = t.add("block");
  // A missing plane is reported even though features are given; with a plane but no source, the
  // source message is reported instead.
  expectPatternFailed(t.run(t.add("mirror", {{"features", Ids{block.value}}})), "Mirror: Plane is not set");
  expectPatternFailed(t.run(t.add("mirror", {{"plane", Ids{t.origin(0)}}})),
                      "Mirror: neither Features nor Bodies is set");
}

}  // namespace
}  // namespace torv::kest::features
