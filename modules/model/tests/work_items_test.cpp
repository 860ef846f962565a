/*
 * Tests how regenerate() runs each feature's compute and records the outcome on the feature, in
 * the regen report and in the design's cache. Each test builds a design through RegenBench from
 * registered feature types whose compute callbacks succeed, warn, throw, refuse or change bodies.
 * It then checks health, message, the recomputed list and the bodies left behind. Together the
 * tests cover failures, types with no compute, suppression and rollback, frozen results, replaying
 * errors and recomputing only features whose inputs were remade.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "regen_fixtures.hpp"
#include "torv/model/frozen_result.hpp"

namespace torv::kest::model {
namespace {

using testing::addCube;
using testing::Compute;
using testing::joinCube;
using testing::ok;
using testing::RegenBench;
using testing::regenType;
using testing::setInput;
using testing::volumeOf;

using Ids = std::vector<std::uint64_t>;
using Features = std::vector<FeatureId>;

// The shape of the body named by the feature's first output id; outputs.at(0) throws when the
// feature made no body.
const geom::Body& firstMadeBy(const Design& d, FeatureId f) {
  return d.findBody(BodyId(d.feature(f)->outputs.at(0)))->shape;
}

// Each case registers a single type "boom" labelled "Boom", adds one feature of it and regenerates
// once, so the report describes that feature alone.
TEST(RunWorkItem, HealthAndMessageFollowHowTheComputeEnded) {
  const struct {
    const char* what;
    Compute compute;
    FeatureHealth health;
    const char* message;
    std::size_t bodies;  // a failed feature's new bodies are forgotten
  } cases[] = {
      {"succeeds", addCube, FeatureHealth::ok, "", 1},
      {"warns twice",
       [](RegenContext& c) -> core::Result<bool> {
         // Two warnings are joined with "; " into one message, yet the report still counts one
         // warning, because it counts features.
         c.warn("a");
         c.warn("b");
         return addCube(c);
       },
       FeatureHealth::warning, "a; b", 1},
      {"throws a standard exception",
       [](RegenContext& c) -> core::Result<bool> {
         (void)addCube(c);
         // The cube added before the throw is dropped, which is why this case expects 0 bodies.
         throw std::runtime_error("boom");
       },
       FeatureHealth::error, "Boom failed unexpectedly: boom", 0},
      {"throws something else", [](RegenContext&) -> core::Result<bool> { throw 42; }, FeatureHealth::error,
       "Boom failed unexpectedly", 0},
      {"returns an error",
       [](RegenContext& c) -> core::Result<bool> {
         (void)addCube(c);
         // A returned error's message is kept as given, with no label prefixed.
         return core::refused("Boom: no");
       },
       FeatureHealth::error, "Boom: no", 0},
      {"warns, then returns an error",
       [](RegenContext& c) -> core::Result<bool> {
         // Once the compute returns an error, the earlier warning "a" does not appear in the
         // message.
         c.warn("a");
         return core::refused("Boom: no");
       },
       FeatureHealth::error, "Boom: no", 0},
      {"succeeds with a pending error",
       [](RegenContext& c) -> core::Result<bool> {
         c.warn("a");
         // A body without a shape turns a true result into an error, and that error's message
         // replaces the warning.
         c.addBody(geom::Body(), {}, "");
         return true;
       },
       FeatureHealth::error, "Boom made a body with no shape", 0},
      // A returned error is a failure even without a message.
      {"returns an error without a message", [](RegenContext&) -> core::Result<bool> { return core::Error(); },
       FeatureHealth::error, "", 0},
      {"succeeds returning false", [](RegenContext&) -> core::Result<bool> { return false; }, FeatureHealth::ok, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh bench for each case keeps bodies and cache entries from leaking between cases.
    RegenBench b({regenType("boom", "Boom", c.compute)});
    FeatureId id = b.add("boom");
    RegenReport report = regenerate(b.d());
    const Feature& f = *b.d().feature(id);
    EXPECT_EQ(f.health, c.health);
    EXPECT_EQ(f.message, c.message);
    EXPECT_EQ(report.errors, c.health == FeatureHealth::error ? 1u : 0u);
    EXPECT_EQ(report.warnings, c.health == FeatureHealth::warning ? 1u : 0u);
    EXPECT_EQ(report.recomputed, Features{id});
    EXPECT_EQ(b.d().bodies.size(), c.bodies);
    // Failed features are marked computed as well, which is why needsRegen() is false after every
    // case.
    EXPECT_TRUE(b.d().cache.at(id).computed);
    EXPECT_FALSE(b.d().needsRegen());
  }
}

// A default FeatureType has no compute, and a feature whose type key is not registered has none
// either; both end in error with the key quoted.
TEST(RunWorkItem, TypesThatCannotComputeEndInError) {
  FeatureType inert;
  inert.key = "inert";
  inert.label = "Inert";
  RegenBench b({inert, regenType("cube", "Cube", addCube)});
  FeatureId quiet = b.add("inert");
  FeatureId gear = b.add("cube");
  // Changing the type after add() leaves the feature pointing at a key the bench never registered.
  b.d().feature(gear)->type = "gear";
  regenerate(b.d());
  EXPECT_EQ(b.d().feature(quiet)->health, FeatureHealth::error);
  EXPECT_EQ(b.d().feature(quiet)->message, "\"inert\" features cannot be computed by this program");
  EXPECT_EQ(b.d().feature(gear)->message, "\"gear\" features cannot be computed by this program");
}

TEST(RunWorkItem, SuppressedAndRolledBackFeaturesKeepTheirBodiesWithoutShapes) {
  RegenBench b({regenType("cube", "Cube", addCube)});
  FeatureId one = b.add("cube");
  FeatureId two = b.add("cube");
  FeatureId three = b.add("cube");
  regenerate(b.d());
  const Ids made = b.d().feature(one)->outputs;
  // As the timeline edits do: each marks what it changes not computed.
  b.d().feature(one)->suppressed = true;
  b.d().feature(three)->suppressed = true;
  // With the marker on two, both two and three report rolledBack; three is also suppressed, but
  // rollback is the state reported.
  b.d().marker = two;
  for (Feature& f : b.d().features) f.health = FeatureHealth::notComputed;
  RegenReport report = regenerate(b.d());
  EXPECT_EQ(report.recomputed, (Features{one, two, three}));
  EXPECT_EQ(b.d().feature(one)->health, FeatureHealth::suppressed);
  EXPECT_EQ(b.d().feature(two)->health, FeatureHealth::rolledBack);
  EXPECT_EQ(b.d().feature(three)->health, FeatureHealth::rolledBack);
  EXPECT_EQ(b.d().feature(one)->message, "");
  EXPECT_TRUE(b.d().cache.at(one).suppressed);
  // Suppression keeps the output ids, so later features can find these bodies again once the
  // feature is unsuppressed.
  EXPECT_EQ(b.d().feature(one)->outputs, made);
  ASSERT_EQ(b.d().bodies.size(), 3u);
  for (const DesignBody& body : b.d().bodies) EXPECT_TRUE(body.shape.isEmpty());
}

// The type is unregistered, so the stored writes are applied instead of a compute, and the feature
// ends with a warning naming the application and kernel.
TEST(RunWorkItem, AFrozenFeatureKeepsWhatItMadeUnlessSuppressed) {
  RegenBench b({regenType("cube", "Cube", addCube)});
  FeatureId id = b.add("cube");
  b.d().feature(id)->type = "gear";  // not registered: frozen features are not computed
  // The body starts with an empty shape; only the frozen write gives it the 2 mm box.
  const BodyId kept = testing::addBody(b.d(), b.d().root, geom::Body(), id);
  auto frozen = std::make_shared<FrozenResult>();
  frozen->writes = {MadeBody{kept, testing::box(2), {}}};
  frozen->created = {kept};
  frozen->application = "Quorvane 1.2";
  frozen->kernel = "7.6.3";
  b.d().feature(id)->frozen = frozen;
  RegenReport report = regenerate(b.d());
  EXPECT_EQ(report.warnings, 1u);
  EXPECT_EQ(b.d().feature(id)->health, FeatureHealth::warning);
  EXPECT_EQ(b.d().feature(id)->message,
            "frozen: it keeps what it made when the file was saved by Quorvane 1.2 (geometry kernel 7.6.3) and does "
            "not follow its inputs until it is computed again");
  // A box of side 2 gives 2 * 2 * 2 = 8.
  EXPECT_DOUBLE_EQ(volumeOf(b.d().findBody(kept)->shape), 8);
  EXPECT_EQ(b.d().feature(id)->outputs, Ids{kept.value});

  b.d().feature(id)->suppressed = true;
  b.d().feature(id)->health = FeatureHealth::notComputed;
  // Once suppressed, the frozen writes are not applied and the kept body loses its shape.
  regenerate(b.d());
  EXPECT_EQ(b.d().feature(id)->health, FeatureHealth::suppressed);
  EXPECT_TRUE(b.d().findBody(kept)->shape.isEmpty());
}

TEST(RunWorkItem, AFeatureInErrorIsReplayedUntilSomethingItUsesChanges) {
  int computes = 0;
  RegenBench b({regenType("bad", "Bad", [&](RegenContext&) -> core::Result<bool> {
    ++computes;
    return core::refused("Bad: never");
  })});
  FeatureId id = b.add("bad");
  regenerate(b.d());
  // The second run does not call the compute (computes stays 1), yet it still counts the error and
  // keeps its message.
  RegenReport again = regenerate(b.d());
  EXPECT_EQ(computes, 1);
  EXPECT_TRUE(again.recomputed.empty());
  EXPECT_EQ(again.errors, 1u);
  EXPECT_EQ(b.d().feature(id)->message, "Bad: never");
  // Changing an input the feature uses makes it compute again.
  setInput(b.d(), id, "size", std::string("3 mm"));
  regenerate(b.d());
  EXPECT_EQ(computes, 2);
}

TEST(RunWorkItem, LaterFeaturesComputeAgainWhenWhatTheyUseWasRemade) {
  RegenBench b({regenType("cube", "Cube", addCube), regenType("join", "Join", joinCube)});
  FeatureId base = b.add("cube");
  FeatureId joined = b.add("join", {}, {{"x", std::string("5 mm")}});
  FeatureId apart = b.add("cube", {}, {{"x", std::string("50 mm")}});
  // The "after" input names apart's id, so follower is recomputed whenever apart is, as the last
  // check shows.
  FeatureId follower = b.add("cube", {}, {{"x", std::string("80 mm")}, {"after", Ids{apart.value}}});
  regenerate(b.d());
  EXPECT_NEAR(volumeOf(firstMadeBy(b.d(), base)), 1500, 1e-6);

  setInput(b.d(), base, "size", std::string("20 mm"));
  // Only base and the join that works on base's body are recomputed; apart and follower are
  // untouched.
  EXPECT_EQ(regenerate(b.d()).recomputed, (Features{base, joined}));
  EXPECT_NEAR(volumeOf(firstMadeBy(b.d(), base)), 8000, 1e-6);

  setInput(b.d(), joined, "size", std::string("2 mm"));
  // Editing the join alone recomputes nothing before it.
  EXPECT_EQ(regenerate(b.d()).recomputed, Features{joined});

  setInput(b.d(), apart, "size", std::string("2 mm"));
  EXPECT_EQ(regenerate(b.d()).recomputed, (Features{apart, follower}));
}

// Spoil shrinks the base body to a unit box, commits, then refuses. The later Look feature must
// still see the original body, and spoil's cached writes must be empty.
TEST(RunWorkItem, AFailedComputeTakesBackWhatItCommitted) {
  bool seenSpoiled = false;
  RegenBench b({regenType("cube", "Cube", addCube), regenType("join", "Join", joinCube),
                regenType("spoil", "Spoil", [](RegenContext& c) -> core::Result<bool> {
                  const BodyId body = c.componentBodies(c.feature().component).at(0);
                  auto changed = c.modifyBody(body, testing::box(1), {});
                  if (core::isError(changed)) return core::errorOf(changed);
                  // Even committed changes are undone when the compute then returns an error.
                  c.commitChanges();
                  return core::refused("Spoil: gave up");
                }),
                regenType("look", "Look", [&](RegenContext& c) -> core::Result<bool> {
                  const BodyId body = c.componentBodies(c.feature().component).at(0);
                  // A volume of 1 would mean Look saw spoil's box(1) and that the rollback did not
                  // happen.
                  seenSpoiled = volumeOf(*c.currentBody(body)) == 1;
                  return true;
                })});
  FeatureId base = b.add("cube");
  FeatureId spoil = b.add("spoil");
  b.add("look");
  regenerate(b.d());
  EXPECT_EQ(b.d().feature(spoil)->health, FeatureHealth::error);
  EXPECT_FALSE(seenSpoiled);
  // 1000 is the cube's volume before spoil ran.
  EXPECT_DOUBLE_EQ(volumeOf(b.d().findBody(BodyId(b.d().feature(base)->outputs.at(0)))->shape), 1000);
  EXPECT_TRUE(b.d().cache.at(spoil).writes.empty());
}

}  // namespace
}  // namespace torv::kest::model
