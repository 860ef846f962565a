/*
 * Exercises Design::copyComponent from several angles: how copies and their occurrences are named,
 * how the tree below a component is copied, the order of refusals, the rolled-back timeline, the
 * copying of features with their own parameters, the undoing of a half-done copy, and the
 * rewriting of expressions and face names so they point at the copy. Each test builds its own
 * Design, from sharedRegistry() or from a RegenBench that adds an extrude type making a cube. The
 * tests share no state. A call's result passes through ok() or expectRefusal() before it is
 * checked.
 */
#include <gtest/gtest.h>

#include "regen_fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;

// addComponent and copyComponent return occurrence ids, and this maps one to the component it
// places. The result of findOccurrence is dereferenced directly, so the occurrence must exist.
ComponentId componentCopiesOf(const Design& d, OccurrenceId o) { return d.findOccurrence(o)->component; }

// Gives the name of the component that occurrence o places. Both lookups are dereferenced, so o
// must exist.
std::string componentCopiesName(const Design& d, OccurrenceId o) {
  return d.findComponent(componentCopiesOf(d, o))->name;
}

TEST(ComponentCopies, NamesTheCopyAndItsOccurrence) {
  Design d(sharedRegistry());
  ComponentId bracket = componentCopiesOf(d, ok(d.addComponent(d.root, "Bracket", {})));
  // An empty name asks copyComponent to choose one. The copy is placed in the root with a
  // default-built transform.
  OccurrenceId first = ok(d.copyComponent(bracket, d.root, {}, ""));
  // The first copy gets the suffix " (2)", and its occurrence name adds ":1" to the copy's name.
  EXPECT_EQ(componentCopiesName(d, first), "Bracket (2)");
  EXPECT_EQ(d.findOccurrence(first)->name, "Bracket (2):1");
  EXPECT_EQ(d.findOccurrence(first)->parent, d.root);
  EXPECT_EQ(componentCopiesName(d, ok(d.copyComponent(bracket, d.root, {}, ""))), "Bracket (3)");
  // Copying the copy "Bracket (2)" continues the numbering of the base name. Copies (2) and (3)
  // already exist, so this one gets "(4)" rather than "Bracket (2) (2)".
  EXPECT_EQ(componentCopiesName(d, ok(d.copyComponent(componentCopiesOf(d, first), d.root, {}, ""))), "Bracket (4)");
  // A name that is given is used as it stands, even when it equals the source's name.
  EXPECT_EQ(componentCopiesName(d, ok(d.copyComponent(bracket, d.root, {}, "Bracket"))), "Bracket");

  const struct {
    const char* name;
    const char* copy;
  } cases[] = {{"Plate (A)", "Plate (A) (2)"}, {"Plate ()", "Plate () (2)"}, {"Nut (7)", "Nut (2)"}};
  for (const auto& c : cases) {
    ComponentId source = componentCopiesOf(d, ok(d.addComponent(d.root, c.name, {})));
    // Streaming c.name labels any failure with the case that caused it.
    EXPECT_EQ(componentCopiesName(d, ok(d.copyComponent(source, d.root, {}, ""))), c.copy) << c.name;
  }
}

TEST(ComponentCopies, CopiesTheTreeBelowOnceEvenWhenPlacedInItself) {
  Design d(sharedRegistry());
  ComponentId top = componentCopiesOf(d, ok(d.addComponent(d.root, "Top", {})));
  // Leg is placed in Top here at +5 on x and, on the next line, a second time at -5. Top therefore
  // holds two occurrences of one component.
  ComponentId leg = componentCopiesOf(d, ok(d.addComponent(top, "Leg", math::Matrix4::translation({5, 0, 0}))));
  (void)ok(d.placeComponent(top, leg, math::Matrix4::translation({-5, 0, 0})));
  BodyId foot = ok(d.addBody(leg, testing::box(2), "Foot"));
  // The foot is hidden so the test can check that visibility is carried into the copy.
  d.findBody(foot)->visible = false;

  // The copy is placed inside its own source. The expectations below show that it copies Top as it
  // stood before this new occurrence: it holds the two leg occurrences and not a third occurrence
  // of itself.
  OccurrenceId placed = ok(d.copyComponent(top, top, math::Matrix4::translation({0, 9, 0}), ""));
  ComponentId copy = componentCopiesOf(d, placed);
  EXPECT_EQ(d.findOccurrence(placed)->parent, top);
  const Component& made = *d.findComponent(copy);
  ASSERT_EQ(made.occurrences.size(), 2u);
  ComponentId legCopy = d.findOccurrence(made.occurrences[0])->component;
  // Both occurrences in the copy place the same new Leg component, so a component placed twice is
  // copied once.
  EXPECT_EQ(d.findOccurrence(made.occurrences[1])->component, legCopy);
  EXPECT_EQ(d.findComponent(legCopy)->name, "Leg (2)");
  // Occurrence transforms are carried over unchanged: the second leg keeps its -5 shift.
  EXPECT_EQ(d.findOccurrence(made.occurrences[1])->transform, math::Matrix4::translation({-5, 0, 0}));
  ASSERT_EQ(d.findComponent(legCopy)->bodies.size(), 1u);
  const DesignBody& footCopy = *d.findBody(d.findComponent(legCopy)->bodies[0]);
  EXPECT_EQ(footCopy.name, "Foot");
  EXPECT_FALSE(footCopy.visible);
  // The copied body keeps its name and visibility but gets a new id.
  EXPECT_NE(footCopy.id, foot);
  // The copy has origin objects of its own, and origin[0] is a plane.
  EXPECT_EQ(d.kindOf(made.origin[0]), ObjectKind::originPlane);
  EXPECT_EQ(d.components.size(), 5u);  // root, Top, Leg and the two copies
}

// Each call breaks more than one rule, so the message shows which check runs first. The count at
// the end shows that no refusal leaves a component behind.
TEST(ComponentCopies, RefusalsComeInOrderAndChangeNothing) {
  Design d(sharedRegistry());
  ComponentId part = componentCopiesOf(d, ok(d.addComponent(d.root, "Part", {})));
  ComponentId inner = componentCopiesOf(d, ok(d.addComponent(part, "Inner", {})));
  ComponentId deep = componentCopiesOf(d, ok(d.addComponent(inner, "Deep", {})));
  const std::size_t components = d.components.size();
  const auto code = core::code::refused;
  // The root as source is refused before the unknown target (999) is looked at.
  expectRefusal(d.copyComponent(d.root, ComponentId(999), {}, ""), code,
                "the design itself cannot be copied into itself");
  // An unknown source is reported before the unknown target.
  expectRefusal(d.copyComponent(ComponentId(999), ComponentId(998), {}, ""), code, "no such component to copy");
  expectRefusal(d.copyComponent(part, ComponentId(999), {}, ""), code, "no such component to place the copy in");
  // A transform that scales by 2 is refused, because only rigid moves and turns are allowed.
  expectRefusal(d.copyComponent(part, d.root, math::Matrix4::scaling(2), ""), code,
                "a component can only be moved and turned, not scaled, mirrored or sheared");

  ExternalLink link;
  link.path = "deep.qvd";
  // Marking Deep as linked to another file makes it uncopyable, even though it sits two levels
  // below Part.
  d.findComponent(deep)->external = link;
  // Part holds Deep only through Inner, yet the message names Deep as the reason.
  expectRefusal(d.copyComponent(part, d.root, {}, ""), code,
                "\"Part\" holds \"Deep\", which is another design's file: place it again, or insert the file "
                "again, instead of copying it");
  expectRefusal(d.copyComponent(deep, d.root, {}, ""), code,
                "\"Deep\" is another design's file: place it again, or insert the file again, instead of copying it");
  // Placing a copy into a linked component is refused, with a message that quotes the link's path.
  expectRefusal(d.copyComponent(inner, deep, {}, ""), code,
                "\"Deep\" is another design's file (deep.qvd): it is changed there, not here");
  EXPECT_EQ(d.components.size(), components);
}

TEST(ComponentCopies, ARolledBackTimelineIsRefused) {
  testing::RegenBench bench({testing::regenType("extrude", "Extrude", testing::addCube)});
  Design& d = bench.d();
  ComponentId part = bench.component("Part");
  FeatureId made = bench.add("extrude", part);
  // rollTo leaves the timeline short of its end, and that is the state copyComponent refuses.
  ASSERT_FALSE(core::isError(d.rollTo(made)));
  expectRefusal(d.copyComponent(part, d.root, {}, ""), core::code::refused,
                "the timeline is rolled back: roll it to its end before copying a component");
}

// The component holds a body but no features. The other feature staying notComputed shows that the
// copy ran no regeneration.
TEST(ComponentCopies, ComponentWithoutFeaturesIsNotRegenerated) {
  testing::RegenBench bench({testing::regenType("extrude", "Extrude", testing::addCube)});
  Design& d = bench.d();
  ComponentId part = bench.component("Part");
  BodyId given = ok(d.addBody(part, testing::box(3), "Block"));
  FeatureId elsewhere = bench.add("extrude");
  OccurrenceId placed = ok(d.copyComponent(part, d.root, {}, ""));
  // elsewhere was added without regenerating, and the copy did not compute it either.
  EXPECT_EQ(d.feature(elsewhere)->health, FeatureHealth::notComputed);
  // A component without features adds no feature copies.
  EXPECT_EQ(d.features.size(), 1u);
  const Component& copy = *d.findComponent(componentCopiesOf(d, placed));
  ASSERT_EQ(copy.bodies.size(), 1u);
  EXPECT_EQ(d.findBody(copy.bodies[0])->name, "Block");
  // The body's shape is copied, so both shapes have the same volume.
  EXPECT_NEAR(testing::volumeOf(d.findBody(copy.bodies[0])->shape), testing::volumeOf(d.findBody(given)->shape),
              1e-6);
}

TEST(ComponentCopies, CopiedFeaturesHaveOwnNamesAndParameters) {
  testing::RegenBench bench({testing::regenType("extrude", "Extrude", testing::addCube)});
  Design& d = bench.d();
  ComponentId part = bench.component("Part");
  FeatureId extrude = bench.add("extrude", part);
  // The name "42" is given to check how the copy names a feature whose name is all digits.
  FeatureId numbered = ok(d.addFeature("extrude", part, {{"x", std::string("20 mm")}}, "42"));
  // Size and x of the numbered feature read one parameter.
  const std::uint64_t shared = std::get<1>(*d.feature(numbered)->inputValue("size"));
  // After this, inputs x and size of the numbered feature hold one parameter id. index 1 of the
  // input variant is the parameter id.
  d.feature(numbered)->inputs["x"] = shared;
  (void)regenerate(d);
  // Regeneration named the first extrude "Extrude1", and the copy's name below continues from it.
  ASSERT_EQ(d.feature(extrude)->name, "Extrude1");
  const std::size_t before = d.features.size();

  OccurrenceId placed = ok(d.copyComponent(part, d.root, math::Matrix4::translation({0, 50, 0}), ""));
  ComponentId copy = componentCopiesOf(d, placed);
  // The two copied features are appended to the end of features in source order, which the
  // indexing below relies on.
  ASSERT_EQ(d.features.size(), before + 2);
  const Feature& extrudeCopy = d.features[before];
  const Feature& numberedCopy = d.features[before + 1];
  EXPECT_EQ(extrudeCopy.name, "Extrude2");
  // The copy of "42" is named "422", not "43".
  EXPECT_EQ(numberedCopy.name, "422");
  EXPECT_EQ(extrudeCopy.component, copy);
  // Unlike a component without features, this copy is regenerated, and its extrude comes out
  // healthy.
  EXPECT_EQ(extrudeCopy.health, FeatureHealth::ok);
  const std::uint64_t copiedSize = std::get<1>(*numberedCopy.inputValue("size"));
  EXPECT_NE(copiedSize, shared);
  // The shared parameter is copied once, so both inputs of the copy read the same new parameter.
  EXPECT_EQ(std::get<1>(*numberedCopy.inputValue("x")), copiedSize);
  EXPECT_EQ(d.parameters.findById(copiedSize)->kind, params::Parameter::model);
  // The copied features made two bodies in the copy.
  EXPECT_EQ(d.findComponent(copy)->bodies.size(), 2u);

  const std::uint64_t extrudeSize = std::get<1>(*extrudeCopy.inputValue("size"));
  // Changing only the copy's size to 4 mm gives 4³ = 64 for the copy, while the original stays at
  // a volume of 1000, a 10 mm cube.
  ASSERT_FALSE(core::isError(d.parameters.setExpression(extrudeSize, "4 mm")));
  (void)regenerate(d);
  const Component& original = *d.findComponent(part);
  EXPECT_NEAR(testing::volumeOf(d.findBody(original.bodies[0])->shape), 1000, 1e-6);
  EXPECT_NEAR(testing::volumeOf(d.findBody(d.findComponent(copy)->bodies[0])->shape), 64, 1e-6);
}

TEST(ComponentCopies, ARefusalMidwayPutsTheDesignBack) {
  Design d(sharedRegistry());
  ComponentId part = componentCopiesOf(d, ok(d.addComponent(d.root, "Part", {})));
  (void)ok(d.addBody(part, testing::box(2), "Block"));
  FeatureId f = ok(d.addFeature("part", part, {}, "Part1"));
  // A value read from a file that the table would not take as a new one.
  const std::uint64_t bad = d.ids.nextId();
  // load takes a length written in degrees, and copying the parameter as a new one then fails
  // partway through the copy.
  ASSERT_FALSE(core::isError(d.parameters.load(bad, params::Parameter::model, "bad", params::kLength, "5 deg", "",
                                               false, nullptr)));
  // The feature now reads the bad parameter, so copying the component must copy it.
  d.feature(f)->inputs["distance"] = bad;
  const std::string before = testing::regenState(d);
  const std::size_t components = d.components.size(), occurrences = d.occurrences.size();
  const std::size_t parameters = d.parameters.parameters().size();

  auto copied = d.copyComponent(part, d.root, {}, "");
  ASSERT_TRUE(core::isError(copied));
  EXPECT_EQ(core::errorOf(copied).code, core::code::refused);
  // rfind with position 0 returning 0 checks that the message starts with this prefix.
  EXPECT_EQ(core::errorOf(copied).message.rfind("\"Part\" could not be copied: ", 0), 0u) << core::errorOf(copied).message;
  EXPECT_EQ(d.components.size(), components);
  EXPECT_EQ(d.occurrences.size(), occurrences);
  EXPECT_EQ(d.parameters.parameters().size(), parameters);
  // Only the id counter has moved on.
  const std::string after = testing::regenState(d);
  // Cutting each state text at its first newline drops the first line from the comparison. The
  // rest must match exactly.
  EXPECT_EQ(after.substr(after.find('\n')), before.substr(before.find('\n')));
}

TEST(ComponentCopies, ExpressionsReadTheCopiesOfCopiedValues) {
  testing::RegenBench bench({testing::regenType("extrude", "Extrude", testing::addCube)});
  Design& d = bench.d();
  ComponentId part = bench.component("Part");
  (void)ok(d.parameters.add(params::Parameter::user, "gap", params::kLength, "1 mm", ""));
  FeatureId first = bench.add("extrude", part);
  const std::uint64_t firstSize = std::get<1>(*d.feature(first)->inputValue("size"));
  // The renamed size parameter is owned by the first feature. Copying gives it a new name, and
  // expressions reading "edge" must follow.
  ASSERT_FALSE(core::isError(d.parameters.rename(firstSize, "edge")));
  // A longer name that only begins with the copied one stays as it is.
  (void)ok(d.parameters.add(params::Parameter::user, "edges_too", params::kLength, "2 mm", ""));
  (void)ok(d.addFeature("extrude", part, {{"size", std::string("edge + 5 mm")}, {"x", std::string("gap + edges_too")}},
                       ""));
  const std::size_t before = d.features.size();
  (void)ok(d.copyComponent(part, d.root, {}, ""));
  const Feature& firstCopy = d.features[before];
  const Feature& secondCopy = d.features[before + 1];
  // The copy of edge has a name of its own.
  const std::string copiedEdge = d.parameters.findById(std::get<1>(*firstCopy.inputValue("size")))->name;
  EXPECT_NE(copiedEdge, "edge");
  // The second feature's copied expression now reads the copied name in place of edge.
  EXPECT_EQ(d.parameters.findById(std::get<1>(*secondCopy.inputValue("size")))->expression.text(),
            copiedEdge + " + 5 mm");
  // gap and edges_too are left as they are. edges_too begins with "edge", so the test shows that
  // only whole names are replaced.
  EXPECT_EQ(d.parameters.findById(std::get<1>(*secondCopy.inputValue("x")))->expression.text(), "gap + edges_too");
}

TEST(ComponentCopies, FaceNamesOfCopiedFeaturesNameTheCopysFaces) {
  // mark is a feature type with one input taking many faces. Its compute does nothing and
  // succeeds, so only the naming of its input is tested.
  FeatureType mark;
  mark.key = "mark";
  mark.label = "Mark";
  mark.inputs = {subshapeInput("faces", "Faces", {SubshapeKind::face}).asMany()};
  mark.compute = [](RegenContext&) -> core::Result<bool> { return true; };
  testing::RegenBench bench({testing::regenType("extrude", "Extrude", testing::addCube), mark});
  Design& d = bench.d();
  ComponentId part = bench.component("Part");
  (void)bench.add("extrude", part);
  (void)regenerate(d);
  const BodyId made = d.findComponent(part)->bodies.at(0);
  // Names a face of the body the extrude made, for mark to read.
  const SubshapeName face = ok(d.nameSubshape(made, 0, 2));
  (void)ok(d.addFeature("mark", part, {{"faces", std::vector<SubshapeName>{face}}}, ""));
  (void)regenerate(d);

  const std::size_t before = d.features.size();
  ComponentId copy = componentCopiesOf(d, ok(d.copyComponent(part, d.root, {}, "")));
  ASSERT_EQ(d.findComponent(copy)->bodies.size(), 1u);
  const BodyId copied = d.findComponent(copy)->bodies[0];
  // Copies are appended in source order, so before + 1 is the copy of mark.
  const auto& names = std::get<std::vector<SubshapeName>>(*d.features[before + 1].inputValue("faces"));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].body, copied);
  // The rewritten name points at the copied body and carries the tags that naming the same face of
  // the copy gives, which differ from the original's tags.
  EXPECT_EQ(names[0].tags, ok(d.nameSubshape(copied, 0, 2)).tags);
  EXPECT_NE(names[0].tags, face.tags);
  EXPECT_EQ(d.features[before + 1].health, FeatureHealth::ok);
}

}  // namespace
}  // namespace torv::kest::model
