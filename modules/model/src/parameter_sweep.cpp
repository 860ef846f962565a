/*
 * Sweeps a design's parameters. Each parameter whose expression is a plain, finite, nonzero
 * literal gets trial values. Each value is set inside a transaction, the design is regenerated
 * under a time limit and its problems are noted, then the transaction is cancelled. The recipe
 * text is checked against a reference taken before any trial. A trial cap thins the trials evenly
 * over the whole list, and the report counts outcomes and lists each problem with its parameter
 * and value.
 */
#include "torv/model/parameter_sweep.hpp"

#include <chrono>
#include <cmath>

#include "torv/model/design.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/params/literal.hpp"

namespace torv::kest::model {
namespace {

struct SweepPlan {
  std::uint64_t parameter = 0;
  std::string name;
  std::vector<std::string> values;
};

// Each factor multiplies the value and the unit is appended: 10 with factors 0.5 and 2 and " mm"
// gives the texts of 5 and 20, each followed by " mm".
std::vector<std::string> scaledValues(double value, const SweepOptions& options, const char* unit) {
  std::vector<std::string> values;
  for (double factor : options.factors) values.push_back(params::numberText(value * factor) + unit);
  return values;
}

// A whole count is stepped by one either way and doubled; anything else is scaled.
std::vector<std::string> numberValues(double value, const SweepOptions& options) {
  // 3 gives 2, 4 and 6. For 1 the step up and the double are both 2. Fractions, and values below 1
  // such as negative whole numbers, go to scaling.
  if (value >= 1 && value == std::floor(value))
    return {params::numberText(value - 1), params::numberText(value + 1), params::numberText(value + value)};
  return scaledValues(value, options, "");
}

std::vector<SweepPlan> sweepPlans(const Design& design, const SweepOptions& options) {
  std::vector<SweepPlan> plans;
  for (const params::Parameter& p : design.parameters.parameters()) {
    if (p.kind == params::Parameter::model && !options.includeModelParameters) continue;
    std::vector<std::string> values = trialValues(p, options);
    // A parameter with no trial values makes no plan, so report.parameters counts only the swept
    // ones.
    if (!values.empty()) plans.push_back({p.id, p.name, std::move(values)});
  }
  return plans;
}

// Runs `count` of `total` trials spread evenly: trial t runs where
// floor(t * count / total) steps up.
bool trialRuns(std::uint64_t t, std::uint64_t count, std::uint64_t total) {
  // A count of 0 means no cap; a cap at or above the total runs every trial.
  if (count == 0 || count >= total) return true;
  // With total 10 and count 4, the floor steps up after trials 2, 4, 7 and 9, so exactly those
  // four run.
  return (t + 1) * count / total != t * count / total;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  return static_cast<double>(elapsed.count()) / 1e9;
}

double roundedToTenths(double seconds) { return std::round(seconds * 10) / 10; }

void collectDesignProblems(const Design& design, std::vector<std::string>& problems) {
  for (const Feature& f : design.features) {
    if (f.health == FeatureHealth::error && f.message.empty())
      problems.push_back("\"" + f.name + "\" is in error and does not say why");
    else if (f.health == FeatureHealth::notComputed)
      problems.push_back("\"" + f.name + "\" was left not computed");
  }
  for (const Component& c : design.components)
    for (BodyId id : c.bodies) {
      const DesignBody* body = design.findBody(id);
      if (body && !body->shape.isEmpty() && !body->shape.isValid())
        problems.push_back("\"" + body->name + "\" is not a valid body");
    }
}

// Regenerates under the time limit and notes what went wrong.
void regenerateTrial(Design& design, const SweepOptions& options, SweepTrial& trial) {
  const auto start = std::chrono::steady_clock::now();
  RegenOptions regen;
  const double limit = options.timeLimit;
  // The closure holds start and limit by value. Regenerate polls it and stops once it returns
  // true.
  regen.cancel = [start, limit] { return secondsSince(start) > limit; };
  const RegenReport report = regenerate(design, regen);
  trial.seconds = secondsSince(start);
  // A stopped run records no error counts or design problems, because the state was left part way.
  if (report.stopped) {
    trial.problems.push_back("the regeneration ran past " + params::numberText(limit) + " s and was stopped");
    return;
  }
  // The cancel test runs only between features, so one long computation
  // can still overrun the limit.
  if (trial.seconds > limit)
    trial.problems.push_back("the regeneration took " + params::numberText(roundedToTenths(trial.seconds)) + " s");
  trial.errors = static_cast<std::int32_t>(report.errors);
  trial.warnings = report.warnings;
  // This runs before the transaction is cancelled, so the problems describe the trial's own
  // result.
  collectDesignProblems(design, trial.problems);
}

SweepTrial runTrial(Design& design, const SweepPlan& plan, const std::string& value, const SweepOptions& options,
                    const std::string& reference) {
  SweepTrial trial;
  trial.parameter = plan.name;
  trial.value = value;
  {
    // Always cancelled, also when the regeneration throws.
    Design::Transaction transaction = design.beginTransaction("Sweep");
    // A value the parameter refuses is marked refused and is not regenerated.
    if (core::isError(design.parameters.setExpression(plan.parameter, value)))
      trial.refused = true;
    else
      regenerateTrial(design, options, trial);
    transaction.cancel();
  }
  // The reference leaves out the next id, so a counter advanced by the trial is not treated as a
  // change.
  if (recipeTextWithoutNextId(design) != reference) trial.problems.push_back("the design did not come back to what it was");
  return trial;
}

void countTrial(SweepReport& report, SweepTrial&& trial) {
  if (trial.problems.empty()) {
    // A trial with any problem adds to none of the three counters; it appears only in problems and
    // trials.
    if (trial.refused)
      ++report.refused;
    else if (trial.errors < 1)
      ++report.ok;
    else
      ++report.withFeatureErrors;
  }
  const std::string prefix = trial.parameter + " = " + trial.value + ": ";
  for (const std::string& problem : trial.problems) report.problems.push_back(prefix + problem);
  report.trials.push_back(std::move(trial));
}

}  // namespace

std::vector<std::string> trialValues(const params::Parameter& parameter, const SweepOptions& options) {
  // Zero is excluded because every factor would only give zero again.
  const double v = parameter.value.value;
  // Only plain literals: a formula follows the parameters it reads.
  if (parameter.error || parameter.expression.isEmpty() || core::isError(params::parseLiteral(parameter.expression.text())) ||
      !std::isfinite(v) || v == 0)
    return {};
  const params::Dimension d = parameter.dimension;
  if (d == params::kNumber) return numberValues(v, options);
  if (d == params::kLength) return scaledValues(v, options, " mm");
  if (d == params::kAngle) return scaledValues(v, options, " rad");
  // Dimensions other than number, length and angle are not swept.
  return {};
}

SweepReport sweep(Design& design, const SweepOptions& options) {
  SweepReport report;
  const std::string reference = recipeTextWithoutNextId(design);
  const std::vector<SweepPlan> plans = sweepPlans(design, options);
  report.parameters = static_cast<std::uint32_t>(plans.size());
  std::uint64_t total = 0;
  // The total covers every value before thinning, so trialRuns spreads the cap over the whole
  // list.
  for (const SweepPlan& plan : plans) total += plan.values.size();
  std::uint64_t t = 0;
  for (const SweepPlan& plan : plans)
    for (const std::string& value : plan.values)
      if (trialRuns(t++, options.maxTrials, total)) countTrial(report, runTrial(design, plan, value, options, reference));
  return report;
}

}  // namespace torv::kest::model
