/*
 * Tests editing features already in a Design. Deletion is covered first: refusals while a
 * feature's parameters are read elsewhere, then removal of its parameters, made bodies, cached
 * result, group membership and marker position, and recomputation of dependents. Further tests
 * cover featuresReferringTo, renaming, the visible, suppressed and skipped setters, featureValue,
 * cosmetics, and insertFeature checking stored features and raising the id counter.
 * DimensionedSketch supplies a sketch whose line carries the driving dimension d1. Refusal tests
 * compare designDump, and where relevant d.ids.value, before and after the call.
 */
#include <gtest/gtest.h>

#include "timeline_fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::designDump;
using testing::expectRefusal;
using testing::ok;
using testing::timelineRegistry;

using IdList = std::vector<std::uint64_t>;

// Reads the parameter id a feature input holds in variant alternative 1. Callers pass only inputs
// known to hold a parameter; std::get throws std::bad_variant_access for any other alternative.
std::uint64_t parameterOf(const Design& d, FeatureId f, const char* key) {
  return std::get<1>(*d.feature(f)->inputValue(key));
}

// A sketch holding a line from (0, 0) to (10, 0) whose length is the driving
// dimension d1, made before anything else takes that name.
struct DimensionedSketch {
  // d is declared first because members initialise in declaration order, and the initialiser of
  // sketch below calls into d.
  Design d{timelineRegistry()};
  FeatureId sketch = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], ""));
  // Both ids stay zero until the constructor body fills them in.
  std::uint64_t line = 0;
  std::uint64_t d1 = 0;

  // The line is added through editSketch, with a lambda capturing this to record its id. A
  // distance dimension from its start to its end then adds the parameter, and d1 keeps the id that
  // the constraint points at.
  DimensionedSketch() {
    (void)ok(d.editSketch(sketch, [this](sketch::Sketch& s) -> core::Result<bool> {
      line = ok(s.addEntity(sketch::Line{{0, 0}, {10, 0}}, false));
      return true;
    }));
    sketch::Constraint length;
    length.kind = sketch::ConstraintKind::distance;
    length.points = {{line, sketch::PointRole::start, 0}, {line, sketch::PointRole::end, 0}};
    const std::uint64_t constraint = ok(d.addSketchDimension(sketch, length, "12 mm", false));
    d1 = d.findSketch(sketch)->findConstraint(constraint)->parameter;
  }
  // Adds a user length parameter and returns its id. The text may read other parameters, such as
  // "d1 * 2".
  std::uint64_t userParameter(const char* name, const char* text) {
    return ok(d.parameters.add(params::Parameter::user, name, params::kLength, text, ""));
  }
};

// The three cases fix the phrasing of the reader list: one name alone, two joined by "and", and
// three with a comma before the final "and".
TEST(DeleteFeature, ASketchWhoseDimensionIsReadOutsideStays) {
  const struct {
    std::vector<const char*> readers;
    const char* says;
  } cases[] = {
      {{"width"}, "\"Sketch1\" cannot be deleted: its dimension d1 is read by width"},
      {{"width", "height"}, "\"Sketch1\" cannot be deleted: its dimension d1 is read by width and height"},
      {{"width", "height", "depth"},
       "\"Sketch1\" cannot be deleted: its dimension d1 is read by width, height and depth"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // A fresh bench per case keeps readers from an earlier case from piling onto later messages.
    DimensionedSketch bench;
    // The expected messages spell out d1, so this guards that the dimension really took that name.
    ASSERT_EQ(bench.d.parameters.findById(bench.d1)->name, "d1");
    for (const char* name : c.readers) (void)bench.userParameter(name, "d1 * 2");
    const std::string before = designDump(bench.d);
    expectRefusal(bench.d.deleteFeature(bench.sketch), core::code::refused, c.says);
    EXPECT_EQ(designDump(bench.d), before);
  }
}

// The box's size parameter is the first value made, hence d1. The user parameter x reads it
// through an expression, and Box2 is made to hold the same parameter id directly, so both count as
// readers.
TEST(DeleteFeature, AValueReadOutsideIsRefusedNamingTheInput) {
  Design d(timelineRegistry());
  FeatureId box = ok(d.addFeature("box", d.root, {}, ""));
  ASSERT_EQ(d.parameters.findById(parameterOf(d, box, "size"))->name, "d1");
  (void)ok(d.parameters.add(params::Parameter::user, "x", params::kLength, "d1 * 2", ""));
  FeatureId other = ok(d.addFeature("box", d.root, {}, ""));
  // Another feature holding the same parameter reads it too.
  d.feature(other)->inputs["size"] = FeatureInputValue(std::in_place_index<1>, parameterOf(d, box, "size"));
  const std::string before = designDump(d);
  expectRefusal(d.deleteFeature(box), core::code::refused,
                "\"Box1\" cannot be deleted: its Size (d1) is read by x and Box2");
  // With an unknown type, the message falls back from the input's label "Size" to its key "size".
  // The type is restored before the dump comparison, since the dump would show it.
  d.feature(box)->type = "gone";
  expectRefusal(d.deleteFeature(box), core::code::refused,
                "\"Box1\" cannot be deleted: its size (d1) is read by x and Box2");
  d.feature(box)->type = "box";
  EXPECT_EQ(designDump(d), before);
}

// The box's width expression reads its own size parameter. The three box parameters plus kept make
// four; all three go even though one reads another, leaving only kept.
TEST(DeleteFeature, ItsParametersGoEvenWhenTheyReadEachOther) {
  Design d(timelineRegistry());
  FeatureId box = ok(d.addFeature("box", d.root, {{"width", std::string("d1 / 2")}}, ""));
  (void)ok(d.parameters.add(params::Parameter::user, "kept", params::kLength, "3 mm", ""));
  ASSERT_EQ(d.parameters.parameters().size(), 4u);
  EXPECT_TRUE(ok(d.deleteFeature(box)));
  ASSERT_EQ(d.parameters.parameters().size(), 1u);
  EXPECT_EQ(d.parameters.parameters()[0].name, "kept");
  EXPECT_EQ(d.feature(box), nullptr);
  // After deletion the id is no longer known as any kind of object, and a second delete is refused
  // as "no such feature".
  EXPECT_EQ(d.kindOf(box.value), ObjectKind::none);
  expectRefusal(d.deleteFeature(box), core::code::refused, "no such feature");
}

// Maker's stored result lists both bodies, but its cache records only made as created. Deletion
// must remove made and keep given.
TEST(DeleteFeature, TakesItsResultAndTheBodiesItMade) {
  Design d(timelineRegistry());
  FeatureId maker = ok(d.addFeature("box", d.root, {}, "Maker"));
  BodyId made = testing::addBody(d, d.root, testing::box(1), maker);
  BodyId given = testing::addBody(d, d.root, testing::box(2));
  testing::storeResult(d, maker, {made, given}, {});
  d.cache[maker].created = {made};
  FeatureId reader = ok(d.addFeature("box", d.root, {}, "Reader"));
  // Reader's stored result involves given, so deleting Maker must send Reader back to notComputed.
  // Bystander's result has no link and must keep ok.
  testing::storeResult(d, reader, {}, {}, {given});
  FeatureId bystander = ok(d.addFeature("box", d.root, {}, "Bystander"));
  testing::storeResult(d, bystander, {}, {});

  EXPECT_TRUE(ok(d.deleteFeature(maker)));
  EXPECT_EQ(d.findBody(made), nullptr);
  EXPECT_EQ(d.kindOf(made.value), ObjectKind::none);
  EXPECT_EQ(d.findComponent(d.root)->bodies, std::vector<BodyId>{given});
  EXPECT_NE(d.findBody(given), nullptr) << "a body it only changed stays";
  EXPECT_EQ(d.cache.count(maker), 0u);
  EXPECT_EQ(d.feature(reader)->health, FeatureHealth::notComputed);
  EXPECT_EQ(d.feature(bystander)->health, FeatureHealth::ok);
}

// Sweep names the line, User names the sketch, and Projecting projects the line. All start as
// error with a message, so a reset to notComputed with an empty message is visible after the
// sketch goes.
TEST(DeleteFeature, WhatNamedItOrItsSketchComputesAgain) {
  DimensionedSketch bench;
  Design& d = bench.d;
  FeatureId sweep = ok(d.addFeature("box", d.root, {{"bodies", IdList{bench.line}}}, "Sweep"));
  FeatureId user = ok(d.addFeature("box", d.root, {{"bodies", IdList{bench.sketch.value}}}, "User"));
  FeatureId projecting = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], "Projecting"));
  d.feature(projecting)->projections.push_back(SketchProjection{.kind = ProjectionKind::entity, .entity = bench.line});
  FeatureId bystander = ok(d.addFeature("box", d.root, {}, "Bystander"));
  for (FeatureId f : {sweep, user, projecting, bystander}) {
    d.feature(f)->health = FeatureHealth::error;
    d.feature(f)->message = "was computed";
  }
  EXPECT_TRUE(ok(d.deleteFeature(bench.sketch)));
  EXPECT_EQ(d.parameters.findById(bench.d1), nullptr);
  for (FeatureId f : {sweep, user, projecting}) {
    SCOPED_TRACE(d.feature(f)->name);
    EXPECT_EQ(d.feature(f)->health, FeatureHealth::notComputed);
    EXPECT_EQ(d.feature(f)->message, "");
  }
  // Bystander refers to nothing in the sketch and keeps its error. The four other features all
  // remain, only the sketch was removed.
  EXPECT_EQ(d.feature(bystander)->health, FeatureHealth::error);
  EXPECT_EQ(d.features.size(), 4u);
}

// Deleting the marked feature moves the marker to the next one. Deleting the last feature while it
// is marked leaves no marker at all.
TEST(DeleteFeature, TheMarkerMovesToTheNextFeatureOrGoes) {
  Design d(timelineRegistry());
  std::vector<FeatureId> f;
  for (int i = 0; i < 3; ++i) f.push_back(ok(d.addFeature("box", d.root, {}, "")));
  d.marker = f[1];
  EXPECT_TRUE(ok(d.deleteFeature(f[1])));
  EXPECT_EQ(d.marker, f[2]);
  EXPECT_TRUE(ok(d.deleteFeature(f[2])));
  EXPECT_FALSE(d.marker);
  EXPECT_EQ(d.features.size(), 1u);
}

// A deleted member leaves its group. When the last member goes, the group itself disappears.
TEST(DeleteFeature, LeavesItsGroup) {
  Design d(timelineRegistry());
  FeatureId a = ok(d.addFeature("box", d.root, {}, ""));
  FeatureId b = ok(d.addFeature("box", d.root, {}, ""));
  std::uint64_t group = ok(d.addGroup({a, b}, ""));
  EXPECT_TRUE(ok(d.deleteFeature(a)));
  EXPECT_EQ(d.findGroup(group)->features, std::vector<FeatureId>{b});
  EXPECT_TRUE(ok(d.deleteFeature(b)));
  EXPECT_EQ(d.findGroup(group), nullptr);
}

// byProfile refers to the sketch and the line through a profile, and byObject to the line through
// its bodies input. byName holds a subshape name whose body field equals the line id, which must
// not count. Results come back in timeline order.
TEST(FeaturesReferringTo, ValuesObjectsAndProfilesButNotSubshapeNames) {
  DimensionedSketch bench;
  Design& d = bench.d;
  FeatureId byProfile = ok(d.addFeature("box", d.root, {}, ""));
  FeatureId byObject = ok(d.addFeature("box", d.root, {{"bodies", IdList{bench.line}}}, ""));
  ProfileRef ref{bench.sketch, {{{bench.line, false}}, {1, 1}}};
  d.feature(byProfile)->inputs["profiles"] = FeatureInputValue(std::in_place_index<6>, std::vector<ProfileRef>{ref});
  FeatureId byName = ok(d.addFeature("box", d.root, {}, ""));
  d.feature(byName)->inputs["edges"] = FeatureInputValue(
      std::in_place_index<3>, std::vector<SubshapeName>{SubshapeName{1, BodyId(bench.line), {{"x"}}, {}}});
  EXPECT_EQ(d.featuresReferringTo(bench.line), (std::vector<FeatureId>{byProfile, byObject}));
  EXPECT_EQ(d.featuresReferringTo(bench.sketch.value), std::vector<FeatureId>{byProfile});
  // A feature's own parameter counts as referred to by that feature.
  EXPECT_EQ(d.featuresReferringTo(parameterOf(d, byObject, "width")), std::vector<FeatureId>{byObject});
  EXPECT_TRUE(d.featuresReferringTo(99999).empty());
}

// Whitespace-only names are refused like empty ones, but accepted names are stored untrimmed.
// Renaming leaves health as it was.
TEST(RenameFeature, BlankNamesAreRefusedOthersKeptByteForByte) {
  Design d(timelineRegistry());
  FeatureId id = ok(d.addFeature("box", d.root, {}, ""));
  for (const char* blank : {"", "   ", " \t "}) {
    SCOPED_TRACE(blank);
    expectRefusal(d.renameFeature(id, blank), core::code::refused, "a feature needs a name");
  }
  expectRefusal(d.renameFeature(FeatureId(999), "x"), core::code::refused, "no such feature");
  EXPECT_EQ(d.feature(id)->name, "Box1");
  d.feature(id)->health = FeatureHealth::ok;
  EXPECT_TRUE(ok(d.renameFeature(id, " x ")));
  EXPECT_EQ(d.feature(id)->name, " x ");
  EXPECT_EQ(d.feature(id)->health, FeatureHealth::ok);
}

// Hiding keeps health. Suppressing resets it to notComputed and clears the message, but only when
// the flag actually changes.
TEST(FeatureSetters, SuppressingAndSkippingMarkNotComputedShowingDoesNot) {
  Design d(timelineRegistry());
  FeatureId id = ok(d.addFeature("box", d.root, {}, ""));
  Feature& f = *d.feature(id);
  auto computed = [&] {
    f.health = FeatureHealth::ok;
    f.message = "done";
  };
  computed();
  EXPECT_TRUE(d.setFeatureVisible(id, false));
  EXPECT_FALSE(f.visible);
  EXPECT_EQ(f.health, FeatureHealth::ok);

  EXPECT_TRUE(d.setFeatureSuppressed(id, true));
  EXPECT_TRUE(f.suppressed);
  EXPECT_EQ(f.health, FeatureHealth::notComputed);
  EXPECT_EQ(f.message, "");
  computed();
  EXPECT_TRUE(d.setFeatureSuppressed(id, true));
  EXPECT_EQ(f.health, FeatureHealth::ok) << "nothing changed";

  // Skipped names are kept sorted by byte order and without duplicates: "10" < "2.1" < "3", and
  // the repeated "2.1" is stored once.
  for (const char* name : {"3", "2.1", "10", "2.1"}) EXPECT_TRUE(d.setInstanceSkipped(id, name, true));
  EXPECT_EQ(f.skipped, (std::vector<std::string>{"10", "2.1", "3"}));
  computed();
  // Skipping an already skipped name returns true but leaves health alone. Unskipping "3" removes
  // it and resets health, and an empty name is refused with false.
  EXPECT_TRUE(d.setInstanceSkipped(id, "2.1", true));
  EXPECT_EQ(f.health, FeatureHealth::ok) << "skipped already";
  EXPECT_TRUE(d.setInstanceSkipped(id, "3", false));
  EXPECT_EQ(f.skipped, (std::vector<std::string>{"10", "2.1"}));
  EXPECT_EQ(f.health, FeatureHealth::notComputed);
  EXPECT_FALSE(d.setInstanceSkipped(id, "", true));

  const FeatureId missing(999);
  EXPECT_FALSE(d.setFeatureSuppressed(missing, true));
  EXPECT_FALSE(d.setFeatureVisible(missing, true));
  EXPECT_FALSE(d.setInstanceSkipped(missing, "1", true));
}

// "2 cm" comes back as 20 with the length dimension, so lengths are reported in millimetres.
TEST(FeatureValue, TheParametersValueOrWhyNot) {
  Design d(timelineRegistry());
  FeatureId id = ok(d.addFeature("box", d.root, {{"size", std::string("2 cm")}}, ""));
  params::Quantity size = ok(d.featureValue(id, "size"));
  EXPECT_DOUBLE_EQ(size.value, 20);
  EXPECT_EQ(size.dimension, params::kLength);
  // Width is emptied and angle's parameter is removed, giving distinct refusals: an unknown key,
  // an input with no value, the text-valued operation, and a parameter that no longer exists.
  d.feature(id)->inputs["width"] = FeatureInputValue{};
  (void)ok(d.parameters.remove(parameterOf(d, id, "angle"), {}));
  expectRefusal(d.featureValue(FeatureId(999), "size"), core::code::refused, "no such feature");
  expectRefusal(d.featureValue(id, "depth"), core::code::refused, "\"Box1\" has no input \"depth\"");
  expectRefusal(d.featureValue(id, "width"), core::code::refused, "\"Box1\": \"width\" has no value");
  expectRefusal(d.featureValue(id, "operation"), core::code::refused, "\"Box1\": \"operation\" has no value");
  expectRefusal(d.featureValue(id, "angle"), core::code::refused,
                "\"Box1\": the parameter behind \"angle\" is missing");
}

// Threads on the box(4) body each give one mark, labelled M4 with axis along z. The thread on the
// empty body gives none, so allCosmetics counts only a and b.
TEST(Cosmetics, OnlyOfComputedFeaturesAndOnlyMarksThatCanBeDrawn) {
  Design d(timelineRegistry());
  BodyId body = testing::addBody(d, d.root, testing::box(4));
  BodyId empty = testing::addBody(d, d.root, geom::Body());
  FeatureId a = ok(d.addFeature("thread", d.root, {{"bodies", IdList{body.value}}}, ""));
  FeatureId b = ok(d.addFeature("thread", d.root, {{"bodies", IdList{body.value}}}, ""));
  FeatureId onEmpty = ok(d.addFeature("thread", d.root, {{"bodies", IdList{empty.value}}}, ""));
  for (FeatureId f : {a, b, onEmpty}) d.feature(f)->health = FeatureHealth::ok;

  std::vector<Cosmetic> marks = d.cosmeticsOf(a);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].label, "M4");
  testing::expectNear(marks[0].axis, {0, 0, 1}, "axis");
  EXPECT_TRUE(d.cosmeticsOf(onEmpty).empty());
  EXPECT_EQ(d.allCosmetics().size(), 2u);

  const struct {
    FeatureHealth health;
    bool suppressed;
    std::size_t count;
  } states[] = {{FeatureHealth::warning, false, 1},
                {FeatureHealth::error, false, 0},
                {FeatureHealth::notComputed, false, 0},
                {FeatureHealth::rolledBack, false, 0},
                {FeatureHealth::ok, true, 0}};
  for (const auto& s : states) {
    SCOPED_TRACE(static_cast<int>(s.health));
    d.feature(a)->health = s.health;
    d.feature(a)->suppressed = s.suppressed;
    EXPECT_EQ(d.cosmeticsOf(a).size(), s.count);
  }
  EXPECT_TRUE(d.cosmeticsOf(FeatureId(999)).empty());
  // A feature whose type the registry does not know yields no marks, like an unknown id.
  d.feature(b)->type = "gone";
  EXPECT_TRUE(d.cosmeticsOf(b).empty());
}

// A stored box as a design file gives it, before its defaults are filled in.
Feature storedBox() {
  // All three value inputs point at parameter id 900. The insert test shows that id is kept as
  // given; the remaining inputs are left for insertFeature to fill.
  Feature f;
  f.id = FeatureId(500);
  f.type = "box";
  f.name = "Stored";
  for (const char* key : {"size", "width", "angle"}) f.inputs[key] = FeatureInputValue(std::in_place_index<1>, 900);
  return f;
}

// Inserting keeps the stored id and name and records the id as a feature. It raises the id counter
// past 500 to 501, fills operation with "join", and leaves bodies empty in alternative 0.
TEST(InsertFeature, KeepsTheStoredFeatureAndFillsInDefaults) {
  Design d(timelineRegistry());
  (void)ok(d.addFeature("box", d.root, {}, ""));
  EXPECT_TRUE(ok(d.insertFeature(storedBox())));
  const Feature& f = d.features.back();
  EXPECT_EQ(f.id, FeatureId(500));
  EXPECT_EQ(f.name, "Stored");
  EXPECT_EQ(d.kinds.at(500), ObjectKind::feature);
  EXPECT_EQ(d.ids.value, 501u);
  EXPECT_EQ(std::get<4>(*f.inputValue("operation")), "join");
  EXPECT_EQ(f.inputValue("bodies")->index(), 0u);
  EXPECT_EQ(std::get<1>(*f.inputValue("size")), 900u);

  // A stored sketch with no sketch data gets one made, and its plane input is left empty.
  Feature sketch;
  sketch.id = FeatureId(600);
  sketch.type = "sketch";
  sketch.name = "S";
  EXPECT_TRUE(ok(d.insertFeature(sketch)));
  ASSERT_TRUE(d.features.back().sketch);
  EXPECT_EQ(d.features.back().inputValue("plane")->index(), 0u);
}

// Each spoil breaks one rule of a stored box. Id 1 is already in use in a fresh design, and a
// wrong variant alternative or an operation outside the box's options "does not fit".
TEST(InsertFeature, Refusals) {
  using Spoil = void (*)(Feature&);
  const struct {
    Spoil spoil;
    const char* says;
  } cases[] = {
      {[](Feature& f) { f.id = {}; }, "a feature's id is missing or used twice"},
      {[](Feature& f) { f.id = FeatureId(1); }, "a feature's id is missing or used twice"},
      {[](Feature& f) { f.type = "gear"; }, "there is no feature type \"gear\""},
      {[](Feature& f) { f.name.clear(); }, "feature 500 has no name"},
      {[](Feature& f) { f.inputs["depth"] = FeatureInputValue{}; }, "\"Stored\": Box has no input \"depth\""},
      {[](Feature& f) { f.inputs.erase("size"); }, "\"Stored\": Size is missing"},
      {[](Feature& f) { f.inputs["width"] = FeatureInputValue{}; }, "\"Stored\": Width is missing"},
      {[](Feature& f) { f.inputs["operation"] = FeatureInputValue(std::in_place_index<4>, "cut"); },
       "\"Stored\": Operation does not fit what Box takes"},
      {[](Feature& f) { f.inputs["bodies"] = FeatureInputValue(std::in_place_index<2>, IdList{}); },
       "\"Stored\": Bodies does not fit what Box takes"},
      {[](Feature& f) { f.inputs["angle"] = FeatureInputValue(std::in_place_index<5>, true); },
       "\"Stored\": Angle does not fit what Box takes"},
      {[](Feature& f) { f.inputs["profiles"] = FeatureInputValue(std::in_place_index<2>, IdList{1}); },
       "\"Stored\": Profiles does not fit what Box takes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // A fresh design per case, plus the counter check, shows a refused insert neither adds objects
    // nor advances the id counter.
    Design d(timelineRegistry());
    Feature f = storedBox();
    c.spoil(f);
    const std::string before = designDump(d);
    const std::uint64_t counter = d.ids.value;
    expectRefusal(d.insertFeature(std::move(f)), core::code::refused, c.says);
    EXPECT_EQ(designDump(d), before);
    EXPECT_EQ(d.ids.value, counter);
  }
}

// Thread's bodies input takes exactly one object, so two ids are refused. With one id it passes,
// even though id 3 need not name a body.
TEST(InsertFeature, TwoObjectsWhereOneGoesDoNotFit) {
  Design d(timelineRegistry());
  Feature f;
  f.id = FeatureId(500);
  f.type = "thread";
  f.name = "T";
  f.inputs["bodies"] = FeatureInputValue(std::in_place_index<2>, IdList{3, 4});
  expectRefusal(d.insertFeature(f), core::code::refused, "\"T\": Bodies does not fit what Thread takes");
  f.inputs["bodies"] = FeatureInputValue(std::in_place_index<2>, IdList{3});
  EXPECT_TRUE(ok(d.insertFeature(f))) << "what the ids name is not looked at";
}

// The entity id 700 is new, but the constraint reuses the root's id, so the insert is refused. The
// counter still ends at 701 and no feature is added.
TEST(InsertFeature, SketchIdsMustBeNewAndRaiseTheCounter) {
  Design d(timelineRegistry());
  sketch::Sketch s;
  ASSERT_FALSE(
      core::isError(s.insertEntity(sketch::EntityRecord{.id = 700, .geometry = sketch::Line{{0, 0}, {1, 0}}})));
  sketch::Constraint flat;
  flat.id = d.root.value;
  flat.kind = sketch::ConstraintKind::horizontal;
  flat.entities = {700};
  ASSERT_FALSE(core::isError(s.insertConstraint(flat)));
  Feature f;
  f.id = FeatureId(600);
  f.type = "sketch";
  f.name = "S";
  f.sketch = std::make_shared<const sketch::Sketch>(s);
  expectRefusal(d.insertFeature(f), core::code::refused,
                "\"S\": the id of one of its constraints (" + std::to_string(d.root.value) + ") is used twice");
  EXPECT_EQ(d.ids.value, 701u) << "raised by the entity that passed";
  EXPECT_TRUE(d.features.empty());

  // Now the feature's own id 700 collides with its entity's id. With the constraint moved to 800
  // the insert succeeds, the counter reaches 801, and 700 is known as a sketch entity.
  f.id = FeatureId(700);
  expectRefusal(d.insertFeature(f), core::code::refused, "\"S\": the id of one of its entities (700) is used twice");
  s.constraints.back().id = 800;
  f.id = FeatureId(600);
  f.sketch = std::make_shared<const sketch::Sketch>(s);
  EXPECT_TRUE(ok(d.insertFeature(f)));
  EXPECT_EQ(d.ids.value, 801u);
  EXPECT_EQ(d.kindOf(700), ObjectKind::sketchEntity);
}

}  // namespace
}  // namespace torv::kest::model
