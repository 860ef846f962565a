// Solving a sketch: a settle per independent group, far dimensions ramped in
// stages, a test against angles settling on another root, then the solution
// written back with its degeneracy tests. A failure leaves the sketch alone.

#include "torv/sketch/solve.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "solve_steps.hpp"
#include "torv/core/number_text.hpp"

namespace torv::kest::sketch {

namespace {

using numeric::Dual;

// A relation counts as met for stage planning within this much.
constexpr double kSolveMet = 1e-7;
// An angle further than this from its value settled on another root.
constexpr double kAngleSlip = 1e-6;
constexpr std::int32_t kMostStages = 32;

const char* const kCannotMeet = "The constraints cannot all be met at once.";

// Scratch shared by the steps of one solve.
struct Work {
  System system;
  std::vector<double> saved;  // values before any settle
  std::vector<std::int32_t> columnMap;
  std::vector<Dual> residuals;
  std::vector<std::uint64_t> owners;
  SolveReport report;
  double tolerance = 0;
  numeric::SettleScratch scratch;

  Work(const Sketch& sketch) : system(sketch, false) {}
};

std::int32_t stagesFor(const Constraint& c, double from, double to) {
  const double width = c.kind == ConstraintKind::angle ? std::numbers::pi / 12
                                                        : std::max(0.001, std::min(from, to)) * 0.5;
  const double count = std::ceil(std::abs(to - from) / width);
  // A measure that is not a number cannot be ramped towards.
  if (!std::isfinite(count)) return 1;
  return static_cast<std::int32_t>(std::min<double>(kMostStages, std::max(1.0, count)));
}

std::vector<double> groupValues(const std::vector<double>& values, const Group& group) {
  std::vector<double> out;
  out.reserve(group.variables.size());
  for (const auto v : group.variables) out.push_back(values[static_cast<std::size_t>(v)]);
  return out;
}

void restoreGroup(std::vector<double>& values, const Group& group, const std::vector<double>& start) {
  for (std::size_t k = 0; k < group.variables.size(); ++k) {
    values[static_cast<std::size_t>(group.variables[k])] = start[k];
  }
}

double largestOwned(double a, double b) { return std::isfinite(b) ? std::max(a, b) : INFINITY; }

// Fails the report with the message, from the residuals and owners in hand.
SolveReport fail(Work& w, std::string message) {
  w.system.values = w.saved;
  SolveReport& r = w.report;
  r.solved = false;
  r.message = std::move(message);
  r.largestResidual = numeric::largestResidual(w.residuals);
  const auto count = w.system.sketch->constraints.size();
  std::vector<double> worst(count, -1.0);
  for (std::size_t i = 0; i < w.residuals.size() && i < w.owners.size(); ++i) {
    double& slot = worst[static_cast<std::size_t>(w.owners[i])];
    slot = largestOwned(slot, std::abs(w.residuals[i].value));
  }
  std::vector<std::size_t> over;
  for (std::size_t p = 0; p < count; ++p) {
    if (worst[p] > w.tolerance) over.push_back(p);
  }
  std::stable_sort(over.begin(), over.end(), [&](std::size_t a, std::size_t b) { return worst[a] > worst[b]; });
  r.unsolved.clear();
  for (const auto p : over) r.unsolved.push_back(w.system.sketch->constraints[p].id);
  return r;
}

// Runs the ramp's intermediate stages; the message of the first that fails, or empty.
std::string runStages(Work& w, const Group& group, const Plan& plan, const SolveOptions& options,
                      std::int32_t& most) {
  std::string message;
  for (std::int32_t i = 1; i < plan.stages && message.empty(); ++i) {
    for (const auto& ramp : plan.ramps) {
      w.system.valueOverrides[ramp.id] = ((ramp.to - ramp.from) * i) / plan.stages + ramp.from;
    }
    std::int32_t steps = 0;
    message = settle(w.system, group, w.columnMap, w.tolerance, options.maxSteps, w.residuals, w.owners, steps, w.scratch);
    most = std::max(most, steps);
  }
  w.system.valueOverrides.clear();
  return message;
}

// The first angle dimension of the group that settled on another root; its
// residuals are replaced by the constant difference so that it heads the list.
bool angleSlipped(Work& w, const Group& group) {
  for (const auto position : group.constraints) {
    const Constraint& c = w.system.sketch->constraints[static_cast<std::size_t>(position)];
    if (c.driven || c.kind != ConstraintKind::angle) continue;
    const double difference = w.system.measuredValue(c) - c.value;
    if (!(std::abs(difference) > kAngleSlip)) continue;
    w.system.residualsOf(group.constraints, w.residuals, &w.owners);
    for (std::size_t i = 0; i < w.residuals.size(); ++i) {
      if (w.owners[i] == position) w.residuals[i] = Dual(difference);
    }
    return true;
  }
  return false;
}

// Settles one group; the failure message, or empty.
std::string solveGroup(Work& w, const Group& group, const SolveOptions& options) {
  const Plan plan = options.stepDimensions ? planStages(w.system, group, w.tolerance) : Plan{};
  const std::vector<double> start = groupValues(w.system.values, group);
  std::int32_t most = 0;
  std::string staged = plan.stages > 1 ? runStages(w, group, plan, options, most) : std::string();
  if (!staged.empty()) restoreGroup(w.system.values, group, start);
  std::int32_t steps = 0;
  std::string message =
      settle(w.system, group, w.columnMap, w.tolerance, options.maxSteps, w.residuals, w.owners, steps, w.scratch);
  most = std::max(most, steps);
  if (!message.empty() && staged.empty() && plan.stages > 1) {
    // The ramp led somewhere the last stage cannot leave; try straight from the start.
    restoreGroup(w.system.values, group, start);
    std::int32_t again = 0;
    message = settle(w.system, group, w.columnMap, w.tolerance, options.maxSteps, w.residuals, w.owners, again, w.scratch);
  }
  if (!message.empty()) return message;
  if (angleSlipped(w, group)) return kCannotMeet;
  SolveReport& r = w.report;
  r.largestResidual = std::max(r.largestResidual, numeric::largestResidual(w.residuals));
  r.steps = std::max(r.steps, most);
  if (most > 0) ++r.groupsMoved;
  return {};
}

std::int32_t countFreeVariables(const System& system) {
  std::int32_t count = 0;
  for (const auto& e : system.sketch->entities) {
    const std::int32_t n = variableCount(e.geometry);
    for (std::int32_t k = 0; k < n; ++k) {
      if (!system.isHeld(e.id, k)) ++count;
    }
  }
  return count;
}

// Keeps the branches (tangent sides, dimension signs) the reference shows.
void takeBranches(System& system, const Sketch& reference) {
  const System theirs(reference, false);
  // A reference whose constraints name what it does not hold decided nothing.
  if (!theirs.fault.empty()) return;
  for (auto& [id, branch] : system.branches) {
    const auto it = theirs.branches.find(id);
    if (it != theirs.branches.end()) branch = it->second;
  }
}

}  // namespace

Plan planStages(const System& system, const Group& group, double tolerance) {
  Plan plan;
  bool allMet = true;
  std::vector<Dual> scratch;
  for (const auto position : group.constraints) {
    const Constraint& c = system.sketch->constraints[static_cast<std::size_t>(position)];
    if (c.driven) continue;
    scratch.clear();
    system.residuals(c, scratch);
    const double h = numeric::largestResidual(scratch);
    if (!isDimension(c.kind)) {
      allMet = allMet && h <= kSolveMet;
      continue;
    }
    if (!(h > tolerance)) continue;
    const double v = system.measuredValue(c);
    plan.ramps.push_back({c.id, v, c.value});
    plan.stages = std::max(plan.stages, stagesFor(c, v, c.value));
  }
  if (!allMet) plan.stages = 1;
  return plan;
}

double scaledTolerance(const Sketch& sketch, double tolerance) {
  const auto bounds = sketch.bounds();
  if (!bounds) return tolerance;
  const double diagonal = (bounds->max - bounds->min).length();
  return tolerance * std::max(1.0, diagonal / 1000);
}

SolveReport solve(Sketch& sketch, const SolveOptions& options) {
  Work w(sketch);
  if (!w.system.fault.empty()) return fail(w, w.system.fault);
  if (options.reference) takeBranches(w.system, *options.reference);
  w.report.equations = w.system.residualCount();
  w.report.variables = countFreeVariables(w.system);
  w.tolerance = scaledTolerance(sketch, options.tolerance);
  w.saved = w.system.values;
  w.columnMap.assign(w.system.values.size(), -1);
  for (const Group& group : groupsOf(w.system)) {
    if (group.constraints.empty()) continue;
    if (w.system.residualCount(group.constraints) == 0) continue;
    ++w.report.groups;
    mapColumns(group, w.columnMap);
    std::string message = solveGroup(w, group, options);
    if (!message.empty()) return fail(w, std::move(message));
    unmapColumns(group, w.columnMap);
  }
  Sketch written;
  if (std::string fault = applySolution(w.system, written); !fault.empty()) {
    // Only a failure reads the residuals of the whole sketch, so they are
    // evaluated only then; writing back leaves the values as they are.
    w.system.residualsOf(w.residuals, &w.owners);
    return fail(w, std::move(fault));
  }
  w.report.changed = anyValueDiffers(w.system.values, w.saved);
  if (w.report.changed) sketch.entities = std::move(written.entities);
  measureDrivenDimensions(sketch);
  w.report.solved = true;
  return w.report;
}

std::string settle(System& system, const Group& group, const std::vector<std::int32_t>& columnMap,
                   double tolerance, std::int32_t stepLimit, std::vector<Dual>& residuals,
                   std::vector<std::uint64_t>& owners, std::int32_t& steps, numeric::SettleScratch& scratch) {
  const numeric::ResidualFunction equations = [&](std::vector<Dual>& out) {
    system.residualsOf(group.constraints, out);
  };
  const auto outcome =
      numeric::settle(system.values, group.variables, columnMap, equations, tolerance, stepLimit, residuals, steps,
                      scratch);
  // The settle leaves the residuals at the values it returns; only their
  // owners are still to be listed.
  system.ownersOf(group.constraints, owners);
  switch (outcome) {
    case numeric::Settled::settled: return {};
    case numeric::Settled::outOfSteps:
      return "The sketch could not be solved: the constraints were not met after " + core::integerText(stepLimit) +
             " steps.";
    case numeric::Settled::allFixed: return "The constraints cannot all be met: everything they refer to is fixed.";
    case numeric::Settled::cannotMeet: break;
  }
  return kCannotMeet;
}

void mapColumns(const Group& group, std::vector<std::int32_t>& columnMap) {
  for (std::size_t c = 0; c < group.variables.size(); ++c) {
    columnMap[static_cast<std::size_t>(group.variables[c])] = static_cast<std::int32_t>(c);
  }
}

void unmapColumns(const Group& group, std::vector<std::int32_t>& columnMap) {
  for (const auto v : group.variables) columnMap[static_cast<std::size_t>(v)] = -1;
}

bool anyValueDiffers(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return true;
  }
  return false;
}

// One System serves every driven dimension: setting a driven value changes
// neither the geometry nor any other measure.
void measureDrivenDimensions(Sketch& sketch) {
  const bool any = std::any_of(sketch.constraints.begin(), sketch.constraints.end(),
                               [](const Constraint& c) { return c.driven; });
  if (!any) return;
  const System system(sketch, false);
  for (auto& c : sketch.constraints) {
    if (c.driven) c.value = system.measuredValue(c);
  }
}

}  // namespace torv::kest::sketch
