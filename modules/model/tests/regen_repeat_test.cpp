/*
 * Tests features that compute other features again under a transform. repeatTwice calls again on
 * each "after" source at 20 and 40 mm along x, labelling the instances "1" and "2", and
 * repeatCarriedCube places its cube through repeatedPoint so it lands where the instance carries
 * it. RepeatBench registers a plain cube, two repeaters, and two sources that misbehave only when
 * repeated, which they detect by repeatedPoint of the origin having a nonzero x. Other tests check
 * how markInstance and instanceTag give each instance's face tags an "@label" mark, and how
 * sourceBodies reports each body before and after a source ran.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "regen_fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::Compute;
using testing::ok;
using testing::RegenBench;
using testing::regenType;
using testing::volumeOf;

using Ids = std::vector<std::uint64_t>;

// A cube of "size" at "x", carried by the repetition in progress.
core::Result<bool> repeatCarriedCube(RegenContext& c) {
  // Inside instance i the corner moves 20*i mm, so a default cube's centroid x goes from 5 to 25
  // and 45.
  const math::Vector3 corner = c.repeatedPoint({testing::lengthOf(c, "x"), 0, 0});
  geom::Frame at;
  at.origin = corner;
  const double s = testing::lengthOf(c, "size");
  c.addBody(ok(geom::makeBox(at, s, s, s)), {}, "");
  return true;
}

// Computes every "after" feature again twice, moved 20 and 40 mm along x, as
// instances "1" and "2".
core::Result<bool> repeatTwice(RegenContext& c) {
  // The first failure of either instance stops the loop and becomes this feature's result.
  for (std::uint64_t source : c.ids("after"))
    for (int i = 1; i <= 2; ++i) {
      // Instance i uses a translation of 20*i along x and the text of i as its label, which
      // appears in face tags as "@1" and "@2".
      auto done = c.again(FeatureId(source), "after", math::Matrix4::translation({20.0 * i, 0, 0}), std::to_string(i));
      if (core::isError(done)) return done;
    }
  return true;
}

struct RepeatBench {
  RegenBench bench;
  // outer and inner share repeatTwice, so making inner the source of outer nests one repeat inside
  // another, which the tests expect to be refused.
  RepeatBench()
      : bench({regenType("cube", "Cube", repeatCarriedCube), regenType("outer", "Outer", repeatTwice),
               regenType("inner", "Inner", repeatTwice),
               regenType("shy", "Shy",
                         [](RegenContext& c) -> core::Result<bool> {
                           // Only the repeated computation adds an empty body.
                           if (c.repeatedPoint({}).x != 0) c.addBody(geom::Body(), {}, "");
                           return repeatCarriedCube(c);
                         }),
               regenType("throws", "Throws", [](RegenContext& c) -> core::Result<bool> {
                 // Throws only in the repeated computation, so the exception is raised while outer
                 // is in the middle of repeating.
                 if (c.repeatedPoint({}).x != 0) throw std::runtime_error("boom");
                 return repeatCarriedCube(c);
               })}) {}
  FeatureId add(std::string_view type, const Ids& after = {}) {
    // An empty list leaves the optional "after" unset.
    return bench.add(type, {}, after.empty() ? FeatureArguments{} : FeatureArguments{{"after", after}});
  }
  const Feature& run(FeatureId id) {
    regenerate(bench.d());
    return *bench.d().feature(id);
  }
  const DesignBody& body(BodyId id) { return *bench.d().findBody(id); }
};

// markInstance inserts "@label:" after "f<id>:" only where that prefix names feature 12 exactly,
// starts a word and is not already followed by a mark. So "xf12", "_f12", "f120" and an "@1" tag
// stay as they are, each nested mark inside join(...) is marked, and an empty tag stays empty.
TEST(RegenRepeat, MarkInstanceLabelsOnlyWordLeadingUnlabelledMarks) {
  const struct {
    const char* tag;
    const char* marked;
  } cases[] = {
      {"f12:face#2", "f12:@3:face#2"},
      {"f12:@1:face#2", "f12:@1:face#2"},
      {"xf12:face#2", "xf12:face#2"},
      {"_f12:face#2", "_f12:face#2"},
      {"f120:face#2", "f120:face#2"},
      {"f12:", "f12:@3:"},
      {"f12:join(f12:side:1|f7:top)", "f12:@3:join(f12:@3:side:1|f7:top)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(markInstance(c.tag, FeatureId(12), "3"), c.marked) << c.tag;
}

TEST(RegenRepeat, InstanceTagTakesOverTheSourcesMarksAndLabelsThem) {
  RegenBench bench({});
  Feature current;
  current.id = FeatureId(40);
  RegenOptions options;
  RegenShared shared;
  // The context sits on a bare pass whose only set member is the current feature; its id 40 is
  // what instanceTag writes in place of the source's 12.
  RegenPass pass(bench.d(), options, shared);
  pass.feature = &current;
  const RegenContext c(pass);
  const struct {
    const char* tag;
    const char* rewritten;
  } cases[] = {
      {"f12:side:3", "f40:@2:side:3"}, {"f12:of(f12:top)", "f40:@2:of(f40:@2:top)"},
      {"xf12:side", "xf12:side"},      {"f7:side", "f7:side"},
      {"f40:@1:side", "f40:@1:side"},
  };
  // Marks of feature 12 become "f40:@2:", while marks of other features and marks that already
  // carry a label stay as they are.
  for (const auto& t : cases) EXPECT_EQ(c.instanceTag(FeatureId(12), "2", t.tag), t.rewritten) << t.tag;
}

TEST(RegenRepeat, EachInstanceIsTheRepeatingFeaturesWithItsOwnLabel) {
  RepeatBench t;
  const FeatureId cube = t.add("cube");
  const FeatureId outer = t.add("outer", {cube.value});
  const Feature& f = t.run(outer);
  ASSERT_EQ(f.health, FeatureHealth::ok) << f.message;
  const FeatureResult& r = t.bench.d().cache.at(outer);
  // Two bodies are credited to outer, one per instance.
  ASSERT_EQ(r.created.size(), 2u);
  // For i = 0 the expected first face tag is "f<outer>:@1:face#0".
  const std::string prefix = "f" + std::to_string(outer.value) + ":";
  for (int i = 0; i < 2; ++i) {
    const DesignBody& b = t.body(r.created[static_cast<std::size_t>(i)]);
    EXPECT_EQ(b.createdBy, outer);
    // Carried by the instance's transform: 20 and 40 mm along x.
    EXPECT_NEAR(ok(geom::massProperties(b.shape)).centroid.x, 5 + 20.0 * (i + 1), 1e-6);
    ASSERT_FALSE(b.naming.faces.empty());
    // Marked once, with its own label, after the second instance too.
    EXPECT_EQ(b.naming.faces[0][0], prefix + "@" + std::to_string(i + 1) + ":face#0");
  }
}

TEST(RegenRepeat, RefusalsOfTheRepeatedComputationAreLedByTheInstance) {
  const struct {
    const char* source;
    const char* message;
  } cases[] = {
      {"inner", "Outer: instance 1: Inner: a feature that is itself being repeated cannot repeat another"},
      {"shy", "Outer: instance 1: Shy made a body with no shape"},
      // Thrown from the repeated computation: the repeating feature and its
      // type are back in place when the failure is reported.
      {"throws", "Outer failed unexpectedly: boom"},
  };
  // Each case makes one source the only "after" of outer; inner gets the cube as its own source,
  // so running it under outer would repeat within a repeat.
  for (const auto& c : cases) {
    RepeatBench t;
    const FeatureId cube = t.add("cube");
    const FeatureId source = t.add(c.source, std::string_view(c.source) == "inner" ? Ids{cube.value} : Ids{});
    const FeatureId outer = t.add("outer", {source.value});
    const Feature& f = t.run(outer);
    EXPECT_EQ(f.health, FeatureHealth::error) << c.source;
    EXPECT_EQ(f.message, c.message);
  }
}

TEST(RegenRepeat, ASourceLaterInTheTimelineIsRefusedByTheSourceCheck) {
  RepeatBench t;
  // outer comes first in the timeline and is pointed at the later cube once both exist, which the
  // source check refuses.
  const FeatureId outer = t.add("outer");
  const FeatureId cube = t.add("cube");
  testing::setInput(t.bench.d(), outer, "after", Ids{cube.value});
  const Feature& f = t.run(outer);
  EXPECT_EQ(f.health, FeatureHealth::error);
  EXPECT_NE(f.message.find("comes later in the timeline"), std::string::npos) << f.message;
}

TEST(RegenRepeat, SourceBodiesGivesEachBodyBeforeAndAfterTheSource) {
  std::vector<RegenContext::SourceBody> seen;
  Compute look = [&](RegenContext& c) -> core::Result<bool> {
    // at(0) throws if "after" is empty; each look here names exactly one feature.
    auto found = c.sourceBodies(FeatureId(c.ids("after").at(0)), "after");
    if (core::isError(found)) return core::errorOf(found);
    seen = core::valueOf(found);
    return true;
  };
  RegenBench bench({regenType("cube", "Cube", testing::addCube), regenType("join", "Join", testing::joinCube),
                    regenType("look", "Look", look)});
  const FeatureId cube = bench.add("cube");
  // join at x 5 with the default size merges into the cube's body, so that body goes from volume
  // 1000 before it to 1500 after it.
  const FeatureId join = bench.add("join", {}, {{"x", std::string("5 mm")}});
  const FeatureId lookAtJoin = bench.add("look", {}, {{"after", Ids{join.value}}});
  regenerate(bench.d());
  ASSERT_EQ(bench.d().feature(lookAtJoin)->health, FeatureHealth::ok) << bench.d().feature(lookAtJoin)->message;
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(volumeOf(seen[0].before), 1000, 1e-6);
  EXPECT_NEAR(volumeOf(seen[0].after), 1500, 1e-6);
  // The naming before join is exactly what the cube wrote, since the body before join is the
  // cube's output.
  EXPECT_EQ(seen[0].beforeNaming, bench.d().cache.at(cube).writes.at(0).naming);
  // Read by the looking feature, so it is computed again when the body changes.
  const auto& read = bench.d().cache.at(lookAtJoin).reads;
  const BodyId joined = bench.d().cache.at(join).writes.at(0).id;
  EXPECT_NE(std::find(read.begin(), read.end(), joined), read.end());

  // Pointed at the cube, the body did not exist before the source ran, so "before" is empty with
  // no face names and "after" is the plain 1000 cube.
  FeatureInputArgument onCube = Ids{cube.value};
  ASSERT_FALSE(core::isError(bench.d().setFeatureInput(lookAtJoin, "after", &onCube)));
  regenerate(bench.d());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].before.isEmpty());  // the cube made the body
  EXPECT_TRUE(seen[0].beforeNaming.faces.empty());
  EXPECT_NEAR(volumeOf(seen[0].after), 1000, 1e-6);
}

}  // namespace
}  // namespace torv::kest::model
