/*
 * Exercises the step that turns a feature's tool into changes to bodies. operationInputs declares
 * the operation, bodies and assembly_only inputs; operationOf and targetsOf read them inside a
 * compute; applyTool carries out new body, join, cut or intersect. Each test gives a Bench a
 * compute, usually applyingBox, then adds and runs an extrude or revolve feature. It then checks
 * health, message, volumes, and which bodies were made, emptied or replaced. In these tests a
 * refusal leaves the bodies as they were. With assembly_only set, a placed component's body keeps
 * its component's shape and a root body stands in for it.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"

namespace torv::kest::features {
namespace {

using model::BodyId;
using model::ComponentId;
using model::FeatureHealth;
using model::FeatureId;
using model::FeatureInputKind;
using model::RegenContext;
using testing::Bench;
using testing::box;
using testing::boxTool;
using testing::Ids;
using testing::ok;
using testing::volumeOf;

using Profiles = std::vector<model::ProfileRef>;

// The compute of a feature whose tool is a box from `corner` of `size`.
testing::Compute applyingBox(math::Vector3 corner, double size) {
  // corner and size are captured by value so the compute can run after this call returns. A
  // refusal from targetsOf is passed back before any tool is made.
  return [corner, size](RegenContext& c) -> core::Result<bool> {
    auto targets = detail::targetsOf(c);
    if (core::isError(targets)) return core::errorOf(targets);
    return detail::applyTool(c, detail::operationOf(c), std::move(core::valueOf(targets)), boxTool(c, corner, size),
                             {});
  };
}

// The bodies the feature made, in the order it made them.
std::vector<BodyId> madeBy(const model::Design& d, FeatureId id) { return d.cache.at(id).created; }

// The three inputs come in this order, with the options in the order listed and no default
// operation.
TEST(OperationInputs, DeclareTheOperationItsBodiesAndThisAssemblyOnly) {
  const std::vector<model::FeatureInput> in = detail::operationInputs();
  ASSERT_EQ(in.size(), 3u);
  EXPECT_EQ(in[0].key, "operation");
  EXPECT_EQ(in[0].label, "Operation");
  EXPECT_EQ(in[0].kind, FeatureInputKind::choice);
  EXPECT_FALSE(in[0].optional);
  EXPECT_FALSE(in[0].many);
  EXPECT_EQ(in[0].defaultOption, "");
  std::vector<std::string> options;
  for (const model::InputOption& o : in[0].options) options.push_back(o.key + "=" + o.label);
  EXPECT_EQ(options, (std::vector<std::string>{"new_body=New body", "join=Join", "cut=Cut", "intersect=Intersect",
                                               "new_component=New component"}));
  EXPECT_EQ(in[0].help, "What is done with the swept volume.");
  EXPECT_EQ(in[1].key, "bodies");
  EXPECT_EQ(in[1].label, "Bodies");
  EXPECT_EQ(in[1].kind, FeatureInputKind::object);
  EXPECT_EQ(in[1].objectKinds, std::vector<model::ObjectKind>{model::ObjectKind::body});
  EXPECT_TRUE(in[1].optional);
  EXPECT_TRUE(in[1].many);
  EXPECT_EQ(in[1].help,
            "The bodies joined to, cut or intersected. Unset: every body of the component the swept volume meets.");
  EXPECT_EQ(in[2].key, "assembly_only");
  EXPECT_EQ(in[2].label, "This assembly only");
  EXPECT_EQ(in[2].kind, FeatureInputKind::flag);
  EXPECT_FALSE(in[2].defaultFlag);
  EXPECT_EQ(in[2].help,
            "Bodies of components placed in this one are changed here only: the component itself (and its file) "
            "stays as it is, and is shown changed where it is placed in this component.");
}

// Only the exact texts join, cut and intersect select those operations. new_component, another
// case, a trailing space or an empty value all read as a new body.
TEST(OperationOf, OnlyJoinCutAndIntersectAreNotANewBody) {
  const struct {
    model::FeatureInputValue stored;
    detail::Operation reads;
  } cases[] = {
      {std::string("join"), detail::Operation::join},
      {std::string("cut"), detail::Operation::cut},
      {std::string("intersect"), detail::Operation::intersect},
      {std::string("new_body"), detail::Operation::newBody},
      {std::string("new_component"), detail::Operation::newBody},
      {std::string("Join"), detail::Operation::newBody},
      {std::string("cut "), detail::Operation::newBody},
      {model::FeatureInputValue{}, detail::Operation::newBody},
  };
  Bench b;
  detail::Operation got{};
  // Only records what operationOf read; nothing is built.
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    got = detail::operationOf(c);
    return true;
  };
  const FeatureId id = b.add("extrude");
  for (const auto& c : cases) {
    b.d().feature(id)->inputs.insert_or_assign("operation", c.stored);
    // Set to a value no case expects, so a run that never reaches the compute cannot pass with the
    // previous case's answer.
    got = detail::Operation{-1};
    // forceAll recomputes the feature even though only its stored input changed.
    model::regenerate(b.d(), {.forceAll = true, .threads = 1});
    EXPECT_EQ(got, c.reads) << c.stored.index();
  }
}

// When bodies is unset, the targets are the bodies of the feature's own component in the order
// they were added, so the body in Part is left out. Given bodies keep the given order and may come
// from another component. An id not in the design is refused as notFound, prefixed with the
// feature and input labels.
TEST(TargetsOf, AreTheComponentsBodiesUnlessGivenAndAMissingOneIsNotFound) {
  Bench b;
  const BodyId first = b.body(box({0, 0, 0}, 1));
  const BodyId second = b.body(box({5, 0, 0}, 1));
  const BodyId elsewhere = b.body(box({9, 0, 0}, 1), b.component("Part"));
  core::Result<detail::Targets> got = core::refused("not run");
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    got = detail::targetsOf(c);
    return true;
  };
  const FeatureId id = b.add("extrude");
  b.run(id);
  ASSERT_FALSE(core::isError(got));
  EXPECT_FALSE(core::valueOf(got).given);
  ASSERT_EQ(core::valueOf(got).bodies.size(), 2u);
  EXPECT_EQ(core::valueOf(got).bodies[0].id, first);
  EXPECT_EQ(core::valueOf(got).bodies[1].id, second);
  // targetBodies hands back the shapes themselves: the second shares its implementation with the
  // design's current shape.
  EXPECT_EQ(detail::targetBodies(core::valueOf(got)).at(1).impl(), b.shapeOf(second).impl());

  b.d().feature(id)->inputs.insert_or_assign("bodies", Ids{elsewhere.value, first.value});
  model::regenerate(b.d(), {.forceAll = true, .threads = 1});
  ASSERT_FALSE(core::isError(got));
  EXPECT_TRUE(core::valueOf(got).given);
  ASSERT_EQ(core::valueOf(got).bodies.size(), 2u);
  EXPECT_EQ(core::valueOf(got).bodies[0].id, elsewhere);

  b.d().feature(id)->inputs.insert_or_assign("bodies", Ids{987654});
  model::regenerate(b.d(), {.forceAll = true, .threads = 1});
  testing::expectRefusal(got, core::code::notFound, "Extrude: Bodies: body 987654 is no longer in the design");
}

// The tool box from (5, 5, 5) overlaps the given box, yet both stay at 1000: a new body takes the
// tool whole and ignores bodies.
TEST(ApplyTool, ANewBodyIgnoresGivenBodies) {
  Bench b;
  const BodyId given = b.body(box({0, 0, 0}, 10));
  b.compute = applyingBox({5, 5, 5}, 10);
  const FeatureId id = b.add("extrude", {{"operation", std::string("new_body")}, {"bodies", Ids{given.value}}});
  EXPECT_EQ(b.run(id).health, FeatureHealth::ok);
  ASSERT_EQ(madeBy(b.d(), id).size(), 1u);
  EXPECT_NEAR(volumeOf(b.shapeOf(madeBy(b.d(), id)[0])), 1000, 1e-6);
  EXPECT_NEAR(volumeOf(b.shapeOf(given)), 1000, 1e-6);
}

// Touching no body, a join falls back to a new body and warns; the warning carries no feature
// prefix.
TEST(ApplyTool, AJoinThatTouchesNothingIsABodyOfItsOwnWithAWarning) {
  Bench b;
  const BodyId apart = b.body(box({0, 0, 0}, 10));
  b.compute = applyingBox({50, 0, 0}, 10);
  const FeatureId id = b.add("extrude", {{"operation", std::string("join")}});
  const model::Feature& f = b.run(id);
  EXPECT_EQ(f.health, FeatureHealth::warning);
  EXPECT_EQ(f.message, "it touches no body to join: it is a body of its own");
  ASSERT_EQ(madeBy(b.d(), id).size(), 1u);
  EXPECT_NEAR(volumeOf(b.shapeOf(apart)), 1000, 1e-6);
}

// Worked: the 20 mm tool from x = 5 overlaps first (x 0..10) and second (x 20..30) by 5 by 10 by
// 10 = 500 each. The union goes into first as one solid and second is left empty. The box at x =
// 100 is untouched, and no new body is made.
TEST(ApplyTool, AJoinGoesToTheFirstBodyTouchedAndUsesUpTheRest) {
  Bench b;
  const BodyId first = b.body(box({0, 0, 0}, 10));
  const BodyId second = b.body(box({20, 0, 0}, 10));
  const BodyId apart = b.body(box({100, 0, 0}, 10));
  b.compute = applyingBox({5, 0, 0}, 20);
  const FeatureId id = b.add("extrude", {{"operation", std::string("join")}});
  EXPECT_EQ(b.run(id).health, FeatureHealth::ok);
  // 1000 + 1000 + 8000, less the two overlaps of 500.
  EXPECT_NEAR(volumeOf(b.shapeOf(first)), 9000, 1e-6);
  EXPECT_EQ(b.shapeOf(first).solidCount(), 1);
  EXPECT_TRUE(b.shapeOf(second).isEmpty());
  EXPECT_NEAR(volumeOf(b.shapeOf(apart)), 1000, 1e-6);
  EXPECT_TRUE(madeBy(b.d(), id).empty());
  // The tool's faces carry their names onto the result.
  const std::string toolTag = model::numberedTag(id, "box");
  int fromTool = 0;
  for (const model::TagList& tags : b.d().findBody(first)->naming.faces)
    for (const std::string& tag : tags) fromTool += tag.rfind(toolTag, 0) == 0;
  EXPECT_GT(fromTool, 0);
}

// The profile at x 0..10 misses the box at x = 100. Unlike join, cut and intersect then fail, and
// the box keeps its 1000.
TEST(ApplyTool, NothingToCutOrIntersectWithIsRefused) {
  const struct {
    const char* operation;
    const char* says;
  } cases[] = {
      {"cut", "Extrude: it meets no body to cut"},
      {"intersect", "Extrude: it meets no body to intersect with"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    Bench b;
    const BodyId apart = b.body(box({100, 0, 0}, 10));
    const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 0, 0, 10, 10); });
    b.compute = testing::extrudeProfiles;
    const FeatureId id =
        b.add("extrude", {{"operation", std::string(c.operation)}, {"profile", Profiles{b.profile(sketch, 0)}}});
    const model::Feature& f = b.run(id);
    EXPECT_EQ(f.health, FeatureHealth::error);
    EXPECT_EQ(f.message, c.says);
    EXPECT_NEAR(volumeOf(b.shapeOf(apart)), 1000, 1e-6);
  }
}

// The rectangle from -1 to 6 spans the 5 mm box in x and y. The cut empties the box and warns by
// its name instead of failing.
TEST(ApplyTool, ACutThatTakesAWholeBodyRemovesItWithAWarning) {
  Bench b;
  const BodyId whole = b.body(box({0, 0, 0}, 5));
  const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, -1, -1, 6, 6); });
  b.compute = testing::extrudeProfiles;
  const FeatureId id =
      b.add("extrude", {{"operation", std::string("cut")}, {"profile", Profiles{b.profile(sketch, 0)}}});
  const model::Feature& f = b.run(id);
  EXPECT_EQ(f.health, FeatureHealth::warning);
  EXPECT_EQ(f.message, "\"Body1\" is cut away entirely");
  EXPECT_TRUE(b.shapeOf(whole).isEmpty());
}

TEST(ApplyTool, ACutLeavesEachTargetLessTheTool) {
  Bench b;
  const BodyId left = b.body(box({0, 0, 0}, 10));
  const BodyId right = b.body(box({20, 0, 0}, 10));
  b.compute = applyingBox({5, 0, 5}, 20);
  const FeatureId id = b.add("extrude", {{"operation", std::string("cut")}, {"bodies", Ids{right.value, left.value}}});
  EXPECT_EQ(b.run(id).health, FeatureHealth::ok);
  EXPECT_NEAR(volumeOf(b.shapeOf(left)), 750, 1e-6);
  EXPECT_NEAR(volumeOf(b.shapeOf(right)), 750, 1e-6);
}

// Both features share this compute, so call tells them apart. The first (revolve) adds an unnamed
// box; the second cuts it away wholly with a tool from -1 of size 10. A body made in the same
// regeneration is called a body rather than named.
TEST(ApplyTool, ABodyMadeEarlierInThisRegenerationIsABodyInMessages) {
  Bench b;
  int call = 0;
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    if (++call == 1) {
      c.addBody(box({0, 0, 0}, 5), {}, "");
      return true;
    }
    return applyingBox({-1, -1, -1}, 10)(c);
  };
  b.add("revolve");
  const FeatureId cut = b.add("extrude", {{"operation", std::string("cut")}});
  const model::Feature& f = b.run(cut);
  EXPECT_EQ(f.health, FeatureHealth::warning);
  EXPECT_EQ(f.message, "a body is cut away entirely");
}

// The missed box is refused by name, with the feature prefix, and keeps its volume.
TEST(ApplyTool, IntersectingAGivenBodyTheToolMissesIsRefused) {
  Bench b;
  const BodyId apart = b.body(box({0, 0, 0}, 10));
  b.compute = applyingBox({50, 0, 0}, 10);
  const FeatureId id = b.add("extrude", {{"operation", std::string("intersect")}, {"bodies", Ids{apart.value}}});
  EXPECT_EQ(b.run(id).message, "Extrude: it has nothing in common with \"Body1\"");
  EXPECT_NEAR(volumeOf(b.shapeOf(apart)), 1000, 1e-6);
}

// The second target fails after the first was handed over: the runner takes
// the first back with the failed feature.
TEST(ApplyTool, ARefusalAtTheSecondTargetLeavesTheFirstAsItWas) {
  // The tool meets reached but not missed. Equal impl() shows reached holds the very shape it had
  // before, not an equal copy.
  Bench b;
  const BodyId reached = b.body(box({0, 0, 0}, 10));
  const BodyId missed = b.body(box({50, 0, 0}, 10));
  const geom::Body before = b.shapeOf(reached);
  b.compute = applyingBox({5, 0, 0}, 10);
  const FeatureId id =
      b.add("extrude", {{"operation", std::string("intersect")}, {"bodies", Ids{reached.value, missed.value}}});
  const model::Feature& f = b.run(id);
  EXPECT_EQ(f.health, FeatureHealth::error);
  EXPECT_EQ(f.message, "Extrude: it has nothing in common with \"Body2\"");
  EXPECT_EQ(b.shapeOf(reached).impl(), before.impl());
  EXPECT_NEAR(volumeOf(b.shapeOf(reached)), 1000, 1e-6);
}

// "Part" is placed in the root; the feature works in the root.
struct Assembly {
  // Part is made before the bodies; own lies in the root at x 0..10, placed lies in Part at x
  // 5..15.
  Bench b;
  ComponentId part = b.component("Part");
  BodyId own = b.body(box({0, 0, 0}, 10));
  BodyId placed = b.body(box({5, 0, 0}, 10), part);
};

// The tool from -1 of size 20 covers placed entirely. assembly_only keeps only what is left of a
// placed body, so a cut that leaves nothing is refused and placed keeps 1000.
TEST(ApplyTool, ThisAssemblyOnlyNeverCutsAPlacedBodyAway) {
  Assembly a;
  a.b.compute = applyingBox({-1, -1, -1}, 20);
  const FeatureId id =
      a.b.add("extrude", {{"operation", std::string("cut")}, {"bodies", Ids{a.placed.value}}, {"assembly_only", true}});
  const std::string name = a.b.d().findBody(a.placed)->name;
  EXPECT_EQ(a.b.run(id).message,
            "Extrude: it cuts \"" + name + "\" away entirely: this assembly only keeps what is left of it");
  EXPECT_NEAR(volumeOf(a.b.shapeOf(a.placed)), 1000, 1e-6);
}

// With own given first, the join would use placed up into own, which assembly_only cannot do to a
// placed body.
TEST(ApplyTool, JoiningThisAssemblyOnlyCannotUseUpAPlacedBody) {
  Assembly a;
  a.b.compute = applyingBox({2, 0, 0}, 10);
  const FeatureId id = a.b.add(
      "extrude",
      {{"operation", std::string("join")}, {"bodies", Ids{a.own.value, a.placed.value}}, {"assembly_only", true}});
  const std::string name = a.b.d().findBody(a.placed)->name;
  EXPECT_EQ(a.b.run(id).message,
            "Extrude: joining this assembly only, \"" + name + "\" cannot be used up: give it first, or join it alone");
}

TEST(ApplyTool, JoiningThisAssemblyOnlyReplacesAPlacedBodyGivenFirst) {
  Assembly a;
  a.b.compute = applyingBox({2, 0, 0}, 10);
  const FeatureId id = a.b.add(
      "extrude",
      {{"operation", std::string("join")}, {"bodies", Ids{a.placed.value, a.own.value}}, {"assembly_only", true}});
  EXPECT_EQ(a.b.run(id).health, FeatureHealth::ok);
  // The placed body stays as its component has it; one of the root's
  // stands for it here and holds the union (x from 0 to 15).
  EXPECT_NEAR(volumeOf(a.b.shapeOf(a.placed)), 1000, 1e-6);
  EXPECT_TRUE(a.b.shapeOf(a.own).isEmpty());
  const std::vector<model::AssemblyReplacement> replaced = a.b.d().assemblyReplacements();
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced[0].replaced, a.placed);
  EXPECT_EQ(a.b.d().findBody(replaced[0].body)->component, a.b.root());
  EXPECT_NEAR(volumeOf(a.b.shapeOf(replaced[0].body)), 1500, 1e-6);
}

// Without assembly_only, the tool from x = 10 cuts placed (x 5..15) in Part itself down to x
// 5..10, a volume of 500, and no replacement is recorded.
TEST(ApplyTool, WithoutThisAssemblyOnlyAPlacedBodyChangesInItsComponent) {
  Assembly a;
  a.b.compute = applyingBox({10, 0, 0}, 10);
  const FeatureId id = a.b.add("extrude", {{"operation", std::string("cut")}, {"bodies", Ids{a.placed.value}}});
  EXPECT_EQ(a.b.run(id).health, FeatureHealth::ok);
  EXPECT_NEAR(volumeOf(a.b.shapeOf(a.placed)), 500, 1e-6);
  EXPECT_TRUE(a.b.d().assemblyReplacements().empty());
}

// stop is set before the tool is applied, so the cancel check already answers true while the
// compute runs. applyTool still reports success. Yet even after commitChanges the component shows
// one body and the target keeps 1000, and the report marks the run as stopped.
TEST(ApplyTool, ACancelledRegenerationChangesNothing) {
  Bench b;
  const BodyId target = b.body(box({0, 0, 0}, 10));
  bool stop = false;
  core::Result<bool> said = false;
  std::size_t bodiesAfter = 0;
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    stop = true;
    said = applyingBox({5, 0, 0}, 10)(c);
    c.commitChanges();
    bodiesAfter = c.componentBodies(c.feature().component).size();
    EXPECT_NEAR(volumeOf(*c.currentBody(target)), 1000, 1e-6);
    return said;
  };
  b.add("extrude", {{"operation", std::string("join")}});
  const model::RegenReport report = model::regenerate(b.d(), {.cancel = [&] { return stop; }, .threads = 1});
  EXPECT_TRUE(report.stopped);
  ASSERT_FALSE(core::isError(said));
  EXPECT_TRUE(core::valueOf(said));
  EXPECT_EQ(bodiesAfter, 1u);
}

}  // namespace
}  // namespace torv::kest::features
