// Dragging: projected steps along the motions that keep the dragged entity's
// group solved, each followed by a short settle back onto the constraints,
// with step lengths searched by doubling and halving.

#include "torv/sketch/drag.hpp"

#include <cmath>
#include <functional>

#include "drag_step.hpp"
#include "solve_steps.hpp"

namespace torv::kest::sketch {

namespace {

using numeric::Dual;
using Pull = std::function<void(const System&, std::vector<Dual>& pulls, std::vector<Dual>& holds)>;

constexpr std::int32_t kProjectSteps = 50;
constexpr double kAngleCap = 0.5;

// One drag of one group, over a System of the solved work copy.
class Dragger {
 public:
  Dragger(System& system, const Group& group, const Pull& pull, double tolerance, double size)
      : system_(system), group_(group), pull_(pull), tolerance_(tolerance), size_(size),
        columnMap_(system.values.size(), -1) {
    mapColumns(group, columnMap_);
    markAngles();
  }
  ~Dragger() { unmapColumns(group_, columnMap_); }

  void run(std::int32_t iterations, double stop) {
    sum_ = pullSum();
    for (std::int32_t i = 0; i < iterations && std::sqrt(sum_) > stop; ++i) {
      if (!iterate()) return;
    }
  }

 private:
  double pullSum() {
    pull_(system_, pulls_, holds_);
    return numeric::sumOfSquares(pulls_);
  }

  void markAngles() {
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

  std::vector<double> groupValues() const {
    std::vector<double> out;
    out.reserve(group_.variables.size());
    for (const auto v : group_.variables) out.push_back(system_.values[static_cast<std::size_t>(v)]);
    return out;
  }
  void setGroup(const std::vector<double>& base, const Eigen::VectorXd& delta, double alpha) {
    for (std::size_t k = 0; k < base.size(); ++k) {
      system_.values[static_cast<std::size_t>(group_.variables[k])] = base[k] + alpha * delta[static_cast<Eigen::Index>(k)];
    }
  }

  // Settles the group back onto its constraints; false when that, or the
  // geometry it leaves, fails.
  bool project() {
    std::int32_t steps = 0;
    std::string message = settle(system_, group_, columnMap_, tolerance_, kProjectSteps, residuals_, owners_, steps, scratch_);
    return message.empty() && solutionFault(system_).empty();
  }

  bool iterate();
  bool reuse(const Eigen::VectorXd& delta, double largest);
  bool lineSearch(const Eigen::VectorXd& delta, double kappa);
  enum class Trial { rejected, noBetter, better };
  Trial trial(const std::vector<double>& base, const Eigen::VectorXd& delta, double alpha);

  System& system_;
  const Group& group_;
  const Pull& pull_;
  double tolerance_;
  double size_;
  std::vector<std::int32_t> columnMap_;
  std::vector<bool> angle_;
  std::vector<Dual> pulls_, holds_, constraints_, residuals_;
  std::vector<std::uint64_t> owners_;
  numeric::SettleScratch scratch_;
  double sum_ = 0;
  bool reused_ = false;
  bool forced_ = false;
  double goodLength_ = 0;  // α*, the last length that improved
  double reusedSize_ = 0;  // the step size of the last reuse
  std::vector<double> beforeReuse_;
  double best_ = 0;
  std::vector<double> bestValues_;
};

// One iteration; false to stop iterating.
bool Dragger::iterate() {
  system_.residualsOf(group_.constraints, constraints_);
  pull_(system_, pulls_, holds_);
  const auto n = static_cast<std::int32_t>(group_.variables.size());
  const auto delta = dragStep({&constraints_, &pulls_, &holds_}, columnMap_, n);
  if (!delta || !delta->allFinite()) return false;
  double kappa = 1;
  double largest = 0;
  for (Eigen::Index l = 0; l < delta->size(); ++l) {
    const double size = std::abs((*delta)[l]);
    const double cap = angle_[static_cast<std::size_t>(l)] ? kAngleCap : std::sqrt(sum_) + size_;
    largest = std::max(largest, size);
    if (size > cap) kappa = std::min(kappa, cap / size);
  }
  if (reused_ && largest >= 0.7 * reusedSize_) {
    // Reuse steps stopped shrinking: undo them.
    setGroup(beforeReuse_, Eigen::VectorXd::Zero(n), 0);
    return false;
  }
  if (largest <= size_ * 1e-11) return false;
  if ((largest <= size_ * 1e-5 || forced_) && goodLength_ > 0) return reuse(*delta, largest);
  return lineSearch(*delta, kappa);
}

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
  setGroup(base, delta, 0);
  if (!(goodLength_ > 0) || reused_) return false;
  forced_ = true;
  return true;
}

const Group* groupOf(const std::vector<Group>& groups, std::uint64_t entity) {
  for (const auto& g : groups) {
    if (std::find(g.entities.begin(), g.entities.end(), entity) != g.entities.end()) return &g;
  }
  return nullptr;
}

double sketchSize(const Sketch& sketch) {
  const auto bounds = sketch.bounds();
  return bounds ? std::max(1.0, (bounds->max - bounds->min).length()) : 1.0;
}

// Drags on the solved work copy; true when the written geometry replaced its entities.
bool dragSolved(Sketch& work, std::uint64_t entity, const Pull& pull, const DragOptions& options,
                DragReport& report) {
  std::vector<EntityRecord> written;
  bool writable = false;
  {
    System system(work, false);
    const double t = scaledTolerance(work, options.tolerance);
    const double stop = 100 * t;
    const std::vector<double> start = system.values;
    const std::vector<Group> groups = groupsOf(system);
    const Group* group = groupOf(groups, entity);
    if (group && !group->variables.empty() && options.iterations > 0) {
      Dragger(system, *group, pull, t, sketchSize(work)).run(options.iterations, stop);
    }
    std::vector<Dual> pulls, holds;
    pull(system, pulls, holds);
    const double d = std::sqrt(numeric::sumOfSquares(pulls));
    report.reached = d <= stop;
    report.missedBy = report.reached ? 0 : d;
    report.moved = anyValueDiffers(system.values, start);
    if (!report.moved) return false;
    Sketch target;
    writable = applySolution(system, target).empty();
    written = std::move(target.entities);
  }
  // Degenerate dragged geometry is dropped; the solved state stays.
  if (!writable) return false;
  work.entities = std::move(written);
  measureDrivenDimensions(work);
  return true;
}

DragReport dragWith(Sketch& sketch, std::uint64_t entity, const Pull& pull, const DragOptions& options) {
  DragReport report;
  Sketch work = sketch;
  const SolveReport solved = solve(work, options);
  if (!solved.solved) {
    report.message = solved.message;
    return report;
  }
  dragSolved(work, entity, pull, options, report);
  if (report.moved || solved.changed) sketch = std::move(work);
  return report;
}

}  // namespace

DragReport drag(Sketch& sketch, const PointRef& point, math::Vector2 to, const DragOptions& options) {
  if (core::isError(sketch.pointPosition(point))) return {};
  const Pull pull = [point, to](const System& s, std::vector<Dual>& pulls, std::vector<Dual>& holds) {
    s.pullPoint(point, to, pulls, holds);
  };
  return dragWith(sketch, point.entity, pull, options);
}

DragReport drag(Sketch& sketch, std::uint64_t entity, math::Vector2 from, math::Vector2 to,
                const DragOptions& options) {
  const EntityRecord* record = sketch.findEntity(entity);
  if (!record) return {};
  if (kindOf(record->geometry) == EntityKind::point) return drag(sketch, PointRef{entity, PointRole::point, 0}, to, options);
  // The offset counts from the geometry handed in, before the initial solve.
  const Pull pull = [entity, was = record->geometry, from, to](const System& s, std::vector<Dual>& pulls,
                                                              std::vector<Dual>& holds) {
    s.pullEntity(entity, was, from, to, pulls, holds);
  };
  return dragWith(sketch, entity, pull, options);
}

}  // namespace torv::kest::sketch
