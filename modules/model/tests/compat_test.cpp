/*
 * Checks designState, which summarises a design's features and bodies with their measures, and
 * compatReport, which compares such a summary stored with a file against the design as computed
 * now and words each difference. Compared builds a fixed design and takes its summary as the
 * stored one; each test edits that stored copy and reads the report, a header line naming the
 * stored application and kernel followed by one sentence per difference. The later tests cover
 * freezing: freezableFeatures and freezeFromFile pick features that computed when saved, fail now
 * and have a stored result, and setFrozenResult attaches or clears that result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "design_file_fixtures.hpp"
#include "torv/model/compat.hpp"

namespace torv::kest::model {
namespace {

using namespace testing;

// A measure differs only past value × 1e-6, or past 1e-6 when the value is below 1.
constexpr double kTolerance = 1e-6;

// A 10 mm cube, a half cube of 0.5 mm^3 and a part feature in error; the
// stored summary starts as the design stands.
struct Compared {
  Design d{sharedRegistry()};
  BodyId cube, half;
  FeatureId part;
  ResultsSummary stored;

  Compared() {
    cube = ok(d.addBody(d.root, box(10), "Cube"));
    // A 0.5 × 1 × 1 box, so its volume, below 1, tests the absolute floor of the limit.
    half = ok(d.addBody(d.root, core::valueOf(geom::makeBox(geom::Frame{}, 0.5, 1, 1)), "Half"));
    part = ok(d.addFeature("part", d.root, {}, "Boss"));
    d.feature(part)->health = FeatureHealth::error;
    d.feature(part)->message = "it went wrong";
    // Taken after the feature is set to error, so the stored summary matches the design and the
    // report is empty until a test edits it.
    stored = designState(d);
    stored.application = "Quorvane 0.9";
    stored.kernelVersion = "7.5.0";
  }
  std::vector<std::string> report() const {
    LoadReport r;
    // The load report gets a copy of stored made at this call, so edits made before report() are
    // what it compares.
    r.storedResults = std::make_shared<const ResultsSummary>(stored);
    return compatReport(d, r, kTolerance);
  }
  ResultsSummary::BodySummary& storedBody(BodyId id) {
    for (auto& b : stored.bodies)
      if (b.id == id) return b;
    // Falls back to the first body for an unknown id; the tests pass only cube and half.
    return stored.bodies.front();
  }
};

TEST(ResultsSummary, SummarisesFeaturesAndBodiesWithTheirMeasures) {
  Compared c;
  (void)addBody(c.d, c.d.root, geom::Body());
  const ResultsSummary s = designState(c.d);
  EXPECT_TRUE(s.application.empty());
  EXPECT_TRUE(s.results.empty());
  ASSERT_EQ(s.features.size(), 1u);
  EXPECT_EQ(s.features[0].name, "Boss");
  EXPECT_EQ(s.features[0].health, FeatureHealth::error);
  EXPECT_EQ(s.features[0].healthMessage, "it went wrong");
  ASSERT_EQ(s.bodies.size(), 3u);
  const auto& cube = s.bodies[0];
  EXPECT_TRUE(cube.present && cube.hasProperties);
  EXPECT_NEAR(cube.volume, 1000, 1e-9);
  EXPECT_NEAR(cube.area, 600, 1e-9);
  expectNear(cube.centreOfMass, {5, 5, 5}, "centre", 1e-9);
  // size is the cube's diagonal, √(10² + 10² + 10²) = √300; with unit density the first inertia is
  // m(b² + c²)/12 = 1000 × 200 / 12.
  EXPECT_NEAR(cube.size, std::sqrt(300.0), 1e-6);
  EXPECT_NEAR(cube.inertia[0], 1000 * 200 / 12.0, 1e-6);
  EXPECT_FALSE(s.bodies[2].present);
  EXPECT_FALSE(s.bodies[2].hasProperties);
  EXPECT_EQ(s.bodies[2].volume, 0);
}

TEST(CompatReport, NothingToSayGivesNoLines) {
  Compared c;
  // Without stored results there is nothing to compare, so not even the header.
  EXPECT_TRUE(compatReport(c.d, LoadReport{}, kTolerance).empty());
  EXPECT_TRUE(c.report().empty());
  c.storedBody(c.cube).volume = 1000 - 0.0009;  // the limit is 1000 * 1e-6
  c.storedBody(c.half).volume = 0.5 - 0.5e-6;   // below 1 the limit is 1e-6
  EXPECT_TRUE(c.report().empty());
}

TEST(CompatReport, OneDifferenceGivesTheHeaderAndOneSentence) {
  Compared c;
  c.storedBody(c.cube).volume = 999.998;
  EXPECT_EQ(c.report(), (std::vector<std::string>{
                            "This design's results were made by Quorvane 0.9 with geometry kernel 7.5.0; computed "
                            "again by this program, 1 thing differs:",
                            "Body \"Cube\": its volume was 999.998 mm^3 and is now 1000 mm^3."}));
  // With no application recorded the header says "another"; two differences make it plural, and
  // 0.5 − 2e-6 is past the 1e-6 floor.
  c.stored.application.clear();
  c.storedBody(c.half).volume = 0.5 - 2e-6;
  const auto lines = c.report();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "This design's results were made by another Quorvane with geometry kernel 7.5.0; computed "
                      "again by this program, 2 things differ:");
  EXPECT_EQ(lines[2], "Body \"Half\": its volume was 0.499998 mm^3 and is now 0.5 mm^3.");
}

TEST(CompatReport, FeatureHealthsAreCompared) {
  const struct {
    FeatureHealth stored;
    const char* message;
    const char* says;
  } cases[] = {
      {FeatureHealth::ok, "it went wrong", "\"Boss\" was ok and is now in error: it went wrong."},
      {FeatureHealth::warning, "it went wrong.", "\"Boss\" was in warning and is now in error: it went wrong."},
      {FeatureHealth::notComputed, "", "\"Boss\" was not computed and is now in error."},
      {FeatureHealth::rolledBack, "", "\"Boss\" was rolled back and is now in error."},
  };
  // A message that already ends in a period gets no second one, and an empty message drops the
  // colon part.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.says);
    Compared c;
    c.stored.features[0].health = k.stored;
    c.d.feature(c.part)->message = k.message;
    const auto lines = c.report();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], k.says);
  }
  Compared c;
  // A stored feature whose id is no longer in the design is reported by its stored name.
  c.stored.features[0].id = FeatureId(999);
  c.stored.features[0].name = "Gone";
  EXPECT_EQ(c.report().at(1), "\"Gone\" is no longer in the design.");
}

TEST(CompatReport, BodiesThatCameOrWentSayOnlyThat) {
  Compared c;
  c.storedBody(c.half).volume = 7;  // not compared: the body is gone now
  EXPECT_TRUE(ok(c.d.removeBody(c.half)));
  ResultsSummary::BodySummary empty;
  empty.id = BodyId(500);
  empty.name = "Never";
  c.stored.bodies.push_back(empty);  // stored empty and still absent: nothing
  auto lines = c.report();
  ASSERT_EQ(lines.size(), 2u);
  // Half is gone, so its changed volume is not reported; Never, absent then and now, adds nothing.
  EXPECT_EQ(lines[1], "Body \"Half\" was there and is not now.");
  // Marking Cube absent in the stored copy makes it newly present, while Half's line stays, giving
  // 3 lines.
  c.storedBody(c.cube).present = false;
  lines = c.report();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Body \"Cube\" was not there and is now.");
}

TEST(CompatReport, EachMeasureThatMovedHasItsSentenceInOrder) {
  Compared c;
  auto& cube = c.storedBody(c.cube);
  cube.volume = 900;
  cube.area = 650.5;
  cube.centreOfMass = {5, 5, 5.5};
  // Sentences come in the order volume, area, centre and inertia; the inertia line gives one
  // stored and one current figure, here the doubled 33333.3333 against 16666.6667.
  cube.inertia[4] *= 2;
  const auto lines = c.report();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "Body \"Cube\": its volume was 900 mm^3 and is now 1000 mm^3.");
  EXPECT_EQ(lines[2], "Body \"Cube\": its area was 650.5 mm^2 and is now 600 mm^2.");
  EXPECT_EQ(lines[3], "Body \"Cube\": its centre of mass was at (5, 5, 5.5) and is now at (5, 5, 5).");
  EXPECT_EQ(lines[4],
            "Body \"Cube\": its moments of inertia are not what they were (largest 33333.3333, now 16666.6667).");
}

TEST(FreezeFromFile, OnlyAFeatureThatComputedThenAndFailsNowIsFrozen) {
  Compared c;
  auto frozen = std::make_shared<FrozenResult>();
  frozen->application = "Quorvane 0.9";
  c.stored.features[0].health = FeatureHealth::ok;
  c.stored.results[c.part] = frozen;
  LoadReport report;
  const std::string refusal =
      "\"Boss\" cannot be frozen: only a feature that computed when its file was saved, and fails now, keeps what it "
      "made then.";
  // Refused first because the load report has no stored results; once it has them, an unknown id
  // is notFound.
  expectRefusal(freezeFromFile(c.d, report, c.part), core::code::refused, refusal);
  report.storedResults = std::make_shared<const ResultsSummary>(c.stored);
  expectRefusal(freezeFromFile(c.d, report, FeatureId(999)), core::code::notFound, "There is no such feature.");
  EXPECT_EQ(freezableFeatures(c.d, report), std::vector<FeatureId>{c.part});
  // Freezing hands over the stored result itself, sets health to notComputed and clears the
  // message, so the feature no longer fails and drops out of freezableFeatures.
  EXPECT_TRUE(ok(freezeFromFile(c.d, report, c.part)));
  const Feature& part = *c.d.feature(c.part);
  EXPECT_EQ(part.frozen, frozen);
  EXPECT_EQ(part.health, FeatureHealth::notComputed);
  EXPECT_TRUE(part.message.empty());
  c.d.feature(c.part)->health = FeatureHealth::error;
  EXPECT_TRUE(freezableFeatures(c.d, report).empty());
  expectRefusal(freezeFromFile(c.d, report, c.part), core::code::refused, refusal);

  // Unfrozen, it can be frozen again from the same report.
  EXPECT_TRUE(setFrozenResult(c.d, c.part, nullptr));
  // Clearing the frozen result returned true; with error set again the feature is freezable once
  // more.
  c.d.feature(c.part)->health = FeatureHealth::error;
  EXPECT_EQ(freezableFeatures(c.d, report), std::vector<FeatureId>{c.part});
}

TEST(FreezeFromFile, StoredHealthAndResultMustAllowIt) {
  // A stored health of error, suppressed or notComputed rules a feature out, even with a stored
  // result.
  for (FeatureHealth stored : {FeatureHealth::error, FeatureHealth::suppressed, FeatureHealth::notComputed}) {
    Compared c;
    c.stored.features[0].health = stored;
    c.stored.results[c.part] = std::make_shared<FrozenResult>();
    LoadReport report;
    report.storedResults = std::make_shared<const ResultsSummary>(c.stored);
    EXPECT_TRUE(freezableFeatures(c.d, report).empty());
  }
  Compared c;
  c.stored.features[0].health = FeatureHealth::warning;
  LoadReport report;
  report.storedResults = std::make_shared<const ResultsSummary>(c.stored);
  EXPECT_TRUE(freezableFeatures(c.d, report).empty());  // no stored result
}

TEST(SetFrozenResult, SketchesWorkGeometryAndMissingFeaturesAreNotFrozen) {
  Design d(sharedRegistry());
  const FeatureId sketch = ok(d.addSketch(d.root, d.components[0].origin[0], "Sketch1"));
  const FeatureId plane = ok(d.addFeature("work_plane", d.root, {}, "Plane1"));
  const FeatureId part = ok(d.addFeature("part", d.root, {}, "Boss"));
  auto frozen = std::make_shared<const FrozenResult>();
  // Sketches, work planes and unknown ids cannot hold a frozen result.
  EXPECT_FALSE(setFrozenResult(d, sketch, frozen));
  EXPECT_FALSE(setFrozenResult(d, plane, frozen));
  EXPECT_FALSE(setFrozenResult(d, FeatureId(999), frozen));
  d.feature(part)->health = FeatureHealth::ok;
  // Clearing when nothing is frozen returns false and leaves health as it was.
  EXPECT_FALSE(setFrozenResult(d, part, nullptr));
  EXPECT_EQ(d.feature(part)->health, FeatureHealth::ok);
  EXPECT_TRUE(setFrozenResult(d, part, frozen));
  EXPECT_EQ(d.feature(part)->frozen, frozen);
}

}  // namespace
}  // namespace torv::kest::model
