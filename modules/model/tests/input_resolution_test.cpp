/*
 * Tests how a feature being regenerated reads its inputs through RegenContext: bodies, named
 * sub-shapes, parameter values, and the source feature a repeating feature copies. InputsBench
 * runs a "probe" feature whose callback, set in b.probe, calls the context and copies out what it
 * returns. Each test sets the callback, adds or stores the probe's inputs and runs it. It then
 * checks the values together with the health, message and read lists the run leaves in the cached
 * result. sourceOf is called directly on a hand-built RegenPass positioned at one feature of a
 * fixed timeline.
 */
#include <gtest/gtest.h>

#include "input_fixtures.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/model/subshape_name.hpp"

namespace torv::kest::model {
namespace {

using testing::addBody;
using testing::box;
using testing::expectRefusal;
using testing::InputsBench;
using testing::ok;
using testing::volumeOf;

using Ids = std::vector<std::uint64_t>;
using Names = std::vector<SubshapeName>;
using Found = std::vector<RegenContext::FoundSubshape>;

// The body and index of each found sub-shape.
std::vector<std::pair<BodyId, std::int32_t>> placesOf(const Found& found) {
  std::vector<std::pair<BodyId, std::int32_t>> places;
  for (const auto& f : found) places.emplace_back(f.body, f.index);
  return places;
}

// Stores the value as it stands, past the checks of adding a feature.
void store(Design& d, FeatureId id, std::string_view key, FeatureInputValue value) {
  // insert_or_assign overwrites an existing entry, so one probe can take a new stored value
  // between runs without being added again.
  d.feature(id)->inputs.insert_or_assign(std::string(key), std::move(value));
}

// A given box whose faces 0 and 1 both carry the tag "split", as two halves
// of one face an earlier feature cut apart do.
BodyId splitBox(Design& d, ComponentId c) {
  // Both faces carry the same single tag, so a name holding only "split" matches two faces of this
  // body.
  const BodyId id = addBody(d, c, box(10));
  DesignBody* b = d.findBody(id);
  b->naming.faces[0] = {"split"};
  b->naming.faces[1] = {"split"};
  // The tags are copied into givenNaming too, so both the given and the current naming hold them.
  b->givenNaming = b->naming;
  return id;
}

// The optional point records where the face was picked; without it the name has no position to
// choose a face by.
SubshapeName splitFace(BodyId body, std::optional<math::Vector3> near) {
  return SubshapeName{0, body, {{"split"}}, near};
}

const FeatureResult& resultOf(const Design& d, FeatureId id) { return d.cache.at(id); }

TEST(InputBodies, GivesTheBodiesInStoredOrderAndNotesThemRead) {
  InputsBench b;
  const BodyId small = addBody(b.d(), b.root(), box(1));
  const BodyId large = addBody(b.d(), b.root(), box(2));
  std::vector<RegenContext::InputBody> got;
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    got = ok(c.inputBodies("bodies"));
    return true;
  };
  const FeatureId probe = b.add("probe", {{"bodies", Ids{large.value, small.value}}});
  EXPECT_EQ(b.run(probe).health, FeatureHealth::ok);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, large);
  // box(2) has volume 2³ = 8 and box(1) has volume 1, so the volumes show which body came back at
  // each position.
  EXPECT_NEAR(volumeOf(got[0].shape), 8, 1e-9);
  EXPECT_EQ(got[0].naming, b.d().findBody(large)->naming);
  EXPECT_EQ(got[1].id, small);
  EXPECT_NEAR(volumeOf(got[1].shape), 1, 1e-9);
  // reads lists the bodies in the order they were asked for, not the order they were added.
  EXPECT_EQ(resultOf(b.d(), probe).reads, (std::vector<BodyId>{large, small}));
}

TEST(InputBodies, BodyOfAPlacedComponentComesWhereItIsPlaced) {
  InputsBench b;
  const ComponentId part = b.bench.component("Part", math::Matrix4::translation({100, 0, 0}));
  const BodyId there = addBody(b.d(), part, box(1));
  math::Vector3 centre;
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    centre = core::valueOf(geom::massProperties(ok(c.inputBodies("bodies")).at(0).shape)).centroid;
    return true;
  };
  const FeatureId probe = b.add("probe", {{"bodies", Ids{there.value}}});
  EXPECT_EQ(b.run(probe).health, FeatureHealth::ok);
  // The unit box spans 0 to 1 on each axis, with centroid (0.5, 0.5, 0.5). The component's
  // placement moves it 100 along x to (100.5, 0.5, 0.5), so the shape is handed over already
  // placed.
  testing::expectNear(centre, {100.5, 0.5, 0.5}, "centroid", 1e-9);
}

TEST(InputBodies, MissingBodiesAreNotFoundByWhatTheIdWas) {
  InputsBench b;
  // With ids up to 9 reserved, the maker's two parameters take 10 and 11 and the maker takes 12.
  // That makes 12 a feature id that no body has, for the second case.
  b.d().ids.reservePast(9);  // a maker takes two parameters before its own id
  const FeatureId maker = b.add("maker");
  ASSERT_EQ(maker, FeatureId(12));
  const BodyId given = addBody(b.d(), b.root(), box(1));
  // The remover sits before the probe and takes `given` away, so the first case names a body that
  // exists in the design but not at the probe's place.
  b.add("remover", {{"bodies", Ids{given.value}}});
  const FeatureId probe = b.add("probe");
  // Starts as a refusal, so the check still fails if the probe never runs.
  core::Result<std::vector<RegenContext::InputBody>> got = core::refused("not run");
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    got = c.inputBodies("bodies");
    return true;
  };
  const struct {
    Ids stored;
    std::string says;
  } cases[] = {
      {{given.value}, "Probe: Bodies: \"" + b.d().findBody(given)->name + "\" does not exist at this point"},
      {{12}, "Probe: Bodies: body 12 is no longer in the design"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    store(b.d(), probe, "bodies", c.stored);
    // forceAll reruns the probe after each stored change so that `got` reflects the new case.
    b.run(probe, {.forceAll = true});
    expectRefusal(got, core::code::notFound, c.says);
  }
}

TEST(InputSubshapes, TheNamedBodyAloneIsSearchedWhenItHoldsTheName) {
  InputsBench b;
  const BodyId named = splitBox(b.d(), b.root());
  (void)splitBox(b.d(), b.root());  // carries the tags too
  Found got;
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    got = ok(c.inputSubshapes("faces"));
    return true;
  };
  const FeatureId probe = b.add("probe", {{"faces", Names{splitFace(named, std::nullopt)}}});
  EXPECT_EQ(b.run(probe).health, FeatureHealth::ok);
  // Both faces of the named body match and come back in face order. The second box carries the
  // same tags but is not searched.
  EXPECT_EQ(placesOf(got), (std::vector<std::pair<BodyId, std::int32_t>>{{named, 0}, {named, 1}}));
  EXPECT_EQ(resultOf(b.d(), probe).reads, std::vector<BodyId>{named});
  // No component-wide search was needed, so readsAllIn stays empty.
  EXPECT_TRUE(resultOf(b.d(), probe).readsAllIn.empty());
}

TEST(InputSubshapes, OneTakenOfSeveralIsTheNearestToWhereItWasPicked) {
  InputsBench b;
  const BodyId body = splitBox(b.d(), b.root());
  // The point of face 1; the first case picks just beside it.
  const math::Vector3 second = *subshapePoint(b.d().findBody(body)->shape, 0, 1);
  // "face" takes one sub-shape. With a point near face 1 it takes face 1, and without a point it
  // takes face 0, each time with a warning. The list input "faces" takes both faces with no
  // warning.
  const struct {
    std::string key;
    std::optional<math::Vector3> near;
    std::vector<std::int32_t> faces;
    std::string message;
  } cases[] = {
      {"face",
       second + math::Vector3{0.1, 0.1, 0.1},
       {1},
       "Face: what was picked is now 2 faces; the nearest to where it was picked is used"},
      {"face", std::nullopt, {0}, "Face: what was picked is now 2 faces; the nearest to where it was picked is used"},
      {"faces", second, {0, 1}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " " + c.message);
    Found got;
    b.probe = [&](RegenContext& context) -> core::Result<bool> {
      got = ok(context.inputSubshapes(c.key));
      return true;
    };
    // Each case adds its own probe and deletes it after its checks, so no case sees another's
    // input.
    const FeatureId probe = b.add("probe", {{c.key, Names{splitFace(body, c.near)}}});
    const Feature& f = b.run(probe);
    std::vector<std::int32_t> faces;
    for (const auto& found : got) faces.push_back(found.index);
    EXPECT_EQ(faces, c.faces);
    EXPECT_EQ(f.health, c.message.empty() ? FeatureHealth::ok : FeatureHealth::warning);
    EXPECT_EQ(f.message, c.message);
    (void)ok(b.d().deleteFeature(probe));
  }
}

TEST(InputSubshapes, AGoneBodyIsLookedForInItsOwnComponentOnly) {
  InputsBench b;
  const BodyId gone = splitBox(b.d(), b.root());
  // Emptying the given shape makes this body gone at the probe's place, so its name must be
  // matched elsewhere.
  b.d().findBody(gone)->givenShape = geom::Body();
  const BodyId sibling = splitBox(b.d(), b.root());
  const ComponentId part = b.bench.component("Part");
  splitBox(b.d(), part);
  core::Result<Found> got = core::refused("not run");
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    got = c.inputSubshapes("faces");
    return true;
  };
  const SubshapeName name = splitFace(gone, std::nullopt);
  const FeatureId probe = b.add("probe", {{"faces", Names{name}}});
  b.run(probe);
  ASSERT_FALSE(core::isError(got));
  // The search falls back to the gone body's own component, root. It finds the sibling's two faces
  // and not the box in Part.
  EXPECT_EQ(placesOf(core::valueOf(got)), (std::vector<std::pair<BodyId, std::int32_t>>{{sibling, 0}, {sibling, 1}}));
  // readsAllIn records that the whole of root was searched.
  EXPECT_EQ(resultOf(b.d(), probe).readsAllIn, std::vector<ComponentId>{b.root()});

  // Only the other component's box carries the tags now.
  b.d().findBody(sibling)->givenShape = geom::Body();
  b.run(probe, {.forceAll = true});
  // Once the sibling is emptied too, nothing in root carries the tag, and the result is notFound
  // even though Part's box still does.
  expectRefusal(got, core::code::notFound, "Probe: Faces: " + b.d().describeSubshape(name) + " no longer exists");
}

TEST(InputSubshapes, TwoNamesOfOneFaceGiveItOnce) {
  InputsBench b;
  const BodyId body = addBody(b.d(), b.root(), box(10));
  // Names face 2 of the box.
  const SubshapeName top = ok(b.d().nameSubshape(body, 0, 2));
  SubshapeName again = top;
  again.body = BodyId();  // found by searching the component
  Found got;
  b.probe = [&](RegenContext& c) -> core::Result<bool> {
    got = ok(c.inputSubshapes("faces"));
    return true;
  };
  b.run(b.add("probe", {{"faces", Names{top, again}}}));
  // Both names resolve to face 2 of the same body, which is returned only once.
  EXPECT_EQ(placesOf(got), (std::vector<std::pair<BodyId, std::int32_t>>{{body, 2}}));
}

// A probe whose "size" is read through the parameter named "w".
struct ValueBench {
  InputsBench b;
  FeatureId probe = b.add("probe");
  // Alternative 1 of the stored value holds the id of the parameter that the "size" input reads.
  std::uint64_t w = std::get<1>(*b.feature(probe).inputValue("size"));

  ValueBench() { (void)ok(b.d().parameters.rename(w, "w")); }
  // w divides by a parameter that becomes 0, so it keeps its last good value.
  void breakW() {
    // z starts at 1, so w first evaluates to 10 mm / 1 = 10 mm, which becomes its last good value.
    // Only then does setting z to 0 make the division fail.
    const std::uint64_t z = ok(b.d().parameters.add(0, "z", params::kNumber, "1", ""));
    (void)ok(b.d().parameters.setExpression(w, "10 mm / z"));
    (void)ok(b.d().parameters.setExpression(z, "0"));
    ASSERT_TRUE(b.d().parameters.findById(w)->error.has_value());
  }
};

TEST(Value, UnsetOrGoneParametersAreRefused) {
  ValueBench v;
  std::vector<core::Result<params::Quantity>> got;
  v.b.probe = [&](RegenContext& c) -> core::Result<bool> {
    // "gap" is a declared input left unset, "nothing" is no input at all, and "size" refers to the
    // parameter removed below.
    got = {c.value("gap"), c.value("nothing"), c.value("size")};
    return true;
  };
  (void)ok(v.b.d().parameters.remove(v.w, {}));
  v.b.run(v.probe);
  ASSERT_EQ(got.size(), 3u);
  expectRefusal(got[0], core::code::refused, "Probe: Gap is not set");
  // An unknown key has no label, so the message uses the key as written.
  expectRefusal(got[1], core::code::refused, "Probe: nothing is not set");
  expectRefusal(got[2], core::code::refused, "Probe: Size: its parameter is missing from the design");
}

TEST(Value, AFailingParameterGivesItsLastGoodValueWithAWarning) {
  ValueBench v;
  v.breakW();
  params::Quantity got;
  v.b.probe = [&](RegenContext& c) -> core::Result<bool> {
    got = ok(c.value("size"));
    return true;
  };
  const Feature& f = v.b.run(v.probe);
  // The value w had before z became 0: 10, with a length dimension.
  EXPECT_EQ(got.value, 10);
  EXPECT_EQ(got.dimension, params::kLength);
  EXPECT_EQ(f.health, FeatureHealth::warning);
  // The warning names the input by its label, and the failing parameter with its error text.
  EXPECT_EQ(f.message, "Size uses its last good value (w: " + *v.b.d().parameters.findById(v.w)->error + ")");
}

TEST(OptionalValue, EmptyUnlessTheInputHoldsAValueItsParameterGives) {
  ValueBench v;
  v.breakW();
  std::vector<std::optional<params::Quantity>> got;
  v.b.probe = [&](RegenContext& c) -> core::Result<bool> {
    // size reads the failing w, gap is unset, bodies is not a value input and nothing is unknown;
    // only the first gives a value.
    got = {c.optionalValue("size"), c.optionalValue("gap"), c.optionalValue("bodies"), c.optionalValue("nothing")};
    return true;
  };
  const Feature& f = v.b.run(v.probe);
  ASSERT_EQ(got.size(), 4u);
  ASSERT_TRUE(got[0]);
  EXPECT_EQ(got[0]->value, 10);
  // Where value() would refuse, optionalValue comes back empty instead.
  EXPECT_FALSE(got[1] || got[2] || got[3]);
  EXPECT_EQ(f.health, FeatureHealth::warning);

  (void)ok(v.b.d().parameters.remove(v.w, {}));
  const Feature& again = v.b.run(v.probe, {.forceAll = true});
  // With w removed, size comes back empty as well. No failing parameter is read, so the run ends
  // ok instead of with the warning.
  EXPECT_FALSE(got[0]);
  EXPECT_EQ(again.health, FeatureHealth::ok);
}

// Every feature sourceOf tells apart, before and after the repeating one.
struct SourceBench {
  InputsBench b;
  // Features are added in this order, so each one before `repeating` is earlier in the timeline
  // and `later` comes after. Only `elsewhere` goes into Part.
  FeatureId box = b.add("maker");
  FeatureId sketch = ok(b.d().addSketch(b.root(), b.origin(b.root(), 0), ""));
  FeatureId plane = b.add("work_plane");
  ComponentId part = b.bench.component("Part");
  FeatureId elsewhere = b.add("maker", {}, part);
  FeatureId suppressed = b.add("maker");
  FeatureId failed = b.add("maker");
  FeatureId failedHere = b.add("maker");
  FeatureId fixedHere = b.add("maker");
  FeatureId notComputed = b.add("maker");
  FeatureId unknown = b.add("maker");
  FeatureId repeating = b.add("probe");
  FeatureId later = b.add("maker");
  RegenShared shared;
  RegenOptions options;
  // The pass is never run. The constructor positions it at `repeating` by hand.
  RegenPass pass{b.d(), options, shared};

  SourceBench() {
    // Every feature starts ok, so only the ones changed below differ.
    for (Feature& f : b.d().features) f.health = FeatureHealth::ok;
    b.d().setFeatureSuppressed(suppressed, true);
    b.d().feature(failed)->health = FeatureHealth::error;
    b.d().feature(fixedHere)->health = FeatureHealth::error;
    b.d().feature(notComputed)->health = FeatureHealth::notComputed;
    b.d().feature(unknown)->type = "gear";
    pass.index = b.d().featureIndex(repeating);
    pass.feature = b.d().feature(repeating);
    pass.type = b.d().featureTypeOf(repeating);
    // Outcomes recorded in this pass count over stored health. failedHere is stored ok but broke
    // in this pass, while fixedHere is stored as an error but came out with only a warning.
    FeatureOutcome broke, mended;
    broke.feature = failedHere;
    broke.health = FeatureHealth::error;
    mended.feature = fixedHere;
    mended.health = FeatureHealth::warning;
    pass.outcomes = {broke, mended};
  }
  core::Result<Source> sourceOf(std::uint64_t id) {
    // "source" is the input key, which gives every message its "Probe: Source" prefix.
    return model::sourceOf(pass, *pass.feature, *pass.type, id, "source");
  }
  std::string quoted(FeatureId id) { return core::quoted(b.feature(id).name); }
};

TEST(SourceOf, RefusesWhatCannotBeRepeatedInOrder) {
  SourceBench s;
  // Only the unknown id is notFound; every other case is refused. The sketch, the work plane and
  // the unregistered "gear" feature get the same refusal.
  const struct {
    std::uint64_t source;
    int code;
    std::string says;
  } cases[] = {
      {999999, core::code::notFound, ": the feature it was given is no longer in the design"},
      {s.later.value, core::code::refused, ": " + s.quoted(s.later) + " comes later in the timeline"},
      {s.elsewhere.value, core::code::refused,
       ": " + s.quoted(s.elsewhere) + " belongs to another component (\"Part\")"},
      {s.suppressed.value, core::code::refused, ": " + s.quoted(s.suppressed) + " is suppressed"},
      {s.sketch.value, core::code::refused, ": " + s.quoted(s.sketch) + " makes nothing of a body to repeat"},
      {s.plane.value, core::code::refused, ": " + s.quoted(s.plane) + " makes nothing of a body to repeat"},
      {s.unknown.value, core::code::refused, ": " + s.quoted(s.unknown) + " makes nothing of a body to repeat"},
      {s.failed.value, core::code::refused, ": " + s.quoted(s.failed) + " has an error"},
      {s.failedHere.value, core::code::refused, ": " + s.quoted(s.failedHere) + " has an error"},
      {s.notComputed.value, core::code::refused, ": " + s.quoted(s.notComputed) + " has not been computed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectRefusal(s.sourceOf(c.source), c.code, "Probe: Source" + c.says);
  }
}

TEST(SourceOf, GivesTheSourceItsTypeAndPosition) {
  SourceBench s;
  // fixedHere is accepted because its warning in this pass counts over its stored error.
  for (FeatureId id : {s.box, s.fixedHere}) {
    const Source found = ok(s.sourceOf(id.value));
    EXPECT_EQ(found.feature, s.b.d().feature(id));
    EXPECT_EQ(found.type, s.b.d().registry->find("maker"));
    // index is the source's position in the feature list, which lies before the repeating
    // feature's.
    EXPECT_EQ(found.index, s.b.d().featureIndex(id));
  }
}

}  // namespace
}  // namespace torv::kest::model
