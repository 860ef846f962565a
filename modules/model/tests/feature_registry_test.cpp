/*
 * Checks the feature registry: adding, finding and keeping the order of types, and the rules a
 * type declaration must pass before add accepts it. It also checks the input builders and their
 * copying modifiers, the phrases used in messages, health words and the process-wide registry. A
 * refused add leaves the registry unchanged and reports the refused code, with a message that
 * begins "feature type", then the key and, when an input is at fault, that input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixtures.hpp"
#include "torv/model/feature_input_check.hpp"
#include "torv/model/sketch_feature.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;

// Three inputs in this order: choice extent at index 0, value distance at 1 and flag both at 2.
// The spoil cases below index into them.
FeatureType extrude() {
  FeatureType t;
  t.key = "extrude";
  t.label = "Extrude";
  t.inputs = {choiceInput("extent", "Extent", {{"distance", "Distance"}, {"all", "Through all"}}, ""),
              valueInput("distance", "Distance", params::kLength, "10 mm"), flagInput("both", "Both sides", false)};
  return t;
}

TEST(FeatureRegistry, AddsFindsAndKeepsOrder) {
  FeatureRegistry r;
  // The success alternative at variant index 0 converts to true.
  EXPECT_TRUE(std::get<0>(r.add(extrude())));
  FeatureType other = extrude();
  other.key = "revolve";
  (void)r.add(other);
  ASSERT_EQ(r.types().size(), 2u);
  EXPECT_EQ(r.types()[1].key, "revolve");
  // find matches the key exactly, so the label "Extrude" finds nothing; the pointer it returns is
  // the stored entry, at index 0 in registration order.
  EXPECT_EQ(r.find("extrude"), &r.types()[0]);
  EXPECT_EQ(r.find("Extrude"), nullptr);
  EXPECT_EQ(r.find("extrude")->input("both")->label, "Both sides");
  EXPECT_EQ(r.find("extrude")->input("none"), nullptr);
  // A second add with the same key is refused, and the list stays at two types.
  expectRefusal(r.add(extrude()), core::code::refused, "feature type \"extrude\": it is registered already");
  EXPECT_EQ(r.types().size(), 2u);
}

TEST(FeatureRegistry, DeclarationsThatAreRefused) {
  const struct {
    void (*spoil)(FeatureType&);
    const char* says;
  } cases[] = {
      {[](FeatureType& t) { t.key = ""; },
       "feature type \"\": its key must be lower case letters, digits and underscores, starting with a letter"},
      {[](FeatureType& t) { t.key = "Extrude"; },
       "feature type \"Extrude\": its key must be lower case letters, digits and underscores, starting with a letter"},
      {[](FeatureType& t) { t.label = ""; }, "feature type \"extrude\": it needs a label"},
      {[](FeatureType& t) { t.inputs[2].key = "import"; },
       "feature type \"extrude\": input \"import\": its key is a word of Python, and inputs are given by name from "
       "scripts"},
      {[](FeatureType& t) { t.inputs[2].key = "class"; },
       "feature type \"extrude\": input \"class\": its key is a word of Python, and inputs are given by name from "
       "scripts"},
      {[](FeatureType& t) { t.inputs[2].key = "name"; },
       "feature type \"extrude\": input \"name\": \"name\" is the feature's own name, given beside its inputs"},
      {[](FeatureType& t) { t.inputs[2].key = "2d"; },
       "feature type \"extrude\": input \"2d\": its key must be lower case letters, digits and underscores, starting "
       "with a letter"},
      {[](FeatureType& t) { t.inputs[2].key = "Distance"; },
       "feature type \"extrude\": input \"Distance\": its key must be lower case letters, digits and underscores, "
       "starting with a letter"},
      {[](FeatureType& t) { t.inputs[2].key = "extent"; }, "feature type \"extrude\": input \"extent\": the key is used twice"},
      {[](FeatureType& t) { t.inputs[2].label = ""; }, "feature type \"extrude\": input \"both\": it needs a label"},
      {[](FeatureType& t) { t.inputs[1].defaultText = "10 mm +"; },
       "feature type \"extrude\": input \"distance\": its default is not an expression: "},
      {[](FeatureType& t) { t.inputs[1].defaultText = "width * 2"; },
       "feature type \"extrude\": input \"distance\": its default may not read a parameter"},
      {[](FeatureType& t) { t.inputs[1] = t.inputs[1].asMany(); },
       "feature type \"extrude\": input \"distance\": a value cannot be several"},
      {[](FeatureType& t) { t.inputs[0].options.push_back({"distance", ""}); },
       "feature type \"extrude\": input \"extent\": option \"distance\" is given twice"},
      {[](FeatureType& t) { t.inputs[0].options[1].label = ""; },
       "feature type \"extrude\": input \"extent\": option \"all\" needs a label"},
      {[](FeatureType& t) { t.inputs[0].options.clear(); }, "feature type \"extrude\": input \"extent\": a choice needs options"},
      {[](FeatureType& t) { t.inputs[0].defaultOption = "half"; },
       "feature type \"extrude\": input \"extent\": its default \"half\" is not one of its options"},
      {[](FeatureType& t) { t.inputs[2] = t.inputs[2].asOptional().asMany(); },
       "feature type \"extrude\": input \"both\": a flag cannot be several"},
      {[](FeatureType& t) { t.inputs[2] = t.inputs[2].asOptional(); },
       "feature type \"extrude\": input \"both\": a flag is always yes or no; it cannot be optional"},
      {[](FeatureType& t) { t.inputs.push_back(objectInput("axis", "Axis", {})); },
       "feature type \"extrude\": input \"axis\": it must say which kinds of object it takes"},
      {[](FeatureType& t) { t.applyWhen({"both"}, "distance", {"x"}); },
       "feature type \"extrude\": input \"both\": it applies by \"distance\", which is neither a choice nor a flag"},
      {[](FeatureType& t) { t.applyWhen({"distance"}, "both", {"yes"}); },
       "feature type \"extrude\": input \"distance\": it applies by \"both\" being \"yes\", which that cannot be"},
      {[](FeatureType& t) { t.applyWhen({"both"}, "both", {"true"}); },
       "feature type \"extrude\": input \"both\": it cannot apply by itself"},
      {[](FeatureType& t) { t.applyWhen({"distance"}, "extent", {}); },
       "feature type \"extrude\": input \"distance\": it applies by \"extent\" with no option given"},
      {[](FeatureType& t) { t.applyWhen({"distance", "tapr"}, "extent", {"distance"}); },
       "feature type \"extrude\": input \"tapr\": it applies by \"?\", which is no input of the type"},
  };
  // Each case spoils a fresh copy of extrude in one way. Messages are compared by prefix, because
  // rfind(says, 0) is 0 only when the message starts with says, and some messages carry a parser's
  // detail after the colon. Among the rules: "name" and Python words are not allowed as keys, a
  // flag's values are "true" and "false", and an input cannot depend on itself.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    FeatureType t = extrude();
    c.spoil(t);
    FeatureRegistry r;
    auto result = r.add(t);
    ASSERT_TRUE(core::isError(result));
    EXPECT_EQ(core::errorOf(result).code, core::code::refused);
    EXPECT_EQ(core::errorOf(result).message.rfind(c.says, 0), 0u) << core::errorOf(result).message;
    // A refused type is not added, not even in part.
    EXPECT_TRUE(r.types().empty());
  }
}

// Forms that pass: a key with a trailing underscore or one that contains "name", an empty default
// for a value and for a choice, and a flag driving an input through both "true" and "false".
TEST(FeatureRegistry, DeclarationsThatPass) {
  FeatureType t = extrude();
  t.inputs[2].key = "x_";
  t.inputs.push_back(flagInput("name_2", "Other", true));
  t.inputs.push_back(valueInput("taper", "Taper", params::kAngle, ""));
  t.inputs[0].defaultOption = "";
  t.applyWhen({"distance"}, "extent", {"distance"});
  t.applyWhen({"taper"}, "x_", {"true", "false"});
  FeatureRegistry r;
  EXPECT_FALSE(core::isError(r.add(t)));
  // applyWhen records one condition on distance.
  EXPECT_EQ(r.types()[0].input("distance")->when.size(), 1u);
}

TEST(FeatureRegistry, DefaultOfTheWrongDimension) {
  FeatureType t = extrude();
  t.inputs[1].dimension = params::kAngle;
  FeatureRegistry r;
  auto result = r.add(t);
  ASSERT_TRUE(core::isError(result));
  // The default "10 mm" is a length, so it fails under an angle dimension, and the detail follows
  // "its default: ".
  EXPECT_EQ(core::errorOf(result).message.rfind("feature type \"extrude\": input \"distance\": its default: ", 0), 0u)
      << core::errorOf(result).message;
}

// Out-of-range kinds fall back: object kind 99 gives "nothing" and subshape kind 7 gives "a
// vertex". Kind lists are joined with "or", and option lists with commas and a final "or".
TEST(FeatureRegistry, WordsForKinds) {
  EXPECT_EQ(objectKindPhrase(ObjectKind::originAxis), "an origin axis");
  EXPECT_EQ(objectKindPhrase(ObjectKind::assemblyRelation), "a joint");
  EXPECT_EQ(objectKindPhrase(static_cast<ObjectKind>(99)), "nothing");
  EXPECT_EQ(objectKindKey(ObjectKind::planeFeature), "work_plane");
  EXPECT_EQ(objectKindKey(ObjectKind::none), "none");
  EXPECT_EQ(subshapeKindPhrase(SubshapeKind::edge), "an edge");
  EXPECT_EQ(subshapeKindPhrase(static_cast<SubshapeKind>(7)), "a vertex");
  EXPECT_EQ(objectKindList({ObjectKind::body}), "a body");
  EXPECT_EQ(objectKindList({ObjectKind::body, ObjectKind::feature}), "a body or a feature");
  EXPECT_EQ(optionKeyList({{"a", "A"}, {"b", "B"}, {"c", "C"}}), "a, b or c");
}

TEST(FeatureRegistry, AFlagThatIsOptionalAndSeveralIsRefusedAsSeveral) {
  FeatureType t;
  t.key = "t";
  t.label = "T";
  t.inputs = {flagInput("f", "F", false).asOptional().asMany()};
  FeatureRegistry r;
  // When a flag is both optional and several, the rule against several is the one reported.
  expectRefusal(r.add(t), core::code::refused, "feature type \"t\": input \"f\": a flag cannot be several");
  EXPECT_TRUE(r.types().empty());
}

// Pointers from find and input stay valid, and still point at extrude, after 200 more types are
// added, so callers may keep them.
TEST(FeatureRegistry, FoundTypesStayPutWhileMoreAreAdded) {
  FeatureRegistry r;
  ASSERT_FALSE(core::isError(r.add(extrude())));
  const FeatureType* first = r.find("extrude");
  const FeatureInput* both = first->input("both");
  for (int i = 0; i < 200; ++i) {
    FeatureType more = extrude();
    more.key = "kind_" + std::to_string(i);
    ASSERT_FALSE(core::isError(r.add(std::move(more))));
  }
  EXPECT_EQ(r.find("extrude"), first);
  EXPECT_EQ(first->key, "extrude");
  EXPECT_EQ(first->input("both"), both);
  EXPECT_EQ(r.find("kind_199"), &r.types().back());
}

// Builders set only their own fields and leave the rest at defaults. asOptional, asMany and
// withHelp chain, each returning a changed copy.
TEST(FeatureRegistry, BuildersAndModifiersSetOnlyWhatTheyName) {
  const FeatureInput choice = choiceInput("side", "Side", {{"left", "Left"}, {"right", "Right"}}, "");
  EXPECT_EQ(choice.kind, FeatureInputKind::choice);
  EXPECT_EQ(choice.defaultOption, "");
  EXPECT_EQ(choice.options.size(), 2u);
  EXPECT_TRUE(choice.objectKinds.empty());
  EXPECT_FALSE(choice.optional || choice.many || choice.defaultFlag);

  const FeatureInput flag = flagInput("flip", "Flip", true);
  EXPECT_EQ(flag.kind, FeatureInputKind::flag);
  EXPECT_TRUE(flag.defaultFlag);

  const FeatureInput profiles = profileInput("profiles", "Profiles");
  const FeatureInput chained = profiles.asOptional().asMany().withHelp("Closed regions.");
  EXPECT_TRUE(chained.optional && chained.many);
  EXPECT_EQ(chained.help, "Closed regions.");
  EXPECT_EQ(chained.kind, FeatureInputKind::profile);
  // The modifiers hand back copies; the declaration they start from is kept.
  EXPECT_FALSE(profiles.optional || profiles.many);
  EXPECT_EQ(profiles.help, "");

  // A default-constructed type has objectKind feature and no compute, manipulators or cosmetics.
  const FeatureType plain;
  EXPECT_EQ(plain.objectKind, ObjectKind::feature);
  EXPECT_FALSE(plain.compute || plain.manipulators || plain.cosmetics);
}

TEST(FeatureRecord, HealthWords) {
  const struct {
    std::int32_t value;
    const char* word;
  } cases[] = {{0, "not_computed"}, {1, "suppressed"}, {2, "ok"}, {3, "warning"},
               {4, "error"},        {5, "rolled_back"}, {6, "error"}, {-1, "error"}};
  // Values 0 to 5 each have their own word; 6 and -1, outside that range, map to "error", which is
  // also the word for 4.
  for (const auto& c : cases) EXPECT_EQ(healthWord(static_cast<FeatureHealth>(c.value)), c.word) << c.value;
}

TEST(FeatureRegistry, TheProcessRegistryStartsWithTheSketch) {
  // featureRegistry() returns the same object on each call, with sketch already first; adding
  // sketch again is refused and leaves one sketch at the same address.
  FeatureRegistry& process = featureRegistry();
  EXPECT_EQ(&process, &featureRegistry());
  ASSERT_FALSE(process.types().empty());
  EXPECT_EQ(process.types().front().key, "sketch");
  const FeatureType* sketch = process.find("sketch");
  FeatureType again = sketchFeatureType();
  expectRefusal(process.add(std::move(again)), core::code::refused,
                "feature type \"sketch\": it is registered already");
  EXPECT_EQ(std::count_if(process.types().begin(), process.types().end(),
                          [](const FeatureType& t) { return t.key == "sketch"; }),
            1);
  EXPECT_EQ(process.find("sketch"), sketch);
}

}  // namespace
}  // namespace torv::kest::model
