/*
 * Tests Design's timeline edits: rolling the marker, moving features, dependency queries in both
 * directions, deleting a feature together with what depends on it, and how the parameter table
 * links to features. The fixtures build small designs of box features whose health is set by hand
 * and whose results are planted with storeResult and madeBody. This lets dependencies through
 * made, rewritten and removed bodies be arranged without any regeneration. Refused edits are
 * checked against designDump, which must come out unchanged. Editing calls return true when they
 * changed something and false when there was nothing to do.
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
using Names = std::vector<SubshapeName>;

std::string parameterName(const Design& d, FeatureId f, const char* key) {
  // Takes alternative 1 of the feature's input as a parameter id and returns that parameter's
  // name; the input must hold that alternative, and the parameter must exist.
  return d.parameters.findById(std::get<1>(*d.feature(f)->inputValue(key)))->name;
}

// Boxes named A, B, C ... each marked computed.
std::vector<FeatureId> lettered(Design& d, int count) {
  std::vector<FeatureId> out;
  for (int i = 0; i < count; ++i) {
    // 'A' + i gives single letters, so count must stay at 26 or below.
    out.push_back(ok(d.addFeature("box", d.root, {}, std::string(1, static_cast<char>('A' + i)))));
    // Health is set to ok so later checks show exactly which features an edit marks not computed.
    d.features.back().health = FeatureHealth::ok;
  }
  return out;
}

std::string timelineNames(const Design& d) {
  std::string names;
  // With single-letter names the result reads as the order, for example "ADBCE".
  for (const Feature& f : d.features) names += f.name;
  return names;
}

// The features' names not computed, in timeline order.
std::string namesNotComputed(const Design& d) {
  std::string names;
  for (const Feature& f : d.features)
    if (f.health == FeatureHealth::notComputed) names += f.name;
  return names;
}

void allComputed(Design& d) {
  // Clears all marks so the next step's marking can be checked on its own.
  for (Feature& f : d.features) f.health = FeatureHealth::ok;
}

TEST(RollTo, MovesTheMarkerAndMarksWhatItPasses) {
  Design d(timelineRegistry());
  std::vector<FeatureId> f = lettered(d, 5);
  // Rolling to the end while the marker is already there changes nothing.
  EXPECT_FALSE(ok(d.rollTo({})));
  EXPECT_EQ(namesNotComputed(d), "");
  for (FeatureId id : f) EXPECT_FALSE(d.isRolledBack(id));

  // Rolling to D puts the marker on it; D and E, from the marker onward, are rolled back and
  // marked.
  EXPECT_TRUE(ok(d.rollTo(f[3])));
  EXPECT_EQ(namesNotComputed(d), "DE");
  EXPECT_TRUE(d.isRolledBack(f[3]));
  EXPECT_TRUE(d.isRolledBack(f[4]));
  EXPECT_FALSE(d.isRolledBack(f[2]));
  // An unknown id counts as not rolled back.
  EXPECT_FALSE(d.isRolledBack(FeatureId(999)));

  allComputed(d);
  // With the marker on D, rolling back to B marks B and C: the features between the new and the
  // old position.
  EXPECT_TRUE(ok(d.rollTo(f[1])));
  EXPECT_EQ(namesNotComputed(d), "BC");
  allComputed(d);
  EXPECT_FALSE(ok(d.rollTo(f[1])));
  EXPECT_EQ(namesNotComputed(d), "");

  // rollAfter puts the marker on the next feature.
  EXPECT_TRUE(ok(d.rollAfter(f[2])));
  EXPECT_EQ(d.marker, f[3]);
  EXPECT_TRUE(ok(d.rollAfter(f[4])));
  // rollAfter on the last feature clears the marker, which leaves nothing rolled back.
  EXPECT_FALSE(d.marker);
  EXPECT_FALSE(ok(d.rollAfter(f[4])));
  // Both calls refuse an unknown feature.
  expectRefusal(d.rollTo(FeatureId(999)), core::code::refused, "no such feature");
  expectRefusal(d.rollAfter(FeatureId(999)), core::code::refused, "no such feature");
}

// Extrude1 makes body A, Extrude2 body B; Fillet works on edges of B;
// Combine joins B into A and so uses B up.
struct CombineBench {
  Design d{timelineRegistry()};
  // Declaration order matters: both extrudes must exist before a and b are made from them.
  FeatureId extrude1 = ok(d.addFeature("box", d.root, {}, "Extrude1"));
  FeatureId extrude2 = ok(d.addFeature("box", d.root, {}, "Extrude2"));
  BodyId a = testing::madeBody(d, extrude1);
  BodyId b = testing::madeBody(d, extrude2);
  FeatureId fillet;
  FeatureId combine;

  CombineBench() {
    // The edge name carries "f<id>:" of Extrude2, which ties Fillet to Extrude2 through the
    // reference.
    const std::string edge = "f" + std::to_string(extrude2.value) + ":side";
    fillet = ok(d.addFeature("box", d.root, {{"edges", Names{SubshapeName{1, b, {{edge}}, {}}}}}, "Fillet"));
    // Fillet's result records it rewriting b.
    testing::storeResult(d, fillet, {b}, {});
    combine = ok(d.addFeature("box", d.root, {{"bodies", IdList{a.value, b.value}}}, "Combine"));
    // Combine rewrites a and removes b, which it did not make, so b counts as used up by it.
    testing::storeResult(d, combine, {a}, {b});
  }
  // The name is quoted the way the refusal messages show it.
  std::string bName() const { return core::quoted(d.findBody(b)->name); }
};

TEST(MoveFeature, NeitherAboveWhatItNeedsNorBelowWhatNeedsIt) {
  CombineBench bench;
  Design& d = bench.d;
  const std::string before = designDump(d);
  const struct {
    FeatureId moved;
    FeatureId before;
    std::string says;
  } cases[] = {
      {bench.fillet, bench.extrude2, "\"Fillet\" cannot be moved that far up the timeline: it needs \"Extrude2\""},
      {bench.combine, bench.fillet,
       "\"Combine\" cannot be moved that far up the timeline: it uses up " + bench.bName() +
           ", which \"Fillet\" works on"},
      {bench.combine, bench.extrude1,
       "\"Combine\" cannot be moved that far up the timeline: it uses up " + bench.bName() +
           ", which \"Fillet\" works on"},
      {bench.extrude2, FeatureId(), "\"Extrude2\" cannot be moved that far down the timeline: \"Fillet\" needs it"},
      {bench.fillet, FeatureId(),
       "\"Fillet\" cannot be moved that far down the timeline: \"Combine\" uses up " + bench.bName() +
           ", which it works on"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // FeatureId() in a case means moving to the end of the timeline.
    expectRefusal(d.moveFeature(c.moved, c.before), core::code::refused, c.says);
    // Each refusal must leave the whole design unchanged.
    EXPECT_EQ(designDump(d), before);
  }
  // With b gone from the design's bodies, the message says "a body" instead of a name.
  std::erase_if(d.bodies, [&](const DesignBody& body) { return body.id == bench.b; });
  expectRefusal(d.moveFeature(bench.combine, bench.fillet), core::code::refused,
                "\"Combine\" cannot be moved that far up the timeline: it uses up a body, which \"Fillet\" works on");
}

TEST(MoveFeature, UpPastTheMakerOfABodyItReadsIsRefused) {
  Design d(timelineRegistry());
  FeatureId a = ok(d.addFeature("box", d.root, {}, "A"));
  BodyId body = testing::madeBody(d, a);
  // B reads A's body through its "bodies" input, which makes A something B needs.
  FeatureId b = ok(d.addFeature("box", d.root, {{"bodies", IdList{body.value}}}, "B"));
  expectRefusal(d.moveFeature(b, a), core::code::refused,
                "\"B\" cannot be moved that far up the timeline: it needs \"A\"");
  EXPECT_EQ(timelineNames(d), "AB");
}

TEST(MoveFeature, WhereItIsAlreadyReturnsFalseAndMarksNothing) {
  Design d(timelineRegistry());
  std::vector<FeatureId> f = lettered(d, 3);
  // Moving a feature before itself, before its own successor, or to the end when it is already
  // last returns false.
  EXPECT_FALSE(ok(d.moveFeature(f[1], f[1])));
  EXPECT_FALSE(ok(d.moveFeature(f[1], f[2])));
  EXPECT_FALSE(ok(d.moveFeature(f[2], {})));
  EXPECT_EQ(timelineNames(d), "ABC");
  EXPECT_EQ(namesNotComputed(d), "");
  expectRefusal(d.moveFeature(FeatureId(999), f[0]), core::code::refused, "no such feature");
  // An unknown target gives a different message from an unknown feature to move.
  expectRefusal(d.moveFeature(f[0], FeatureId(999)), core::code::refused, "there is no such feature to move it before");
}

TEST(MoveFeature, MarksItselfAndWhatItPassed) {
  Design d(timelineRegistry());
  std::vector<FeatureId> f = lettered(d, 5);
  // D moves before B; D and the features it passed, B and C, are marked.
  EXPECT_TRUE(ok(d.moveFeature(f[3], f[1])));
  EXPECT_EQ(timelineNames(d), "ADBCE");
  EXPECT_EQ(namesNotComputed(d), "DBC");
  allComputed(d);
  // Moving D back down before E passes B and C again, so B, C and D are marked.
  EXPECT_TRUE(ok(d.moveFeature(f[3], f[4])));
  EXPECT_EQ(timelineNames(d), "ABCDE");
  EXPECT_EQ(namesNotComputed(d), "BCD");
}

TEST(MoveFeature, TheMarkerStaysWhereItWas) {
  Design d(timelineRegistry());
  std::vector<FeatureId> f = lettered(d, 4);
  d.marker = f[2];
  // The marker stays at its position, not with its feature: with C moved to the front, D now sits
  // there.
  EXPECT_TRUE(ok(d.moveFeature(f[2], f[0])));
  EXPECT_EQ(timelineNames(d), "CABD");
  EXPECT_EQ(d.marker, f[3]);
  EXPECT_FALSE(d.isRolledBack(f[2]));

  d.marker = f[1];
  allComputed(d);
  // The marker is at B here, and C moves to the end, past it.
  EXPECT_TRUE(ok(d.moveFeature(f[2], {})));  // from before the marker to past it
  EXPECT_EQ(timelineNames(d), "ABDC");
  EXPECT_EQ(d.marker, f[1]);
  EXPECT_TRUE(d.isRolledBack(f[2]));
  // Every feature comes out marked here, not only C and the ones it passed.
  EXPECT_EQ(namesNotComputed(d), "ABDC");
}

TEST(MoveFeature, GroupsAreTidiedAroundIt) {
  Design d(timelineRegistry());
  std::vector<FeatureId> f = lettered(d, 4);
  std::uint64_t group = ok(d.addGroup({f[1], f[2]}, ""));
  // D moves before C, which is inside the group, so it joins the group between B and C.
  EXPECT_TRUE(ok(d.moveFeature(f[3], f[2])));
  EXPECT_EQ(d.findGroup(group)->features, (std::vector<FeatureId>{f[1], f[3], f[2]}));
  // B moves to the end and leaves the group.
  EXPECT_TRUE(ok(d.moveFeature(f[1], {})));
  EXPECT_EQ(d.findGroup(group)->features, (std::vector<FeatureId>{f[3], f[2]}));
}

TEST(DependsOn, InputsProjectionsAndWrittenBodies) {
  Design d(timelineRegistry());
  const std::uint64_t xy = d.findComponent(d.root)->origin[0];
  FeatureId sketch = ok(d.addSketch(d.root, xy, "Sketch"));
  std::uint64_t line = 0;
  (void)ok(d.editSketch(sketch, [&](sketch::Sketch& s) -> core::Result<bool> {
    line = ok(s.addEntity(sketch::Line{{0, 0}, {1, 0}}, false));
    return true;
  }));
  FeatureId profiled = ok(d.addSketch(d.root, xy, "Profiled"));
  FeatureId maker = ok(d.addFeature("box", d.root, {}, "Maker"));
  BodyId made = testing::madeBody(d, maker);
  FeatureId tagged = ok(d.addFeature("box", d.root, {}, "Tagged"));
  FeatureId named = ok(d.addFeature("box", d.root, {}, "Named"));
  FeatureId cutter = ok(d.addFeature("box", d.root, {}, "Cutter"));
  FeatureId rewritten = ok(d.addFeature("box", d.root, {}, "Rewritten"));
  FeatureId loner = ok(d.addFeature("box", d.root, {}, "Loner"));
  // This body has no maker, so naming it adds no dependency.
  BodyId given = testing::addBody(d, d.root, testing::box(1));
  BodyId forTag = testing::madeBody(d, named);
  BodyId cut = testing::madeBody(d, cutter);
  BodyId rewrittenBody = testing::madeBody(d, rewritten);

  // The tag's "f<id>:" prefix ties the edge reference to Tagged, not to the body it lies on.
  const std::string tag = "f" + std::to_string(tagged.value) + ":top";
  // The line leads to Sketch, made to Maker, the edge tag to Tagged, and the size reads Loner's
  // size parameter.
  FeatureId user = ok(d.addFeature("box", d.root,
                                   {{"bodies", IdList{line, made.value, given.value}},
                                    {"edges", Names{SubshapeName{0, given, {{tag}}, {}}}},
                                    {"size", std::string(parameterName(d, loner, "size") + " * 2")}},
                                   "User"));
  // Alternative 6 holds profile references; this one points at Profiled.
  d.feature(user)->inputs["profiles"] =
      FeatureInputValue(std::in_place_index<6>, std::vector<ProfileRef>{ProfileRef{profiled, {}}});
  // A subshape projection on Named's body leads to Named, and a section of Cutter's body leads to
  // Cutter.
  d.feature(user)->projections = {SketchProjection{.kind = ProjectionKind::subshape, .name = {1, forTag, {{"x"}}, {}}},
                                  SketchProjection{.kind = ProjectionKind::section, .body = cut}};
  BodyId own = testing::madeBody(d, user);
  // Writing a body that Rewritten made leads to Rewritten.
  d.cache[user].writes.push_back(MadeBody{rewrittenBody, testing::box(2), {}});
  (void)own;

  // The result is in timeline order; Loner is absent despite the parameter link.
  EXPECT_EQ(d.dependsOn(user), (std::vector<FeatureId>{sketch, profiled, maker, tagged, named, cutter, rewritten}));
  EXPECT_TRUE(d.dependsOn(loner).empty()) << "a parameter link is no use";
  EXPECT_TRUE(d.dependsOn(FeatureId(999)).empty());

  // A feature id can stand directly in "bodies", and an entity projection leads to the sketch that
  // owns the line.
  FeatureId byId = ok(d.addFeature("box", d.root, {{"bodies", IdList{loner.value}}}, ""));
  d.feature(byId)->projections = {SketchProjection{.kind = ProjectionKind::entity, .entity = line}};
  EXPECT_EQ(d.dependsOn(byId), (std::vector<FeatureId>{sketch, loner}));
}

// A sketch with the dimension d1; an extrude whose size reads d1 and which
// does not otherwise use the sketch; a feature using that extrude; one whose
// width reads the second one's size; and one on its own.
struct ParameterChain {
  Design d{timelineRegistry()};
  FeatureId sketch = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], ""));
  FeatureId extrude;
  FeatureId user;
  FeatureId reader;
  FeatureId loner;

  ParameterChain() {
    std::uint64_t line = 0;
    (void)ok(d.editSketch(sketch, [&](sketch::Sketch& s) -> core::Result<bool> {
      line = ok(s.addEntity(sketch::Line{{0, 0}, {10, 0}}, false));
      return true;
    }));
    sketch::Constraint length;
    length.kind = sketch::ConstraintKind::distance;
    length.points = {{line, sketch::PointRole::start, 0}, {line, sketch::PointRole::end, 0}};
    (void)ok(d.addSketchDimension(sketch, length, "12 mm", false));
    // The extrude reaches the sketch only through d1.
    extrude = ok(d.addFeature("box", d.root, {{"size", std::string("d1 * 2")}}, "Extrude"));
    user = ok(d.addFeature("box", d.root, {{"bodies", IdList{extrude.value}}}, "User"));
    // Reader reaches User only through User's size parameter.
    reader = ok(d.addFeature("box", d.root, {{"width", parameterName(d, user, "size") + " / 2"}}, "Reader"));
    loner = ok(d.addFeature("box", d.root, {}, "Loner"));
  }
  std::uint64_t d1() const { return d.parameters.findByName("d1")->id; }
  // A user parameter of the expression, which the loner's width then reads.
  std::uint64_t lonerReads(const char* name, const std::string& text) {
    const std::uint64_t id = ok(d.parameters.add(params::Parameter::user, name, params::kLength, text, ""));
    // The width input is given the parameter's name as its expression.
    const FeatureInputArgument width = std::string(name);
    (void)ok(d.setFeatureInput(loner, "width", &width));
    return id;
  }
};

TEST(Dependants, ThroughUseAndThroughParameters) {
  ParameterChain c;
  // The extrude depends through d1, User through the extrude, and Reader through User's size.
  EXPECT_EQ(c.d.dependants(c.sketch), (std::vector<FeatureId>{c.extrude, c.user, c.reader}));
  // Parameter links count for dependants but not for dependsOn.
  EXPECT_TRUE(c.d.dependsOn(c.extrude).empty());
  EXPECT_EQ(c.d.dependants(c.extrude), (std::vector<FeatureId>{c.user, c.reader}));
  EXPECT_EQ(c.d.dependants(c.user), std::vector<FeatureId>{c.reader});
  EXPECT_TRUE(c.d.dependants(c.loner).empty());
  EXPECT_TRUE(c.d.dependants(FeatureId(999)).empty());
  (void)c.lonerReads("w", "d1 + 1 mm");
  EXPECT_EQ(c.d.dependants(c.sketch), (std::vector<FeatureId>{c.extrude, c.user, c.reader, c.loner}))
      << "through a user parameter between them";
}

TEST(DeleteWithDependents, DeletesThemAllAndListsTheDependants) {
  ParameterChain c;
  // The returned list leaves out the deleted feature itself.
  EXPECT_EQ(ok(c.d.deleteWithDependents(c.loner)), std::vector<FeatureId>{});
  // The extrude reads a value of the later feature: that one can go only
  // once the extrude has gone, in a second pass.
  const FeatureInputArgument width = parameterName(c.d, c.user, "size") + " / 2";
  (void)ok(c.d.setFeatureInput(c.extrude, "width", &width));
  // All four features go, the sketch included, along with every parameter.
  EXPECT_EQ(ok(c.d.deleteWithDependents(c.sketch)), (std::vector<FeatureId>{c.extrude, c.user, c.reader}));
  EXPECT_TRUE(c.d.features.empty());
  EXPECT_TRUE(c.d.parameters.parameters().empty());
  expectRefusal(c.d.deleteWithDependents(c.sketch), core::code::refused, "no such feature");
}

TEST(DeleteWithDependents, ARefusalLeavesTheWholeDesignAsItWas) {
  ParameterChain c;
  Design& d = c.d;
  BodyId made = testing::madeBody(d, c.reader);
  const std::string size = parameterName(d, c.user, "size");
  (void)ok(d.parameters.add(params::Parameter::user, "outside", params::kLength, size + " + 1 mm", ""));
  d.marker = c.reader;
  const std::string before = designDump(d);

  // The user's size is read from outside the deleted set: the others went in
  // the first pass, and come back.
  expectRefusal(d.deleteWithDependents(c.sketch), core::code::refused,
                "\"User\" cannot be deleted: its Size (" + size + ") is read by outside");
  EXPECT_EQ(designDump(d), before);
  // The restored design has the made body back, and the marker where it was.
  ASSERT_NE(d.findBody(made), nullptr);
  EXPECT_EQ(d.marker, c.reader);

  // The table put back draws its ids from the design's counter still.
  const std::uint64_t next = d.ids.value;
  EXPECT_EQ(ok(d.parameters.add(params::Parameter::user, "later", params::kLength, "1 mm", "")), next);
  EXPECT_EQ(d.ids.value, next + 1);
}

TEST(RemoveParameter, OnlyAUserParameterNothingReads) {
  ParameterChain c;
  Design& d = c.d;
  const std::uint64_t w = c.lonerReads("w", "2 mm");
  // d1 belongs to the sketch and goes only when the sketch does.
  expectRefusal(d.removeParameter(c.d1()), core::code::refused,
                "\"d1\" is a feature's value: it goes when its feature does");
  expectRefusal(d.removeParameter(w), core::code::refused,
                "\"w\" is used by " + parameterName(d, c.loner, "width") + " and Loner and cannot be deleted");
  expectRefusal(d.removeParameter(99999), core::code::refused, "no such parameter");
  const std::uint64_t spare = ok(d.parameters.add(params::Parameter::user, "spare", params::kLength, "1 mm", ""));
  // An unread user parameter can be removed.
  EXPECT_TRUE(ok(d.removeParameter(spare)));
  EXPECT_EQ(d.parameters.findById(spare), nullptr);
}

TEST(FeatureParameters, ValuesDimensionsAndPatternSlotsTheTableHolds) {
  ParameterChain c;
  Design& d = c.d;
  const std::uint64_t count = ok(d.parameters.add(params::Parameter::model, "", {}, "3", ""));
  const std::uint64_t spacing = ok(d.parameters.add(params::Parameter::model, "", params::kLength, "4 mm", ""));
  SketchPattern pattern;
  pattern.count = count;
  pattern.spacing = spacing;
  // An id missing from the table is left out of the result.
  pattern.count2 = 99999;  // not in the table
  // Two identical patterns still list each id once.
  d.feature(c.sketch)->patterns = {pattern, pattern};
  EXPECT_EQ(d.featureParameters(*d.feature(c.sketch)), (IdList{c.d1(), count, spacing}));
  const Feature& extrude = *d.feature(c.extrude);
  auto value = [&](const char* key) { return std::get<1>(*extrude.inputValue(key)); };
  // The list runs angle, size, width, not in the order the box type declares them.
  EXPECT_EQ(d.featureParameters(extrude), (IdList{value("angle"), value("size"), value("width")}));
}

TEST(FeaturesUsingParameter, ThoseWhoseOwnValuesAreOrReadIt) {
  ParameterChain c;
  const std::uint64_t w = c.lonerReads("w", "d1 + 1 mm");
  // A feature counts if it owns d1 or reads it, directly or through w.
  EXPECT_EQ(c.d.featuresUsingParameter(c.d1()), (std::vector<FeatureId>{c.sketch, c.extrude, c.loner}));
  EXPECT_EQ(c.d.featuresUsingParameter(w), std::vector<FeatureId>{c.loner});
  EXPECT_TRUE(c.d.featuresUsingParameter(99999).empty());
}

TEST(WorksOn, InputsAndWhatItsResultReadsOrWrites) {
  CombineBench bench;
  Design& d = bench.d;
  BodyId other = testing::addBody(d, d.root, testing::box(1));
  const Feature& fillet = *d.feature(bench.fillet);
  // Fillet works on b through its edges and its stored result, and not on a.
  EXPECT_TRUE(worksOn(d, fillet, bench.b));
  EXPECT_FALSE(worksOn(d, fillet, bench.a));
  EXPECT_TRUE(worksOn(d, *d.feature(bench.combine), bench.a));
  FeatureId reader = ok(d.addFeature("box", d.root, {}, "Reader"));
  // This result only reads the other body.
  testing::storeResult(d, reader, {}, {}, {other});
  EXPECT_TRUE(worksOn(d, *d.feature(reader), other));
  EXPECT_FALSE(worksOn(d, *d.feature(reader), bench.a));
}

TEST(BodiesUsedUp, RemovedBodiesItDidNotMake) {
  CombineBench bench;
  Design& d = bench.d;
  // b was removed by Combine but not made by it.
  EXPECT_EQ(bodiesUsedUp(d, *d.feature(bench.combine)), std::vector<BodyId>{bench.b});
  d.cache[bench.combine].created.push_back(bench.b);
  // A body that was made and removed again is not counted as used up.
  EXPECT_TRUE(bodiesUsedUp(d, *d.feature(bench.combine)).empty()) << "made and removed again";
  d.cache.erase(bench.combine);
  // With no stored result, nothing is used up.
  EXPECT_TRUE(bodiesUsedUp(d, *d.feature(bench.combine)).empty());
}

}  // namespace
}  // namespace torv::kest::model
