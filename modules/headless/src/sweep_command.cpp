/*
 * Tries each parameter of a design at scaled values through model::sweep and prints one
 * tab-separated line per trial, followed by a summary. The design is regenerated first when it
 * needs it. Nothing here saves the file. The exit code is 1 only when the sweep reports problems,
 * and those problems are listed on err.
 */
#include <ostream>

#include "torv/headless/design_commands.hpp"
#include "torv/headless/design_files.hpp"
#include "torv/model/design.hpp"
#include "torv/model/parameter_sweep.hpp"
#include "torv/model/regeneration.hpp"

#include "command_support.hpp"

namespace torv::kest::headless {
namespace {

// Factors around each value, a minute per regeneration, every trial, and
// the values that features own as well as the user's.
model::SweepOptions commandSweepOptions() { return model::SweepOptions{{0.5, 0.8, 1.25, 2.0}, 60, 0, true}; }

// The first matching rule wins: refused, then problems, then the error count. Three errors shows
// "3 errors" and one shows "1 error".
std::string trialStatus(const model::SweepTrial& trial) {
  if (trial.refused) return "refused";
  if (!trial.problems.empty()) return "PROBLEM";
  // Zero errors reads "ok".
  if (trial.errors < 1) return "ok";
  return std::to_string(trial.errors) + (trial.errors == 1 ? " error" : " errors");
}

}  // namespace

int sweepCommand(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = designWord(options, "Usage: quorvane-cli sweep <design>");
  model::Design design(model::featureRegistry());
  (void)openDesign(design, path, err);
  if (design.needsRegen()) (void)model::regenerate(design, model::RegenOptions{});
  const model::SweepReport report = model::sweep(design, commandSweepOptions());
  for (const model::SweepTrial& trial : report.trials)
    out << trial.parameter << "\t" << trial.value << "\t" << trialStatus(trial) << "\n";
  out << report.trials.size() << " runs of " << report.parameters << " parameters: " << report.ok << " ok, "
      << report.withFeatureErrors << " with feature errors, " << report.refused << " refused, "
      << report.problems.size() << " problems\n";
  for (const std::string& problem : report.problems) err << problem << "\n";
  return report.problems.empty() ? 0 : 1;
}

}  // namespace torv::kest::headless
