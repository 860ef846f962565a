/*
 * Tests how a Design adds features and checks their inputs against a FeatureType from the shared
 * test registry, whose `part` type has one input of each kind. Adding checks every argument, fills
 * defaults, makes a model parameter for each value input and picks the feature's place in the
 * list. A refusal must leave features and parameters as they were. Changing or unsetting inputs
 * resets health. Regeneration is decided from health, the cache's `computed` flag and an input
 * fingerprint compared with the one stored when computed, and markStale resets features that
 * touched given bodies.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "fixtures.hpp"
#include "torv/model/feature_input_check.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;

using Ids = std::vector<std::uint64_t>;

// A subshape name with one tag, the given body or none, and no point.
SubshapeName edgeName(std::string tag, BodyId body = {}) { return SubshapeName{1, body, {{std::move(tag)}}, {}}; }

// Dereferenced without a check, so it relies on testRegistry having added `part`.
const FeatureType& part() { return *sharedRegistry().find("part"); }

TEST(FeatureTypeOf, FindsTheRegisteredTypeOrNothing) {
  Design d(sharedRegistry());
  FeatureId id = ok(d.addFeature("part", d.root, {}, ""));
  EXPECT_EQ(d.featureTypeOf(id), &part());
  // An id with no feature and a feature whose type string is not registered both give nullptr, not
  // an error.
  EXPECT_EQ(d.featureTypeOf(FeatureId(id.value + 1000)), nullptr);
  d.feature(id)->type = "gear";
  EXPECT_EQ(d.featureTypeOf(id), nullptr);
}

TEST(AddFeature, DefaultsNamesAndParameters) {
  Design d(sharedRegistry());
  // An empty name asks for a generated one: the type's label followed by the first free number.
  FeatureId id = ok(d.addFeature("part", d.root, {}, ""));
  const Feature& f = *d.feature(id);
  EXPECT_EQ(f.name, "Part1");
  EXPECT_EQ(f.type, "part");
  EXPECT_EQ(f.health, FeatureHealth::notComputed);
  EXPECT_EQ(d.kinds.at(id.value), ObjectKind::feature);
  // The variant index tells which kind of value is held. `mode` has an empty default and takes its
  // first option, `join`. Optional `bodies` and `taper` with no default stay at index 0, unset.
  EXPECT_EQ(std::get<4>(*f.inputValue("mode")), "join");
  EXPECT_EQ(std::get<5>(*f.inputValue("flip")), false);
  EXPECT_EQ(f.inputValue("bodies")->index(), 0u);
  EXPECT_EQ(f.inputValue("taper")->index(), 0u);
  EXPECT_EQ(f.inputValue("missing"), nullptr);
  // A value input holds the id of a model parameter rather than the number itself. Its default "10
  // mm" reads back as 10.
  const params::Parameter* distance = d.parameters.findById(std::get<1>(*f.inputValue("distance")));
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(distance->kind, params::Parameter::model);
  EXPECT_DOUBLE_EQ(distance->value.value, 10);
}

TEST(AddFeature, GeneratedNamesFillTheFirstGap) {
  Design d(sharedRegistry());
  (void)d.addFeature("part", d.root, {}, "Part1");
  (void)d.addFeature("part", d.root, {}, "Part3");
  (void)d.addFeature("part", d.root, {}, "part2");
  // Part1 and Part3 are taken, and "part2" differs in case, so it does not occupy the gap, and the
  // generated name is Part2.
  EXPECT_EQ(d.feature(ok(d.addFeature("part", d.root, {}, "")))->name, "Part2");
}

TEST(AddFeature, Refusals) {
  Design d(sharedRegistry());
  ComponentId linked = d.newComponent("Linked");
  // Marking the component as linked to another design's file makes it read-only here.
  d.findComponent(linked)->external = ExternalLink{.path = "l.kxdesign", .design = "x"};
  const struct {
    std::string type;
    ComponentId component;
    FeatureArguments inputs;
    const char* says;
  } cases[] = {
      {"nothing", d.root, {}, "there is no feature type \"nothing\""},
      {"part", ComponentId(999), {}, "Part: no such component"},
      {"part", linked, {}, "Part: \"Linked\" is another design's file (l.kxdesign): it is changed there, not here"},
      {"part", d.root, {{"depth", std::string("1")}},
       "Part has no input \"depth\" (it has: bodies, edges, mode, flip, distance, taper)"},
      {"part", d.root, {{"bodies", Ids{2}}}, "Part: Bodies cannot take an origin plane (it takes a body)"},
      {"part", d.root, {{"mode", std::string("Join")}}, "Part: Mode has no option \"Join\" (it has: join or cut)"},
      {"part", d.root, {{"flip", std::string("true")}}, "Part: Flip takes yes or no"},
      {"part", d.root, {{"distance", std::string("")}}, "Part: Distance is needed"},
      {"part", d.root, {{"distance", Ids{}}}, "Part: Distance takes a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // Parameter count before the call, to prove a refusal leaves no parameter behind.
    std::size_t before = d.parameters.parameters().size();
    expectRefusal(d.addFeature(c.type, c.component, c.inputs, ""), core::code::refused, c.says);
    EXPECT_TRUE(d.features.empty());
    EXPECT_EQ(d.parameters.parameters().size(), before);
  }
}

TEST(AddFeature, ARefusedValueTakesBackTheParametersMadeBeforeIt) {
  Design d(sharedRegistry());
  // Inputs are handled in order, so distance's default parameter is made before taper's "2 mm", a
  // length given to an angle input, is refused.
  auto r = d.addFeature("part", d.root, {{"taper", std::string("2 mm")}}, "");
  ASSERT_TRUE(core::isError(r));
  // rfind with position 0 is a prefix test: the message starts with the type and input labels.
  EXPECT_EQ(core::errorOf(r).message.rfind("Part: Taper: ", 0), 0u) << core::errorOf(r).message;
  // The distance parameter made earlier in the same call is taken back too.
  EXPECT_TRUE(d.parameters.parameters().empty());
}

TEST(AddFeature, SketchesOnTheXzPlaneStartFlipped) {
  Design d(sharedRegistry());
  const Component& root = *d.findComponent(d.root);
  // Sketches are placed on each of the root's three origin planes in turn. Only index 1 starts
  // flipped.
  for (std::int32_t index : {0, 1, 2}) {
    FeatureId id = ok(d.addFeature("sketch", d.root, {{"plane", Ids{root.origin[index]}}}, ""));
    ASSERT_TRUE(d.feature(id)->sketch);
    // A fresh sketch starts its own id counter at 1.
    EXPECT_EQ(d.feature(id)->sketch->nextId, 1u);
    EXPECT_EQ(d.feature(id)->placement.flipped, index == 1) << "origin " << index;
  }
  EXPECT_EQ(d.features[0].name, "Sketch1");
}

TEST(AddFeature, GoesBeforeAFeatureOfAnotherComponentThatCutsItsBodies) {
  Design d(sharedRegistry());
  ComponentId b = d.findOccurrence(ok(d.addComponent(d.root, "B", {})))->component;
  BodyId body = testing::addBody(d, b, geom::Body());
  FeatureId first = ok(d.addFeature("part", d.root, {}, ""));
  // This feature lives in the root component yet takes a body of component B.
  FeatureId cutter = ok(d.addFeature("part", d.root, {{"bodies", Ids{body.value}}}, ""));
  FeatureId later = ok(d.addFeature("part", b, {}, ""));
  EXPECT_EQ(d.featureIndex(first), 0u);
  EXPECT_EQ(d.featureIndex(later), 1u);
  // The later feature of B is placed before the root feature that takes B's body, so B's own
  // features come first.
  EXPECT_EQ(d.featureIndex(cutter), 2u);
}

TEST(AddFeature, LandsBeforeTheRollbackMarker) {
  Design d(sharedRegistry());
  for (int i = 0; i < 5; ++i) (void)d.addFeature("part", d.root, {}, "");
  // Marker on the fifth feature, index 4.
  d.marker = d.features[4].id;
  FeatureId id = ok(d.addFeature("part", d.root, {}, ""));
  // The new feature takes index 4 and pushes the marker's feature to index 5, so rollbackIndex
  // follows it.
  EXPECT_EQ(d.featureIndex(id), 4u);
  EXPECT_EQ(d.rollbackIndex(), 5u);
}

TEST(CheckInput, ObjectsSubshapesAndChoices) {
  Design d(sharedRegistry());
  BodyId body = testing::addBody(d, d.root, geom::Body());
  const FeatureInput& bodies = *part().input("bodies");
  const FeatureInput& edges = *part().input("edges");
  // A copy made single and required, to reach the count and needed refusals that the optional,
  // many `bodies` input never gives.
  FeatureInput single = bodies;
  single.many = false;
  single.optional = false;
  const struct {
    const FeatureInput* input;
    FeatureInputArgument argument;
    std::string says;
  } cases[] = {
      {&bodies, std::string("x"), "Part: Bodies takes objects of the design"},
      {&single, Ids{}, "Part: Bodies is needed"},
      {&single, Ids{99999, 99998}, "Part: Bodies takes one object, 2 given"},
      {&bodies, Ids{99999}, "Part: Bodies: there is no object 99999"},
      {&bodies, Ids{body.value, body.value},
       "Part: Bodies: object " + std::to_string(body.value) + " is given twice"},
      {&edges, std::vector<SubshapeName>{SubshapeName{2, {}, {{"v"}}, {}}},
       "Part: Edges cannot take a vertex (it takes a face or an edge)"},
      {&edges, std::vector<SubshapeName>{SubshapeName{1, {}, {{}}, {}}},
       "Part: Edges: a face, edge or vertex is given without a name"},
      {&edges, std::vector<SubshapeName>{edgeName("a"), SubshapeName{1, {}, {{"a"}}, math::Vector3{1, 2, 3}}},
       "Part: Edges: the same edge is given twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectRefusal(checkInput(d, part(), *c.input, &c.argument), core::code::refused, c.says);
  }
  FeatureInputArgument none = Ids{};
  // An empty list on an optional input gives unset, index 0, rather than an empty list.
  EXPECT_EQ(ok(checkInput(d, part(), bodies, &none)).index(), 0u);
  FeatureInputArgument one = Ids{body.value};
  EXPECT_EQ(std::get<2>(ok(checkInput(d, part(), bodies, &one))), Ids{body.value});
}

// A sketch feature holding a 10 x 10 square split down the middle.
FeatureId twoSquares(Design& d) {
  // Placed on the root's first origin plane and named "Halves", the name the profile messages
  // quote.
  FeatureId id = ok(d.addFeature("sketch", d.root, {{"plane", Ids{d.findComponent(d.root)->origin[0]}}}, "Halves"));
  sketch::Sketch s;
  // Four sides of the square and one line down x = 5, which splits it into two regions.
  for (auto [a, b] : {std::pair<math::Vector2, math::Vector2>{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}},
                      {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}, {{5, 0}, {5, 10}}})
    (void)s.addEntity(sketch::Line{a, b}, false);
  // The sketch is set straight on the feature, bypassing sketch operations.
  d.feature(id)->sketch = std::make_shared<const sketch::Sketch>(std::move(s));
  return id;
}

TEST(CheckInput, ProfilesAreFoundAgainAndNotGivenTwice) {
  Design d(sharedRegistry());
  FeatureId sketchId = twoSquares(d);
  sketch::Profiles profiles = sketch::buildProfiles(*d.feature(sketchId)->sketch, 1e-6);
  ASSERT_EQ(profiles.regions.size(), 2u);
  ProfileRef left{sketchId, profiles.regions[0].key()};
  ProfileRef right{sketchId, profiles.regions[1].key()};
  ProfileRef leftAgain = left;
  // Moving the inside point by 0.5 still leaves it the same profile, so profiles are matched by
  // their bounding sides, not that point.
  leftAgain.key.inside.x += 0.5;
  FeatureInput input = profileInput("profiles", "Profiles").asMany();
  FeatureInputArgument both = std::vector<ProfileRef>{left, right};
  // Index 6 holds the checked profile list.
  EXPECT_EQ(std::get<6>(ok(checkInput(d, part(), input, &both))).size(), 2u);
  FeatureInputArgument twice = std::vector<ProfileRef>{left, leftAgain};
  expectRefusal(checkInput(d, part(), input, &twice), core::code::refused,
                "Part: Profiles: the same profile of \"Halves\" is given twice");
  // Feature 999 does not exist, so the profile's sketch cannot be found.
  FeatureInputArgument gone = std::vector<ProfileRef>{ProfileRef{FeatureId(999), left.key}};
  expectRefusal(checkInput(d, part(), input, &gone), core::code::refused,
                "Part: Profiles: a profile's sketch is not in the design");
  ProfileRef stray = left;
  // With one side removed, no region of the sketch is bounded by the remaining curves.
  stray.key.sides.pop_back();
  FeatureInputArgument unknown = std::vector<ProfileRef>{stray};
  expectRefusal(checkInput(d, part(), input, &unknown), core::code::refused,
                "Part: Profiles: \"Halves\": the profile is no longer there: no region is bounded by those curves in "
                "that way");
}

TEST(SetFeatureInput, ValuesMakeOrChangeTheirParameter) {
  Design d(sharedRegistry());
  FeatureId id = ok(d.addFeature("part", d.root, {}, ""));
  // Set to ok by hand so the reset to notComputed below is visible.
  d.feature(id)->health = FeatureHealth::ok;
  FeatureInputArgument taper = std::string("5 deg");
  // Taper was unset, so a new parameter is made and reported as the one change.
  params::Changes made = ok(d.setFeatureInput(id, "taper", &taper));
  ASSERT_EQ(made.changed.size(), 1u);
  EXPECT_EQ(std::get<1>(*d.feature(id)->inputValue("taper")), made.changed[0]);
  EXPECT_EQ(d.feature(id)->health, FeatureHealth::notComputed);
  FeatureInputArgument distance = std::string("25 mm");
  std::uint64_t parameter = std::get<1>(*d.feature(id)->inputValue("distance"));
  // Distance already has a parameter; it is changed in place and keeps its id.
  EXPECT_EQ(ok(d.setFeatureInput(id, "distance", &distance)).changed, std::vector<std::uint64_t>{parameter});
  EXPECT_DOUBLE_EQ(d.parameters.findById(parameter)->value.value, 25);
  FeatureInputArgument cut = std::string("cut");
  (void)ok(d.setFeatureInput(id, "mode", &cut));
  EXPECT_EQ(std::get<4>(*d.feature(id)->inputValue("mode")), "cut");
}

TEST(SetFeatureInput, Refusals) {
  Design d(sharedRegistry());
  FeatureId id = ok(d.addFeature("part", d.root, {}, ""));
  FeatureInputArgument flag = true;
  expectRefusal(d.setFeatureInput(FeatureId(999), "flip", &flag), core::code::refused, "no such feature");
  expectRefusal(d.setFeatureInput(id, "depth", &flag), core::code::refused,
                "Part has no input \"depth\" (it has: bodies, edges, mode, flip, distance, taper)");
  expectRefusal(d.setFeatureInput(id, "distance", &flag), core::code::refused, "Part: Distance takes a value");
  // A null argument to a required value input gets the same refusal as a wrong-kind argument.
  expectRefusal(d.setFeatureInput(id, "distance", nullptr), core::code::refused, "Part: Distance takes a value");
  expectRefusal(d.setFeatureInput(id, "flip", nullptr), core::code::refused, "Part: Flip takes yes or no");
  // With the type string changed, the refusal names the feature itself and the unknown type.
  d.feature(id)->type = "gone";
  expectRefusal(d.setFeatureInput(id, "flip", &flag), core::code::refused,
                "\"Part1\" is of a feature type this program does not know (gone)");
}

TEST(UnsetFeatureInput, OptionalInputsOnlyAndTheirParameterGoes) {
  Design d(sharedRegistry());
  FeatureId id = ok(d.addFeature("part", d.root, {{"taper", std::string("3 deg")}}, ""));
  std::uint64_t taper = std::get<1>(*d.feature(id)->inputValue("taper"));
  // Unsetting deletes the input's parameter from the table and returns the input to index 0.
  EXPECT_TRUE(ok(d.unsetFeatureInput(id, "taper")));
  EXPECT_EQ(d.parameters.findById(taper), nullptr);
  EXPECT_EQ(d.feature(id)->inputValue("taper")->index(), 0u);
  expectRefusal(d.unsetFeatureInput(id, "distance"), core::code::refused,
                "Part: Distance is needed and cannot be left unset");
  // Unlike setFeatureInput, this message names the feature and does not list the inputs.
  expectRefusal(d.unsetFeatureInput(id, "depth"), core::code::refused, "\"Part1\" has no input \"depth\"");
  expectRefusal(d.unsetFeatureInput(FeatureId(999), "taper"), core::code::refused, "no such feature");
}

// A feature marked computed whose stored fingerprint is its current one.
void markComputed(Design& d, FeatureId id) {
  // Health ok alone does not prevent regeneration; the cache entry must be computed with a
  // matching fingerprint.
  d.feature(id)->health = FeatureHealth::ok;
  FeatureResult r;
  r.computed = true;
  r.fingerprint = inputFingerprint(d, *d.feature(id));
  d.cache[id] = r;
}

TEST(NeedsRegen, FollowsHealthResultsAndFingerprints) {
  Design d(sharedRegistry());
  FeatureId id = ok(d.addFeature("part", d.root, {}, ""));
  // A new feature is notComputed, so regeneration is needed.
  EXPECT_TRUE(d.needsRegen());
  markComputed(d, id);
  EXPECT_FALSE(d.needsRegen());
  std::uint64_t distance = std::get<1>(*d.feature(id)->inputValue("distance"));
  (void)d.parameters.setExpression(distance, "1 cm");  // the same length
  EXPECT_FALSE(d.needsRegen());
  (void)d.parameters.setExpression(distance, "11 mm");
  EXPECT_TRUE(d.needsRegen());
  markComputed(d, id);
  // The health is still ok, yet a result not marked computed still needs regeneration.
  d.cache[id].computed = false;
  EXPECT_TRUE(d.needsRegen());
}

TEST(Fingerprint, NamesValuesAndPlacementsOfOtherComponents) {
  Design d(sharedRegistry());
  OccurrenceId o = ok(d.addComponent(d.root, "B", {}));
  ComponentId b = d.findOccurrence(o)->component;
  BodyId body = testing::addBody(d, b, geom::Body());
  FeatureId id = ok(d.addFeature("part", d.root, {{"bodies", Ids{body.value}}}, ""));
  // While B sits at its identity placement, the fingerprint has only the value input.
  auto entries = inputFingerprint(d, *d.feature(id));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "distance");
  EXPECT_TRUE(entries[0].ok);
  EXPECT_EQ(entries[0].dimension, params::kLength);

  ASSERT_TRUE(ok(d.setOccurrenceTransform(o, math::Matrix4::translation({0, 0, 4}))));
  auto moved = inputFingerprint(d, *d.feature(id));
  // After moving B, its placement adds 12 entries named "@<component>.0" to ".11". The last of
  // them carries the translation's 4.
  ASSERT_EQ(moved.size(), 13u);
  EXPECT_EQ(moved[1].name, "@" + std::to_string(b.value) + ".0");
  EXPECT_EQ(moved[12].name, "@" + std::to_string(b.value) + ".11");
  EXPECT_EQ(moved[12].value, 4);
  EXPECT_FALSE(sameFingerprint(entries, moved));
  ASSERT_TRUE(ok(d.setOccurrenceTransform(o, {})));
  // Back at the identity placement, the placement entries drop out and the fingerprint matches the
  // first one again.
  EXPECT_TRUE(sameFingerprint(entries, inputFingerprint(d, *d.feature(id))));
}

TEST(Fingerprint, NanNeverEqualsItself) {
  std::vector<FingerprintEntry> a{{"x", NAN, {}, true}};
  // The values are compared with ==, so a NaN entry makes even a fingerprint compared with itself
  // differ, and two empty ones match.
  EXPECT_FALSE(sameFingerprint(a, a));
  EXPECT_TRUE(sameFingerprint({}, {}));
}

TEST(MarkStale, FeaturesThatReadWriteOrReadAllOfAComponent) {
  Design d(sharedRegistry());
  BodyId one = testing::addBody(d, d.root, geom::Body());
  BodyId two = testing::addBody(d, d.root, geom::Body());
  std::vector<FeatureId> f;
  for (int i = 0; i < 4; ++i) {
    f.push_back(ok(d.addFeature("part", d.root, {}, "")));
    markComputed(d, f.back());
  }
  // f[0] reads body one, f[1] writes body two, f[2] reads everything in the root, and f[3] touches
  // nothing.
  d.cache[f[0]].reads = {one};
  d.cache[f[1]].writes = {MadeBody{two, {}, {}}};
  d.cache[f[2]].readsAllIn = {d.root};
  // An empty set marks nothing, so all four stay computed.
  d.markStale({});
  EXPECT_FALSE(d.needsRegen());
  // Only features that write two or read all of its component go stale. Reading the other body, or
  // nothing, does not.
  d.markStale({two});
  EXPECT_EQ(d.feature(f[0])->health, FeatureHealth::ok);
  EXPECT_EQ(d.feature(f[1])->health, FeatureHealth::notComputed);
  EXPECT_EQ(d.feature(f[2])->health, FeatureHealth::notComputed);
  EXPECT_EQ(d.feature(f[3])->health, FeatureHealth::ok);
  // A body id not in the design marks nothing and is not refused.
  d.markStale({BodyId(99999)});
  EXPECT_EQ(d.feature(f[0])->health, FeatureHealth::ok);
}

}  // namespace
}  // namespace torv::kest::model
