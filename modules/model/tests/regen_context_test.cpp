/*
 * Tests RegenContext, the object a feature's compute function receives during regenerate. The
 * compute adds, modifies, removes and replaces bodies, reads inputs and publishes work geometry
 * through it. OneFeature wraps a RegenBench with a "maker" feature type whose compute is the
 * test's lambda, and run() adds one such feature and regenerates. Nested builds root → A → B with
 * one body in B, for reading and replacing across components. Lambdas capture results into outer
 * variables, which are checked after regeneration together with the feature's health, message and
 * cache entry.
 */
#include <gtest/gtest.h>

#include "regen_fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::addCube;
using testing::Compute;
using testing::expectRefusal;
using testing::ok;
using testing::RegenBench;
using testing::regenType;
using testing::volumeOf;

using Ids = std::vector<std::uint64_t>;

// Runs one feature of type "maker" (label Maker) in the root component.
struct OneFeature {
  RegenBench bench;
  FeatureId id;

  // withMaker appends the maker type after any extra types the test passes in.
  explicit OneFeature(Compute compute, std::vector<FeatureType> more = {}) : bench(withMaker(compute, more)) {}
  static std::vector<FeatureType> withMaker(Compute compute, std::vector<FeatureType> more) {
    more.push_back(regenType("maker", "Maker", std::move(compute)));
    return more;
  }
  Design& d() { return bench.d(); }
  // Each call adds another feature and overwrites id. The returned reference points into the
  // design and is fetched after regenerate.
  const Feature& run() {
    id = bench.add("maker");
    regenerate(d());
    return *d().feature(id);
  }
};

TEST(RegenContext, AddingEmptyShapesGivesNoBodiesAndOneError) {
  // Both ids start as 1, so the checks below prove that addBody handed back an empty id for an
  // empty shape.
  BodyId first{1}, second{1};
  OneFeature t([&](RegenContext& c) -> core::Result<bool> {
    first = c.addBody(geom::Body(), {}, "");
    c.warn("ignored");
    second = c.addBody(geom::Body(), {}, "Named");
    return true;
  });
  const Feature& f = t.run();
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  // Two empty bodies produce a single error, and the earlier warning does not replace the error
  // message.
  EXPECT_EQ(f.health, FeatureHealth::error);
  EXPECT_EQ(f.message, "Maker made a body with no shape");
  EXPECT_TRUE(t.d().bodies.empty());
}

// The context answers from the feature's own pending changes. A body just added can be modified, a
// body just removed cannot, and a second removal fails. describeBody gives a quoted name, "a body"
// for an unnamed body, or "body <id>" for an unknown id.
TEST(RegenContext, ChangesSeeTheFeaturesOwnEarlierChanges) {
  std::vector<core::Result<bool>> said;
  std::vector<std::string> words;
  OneFeature t([&](RegenContext& c) -> core::Result<bool> {
    const BodyId given = c.componentBodies(c.feature().component).at(0);
    const BodyId made = c.addBody(testing::box(2), {}, "");
    said.push_back(c.modifyBody(made, testing::box(3), {}));  // just added: fine
    said.push_back(c.removeBody(given));
    said.push_back(c.modifyBody(given, testing::box(3), {}));  // just removed
    said.push_back(c.removeBody(made));
    said.push_back(c.removeBody(made));
    said.push_back(c.modifyBody(BodyId(999), testing::box(3), {}));
    words = {c.describeBody(given), c.describeBody(made), c.describeBody(BodyId(999))};
    return true;
  });
  BodyId given = testing::addBody(t.d(), t.d().root, testing::box(1));
  t.d().findBody(given)->name = "Body1";
  t.run();
  ASSERT_EQ(said.size(), 6u);
  EXPECT_FALSE(core::isError(said[0]));
  EXPECT_FALSE(core::isError(said[1]));
  expectRefusal(said[2], core::code::notFound, "Maker: \"Body1\" does not exist at this point");
  EXPECT_FALSE(core::isError(said[3]));
  expectRefusal(said[4], core::code::notFound, "Maker: a body does not exist at this point");
  expectRefusal(said[5], core::code::notFound, "Maker: body 999 does not exist at this point");
  EXPECT_EQ(words, (std::vector<std::string>{"\"Body1\"", "a body", "body 999"}));
  // The given body was removed and the made one too.
  EXPECT_TRUE(t.d().findBody(given)->shape.isEmpty());
  // The feature stays healthy despite the refusals, because they were only returned to the
  // compute, which then returned true.
  EXPECT_EQ(t.d().feature(t.id)->health, FeatureHealth::ok);
}

// An empty shape is refused for modifyBody. A body whose component links to an external file
// cannot be modified or removed. The given body keeps its volume of 1.
TEST(RegenContext, ChangesThatAreRefused) {
  std::vector<core::Result<bool>> said;
  ComponentId linked;
  BodyId foreign;
  OneFeature t([&](RegenContext& c) -> core::Result<bool> {
    const BodyId given = c.componentBodies(c.feature().component).at(0);
    said.push_back(c.modifyBody(given, geom::Body(), {}));
    said.push_back(c.modifyBody(foreign, testing::box(3), {}));
    said.push_back(c.removeBody(foreign));
    return true;
  });
  BodyId given = testing::addBody(t.d(), t.d().root, testing::box(1));
  t.d().findBody(given)->name = "Body1";
  linked = t.bench.component("Linked");
  foreign = testing::addBody(t.d(), linked, testing::box(1));
  t.d().findComponent(linked)->external = ExternalLink{.path = "l.kxdesign", .design = "x"};
  t.run();
  ASSERT_EQ(said.size(), 3u);
  expectRefusal(said[0], core::code::refused, "Maker left \"Body1\" with no shape");
  const std::string elsewhere =
      "Maker: \"Linked\" is another design's file (l.kxdesign): it is changed there, not here";
  expectRefusal(said[1], core::code::refused, elsewhere);
  expectRefusal(said[2], core::code::refused, elsewhere);
  EXPECT_DOUBLE_EQ(volumeOf(t.d().findBody(given)->shape), 1);
}

// addBody is not visible to componentBodies or currentBody until commitChanges, and a second
// commit adds nothing. Reading the root's bodies four times records the root only once in
// readsAllIn, while reads lists given and then made.
TEST(RegenContext, ReadsAreRecordedOnceAndCommitsShowTheChanges) {
  std::vector<std::size_t> listed;
  OneFeature t([&](RegenContext& c) -> core::Result<bool> {
    const ComponentId own = c.feature().component;
    listed.push_back(c.componentBodies(own).size());
    const BodyId made = c.addBody(testing::box(2), {}, "Made");
    listed.push_back(c.componentBodies(own).size());  // not committed yet
    EXPECT_EQ(c.currentBody(made), nullptr);
    c.commitChanges();
    listed.push_back(c.componentBodies(own).size());
    EXPECT_DOUBLE_EQ(volumeOf(*c.currentBody(made)), 8);
    EXPECT_EQ(c.currentNaming(made)->faces.size(), 6u);
    c.commitChanges();  // again: the same bodies
    listed.push_back(c.componentBodies(own).size());
    return true;
  });
  BodyId given = testing::addBody(t.d(), t.d().root, testing::box(1));
  t.run();
  EXPECT_EQ(listed, (std::vector<std::size_t>{1, 1, 2, 2}));
  const FeatureResult& r = t.d().cache.at(t.id);
  const BodyId made(t.d().feature(t.id)->outputs.at(0));
  EXPECT_EQ(r.reads, (std::vector<BodyId>{given, made}));
  EXPECT_EQ(r.readsAllIn, std::vector<ComponentId>{t.d().root});
  EXPECT_EQ(t.d().findBody(made)->name, "Made");
}

// choice returns the declared default ("cut") when the input is unset, and "" for an input that is
// not a choice or does not exist. flag and ids behave the same way, giving false or an empty list
// for other inputs.
TEST(RegenContext, PlainInputsNeverRefuse) {
  FeatureType shapes;
  shapes.key = "shapes";
  shapes.label = "Shapes";
  shapes.inputs = {choiceInput("mode", "Mode", {{"join", "Join"}, {"cut", "Cut"}}, "cut"),
                   flagInput("flip", "Flip", true),
                   objectInput("bodies", "Bodies", {ObjectKind::body}).asOptional().asMany()};
  std::vector<std::string> texts;
  std::vector<bool> flags;
  std::vector<Ids> lists;
  shapes.compute = [&](RegenContext& c) -> core::Result<bool> {
    texts = {c.choice("mode"), c.choice("flip"), c.choice("none")};
    flags = {c.flag("flip"), c.flag("mode"), c.flag("none")};
    lists = {c.ids("bodies"), c.ids("mode")};
    return true;
  };
  RegenBench b({shapes});
  BodyId given = testing::addBody(b.d(), b.d().root, testing::box(1));
  b.add("shapes", {}, {{"bodies", Ids{given.value}}});
  regenerate(b.d());
  EXPECT_EQ(texts, (std::vector<std::string>{"cut", "", ""}));
  EXPECT_EQ(flags, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(lists, (std::vector<Ids>{{given.value}, {}}));
}

// The last work geometry published becomes the feature's frame. An axis gets {1, 0, 0} as its
// third vector. A point set after a plane replaces the plane, with default directions rather than
// the plane's.
TEST(RegenContext, WorkGeometryIsKeptWithTheFeature) {
  const struct {
    const char* what;
    void (*publish)(RegenContext&);
    FacePlane frame;
  } cases[] = {
      {"plane", [](RegenContext& c) { c.setWorkPlane({{1, 2, 3}, {0, 1, 0}, {0, 0, 1}}); },
       {{1, 2, 3}, {0, 1, 0}, {0, 0, 1}}},
      {"axis", [](RegenContext& c) { c.setWorkAxis({{1, 2, 3}, {0, 1, 0}}); }, {{1, 2, 3}, {0, 1, 0}, {1, 0, 0}}},
      {"point, after a plane",
       [](RegenContext& c) {
         c.setWorkPlane({{1, 2, 3}, {0, 1, 0}, {0, 0, 1}});
         c.setWorkPoint({4, 5, 6});
       },
       {{4, 5, 6}, {0, 0, 1}, {1, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OneFeature t([&](RegenContext& ctx) -> core::Result<bool> {
      c.publish(ctx);
      return true;
    });
    const Feature& f = t.run();
    ASSERT_TRUE(f.frame.has_value());
    EXPECT_EQ(*f.frame, c.frame);
  }
}

// The first run stores a frame at x 1. The forced rerun publishes x 9 and then refuses, and the
// frame from the earlier run is kept.
TEST(RegenContext, AFailedFeatureKeepsItsEarlierWorkGeometry) {
  bool fail = false;
  OneFeature t([&](RegenContext& c) -> core::Result<bool> {
    c.setWorkPoint({fail ? 9.0 : 1.0, 0, 0});
    if (fail) return core::refused("Maker: no");
    return true;
  });
  t.run();
  fail = true;
  RegenOptions all;
  all.forceAll = true;
  regenerate(t.d(), all);
  EXPECT_EQ(t.d().feature(t.id)->health, FeatureHealth::error);
  EXPECT_EQ(t.d().feature(t.id)->frame->origin.x, 1);
}

// repeatedPoint applies the repetition only while repeating is set. repeatedDirection ignores
// translation and applies rotation without normalising, so (2, 0, 0) turned a quarter about z
// becomes (0, 2, 0).
TEST(RegenPass, RepeatedPointsAndDirectionsFollowTheRepetition) {
  RegenBench b({});
  RegenOptions options;
  RegenShared shared;
  RegenPass pass(b.d(), options, shared);
  pass.repetition = math::Matrix4::translation({10, 0, 0});
  EXPECT_EQ(pass.repeatedPoint({1, 2, 3}), (math::Vector3{1, 2, 3}));
  pass.repeating = true;
  EXPECT_EQ(pass.repeatedPoint({1, 2, 3}), (math::Vector3{11, 2, 3}));
  EXPECT_EQ(pass.repeatedDirection({1, 0, 0}), (math::Vector3{1, 0, 0}));
  pass.repetition = math::Matrix4::rotationZ(std::numbers::pi / 2);
  testing::expectNear(pass.repeatedDirection({2, 0, 0}), {0, 2, 0}, "turned, not normalised", 1e-12);
}

// Root places A, which places B; B holds one body.
struct Nested {
  OneFeature t;
  OccurrenceId toA, toB;
  ComponentId a, b;
  BodyId deep;

  // A is placed 100 along x, and B sits at A's origin, so the body in B is seen from the root
  // shifted by 100.
  explicit Nested(Compute compute) : t(std::move(compute)) {
    toA = ok(t.d().addComponent(t.d().root, "A", math::Matrix4::translation({100, 0, 0})));
    a = t.d().findOccurrence(toA)->component;
    toB = ok(t.d().addComponent(a, "B", {}));
    b = t.d().findOccurrence(toB)->component;
    deep = testing::addBody(t.d(), b, testing::box(1));
    t.d().findBody(deep)->name = "Deep";
  }
};

// replaceInAssembly leaves the body in B untouched (volume 1). It adds a new body in the feature's
// component, the root, which takes the old name, the new shape (volume 8) and the path of
// occurrences toA, toB.
TEST(RegenContext, ReplacingInTheAssemblyOnly) {
  core::Result<BodyId> made = BodyId();
  Nested n([&](RegenContext& c) -> core::Result<bool> {
    made = c.replaceInAssembly(BodyId(c.ids("bodies").at(0)), testing::box(2), {});
    return true;
  });
  n.t.bench.add("maker", {}, {{"bodies", Ids{n.deep.value}}});
  regenerate(n.t.d());
  ASSERT_FALSE(core::isError(made));
  // The compute saw a temporary id; the merge gave the body a real one.
  EXPECT_GE(core::valueOf(made).value, kFirstTemporaryId);
  const FeatureResult& r = n.t.d().cache.at(n.t.d().features[0].id);
  ASSERT_EQ(r.replaces.size(), 1u);
  const DesignBody* stand = n.t.d().findBody(r.replaces[0].body);
  ASSERT_NE(stand, nullptr);
  EXPECT_EQ(n.t.d().features[0].outputs, Ids{stand->id.value});
  EXPECT_EQ(stand->component, n.t.d().root);
  EXPECT_EQ(stand->name, "Deep");
  EXPECT_DOUBLE_EQ(volumeOf(stand->shape), 8);
  EXPECT_DOUBLE_EQ(volumeOf(n.t.d().findBody(n.deep)->shape), 1);
  EXPECT_EQ(r.replaces[0].path, (std::vector<OccurrenceId>{n.toA, n.toB}));
  EXPECT_EQ(r.replaces[0].replaced, n.deep);
}

// The feature lives in A. A's own body and a root body not placed under A are refused, and an
// unknown id gives notFound instead.
TEST(RegenContext, ReplacementsThatAreRefused) {
  std::vector<core::Result<BodyId>> said;
  Nested n([&](RegenContext& c) -> core::Result<bool> {
    for (std::uint64_t id : c.ids("bodies")) said.push_back(c.replaceInAssembly(BodyId(id), testing::box(2), {}));
    said.push_back(c.replaceInAssembly(BodyId(999), testing::box(2), {}));
    return true;
  });
  BodyId own = testing::addBody(n.t.d(), n.a, testing::box(1));
  n.t.d().findBody(own)->name = "Own";
  BodyId top = testing::addBody(n.t.d(), n.t.d().root, testing::box(1));
  n.t.d().findBody(top)->name = "Top";
  n.t.bench.add("maker", n.a, {{"bodies", Ids{own.value, top.value}}});
  regenerate(n.t.d());
  ASSERT_EQ(said.size(), 3u);
  expectRefusal(said[0], core::code::refused,
                "Maker: \"Own\" is \"A\"'s own body: \"this assembly only\" is for the bodies of components placed in it");
  expectRefusal(said[1], core::code::refused, "Maker: \"Top\" is not of a component placed in \"A\"");
  expectRefusal(said[2], core::code::notFound, "Maker: body 999 does not exist at this point");
}

// bodyInFeatureFrame moves the body by the occurrence chain into the root's frame, so its x runs
// from 100. The union with a box at the origin is stored back in B's frame, shifted by -100, so
// the stored body spans x -100 to 1.
TEST(RegenContext, BodiesOfOtherComponentsAreReadWhereTheyArePlaced) {
  std::optional<math::Bounds3> seen;
  Nested n([&](RegenContext& c) -> core::Result<bool> {
    const BodyId deep(c.ids("bodies").at(0));
    const geom::Body moved = c.bodyInFeatureFrame(deep, *c.currentBody(deep));
    seen = moved.bounds();
    auto grown = geom::unite({moved, testing::box(1)}, {});
    if (core::isError(grown)) return core::errorOf(grown);
    return c.modifyBody(deep, core::valueOf(grown).body, {});
  });
  n.t.bench.add("maker", {}, {{"bodies", Ids{n.deep.value}}});
  regenerate(n.t.d());
  EXPECT_EQ(n.t.d().features[0].health, FeatureHealth::ok);
  ASSERT_TRUE(seen.has_value());
  EXPECT_NEAR(seen->min.x, 100, 1e-9);
  // Changed where the feature saw it, stored back in its own component.
  const math::Bounds3 stored = n.t.d().findBody(n.deep)->shape.bounds();
  EXPECT_NEAR(stored.min.x, -100, 1e-9);
  EXPECT_NEAR(stored.max.x, 1, 1e-9);
}

// The move into the feature's frame does not abort the compute (handedOn is set). The feature
// still ends in error once the non-uniform scale is met.
TEST(RegenContext, ABodyThatCannotBeMovedIntoTheFeaturesComponentFailsTheFeature) {
  bool handedOn = false;
  Nested n([&](RegenContext& c) -> core::Result<bool> {
    const BodyId deep(c.ids("bodies").at(0));
    (void)c.bodyInFeatureFrame(deep, *c.currentBody(deep));
    handedOn = true;
    return true;
  });
  // Occurrences are always rigid; this one is spoilt on purpose.
  n.t.d().findOccurrence(n.toB)->transform = math::Matrix4::scaling({2, 1, 1});
  n.t.bench.add("maker", {}, {{"bodies", Ids{n.deep.value}}});
  regenerate(n.t.d());
  EXPECT_TRUE(handedOn);
  EXPECT_EQ(n.t.d().features[0].health, FeatureHealth::error);
  EXPECT_EQ(n.t.d().features[0].message, "Maker: a solid can only be moved, rotated, mirrored or scaled uniformly");
}

// nameSubshape checks the body's shape at the end of the timeline. After the feature removes the
// body it is refused, and an unknown body is refused with code refused, not notFound.
TEST(NameSubshape, ABodyWithoutAShapeAtTheEndIsRefused) {
  OneFeature t([](RegenContext& c) -> core::Result<bool> {
    return c.removeBody(c.componentBodies(c.feature().component).at(0));
  });
  BodyId given = testing::addBody(t.d(), t.d().root, testing::box(1));
  t.d().findBody(given)->name = "Body1";
  EXPECT_FALSE(core::isError(t.d().nameSubshape(given, 0, 0)));
  t.run();
  expectRefusal(t.d().nameSubshape(given, 0, 0), core::code::refused,
                "\"Body1\" is not there at the end of the timeline");
  expectRefusal(t.d().nameSubshape(BodyId(999), 0, 0), core::code::refused, "no such body");
}

}  // namespace
}  // namespace torv::kest::model
