/*
 * Tests addDerive, updateDerive and updateExternals against a real design file in a scratch
 * folder. DeriveBracket builds bracket.kxdesign with bodies, sketches and parameters, then saves
 * it. Each test makes a fresh Design and calls addDerive with options from deriveChoosing. It then
 * checks the DerivedData record, the link to the file, the copied sketches and parameters, or the
 * exact refusal text. The update tests edit br.b and call br.save() before updating, because
 * updateDerive and updateExternals read the file on disk, not br.b.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "linked_file_fixtures.hpp"
#include "torv/model/derive_from_file.hpp"
#include "torv/model/external_updates.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/params/units.hpp"

// Making a Derive feature from another design file and updating it.
namespace torv::kest::model {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// bracket.kxdesign, shown in inches: the root holds Plate and places
// Housing:1 (50 mm up) with Body1; the sketch S0 on the root's XY plane
// holds two lines, the sketch S lies on a face of Plate, Housing has the
// sketch H; len is a user
// parameter of 1 in, m a model parameter.
struct DeriveBracket {
  // Each fixture gets its own folder, so the saved files do not leak between tests.
  ScratchFolder scratch{"derive-from-file"};
  fs::path file = scratch.path() / "bracket.kxdesign";
  Design b{featureRegistry()};
  FeatureId s0;
  // Ids of S0's two lines. UpdateDerive removes dropped from the source to check that its copy
  // goes away while kept's copy stays.
  std::uint64_t kept = 0, dropped = 0;  // S0's lines

  DeriveBracket() {
    // Lengths in inches are why the taken "1 in" is expected as "25.4 mm" in core units.
    b.parameters.setUnits(params::DesignUnits{params::inch(), params::degree(), params::kilogram(), params::second(), 3});
    const BodyId plate = ok(b.addBody(b.root, box(10), "Plate"));
    // Housing is placed 50 up. Its Body1 is therefore taken as "Housing:1/Body1", with its lowest
    // corner at z 50.
    const OccurrenceId housing = ok(b.addComponent(b.root, "Housing", math::Matrix4::translation({0, 0, 50})));
    const ComponentId housingComponent = b.findOccurrence(housing)->component;
    (void)ok(b.addBody(housingComponent, box(2), "Body1"));
    (void)ok(b.addSketch(housingComponent, b.findComponent(housingComponent)->origin[0], "H"));
    s0 = ok(b.addSketch(b.root, b.findComponent(b.root)->origin[0], "S0"));
    (void)ok(b.editSketch(s0, [&](sketch::Sketch& s) -> core::Result<bool> {
      kept = ok(s.addEntity(sketch::Line{{0, 0}, {10, 0}}, false));
      // Added with the flag true. Its copy is later expected to be construction geometry.
      dropped = ok(s.addEntity(sketch::Line{{0, 5}, {10, 5}}, true));
      return true;
    }));
    (void)ok(b.addSketchOnFace(b.root, ok(b.nameSubshape(plate, 0, 5)), "S"));
    (void)ok(b.parameters.add(params::Parameter::user, "len", params::kLength, "1 in", ""));
    (void)ok(b.parameters.add(params::Parameter::model, "mp", params::kLength, "2 in", ""));
    // The file must exist before any test calls addDerive.
    save();
  }
  // Each save rewrites the file. Its stamp then no longer matches the link's stamp, which is what
  // the update tests rely on.
  void save() { (void)ok(saveDesign(b, file, SaveOptions{})); }
};

// Mirror "none" and scale "1" are fixed. With choose left null, the Choice keeps its defaults,
// which take every body (see AllBodiesAndAParameterInCoreUnits).
DeriveOptions deriveChoosing(void (*choose)(DerivedData::Choice&) = nullptr) {
  DeriveOptions o;
  o.mirror = "none";
  o.scale = "1";
  if (choose) choose(o.chosen);
  return o;
}

// When the parameter is missing, this records a failure and returns the first parameter instead of
// dereferencing null. The design must then hold at least one parameter.
const params::Parameter& deriveParameter(const Design& d, std::string_view name) {
  const params::Parameter* p = d.parameters.findByName(name);
  EXPECT_NE(p, nullptr) << name;
  return p ? *p : d.parameters.parameters().front();
}

TEST(AddDerive, AllBodiesAndAParameterInCoreUnits) {
  DeriveBracket br;
  Design d(featureRegistry());
  // Only len is asked for among the parameters. The bodies follow the default, all of them.
  const FeatureId take = ok(addDerive(d, br.file, d.root, deriveChoosing([](DerivedData::Choice& c) {
    c.parameters = {"len"};
  })));
  const Feature& f = *d.feature(take);
  // The feature is named from the file's stem.
  EXPECT_EQ(f.name, "Derived bracket");
  ASSERT_TRUE(f.derived);
  std::vector<std::string> names;
  for (const auto& body : f.derived->bodies) names.push_back(body.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Plate", "Housing:1/Body1"}));
  // The taken shape is already moved by the occurrence's placement, so its lowest corner is at z
  // 50.
  expectNear(f.derived->bodies[1].body.bounds().min, {0, 0, 50}, "placed where the other design has it", 1e-9);
  const ExternalLink& link = f.derived->link;
  // found holds the full path, and path its generic-string form.
  EXPECT_EQ(link.found, fullPath(br.file));
  EXPECT_EQ(link.path, fullPath(br.file).generic_string());
  EXPECT_EQ(link.design, br.b.identifier);
  EXPECT_EQ(link.stamp, ok(readDesignStamp(br.file)).stamp);
  EXPECT_TRUE(link.resolved);

  const params::Parameter& len = deriveParameter(d, "len");
  EXPECT_EQ(len.kind, params::Parameter::user);
  // 1 in is stored as 25.4 mm. The comment names the source file.
  EXPECT_EQ(len.expression.text(), "25.4 mm");
  EXPECT_EQ(len.comment, "from bracket.kxdesign");
  // The record keeps the id of the parameter it created, so updates can find it again.
  EXPECT_EQ(f.derived->parameters.at(0).made, len.id);

  (void)regenerate(d);
  EXPECT_EQ(d.feature(take)->health, FeatureHealth::ok);
  // After regenerate, both taken bodies sit in the root component.
  EXPECT_EQ(d.findComponent(d.root)->bodies.size(), 2u);
}

TEST(AddDerive, TakingAParameterTwiceFailsAndCancellingRestoresTheDesign) {
  DeriveBracket br;
  Design d(featureRegistry());
  const DeriveOptions withLen = deriveChoosing([](DerivedData::Choice& c) { c.parameters = {"len"}; });
  (void)ok(addDerive(d, br.file, d.root, withLen));
  // The recipe text is compared without the next id, because ids consumed inside a cancelled
  // transaction are not given back.
  const std::string before = recipeTextWithoutNextId(d);
  {
    auto t = d.beginTransaction("derive");
    // The second take of len collides with the len created by the first one.
    expectRefusal(addDerive(d, br.file, d.root, withLen), core::code::refused,
                  "this design has a parameter \"len\" already: the one of bracket.kxdesign cannot be taken");
    t.cancel();
  }
  EXPECT_EQ(recipeTextWithoutNextId(d), before) << "ids are never given back, the rest is restored";
}

// Each case runs in a fresh Design against the same saved bracket. The message is the only thing
// told apart.
TEST(AddDerive, Refusals) {
  DeriveBracket br;
  const struct {
    const char* says;
    void (*choose)(DerivedData::Choice&);
  } cases[] = {
      {"\"S\" of bracket.kxdesign lies on a face or a work plane: only a sketch on an origin plane can be derived",
       [](DerivedData::Choice& c) { c.sketches = {"S"}; }},
      {"bracket.kxdesign has no body \"Nope\"",
       [](DerivedData::Choice& c) {
         c.allBodies = false;
         c.bodies = {"Plate", "Nope"};
       }},
      {"bracket.kxdesign has no sketch \"T\"",
       [](DerivedData::Choice& c) {
         // Naming an unknown sketch is refused even when allSketches is set.
         c.allSketches = true;
         c.sketches = {"T"};
       }},
      {"bracket.kxdesign has no sketch \"H\"", [](DerivedData::Choice& c) { c.sketches = {"H"}; }},
      {"bracket.kxdesign has no user parameter \"mp\"", [](DerivedData::Choice& c) { c.parameters = {"mp"}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Design d(featureRegistry());
    expectRefusal(addDerive(d, br.file, d.root, deriveChoosing(c.choose)), core::code::refused, c.says);
  }
}

// A copy saved from d carries d's identifier, so taking from it means deriving from itself.
TEST(AddDerive, FilesThatAreOrPlaceThisDesign) {
  DeriveBracket br;
  Design d(featureRegistry());
  const fs::path copy = br.scratch.path() / "copy.kxdesign";
  (void)ok(saveDesign(d, copy, SaveOptions{}));
  expectRefusal(addDerive(d, copy, d.root, deriveChoosing()), core::code::refused,
                "\"copy.kxdesign\" is this design: a design cannot be derived from itself");

  const fs::path holder = br.scratch.path() / "holder.kxdesign";
  Design h(featureRegistry());
  // holder links to the copy, and outer links to holder. Both are therefore refused, the second
  // with the path through holder.
  linkWithoutChecks(h, copy, d.identifier);
  (void)ok(saveDesign(h, holder, SaveOptions{}));
  Design outer(featureRegistry());
  linkWithoutChecks(outer, holder, h.identifier);
  const fs::path outerFile = br.scratch.path() / "outer.kxdesign";
  (void)ok(saveDesign(outer, outerFile, SaveOptions{}));
  expectRefusal(addDerive(d, holder, d.root, deriveChoosing()), core::code::refused,
                "\"holder.kxdesign\" places this design: it cannot be derived from");
  expectRefusal(addDerive(d, outerFile, d.root, deriveChoosing()), core::code::refused,
                "\"outer.kxdesign\" places this design (through holder.kxdesign): it cannot be derived from");

  // An unknown component id is refused before the file is looked at.
  expectRefusal(addDerive(d, br.file, ComponentId(999), deriveChoosing()), core::code::refused,
                "Derive: no such component");
  // A component inserted from bracket.kxdesign belongs to that file. A Derive feature cannot be
  // placed inside it.
  const ComponentId linked = d.findOccurrence(ok(insertComponent(d, br.file, d.root, math::Matrix4{}, "")))->component;
  expectRefusal(addDerive(d, br.file, linked, deriveChoosing()), core::code::refused,
                "Derive: \"bracket\" is another design's file: it is changed there, not here");
}

// With bodies off and allSketches on, only S0 is taken. S, on a face, is left out, and H lives in
// Housing.
TEST(AddDerive, AllSketchesLeavesOutThoseOnFacesAndCopiesTheRestAsReferences) {
  DeriveBracket br;
  Design d(featureRegistry());
  const FeatureId take = ok(addDerive(d, br.file, d.root, deriveChoosing([](DerivedData::Choice& c) {
    c.allBodies = false;
    c.allSketches = true;
  })));
  const DerivedData& data = *d.feature(take)->derived;
  EXPECT_TRUE(data.bodies.empty());
  ASSERT_EQ(data.sketches.size(), 1u);
  const DerivedData::TakenSketch& s0 = data.sketches[0];
  EXPECT_EQ(s0.name, "S0");
  // The copy is a new sketch feature, named after the source sketch and the source file's stem.
  EXPECT_EQ(d.feature(s0.made)->name, "S0 (bracket)");
  const sketch::Sketch& made = *d.findSketch(s0.made);
  ASSERT_EQ(made.entities.size(), 2u);
  ASSERT_EQ(s0.entities.size(), 2u);
  // Entity pairs map each source id to its copy's id, in source order.
  EXPECT_EQ(s0.entities[0].first, br.kept);
  EXPECT_EQ(s0.entities[1].first, br.dropped);
  // Every copy is marked as reference geometry, and the copy of dropped stays construction.
  for (const auto& e : made.entities) EXPECT_TRUE(e.reference);
  EXPECT_TRUE(made.findEntity(s0.entities[1].second)->construction);
}

// A user line is drawn in the copy and the local len is set to 99 mm. The source then loses
// dropped, and its len becomes 2 in. Updating keeps kept's copy and the user line, removes
// dropped's copy, and overwrites len with 50.8 mm.
TEST(UpdateDerive, TakesEverythingAgainKeepingCopiesAndUserEntities) {
  DeriveBracket br;
  Design d(featureRegistry());
  const FeatureId take = ok(addDerive(d, br.file, d.root, deriveChoosing([](DerivedData::Choice& c) {
    c.sketches = {"S0"};
    c.parameters = {"len"};
  })));
  const auto pairs = d.feature(take)->derived->sketches[0].entities;
  const FeatureId made = d.feature(take)->derived->sketches[0].made;
  std::uint64_t drawn = 0;
  (void)ok(d.editSketch(made, [&](sketch::Sketch& s) -> core::Result<bool> {
    drawn = ok(s.addEntity(sketch::Line{{0, -5}, {3, -5}}, false));
    return true;
  }));
  (void)ok(d.parameters.setExpression(deriveParameter(d, "len").id, "99 mm"));

  (void)ok(br.b.editSketch(br.s0, [&](sketch::Sketch& s) { return s.removeEntity(br.dropped); }));
  (void)ok(br.b.parameters.setExpression(br.b.parameters.findByName("len")->id, "2 in"));
  br.save();
  ASSERT_TRUE(ok(updateDerive(d, take)));

  const sketch::Sketch& after = *d.findSketch(made);
  EXPECT_NE(after.findEntity(pairs[0].second), nullptr) << "the kept line's copy keeps its id";
  EXPECT_EQ(after.findEntity(pairs[1].second), nullptr) << "the dropped line's copy is gone";
  EXPECT_NE(after.findEntity(drawn), nullptr) << "what the user drew stays";
  EXPECT_EQ(d.feature(take)->derived->sketches[0].entities,
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{pairs[0]}));
  EXPECT_EQ(deriveParameter(d, "len").expression.text(), "50.8 mm");
  // The update records the file's new stamp.
  EXPECT_EQ(d.feature(take)->derived->link.stamp, ok(readDesignStamp(br.file)).stamp);

  (void)ok(d.deleteFeature(made));
  ASSERT_TRUE(ok(updateDerive(d, take)));
  const FeatureId again = d.feature(take)->derived->sketches[0].made;
  EXPECT_NE(again, made);
  EXPECT_EQ(d.feature(again)->name, "S0 (bracket)");
  EXPECT_EQ(d.findSketch(again)->entities.size(), 1u);
}

// A feature that is not Derive is refused first. The record's path is then set with different
// flags to reach the other two refusals.
TEST(UpdateDerive, Refusals) {
  DeriveBracket br;
  Design d(featureRegistry());
  expectRefusal(updateDerive(d, FeatureId(4242)), core::code::refused, "only a Derive feature takes from another design");
  const FeatureId take = ok(addDerive(d, br.file, d.root, deriveChoosing()));
  (void)setDeriveLinkPath(d, take, br.file, false, false);
  expectRefusal(updateDerive(d, take), core::code::refused,
                "\"Derived bracket\" cannot be updated: its file (" + fullPath(br.file).generic_string() +
                    ") was not found");
  (void)setDeriveLinkPath(d, take, br.file, true, false);
  // The file is overwritten with a different design. The update then refuses, because the
  // identifier no longer matches.
  saveBoxDesign(br.file, 3);
  expectRefusal(updateDerive(d, take), core::code::refused,
                "\"Derived bracket\" cannot be updated: bracket.kxdesign is another design now");
}

// Re-saving the bracket with len at 3 in marks the link out of date. updateExternals then reports
// one update, sets len to 76.2 mm and clears the flag.
TEST(UpdateExternals, UpdatesAnOutOfDateDeriveFeature) {
  DeriveBracket br;
  Design d(featureRegistry());
  const FeatureId take = ok(addDerive(d, br.file, d.root, deriveChoosing([](DerivedData::Choice& c) {
    c.parameters = {"len"};
  })));
  (void)ok(br.b.parameters.setExpression(br.b.parameters.findByName("len")->id, "3 in"));
  br.save();
  ASSERT_TRUE(externalNotes(d)[0].outOfDate);
  EXPECT_EQ(ok(updateExternals(d)), 1u);
  EXPECT_EQ(deriveParameter(d, "len").expression.text(), "76.2 mm");
  EXPECT_FALSE(d.feature(take)->derived->link.outOfDate);
}

}  // namespace
}  // namespace torv::kest::model
