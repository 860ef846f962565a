/*
 * Tests adding features to a Design built on the timeline registry. They cover first-free naming,
 * refusals of unknown types, inputs and values, and the new_component operation. They also check
 * where a new feature lands relative to cuts and the marker, moving bodies between components, and
 * the helpers that phrase refusal messages. Each refusal compares designDump before and after, so
 * a refused call must leave the design exactly as it was. Every test builds its own Design, so
 * names and ids start from the same point each time.
 */
#include <gtest/gtest.h>

#include "design_internal.hpp"
#include "timeline_fixtures.hpp"
#include "torv/model/feature_input_check.hpp"

namespace torv::kest::model {
namespace {

using testing::designDump;
using testing::expectRefusal;
using testing::ok;
using testing::timelineRegistry;

using IdList = std::vector<std::uint64_t>;

// Joins the feature names in timeline order with single spaces, so an expected order compares as
// one string, for example "First Early Cutter Later Rolled".
std::string featureOrder(const Design& d) {
  std::string names;
  for (const Feature& f : d.features) names += (names.empty() ? "" : " ") + f.name;
  return names;
}

TEST(AddFeature, ABoxTakesTheFirstFreeNameAndRefusesWhatItLacks) {
  Design d(timelineRegistry());
  // Box1 and Box3 take those numbers. "box2" differs by case and "Box2 " by a trailing space, so
  // neither blocks Box2. The next two unnamed boxes therefore get Box2, then Box4, since 1, 2 and
  // 3 are taken.
  for (const char* name : {"Box1", "Box3", "box2", "Box2 "}) (void)ok(d.addFeature("box", d.root, {}, name));
  EXPECT_EQ(d.feature(ok(d.addFeature("box", d.root, {}, "")))->name, "Box2");
  EXPECT_EQ(d.feature(ok(d.addFeature("box", d.root, {}, "")))->name, "Box4");
  const std::string before = designDump(d);
  // Both refusals must leave the dump unchanged. In the second, size also holds a broken
  // expression, yet the expected message names only the unknown input "foo" and lists the box's
  // inputs in their declared order.
  expectRefusal(d.addFeature("nope", d.root, {}, ""), core::code::refused, "there is no feature type \"nope\"");
  expectRefusal(d.addFeature("box", d.root, {{"foo", true}, {"size", std::string("bad(")}}, ""), core::code::refused,
                "Box has no input \"foo\" (it has: operation, bodies, edges, profiles, size, width, angle)");
  EXPECT_EQ(designDump(d), before);
}

// Size reads the user parameter and would succeed on its own. Angle is given a length where an
// angle is needed, so the whole add is refused and no parameter made for the earlier values may
// stay behind.
TEST(AddFeature, ARefusedThirdValueLeavesNoParameterBehind) {
  Design d(timelineRegistry());
  (void)ok(d.parameters.add(params::Parameter::user, "kept", params::kLength, "1 mm", ""));
  const std::string before = designDump(d);
  auto refused = d.addFeature("box", d.root, {{"size", std::string("kept * 2")}, {"angle", std::string("2 mm")}}, "");
  ASSERT_TRUE(core::isError(refused));
  EXPECT_EQ(core::errorOf(refused).code, core::code::refused);
  EXPECT_EQ(core::errorOf(refused).message, "Box: Angle: this value needs an angle, not a length");
  EXPECT_EQ(designDump(d), before);
}

TEST(AddFeature, NewComponentPutsItInAComponentOfItsOwn) {
  Design d(timelineRegistry());
  ComponentId outer = d.findOccurrence(ok(d.addComponent(d.root, "Outer", {})))->component;
  // With operation new_component, the stored operation becomes new_body. The feature lives in a
  // fresh component named Component1, placed by exactly one occurrence under Outer rather than
  // under the root.
  FeatureId id = ok(d.addFeature("box", outer, {{"operation", std::string("new_component")}}, "Boss"));
  const Feature& f = *d.feature(id);
  EXPECT_EQ(f.name, "Boss");
  EXPECT_EQ(std::get<4>(*f.inputValue("operation")), "new_body");
  const Component* made = d.findComponent(f.component);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "Component1");
  const std::vector<OccurrenceId> placed = d.occurrencesOf(f.component);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(d.findOccurrence(placed[0])->parent, outer);
}

// Each case pairs new_component with an input that fails: an unknown body id, an empty size, or a
// width given in degrees. The third case checks no message, because its refusal comes from the
// parameter table and not the feature checks.
TEST(AddFeature, ARefusedNewComponentLeavesNothingBehind) {
  Design d(timelineRegistry());
  const std::string newComponent = "new_component";
  const struct {
    FeatureArguments inputs;
    const char* says;
  } cases[] = {
      {{{"bodies", IdList{99999}}}, "Box: Bodies: there is no object 99999"},
      {{{"size", std::string("")}}, "Box: Size is needed"},
      {{{"width", std::string("3 deg")}}, nullptr},  // refused by the parameter table
  };
  // The dump is taken inside the loop, so each case is compared against the state just before it,
  // not the state before the first case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says ? c.says : "third value");
    FeatureArguments inputs = c.inputs;
    inputs["operation"] = newComponent;
    const std::string before = designDump(d);
    auto r = d.addFeature("box", d.root, inputs, "");
    ASSERT_TRUE(core::isError(r));
    if (c.says) {
      EXPECT_EQ(core::errorOf(r).message, c.says);
    }
    EXPECT_EQ(designDump(d), before);
  }
  // After all the refusals, only the root component exists and no occurrence was made, so no
  // half-made component leaked out.
  EXPECT_EQ(d.components.size(), 1u);
  EXPECT_TRUE(d.occurrences.empty());
}

// Cutter in the root takes the body inB that lives in component B. A feature added to B is
// expected before Cutter, unless it reads a body made by a later feature; then it goes right after
// that feature.
TEST(AddFeature, BeforeAnEarlierCutOfItsBodiesUnlessItUsesALaterFeature) {
  Design d(timelineRegistry());
  ComponentId b = d.findOccurrence(ok(d.addComponent(d.root, "B", {})))->component;
  BodyId inB = testing::addBody(d, b, testing::box(1));
  (void)ok(d.addFeature("box", d.root, {}, "First"));
  (void)ok(d.addFeature("box", d.root, {{"bodies", IdList{inB.value}}}, "Cutter"));
  FeatureId later = ok(d.addFeature("box", d.root, {}, "Later"));
  BodyId made = testing::madeBody(d, later);
  // The marker is set to Rolled, and both expected orders keep new features before it, even though
  // Rolled was added last.
  d.marker = ok(d.addFeature("box", d.root, {}, "Rolled"));

  (void)ok(d.addFeature("box", b, {}, "Early"));
  EXPECT_EQ(featureOrder(d), "First Early Cutter Later Rolled");
  (void)ok(d.addFeature("box", b, {{"bodies", IdList{made.value}}}, "UsesLater"));
  EXPECT_EQ(featureOrder(d), "First Early Cutter Later UsesLater Rolled");
}

// Switching an existing feature's operation to new_component reports nothing in changed and resets
// health to notComputed. It rewrites the operation to new_body and moves both the feature and the
// body it made out of the root into Component1.
TEST(SetFeatureInput, NewComponentMovesTheFeatureAndTheBodiesItMade) {
  Design d(timelineRegistry());
  FeatureId id = ok(d.addFeature("box", d.root, {}, "Boss"));
  BodyId made = testing::madeBody(d, id);
  (void)ok(d.addFeature("box", d.root, {}, "Other"));
  const FeatureInputArgument newComponent = std::string("new_component");

  EXPECT_TRUE(ok(d.setFeatureInput(id, "operation", &newComponent)).changed.empty());
  const Feature& f = *d.feature(id);
  EXPECT_EQ(std::get<4>(*f.inputValue("operation")), "new_body");
  EXPECT_EQ(f.health, FeatureHealth::notComputed);
  ASSERT_NE(f.component, d.root);
  EXPECT_EQ(d.findComponent(f.component)->name, "Component1");
  EXPECT_EQ(d.findBody(made)->component, f.component);
  EXPECT_EQ(d.findComponent(f.component)->bodies, std::vector<BodyId>{made});
  EXPECT_TRUE(d.findComponent(d.root)->bodies.empty());

  // Alone in a component of its own now: nothing more is made.
  const std::size_t components = d.components.size();
  // Back to join and then new_component again: the feature already sits alone in its own
  // component, so the component count must not grow.
  const FeatureInputArgument join = std::string("join");
  (void)ok(d.setFeatureInput(id, "operation", &join));
  (void)ok(d.setFeatureInput(id, "operation", &newComponent));
  EXPECT_EQ(d.components.size(), components);
  EXPECT_EQ(std::get<4>(*d.feature(id)->inputValue("operation")), "new_body");
}

// A second feature shares the component, so switching makes a new one. Its first occurrence is
// parented under Shared, not the root.
TEST(SetFeatureInput, NewComponentBesideAnotherFeatureMakesOne) {
  Design d(timelineRegistry());
  ComponentId shared = d.findOccurrence(ok(d.addComponent(d.root, "Shared", {})))->component;
  FeatureId id = ok(d.addFeature("box", shared, {}, ""));
  (void)ok(d.addFeature("box", shared, {}, ""));
  const FeatureInputArgument newComponent = std::string("new_component");
  (void)ok(d.setFeatureInput(id, "operation", &newComponent));
  const ComponentId now = d.feature(id)->component;
  EXPECT_NE(now, shared);
  EXPECT_EQ(d.findOccurrence(d.occurrencesOf(now).at(0))->parent, shared);
}

// Target already holds a body named Body1, so a moved Body1 must take a fresh name there. Other
// names keep theirs.
TEST(MoveBodies, KeepsThemWholeAndNamesThemFreshWhereTaken) {
  Design d(timelineRegistry());
  ComponentId target = d.findOccurrence(ok(d.addComponent(d.root, "T", {})))->component;
  BodyId inTarget = ok(d.addBody(target, testing::box(1), "Body1"));
  BodyId body1 = ok(d.addBody(d.root, testing::box(1), "Body1"));
  BodyId shaft = ok(d.addBody(d.root, testing::box(1), "Shaft"));
  BodyId stays = ok(d.addBody(d.root, testing::box(1), "Stays"));

  const std::string before = designDump(d);
  // A single unknown body refuses the whole move, so body1 stays put. The dump check below
  // confirms none of the three refusals changed anything.
  expectRefusal(d.moveBodies({body1}, ComponentId(999)), core::code::refused,
                "no such component to move the bodies to");
  expectRefusal(d.moveBodies({}, target), core::code::refused, "no body was given");
  expectRefusal(d.moveBodies({body1, BodyId(999)}, target), core::code::refused, "no such body");
  EXPECT_EQ(designDump(d), before);
  // Moving a body into the component it already lives in succeeds but reports false, meaning
  // nothing changed.
  EXPECT_FALSE(ok(d.moveBodies({inTarget}, target)));

  // The repeated body1 and the already-present inTarget are ignored. New bodies are appended after
  // the target's existing ones in the order given, and the root keeps only Stays.
  EXPECT_TRUE(ok(d.moveBodies({body1, shaft, body1, inTarget}, target)));
  EXPECT_EQ(d.findComponent(target)->bodies, (std::vector<BodyId>{inTarget, body1, shaft}));
  EXPECT_EQ(d.findComponent(d.root)->bodies, std::vector<BodyId>{stays});
  EXPECT_EQ(d.findBody(body1)->name, "Body2");
  EXPECT_EQ(d.findBody(shaft)->name, "Shaft");
  BodyId otherShaft = ok(d.addBody(d.root, testing::box(1), "Shaft"));
  (void)ok(d.moveBodies({otherShaft}, target));
  // The second Shaft collides with the one moved earlier, so it is renamed Shaft2 while still
  // landing in target.
  EXPECT_EQ(d.findBody(otherShaft)->name, "Shaft2");
  EXPECT_EQ(d.findBody(otherShaft)->component, target);
}

// Only a quoted name at the very start, closed and followed by ": ", is removed. An empty quoted
// name counts, only the first of several is removed, and unclosed or colon-less text comes back
// unchanged.
TEST(DropQuotedName, OnlyALeadingQuotedNameGoes) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"\"d1\": unknown name", "unknown name"},
      {"\"a\": b\": c", "b\": c"},
      {"\": x", "x"},
      {"no name: here", "no name: here"},
      {"\"unclosed", "\"unclosed"},
      {"\"\"", "\"\""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(design_detail::dropQuotedName(c.in), c.out) << c.in;
}

// One item stands alone, two are joined by "or", and more take commas with "or" before the last.
// Kind lists add the article, as in "an edge", and an empty list gives an empty string.
TEST(InputLists, OneAloneTwoWithOrMoreWithCommas) {
  EXPECT_EQ(optionKeyList({{"a", "A"}}), "a");
  EXPECT_EQ(optionKeyList({{"a", "A"}, {"b", "B"}}), "a or b");
  EXPECT_EQ(optionKeyList({{"a", "A"}, {"b", "B"}, {"c", "C"}}), "a, b or c");
  EXPECT_EQ(subshapeKindList({SubshapeKind::edge, SubshapeKind::face}), "an edge or a face");
  EXPECT_EQ(objectKindList({ObjectKind::body, ObjectKind::originPlane, ObjectKind::sketchEntity}),
            std::string("a body, an origin plane or ") + std::string(objectKindPhrase(ObjectKind::sketchEntity)));
  EXPECT_EQ(objectKindList({}), "");
}

// The line id is a sketch entity, while the input accepts only bodies. The refusal names both what
// was given and what the input takes.
TEST(CheckInput, ASketchEntityGivenWhereOnlyBodiesGo) {
  Design d(timelineRegistry());
  FeatureId sketch = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], ""));
  std::uint64_t line = 0;
  (void)ok(d.editSketch(sketch, [&](sketch::Sketch& s) -> core::Result<bool> {
    line = ok(s.addEntity(sketch::Line{{0, 0}, {1, 0}}, false));
    return true;
  }));
  const FeatureInput solids = objectInput("solids", "Solids", {ObjectKind::body});
  const FeatureInputArgument given = IdList{line};
  expectRefusal(checkInput(d, *timelineRegistry().find("box"), solids, &given), core::code::refused,
                "Box: Solids cannot take a sketch entity (it takes a body)");
}

}  // namespace
}  // namespace torv::kest::model
