// Dragging's iterations: projected steps, short settles back onto the
// constraints, step lengths searched or reused.

#include "drag_iterations.hpp"

#include <algorithm>
#include <cmath>

#include "drag_step.hpp"
#include "solve_steps.hpp"

namespace torv::kest::sketch {

namespace {

// kProjectSteps is the limit on settle steps per projection. kAngleCap is the largest change
// allowed per iteration for a column flagged in angle_.
constexpr std::int32_t kProjectSteps = 50;
constexpr double kAngleCap = 0.5;

}  // namespace

// The constructor maps the group's variables to columns, and the destructor undoes that mapping.
Dragger::Dragger(System& system, const Group& group, const Pull& pull, double tolerance, double size)
    : system_(system), group_(group), pull_(pull), tolerance_(tolerance), size_(size),
      columnMap_(system.values.size(), -1) {
  mapColumns(group, columnMap_);
  markAngles();
}

Dragger::~Dragger() { unmapColumns(group_, columnMap_); }

// sum_ holds the squared pull residual. The loop ends when its root reaches stop, the iteration
// limit runs out, or iterate returns false.
void Dragger::run(std::int32_t iterations, double stop) {
  sum_ = pullSum();
  for (std::int32_t i = 0; i < iterations && std::sqrt(sum_) > stop; ++i) {
    if (!iterate()) return;
  }
}

double Dragger::pullSum() {
  pull_(system_, pulls_, holds_);
  return numeric::sumOfSquares(pulls_);
}

// The flagged offsets, counted from each entity's first variable, are 3 and 4 for an arc, 4 for an
// ellipse, and 4, 5 and 6 for an elliptical arc. Offsets outside the group's columns are skipped.
void Dragger::markAngles() {
  angle_.assign(group_.variables.size(), false);
  for (const auto id : group_.entities) {
    const EntityKind kind = sketch::kindOf(system_.entity(id)->geometry);
    std::vector<std::int32_t> ks;
    if (kind == EntityKind::arc) ks = {3, 4};
    if (kind == EntityKind::ellipse) ks = {4};
    if (kind == EntityKind::ellipticalArc) ks = {4, 5, 6};
    for (const auto k : ks) {
      const std::int32_t column = columnMap_[static_cast<std::size_t>(system_.firstVariable.at(id) + k)];
      if (column >= 0) angle_[static_cast<std::size_t>(column)] = true;
    }
  }
}

std::vector<double> Dragger::groupValues() const {
  std::vector<double> out;
  out.reserve(group_.variables.size());
  for (const auto v : group_.variables) out.push_back(system_.values[static_cast<std::size_t>(v)]);
  return out;
}

// Sets each group variable to base + alpha·delta, so an alpha of 0 restores base.
void Dragger::setGroup(const std::vector<double>& base, const Eigen::VectorXd& delta, double alpha) {
  for (std::size_t k = 0; k < base.size(); ++k) {
    system_.values[static_cast<std::size_t>(group_.variables[k])] = base[k] + alpha * delta[static_cast<Eigen::Index>(k)];
  }
}

// Settles the group back onto its constraints; false when that, or the
// geometry it leaves, fails.
bool Dragger::project() {
  std::int32_t steps = 0;
  // The projection succeeds only when settle returns an empty message and solutionFault finds
  // nothing.
  std::string message = settle(system_, group_, columnMap_, tolerance_, kProjectSteps, residuals_, owners_, steps, scratch_);
  return message.empty() && solutionFault(system_).empty();
}

// One iteration; false to stop iterating.
bool Dragger::iterate() {
  system_.residualsOf(group_.constraints, constraints_);
  pull_(system_, pulls_, holds_);
  const auto n = static_cast<std::int32_t>(group_.variables.size());
  const auto delta = dragStep({&constraints_, &pulls_, &holds_}, columnMap_, n);
  if (!delta || !delta->allFinite()) return false;
  // kappa shrinks the step so that no component exceeds its cap: kAngleCap for flagged columns,
  // otherwise sqrt(sum_) + size_. For example, with size_ = 10 and sum_ = 4 the cap is 12, so a
  // component of 24 gives kappa = 0.5.
  double kappa = 1;
  double largest = 0;
  for (Eigen::Index l = 0; l < delta->size(); ++l) {
    const double size = std::abs((*delta)[l]);
    const double cap = angle_[static_cast<std::size_t>(l)] ? kAngleCap : std::sqrt(sum_) + size_;
    largest = std::max(largest, size);
    if (size > cap) kappa = std::min(kappa, cap / size);
  }
  // If a reused step is followed by a step at least 70% as large, the values from before the reuse
  // are restored and iteration stops.
  if (reused_ && largest >= 0.7 * reusedSize_) {
    // Reuse steps stopped shrinking: undo them.
    setGroup(beforeReuse_, Eigen::VectorXd::Zero(n), 0);
    return false;
  }
  if (largest <= size_ * 1e-11) return false;
  // Tiny steps, or any step after forced_ is set, reuse the last good length without searching.
  if ((largest <= size_ * 1e-5 || forced_) && goodLength_ > 0) return reuse(*delta, largest);
  return lineSearch(*delta, kappa);
}

// Saves the current values, steps by goodLength_, and projects. A failed projection restores the
// saved values and stops.
bool Dragger::reuse(const Eigen::VectorXd& delta, double largest) {
  beforeReuse_ = groupValues();
  setGroup(beforeReuse_, delta, goodLength_);
  if (!project()) {
    setGroup(beforeReuse_, delta, 0);
    return false;
  }
  reused_ = true;
  sum_ = pullSum();
  reusedSize_ = largest;
  return true;
}

// Leaves the system at the tried values. best_, bestValues_ and goodLength_ change only on a
// strict improvement.
Dragger::Trial Dragger::trial(const std::vector<double>& base, const Eigen::VectorXd& delta, double alpha) {
  setGroup(base, delta, alpha);
  if (!project()) return Trial::rejected;
  const double sum = pullSum();
  if (!(sum < best_)) return Trial::noBetter;
  best_ = sum;
  bestValues_ = groupValues();
  goodLength_ = alpha;
  return Trial::better;
}

// The search first tries kappa. If that improves, it doubles up to 1024·kappa while improving, and
// halves down to kappa/1024 only if no doubling improved. If kappa fails, it halves from kappa/2
// until the first improvement and continues while improving.
bool Dragger::lineSearch(const Eigen::VectorXd& delta, double kappa) {
  const std::vector<double> base = groupValues();
  best_ = sum_;
  bool found = trial(base, delta, kappa) == Trial::better;
  if (found) {
    for (double alpha = 2 * kappa; alpha <= 1024 * kappa; alpha *= 2) {
      if (trial(base, delta, alpha) != Trial::better) break;
    }
    if (goodLength_ == kappa) {
      for (double alpha = kappa / 2; alpha >= kappa / 1024; alpha /= 2) {
        if (trial(base, delta, alpha) != Trial::better) break;
      }
    }
  } else {
    for (double alpha = kappa / 2; alpha > kappa * 1e-12; alpha /= 2) {
      const bool better = trial(base, delta, alpha) == Trial::better;
      if (found && !better) break;
      found = found || better;
    }
  }
  if (found) {
    setGroup(bestValues_, Eigen::VectorXd::Zero(static_cast<Eigen::Index>(base.size())), 0);
    sum_ = best_;
    return true;
  }
  // On failure the base values are restored. Iteration stops if no good length exists yet or a
  // reuse happened; otherwise forced_ makes the next iteration reuse goodLength_.
  setGroup(base, delta, 0);
  if (!(goodLength_ > 0) || reused_) return false;
  forced_ = true;
  return true;
}

// The System borrows `work`, whose entities are replaced here: it must not be
// used afterwards.
bool keepDragged(Sketch& work, const System& system) {
  // applySolution writes into an empty sketch, and a non-empty result means failure, leaving work
  // untouched. On success measureDrivenDimensions runs on the updated work.
  Sketch target;
  if (!applySolution(system, target).empty()) return false;
  work.entities = std::move(target.entities);
  measureDrivenDimensions(work);
  return true;
}

}  // namespace torv::kest::sketch
