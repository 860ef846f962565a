#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torv::kest::params {
struct Parameter;
}

// Robustness testing: each plain-valued parameter is set to a few values
// around its own, the design is regenerated, and what went wrong without a
// feature saying why is collected. Every trial is undone.
namespace torv::kest::model {

class Design;

struct SweepOptions {
  std::vector<double> factors;  // multipliers of a parameter's value
  double timeLimit = 0;         // seconds one trial's regeneration may run
  std::uint64_t maxTrials = 0;  // spread evenly over all trials; 0: all
  // Also the parameters that features, sketch dimensions and patterns own;
  // user parameters are always swept.
  bool includeModelParameters = false;
};

struct SweepTrial {
  std::string parameter;
  std::string value;             // the expression text tried
  bool refused = false;          // the parameter did not take the value
  std::int32_t errors = 0;       // features in error after the regeneration
  std::uint32_t warnings = 0;
  double seconds = 0;            // the regeneration's
  std::vector<std::string> problems;  // without the trial's prefix
};

struct SweepReport {
  std::vector<SweepTrial> trials;
  std::uint32_t parameters = 0;  // those that had trial values
  // Trials without problems, by outcome.
  std::int32_t ok = 0;
  std::int32_t withFeatureErrors = 0;
  std::int32_t refused = 0;
  std::vector<std::string> problems;  // each prefixed "<name> = <value>: "
};

// The values a parameter is tried with; none for a formula, an error, a
// zero or a dimension other than a pure number, length or angle.
[[nodiscard]] std::vector<std::string> trialValues(const params::Parameter& parameter, const SweepOptions& options);
// Changes the design and brings it back after each trial; leaves no undo step.
[[nodiscard]] SweepReport sweep(Design& design, const SweepOptions& options);

}  // namespace torv::kest::model
