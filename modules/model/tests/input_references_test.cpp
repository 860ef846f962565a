/*
 * Tests how a design describes, reports as lost, and replaces the references a feature's inputs
 * hold. A registry adds a "pocket" type with profile, sub-shape, object and value inputs.
 * ReferenceBench builds a timeline around one Pocket1 feature so each reference can sit before, at
 * or after it. describeInputs is checked for the text, match count and id it gives each entry, and
 * lostReferences for giving back the entries that match nothing. replaceReference is checked for
 * splicing a list into one position of an input, or refusing and leaving every stored value as it
 * was.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;
using testing::ok;
using NameList = std::vector<SubshapeName>;
using ObjectList = std::vector<std::uint64_t>;
using ProfileList = std::vector<ProfileRef>;

// The test types and "pocket", whose inputs hold each kind of reference.
const FeatureRegistry& pocketRegistry() {
  // Built once on first call and kept for the rest of the run, so every bench shares one registry.
  // The add is checked inside the lambda because the tests need the new type to be accepted.
  static const FeatureRegistry registry = [] {
    FeatureRegistry r = testing::testRegistry();
    FeatureType pocket;
    pocket.key = "pocket";
    pocket.label = "Pocket";
    pocket.inputs = {
        profileInput("profiles", "Profiles").asMany(),
        subshapeInput("faces", "Faces", {SubshapeKind::face, SubshapeKind::edge}).asMany(),
        objectInput("targets", "Targets",
                    {ObjectKind::body, ObjectKind::component, ObjectKind::originPlane, ObjectKind::feature,
                     ObjectKind::sketchEntity, ObjectKind::parameter})
            .asOptional()
            .asMany(),
        valueInput("depth", "Depth", params::kLength, "5 mm"),
    };
    EXPECT_FALSE(core::isError(r.add(pocket)));
    return r;
  }();
  return registry;
}

// A name with one tag and first field 0. edgeBetween gives a name with two tags and first field 1.
// Neither carries a pick point.
SubshapeName faceTagged(BodyId body, const char* tag) { return {0, body, {{tag}}, std::nullopt}; }
SubshapeName edgeBetween(BodyId body, const char* one, const char* other) {
  return {1, body, {{one}, {other}}, std::nullopt};
}

// The timeline: Sketch1 (a 4 × 4 square), Early, Pocket1, Late. The given
// box `given` is deleted by Early, which makes `made`; Late makes `later`.
// Early's results name two faces of `made` after the tag "top".
struct ReferenceBench {
  // Members initialise in declaration order, so the sketch and Early exist before the two boxes.
  // `made` gets Early as its maker, while `given` has none.
  Design d{pocketRegistry()};
  FeatureId sketch = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], ""));
  FeatureId early = ok(d.addFeature("part", d.root, {}, "Early"));
  BodyId given = testing::addBody(d, d.root, testing::box(2));
  BodyId made = testing::addBody(d, d.root, testing::box(3), early);
  FeatureId pocket;
  FeatureId late;
  BodyId later;

  ReferenceBench() {
    (void)ok(d.editSketch(sketch, [](sketch::Sketch& s) -> core::Result<bool> {
      const math::Vector2 c[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
      // (i + 1) % 4 wraps the last side back to corner 0, so the four lines close into one loop,
      // which profileRefOf then finds as profile 0.
      for (int i = 0; i < 4; ++i) (void)ok(s.addEntity(sketch::Line{c[i], c[(i + 1) % 4]}, false));
      return true;
    }));
    // Face 1 carries "top" as its second tag, which is why one name tagged "top" later matches two
    // faces of `made`.
    Naming naming = namingByIndex("early", d.findBody(made)->shape);
    naming.faces[0] = {"top"};
    naming.faces[1] = {"side", "top"};
    // Early's cached result gives `given` an empty body, which the tests treat as Early deleting
    // it, and gives `made` its shape and the tagged naming.
    d.cache[early] = FeatureResult{true, false, {{given, geom::Body(), {}}, {made, d.findBody(made)->shape, naming}}};
    // Pocket1 comes after Early and names a face of `given`. That body is already gone at this
    // point, so the name can only be matched through other bodies of the root component.
    pocket = ok(d.addFeature("pocket", d.root,
                             {{"profiles", ProfileList{ok(d.profileRefOf(sketch, 0))}},
                              {"faces", NameList{faceTagged(given, "top")}}},
                             ""));
    // Late follows Pocket1, so `later` does not yet exist at Pocket1's place in the timeline.
    late = ok(d.addFeature("part", d.root, {}, "Late"));
    later = testing::addBody(d, d.root, testing::box(1), late);
    d.cache[late] = FeatureResult{true, false, {{later, d.findBody(later)->shape, namingByIndex("late", d.findBody(later)->shape)}}};
  }
  // Dereferences without a check, so callers ask only for keys the pocket type declares.
  const FeatureInputValue& input(const char* key) { return *d.feature(pocket)->inputValue(key); }
  void setTargets(const ObjectList& targets) {
    const FeatureInputArgument argument = targets;
    (void)ok(d.setFeatureInput(pocket, "targets", &argument));
  }
  // Takes the replacement by value so its address stays valid for the length of the call.
  core::Result<bool> replace(const char* key, std::size_t number, FeatureInputArgument with) {
    return d.replaceReference(pocket, key, number, &with);
  }
};

TEST(DescribeInputs, ObjectsAreNamedOrWordedAndFoundAtTheFeaturesPlace) {
  ReferenceBench b;
  const std::uint64_t origin = b.d.findComponent(b.d.root)->origin[0];
  const std::uint64_t entity = b.d.findSketch(b.sketch)->entities[0].id;
  const std::uint64_t parameter = ok(b.d.parameters.add(params::Parameter::user, "w", params::kLength, "1 mm", ""));
  const ObjectList targets{b.given.value, b.made.value, b.later.value, b.d.root.value, origin, b.sketch.value, entity, parameter};
  b.setTargets(targets);
  // Appended straight into the stored object list (alternative 2), past the checks setFeatureInput
  // makes, so an id that names nothing reaches describeInputs.
  std::get<2>(b.d.feature(b.pocket)->inputs["targets"]).push_back(4242);

  // One row per stored target, in stored order. Bodies are given by their quoted current name;
  // other objects are worded by their kind.
  const struct {
    std::string text;
    std::int32_t matches;
  } expected[] = {
      {"\"" + b.d.findBody(b.given)->name + "\"", 0},  // deleted by Early
      {"\"" + b.d.findBody(b.made)->name + "\"", 1},
      {"\"" + b.d.findBody(b.later)->name + "\"", 0},  // made only by Late
      {"a component", 1},
      {"an origin plane", 1},
      {"\"Sketch1\"", 1},
      {"an entity of \"Sketch1\"", 1},
      {"a parameter", 1},
      {"something that is no longer in the design", 0},
  };
  // describeInputs lists every reference in input order. The profile and face entries are dropped
  // here so that positions line up with `expected`.
  std::vector<InputDescription> objects = b.d.describeInputs(b.pocket);
  std::erase_if(objects, [](const InputDescription& d) { return d.kind != ReferenceKind::object; });
  ASSERT_EQ(objects.size(), std::size(expected));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(objects[i].key, "targets");
    EXPECT_EQ(objects[i].label, "Targets");
    EXPECT_EQ(objects[i].index, i);
    EXPECT_EQ(objects[i].text, expected[i].text);
    EXPECT_EQ(objects[i].matches, expected[i].matches);
    // Index 8, the ninth entry, lies past the eight targets set above, so its id is 4242.
    EXPECT_EQ(objects[i].id, i < targets.size() ? targets[i] : 4242u);
    EXPECT_FALSE(objects[i].name);
  }
  std::vector<std::uint64_t> lost;
  // The lost entries are exactly those with 0 matches: the deleted box, the box made later and the
  // unknown id, in list order.
  for (const InputDescription& d : b.d.lostReferences(b.pocket)) lost.push_back(d.id);
  EXPECT_EQ(lost, (ObjectList{b.given.value, b.later.value, 4242}));
}

TEST(DescribeInputs, ASubshapeNameLooksInTheFeaturesComponentWhenItsBodyIsGone) {
  ReferenceBench b;
  const std::vector<InputDescription> described = b.d.describeInputs(b.pocket);
  ASSERT_EQ(described.size(), 2u);  // the profile, then the face; the value adds nothing
  const InputDescription& face = described[1];
  EXPECT_EQ(face.kind, ReferenceKind::subshape);
  EXPECT_EQ(face.key, "faces");
  EXPECT_EQ(face.id, 0u);
  EXPECT_EQ(face.name, faceTagged(b.given, "top"));
  EXPECT_EQ(face.text, b.d.describeSubshape(faceTagged(b.given, "top")));
  EXPECT_EQ(face.matches, 2);  // both faces of Early's body that carry the tag
  EXPECT_TRUE(b.d.lostReferences(b.pocket).empty());

  // Found only in a body of another component, the name is lost.
  b.d.findBody(b.made)->component = b.d.newComponent("Elsewhere");
  // The match count drops from 2 to 0, and the face becomes the one lost reference.
  EXPECT_EQ(b.d.describeInputs(b.pocket)[1].matches, 0);
  EXPECT_EQ(b.d.lostReferences(b.pocket).size(), 1u);
}

TEST(DescribeInputs, ProfilesAreFoundInTheirSketchAsItStands) {
  ReferenceBench b;
  InputDescription profile = b.d.describeInputs(b.pocket)[0];
  EXPECT_EQ(profile.kind, ReferenceKind::profile);
  EXPECT_EQ(profile.id, b.sketch.value);
  EXPECT_EQ(profile.text, "a profile of \"Sketch1\"");
  EXPECT_EQ(profile.matches, 1);

  // Removing one side opens the loop, so profile 0 no longer exists in the sketch as it now
  // stands.
  const std::uint64_t side = b.d.findSketch(b.sketch)->entities[0].id;
  (void)ok(b.d.editSketch(b.sketch, [&](sketch::Sketch& s) { return s.removeEntity(side); }));
  EXPECT_EQ(b.d.describeInputs(b.pocket)[0].matches, 0);

  // The feature is erased directly, skipping deletion checks, so the profile reference is left
  // naming a sketch id the design no longer has.
  std::erase_if(b.d.features, [&](const Feature& f) { return f.id == b.sketch; });
  profile = b.d.describeInputs(b.pocket)[0];
  EXPECT_EQ(profile.text, "a profile of a sketch that is no longer in the design");
  EXPECT_EQ(profile.matches, 0);
}

TEST(DescribeInputs, NothingForAMissingFeatureOrAnUnknownType) {
  ReferenceBench b;
  EXPECT_TRUE(b.d.describeInputs(FeatureId(4242)).empty());
  // An unknown type has no input definitions to walk, so nothing is described or lost even though
  // the stored values remain.
  b.d.feature(b.pocket)->type = "nonesuch";
  EXPECT_TRUE(b.d.describeInputs(b.pocket).empty());
  EXPECT_TRUE(b.d.lostReferences(b.pocket).empty());
}

TEST(ReplaceReference, PutsTheReplacementsEntriesInPlace) {
  ReferenceBench b;
  const FeatureInputArgument oneEdge = NameList{edgeBetween(b.made, "p", "q")};
  (void)ok(b.d.setFeatureInput(b.pocket, "faces", &oneEdge));
  // One edge becomes three: the list grows by two.
  const NameList three{edgeBetween(b.made, "a", "b"), edgeBetween(b.made, "b", "c"), edgeBetween(b.made, "c", "d")};
  // Replacing position 0 of a one-entry list with three entries leaves exactly those three.
  EXPECT_TRUE(ok(b.replace("faces", 0, three)));
  EXPECT_EQ(std::get<3>(b.input("faces")), three);
  const NameList two{faceTagged(b.made, "x"), faceTagged(b.made, "y")};
  EXPECT_TRUE(ok(b.replace("faces", 1, two)));
  // Position 1 counts in the list as it now stands. The middle edge is swapped for two faces, so 3
  // entries become 4, with three[0] before them and three[2] after.
  EXPECT_EQ(std::get<3>(b.input("faces")), (NameList{three[0], two[0], two[1], three[2]}));
  // A successful replacement marks the feature as needing to be computed again.
  EXPECT_EQ(b.d.feature(b.pocket)->health, FeatureHealth::notComputed);

  // Dropping the only entry of an optional input leaves it unset.
  b.setTargets({b.made.value});
  EXPECT_TRUE(ok(b.replace("targets", 0, ObjectList{})));
  // Alternative 0 of the stored variant is the unset state.
  EXPECT_EQ(b.input("targets").index(), 0u);
}

TEST(ReplaceReference, RefusalsLeaveTheInputAsItWas) {
  ReferenceBench b;
  const ObjectList targets{b.made.value, b.d.root.value, b.sketch.value};
  b.setTargets(targets);
  const NameList faces = std::get<3>(b.input("faces"));
  // Numbers count from 0 but messages count from 1, so position 3 of three targets is reported as
  // number 4. The last case fails only because Faces is required, since an empty list for the
  // optional Targets is accepted in the test above.
  const struct {
    const char* key;
    std::size_t number;
    std::optional<FeatureInputArgument> with;
    const char* says;
  } cases[] = {
      {"targets", 3, ObjectList{b.made.value}, "Pocket: Targets has no reference number 4"},
      {"targets", 0, NameList{}, "Pocket: Targets: what is put in its place must be of the kind the input holds"},
      {"faces", 0, std::nullopt, "Pocket: Faces: what is put in its place must be of the kind the input holds"},
      {"depth", 0, std::string("1 mm"), "Pocket: Depth does not refer to anything"},
      {"nope", 0, ObjectList{}, "\"Pocket1\" has no input \"nope\""},
      {"faces", 0, NameList{}, "Pocket: Faces is needed and cannot be left unset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // A null pointer means no replacement at all, and for Faces it is refused as the wrong kind.
    expectRefusal(b.d.replaceReference(b.pocket, c.key, c.number, c.with ? &*c.with : nullptr), core::code::refused,
                  c.says);
    // Both list inputs are compared after every refusal, showing that no case was partly applied.
    EXPECT_EQ(std::get<2>(b.input("targets")), targets);
    EXPECT_EQ(std::get<3>(b.input("faces")), faces);
  }
  // A feature id that names no feature is refused with its own message. The loop after it shows
  // every index from 0 to 2 can be replaced, so only number 3 above is out of range.
  expectRefusal(b.d.replaceReference(FeatureId(4242), "faces", 0, nullptr), core::code::refused, "no such feature");
  // Every position of the list can be replaced.
  for (std::size_t i = 0; i < targets.size(); ++i) EXPECT_TRUE(ok(b.replace("targets", i, ObjectList{targets[i]})));
}

}  // namespace
}  // namespace torv::kest::model
