// Judging a constraint before it is added: is each of its gradients a
// combination of the gradients of the constraints already in its group? If
// so it adds nothing, and it is met (redundant) or not (contradicts).

#include <algorithm>
#include <optional>

#include "numeric_jacobian.hpp"
#include "numeric_least_squares.hpp"
#include "solve_steps.hpp"
#include "torv/sketch/constraint_effect.hpp"

namespace torv::kest::sketch {

namespace {

using numeric::Dual;
using Effect = ConstraintEffect::Effect;

constexpr std::int32_t kDenseLimit = 96;
constexpr double kImplied = 1e-7;
constexpr double kMet = 1e-8;
constexpr double kWeightShare = 1e-6;

// A copy that can take the constraint without touching the design: no id
// source, and its own counter past every id in use.
Sketch scratchCopy(const Sketch& sketch) {
  Sketch copy = sketch;
  copy.ids = nullptr;
  std::uint64_t largest = 0;
  for (const auto& e : copy.entities) largest = std::max(largest, e.id);
  for (const auto& c : copy.constraints) largest = std::max(largest, c.id);
  copy.nextId = std::max(copy.nextId, largest + 1);
  return copy;
}

// Finds the combination y of J's rows nearest each gradient; false as soon as
// one gradient is independent of them.
class Combiner {
 public:
  Combiner(const std::vector<Dual>& others, const std::vector<std::int32_t>& columnMap, std::int32_t n)
      : dense_(n <= kDenseLimit) {
    if (dense_) {
      jt_ = numeric::denseJacobian(others, columnMap, n).matrix.transpose();
      cod_.compute(jt_);
    } else {
      j_ = numeric::sparseJacobian(others, columnMap, n);
      sparse_.emplace(j_);
    }
  }

  bool usable() const { return dense_ || sparse_->factored(); }

  // The weights y for gradient g, or none when Jᵀ·y misses g.
  std::optional<Eigen::VectorXd> combine(const Eigen::VectorXd& g) const {
    Eigen::VectorXd y;
    Eigen::VectorXd reached;
    if (dense_) {
      y = cod_.solve(g);
      reached = jt_ * y;
    } else {
      y = sparse_->rowWeights(j_ * g);
      reached = j_.transpose() * y;
    }
    if ((reached - g).norm() > std::max(g.norm(), 1.0) * kImplied) return std::nullopt;
    return y;
  }

 private:
  bool dense_;
  Eigen::MatrixXd jt_;
  Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> cod_;
  numeric::SparseMatrix j_;
  std::optional<numeric::SparseLeastSquares> sparse_;
};

const Group* groupHolding(const std::vector<Group>& groups, std::uint64_t position) {
  for (const auto& g : groups) {
    if (std::find(g.constraints.begin(), g.constraints.end(), position) != g.constraints.end()) return &g;
  }
  return nullptr;
}

// The verdict once every gradient of the new constraint is implied.
ConstraintEffect implied(const Sketch& copy, const std::vector<double>& weights, double largest,
                         bool met) {
  ConstraintEffect out;
  out.effect = met ? Effect::redundant : Effect::contradicts;
  if (largest <= 0) return out;
  for (std::size_t p = 0; p < weights.size(); ++p) {
    if (weights[p] > largest * kWeightShare) out.through.push_back(copy.constraints[p].id);
  }
  return out;
}

}  // namespace

ConstraintEffect classifyConstraint(const Sketch& sketch, const Constraint& constraint) {
  if (constraint.driven || constraint.kind == ConstraintKind::fix) return {};
  Sketch copy = scratchCopy(sketch);
  Constraint asked = constraint;
  asked.parameter = 0;
  const bool dimension = isDimension(asked.kind);
  if (dimension) asked.value = 1;  // a stand-in the check accepts; see below
  const auto newId = copy.addConstraint(asked);
  if (core::isError(newId)) return {};
  const std::uint64_t p = copy.constraints.size() - 1;
  const System system(copy, true);
  // A dimension is judged at the value it measures here: at another value
  // its gradient can vanish (an angle's does where the drawn angle is the
  // value ± π/2), and a dimension that takes freedom away would look implied.
  // The stand-in stays where the check refuses the measure (not finite, or
  // nothing for a length). Only the value changes, which the System reads
  // from the sketch when it evaluates.
  if (dimension) (void)copy.setDimensionValue(core::valueOf(newId), system.measuredValue(copy.constraints[p]));
  const std::vector<Group> groups = groupsOf(system);
  const Group* group = groupHolding(groups, p);
  if (!group) return {};
  std::vector<std::uint64_t> others;
  for (const auto position : group->constraints) {
    if (position != p) others.push_back(position);
  }
  std::vector<Dual> existing;
  std::vector<std::uint64_t> owners;
  system.residualsOf(others, existing, &owners);
  std::vector<Dual> added;
  system.residualsOf({p}, added);
  const auto n = static_cast<std::int32_t>(group->variables.size());
  if (added.empty() || existing.empty() || n == 0) return {};
  std::vector<std::int32_t> columnMap(system.values.size(), -1);
  mapColumns(*group, columnMap);
  const Combiner combiner(existing, columnMap, n);
  if (!combiner.usable()) return {};
  const Eigen::MatrixXd gradients = numeric::denseJacobian(added, columnMap, n).matrix;
  std::vector<double> weights(copy.constraints.size(), 0.0);
  double largest = 0;
  for (Eigen::Index row = 0; row < gradients.rows(); ++row) {
    const auto y = combiner.combine(gradients.row(row).transpose());
    if (!y) return {};
    for (Eigen::Index i = 0; i < y->size(); ++i) {
      double& w = weights[static_cast<std::size_t>(owners[static_cast<std::size_t>(i)])];
      w = std::max(w, std::abs((*y)[i]));
      largest = std::max(largest, w);
    }
  }
  return implied(copy, weights, largest, dimension || numeric::largestResidual(added) <= kMet);
}

}  // namespace torv::kest::sketch
