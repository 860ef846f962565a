/*
 * Exercises the parameter sweep. trialValues turns one parameter's literal into scaled trial
 * texts. sweep regenerates the design once per trial and sorts each outcome into the report's
 * counts and problem lines. The fixtures use RegenBench and a cube type whose regeneration refuses
 * by size, so each trial's outcome follows from the value it tries. The sweep tests also check
 * that the design, its undo list and its transaction state are the same after a sweep as before.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "regen_fixtures.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/parameter_sweep.hpp"
#include "torv/params/literal.hpp"

namespace torv::kest::model {
namespace {

using testing::addCube;
using testing::lengthOf;
using testing::ok;
using testing::RegenBench;
using testing::regenType;
using Texts = std::vector<std::string>;

// Four scale factors, a 60 s limit on each regeneration, and a trial cap of 0, which the tests
// below treat as no cap. The last option includes model parameters.
SweepOptions usualOptions() { return SweepOptions{{0.5, 0.8, 1.25, 2}, 60, 0, true}; }

// A cube that fails without a word past 15 mm and says why past 11 mm.
core::Result<bool> touchyCube(RegenContext& c) {
  // With w at 10 mm the factors give 5, 8, 12.5 and 20 mm. So the sweep sees two passing trials,
  // one refusal with a reason and one refusal without.
  const double size = lengthOf(c, "size");
  // An empty refusal text is what the sweep reports as an error that does not say why.
  if (size > 15) return core::refused("");
  if (size > 11) return core::refused("Cube: too big");
  return addCube(c);
}

TEST(TrialValues, PlainLiteralsOfNumbersLengthsAndAnglesGetValuesAroundThem) {
  Design d(testing::sharedRegistry());
  auto add = [&](const char* name, params::Dimension dim, const char* text) {
    return *d.parameters.findById(ok(d.parameters.add(params::Parameter::user, name, dim, text, "")));
  };
  const SweepOptions options = usualOptions();
  // Whole-number literals give whole-number trials, and the list need not hold one value per
  // factor: 3 gives three values here, and 1 below gives 0, 2, 2.
  EXPECT_EQ(trialValues(add("n", params::kNumber, "3"), options), (Texts{"2", "4", "6"}));
  EXPECT_EQ(trialValues(add("one", params::kNumber, "1"), options), (Texts{"0", "2", "2"}));
  // A fractional literal is simply multiplied: 0.5 times 0.5, 0.8, 1.25 and 2.
  EXPECT_EQ(trialValues(add("half", params::kNumber, "0.5"), options), (Texts{"0.25", "0.4", "0.625", "1"}));
  // Negative values keep their sign, so the trials run toward zero first and then away from it.
  EXPECT_EQ(trialValues(add("minus", params::kNumber, "-2"), options), (Texts{"-1", "-1.6", "-2.5", "-4"}));
  EXPECT_EQ(trialValues(add("len", params::kLength, "10 mm"), options), (Texts{"5 mm", "8 mm", "12.5 mm", "20 mm"}));
  // The trial is written in millimetres whatever unit the literal used: 1 cm times 2 is 20 mm.
  EXPECT_EQ(trialValues(add("centi", params::kLength, "1 cm"), SweepOptions{{2}, 60, 0, true}), (Texts{"20 mm"}));
  const Texts turned = trialValues(add("turn", params::kAngle, "2 rad"), options);
  EXPECT_EQ(turned, (Texts{"1 rad", "1.6 rad", "2.5 rad", "4 rad"}));
  // Angles come back in radians, so 180 deg with factor 1 gives pi as written by numberText.
  EXPECT_EQ(trialValues(add("halfTurn", params::kAngle, "180 deg"), SweepOptions{{1}, 60, 0, true}),
            (Texts{params::numberText(std::numbers::pi) + " rad"}));
}

TEST(TrialValues, FormulasZerosErrorsAndOtherDimensionsGetNone) {
  Design d(testing::sharedRegistry());
  (void)ok(d.parameters.add(params::Parameter::user, "w", params::kLength, "10 mm", ""));
  auto values = [&](const char* name, params::Dimension dim, const char* text) {
    return trialValues(*d.parameters.findById(ok(d.parameters.add(params::Parameter::user, name, dim, text, ""))),
                       usualOptions());
  };
  // Only a plain literal is varied; a name reference or an expression gets no trials.
  EXPECT_TRUE(values("reads", params::kLength, "w").empty());
  EXPECT_TRUE(values("formula", params::kLength, "2 mm * 3").empty());
  // Zero gets no trials.
  EXPECT_TRUE(values("zero", params::kLength, "0 mm").empty());
  // Dimensions other than plain number, length and angle, such as area and mass, are not swept.
  EXPECT_TRUE(values("area", params::Dimension{2, 0, 0, 0}, "10 mm^2").empty());
  EXPECT_TRUE(values("mass", params::kMass, "2 kg").empty());
  // Loaded with an expression that names no parameter and then evaluated, this parameter is in
  // error and so gets no trials.
  const std::uint64_t broken = d.allocateId(ObjectKind::parameter);
  (void)ok(d.parameters.load(broken, params::Parameter::user, "broken", params::kLength, "nosuch", "", false, nullptr));
  d.parameters.evaluateAll();
  EXPECT_TRUE(trialValues(*d.parameters.findById(broken), usualOptions()).empty());
}

TEST(Sweep, ADesignWithoutParametersGivesAnEmptyReport) {
  Design d(testing::sharedRegistry());
  const SweepReport report = sweep(d, usualOptions());
  EXPECT_TRUE(report.trials.empty());
  EXPECT_EQ(report.parameters, 0u);
  EXPECT_EQ(report.ok + report.withFeatureErrors + report.refused, 0);
  EXPECT_TRUE(report.problems.empty());
}

TEST(Sweep, JudgesEachTrialAndLeavesTheDesignAsItWas) {
  RegenBench b({regenType("cube", "Cube", touchyCube)});
  (void)ok(b.d().parameters.add(params::Parameter::user, "w", params::kLength, "10 mm", ""));
  b.add("cube", {}, {{"size", std::string("w")}});
  regenerate(b.d());
  // Cleared so that the empty undo list checked afterwards shows the sweep added no undo steps.
  b.d().clearHistory();
  // Snapshot of the recipe without the next-id counter, compared after the sweep to show the
  // design was put back.
  const std::string before = recipeTextWithoutNextId(b.d());

  // The cube's own size reads w, and its x is 0: neither has trial values.
  const SweepReport report = sweep(b.d(), usualOptions());
  EXPECT_EQ(report.parameters, 1u);
  ASSERT_EQ(report.trials.size(), 4u);
  EXPECT_EQ(report.trials[2].parameter, "w");
  EXPECT_EQ(report.trials[2].value, "12.5 mm");
  // The 12.5 mm trial hits the refusal that gives a reason: it counts as a feature error and adds
  // no problem line.
  EXPECT_EQ(report.trials[2].errors, 1);
  EXPECT_TRUE(report.trials[2].problems.empty());
  // The 20 mm trial refuses with an empty text, which becomes a problem line.
  EXPECT_EQ(report.trials[3].problems, Texts{"\"Cube1\" is in error and does not say why"});
  // Only three of the four trials are counted: the one with a problem is in none of ok,
  // withFeatureErrors or refused.
  EXPECT_EQ(report.ok, 2);
  EXPECT_EQ(report.withFeatureErrors, 1);
  EXPECT_EQ(report.refused, 0);
  // Report-level problems prefix each trial's problem with the parameter and the value it tried.
  EXPECT_EQ(report.problems, Texts{"w = 20 mm: \"Cube1\" is in error and does not say why"});

  EXPECT_TRUE(b.d().undoNames().empty());
  EXPECT_FALSE(b.d().inTransaction());
  EXPECT_EQ(recipeTextWithoutNextId(b.d()), before);
  // The parameter's evaluated value is back at 10 after trying 20 mm.
  EXPECT_EQ(b.d().parameters.findByName("w")->value.value, 10);
}

TEST(Sweep, ARegenerationPastTheTimeLimitIsStoppedWithOneProblem) {
  RegenBench b({regenType("cube", "Cube", touchyCube)});
  (void)ok(b.d().parameters.add(params::Parameter::user, "w", params::kLength, "10 mm", ""));
  b.add("cube", {}, {{"size", std::string("w")}});
  regenerate(b.d());
  const std::string before = recipeTextWithoutNextId(b.d());

  // No regeneration finishes within no time at all.
  const SweepReport report = sweep(b.d(), SweepOptions{{2}, 0, 0, false});
  ASSERT_EQ(report.trials.size(), 1u);
  EXPECT_EQ(report.trials[0].problems, Texts{"the regeneration ran past 0 s and was stopped"});
  EXPECT_EQ(report.trials[0].errors, 0);
  EXPECT_EQ(report.trials[0].warnings, 0u);
  EXPECT_EQ(report.problems, Texts{"w = 20 mm: the regeneration ran past 0 s and was stopped"});
  EXPECT_EQ(report.ok + report.withFeatureErrors + report.refused, 0);
  EXPECT_EQ(recipeTextWithoutNextId(b.d()), before);
}

TEST(Sweep, MaxTrialsSpreadsTheTrialsEvenly) {
  Design d(testing::sharedRegistry());
  for (const char* name : {"a", "b", "c", "d", "e"})
    (void)ok(d.parameters.add(params::Parameter::user, name, params::kLength, "10 mm", ""));
  // Five parameters times two factors give ten candidate trials, in the order a 5, a 20, b 5, b 20
  // and so on. A cap of 2 keeps the fifth and the tenth.
  const SweepReport report = sweep(d, SweepOptions{{0.5, 2}, 60, 2, false});
  EXPECT_EQ(report.parameters, 5u);
  ASSERT_EQ(report.trials.size(), 2u);  // t = 4 and t = 9 of 10
  EXPECT_EQ(report.trials[0].parameter + " " + report.trials[0].value, "c 5 mm");
  EXPECT_EQ(report.trials[1].parameter + " " + report.trials[1].value, "e 20 mm");
  EXPECT_EQ(report.ok, 2);
  // A cap equal to or above the number of candidates keeps all ten.
  EXPECT_EQ(sweep(d, SweepOptions{{0.5, 2}, 60, 10, false}).trials.size(), 10u);
  EXPECT_EQ(sweep(d, SweepOptions{{0.5, 2}, 60, 99, false}).trials.size(), 10u);
}

TEST(Sweep, ModelParametersAreSweptOnlyWhenAskedFor) {
  RegenBench b({regenType("cube", "Cube", touchyCube)});
  // A literal size on the feature itself, not a user parameter; the sweep counts it only when the
  // last option is true.
  b.add("cube", {}, {{"size", std::string("4 mm")}});
  regenerate(b.d());
  EXPECT_EQ(sweep(b.d(), SweepOptions{{2}, 60, 0, false}).parameters, 0u);
  const SweepReport report = sweep(b.d(), SweepOptions{{2}, 60, 0, true});
  EXPECT_EQ(report.parameters, 1u);
  ASSERT_EQ(report.trials.size(), 1u);
  // 4 mm times the single factor 2.
  EXPECT_EQ(report.trials[0].value, "8 mm");
  EXPECT_EQ(report.ok, 1);
}

}  // namespace
}  // namespace torv::kest::model
