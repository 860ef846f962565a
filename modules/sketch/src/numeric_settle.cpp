#include "torv/sketch/numeric_settle.hpp"

#include <Eigen/Dense>
#include <Eigen/Sparse>

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric_jacobian.hpp"
#include "numeric_least_squares.hpp"

// Notation: n columns (variables of the set), m residuals, J the m×n Jacobian,
// r the residual values, g = Jᵀ·r, S₀ the sum of squares at the start of a
// step, x₀ the set's values at the start of a step.

namespace torv::kest::sketch::numeric {

namespace {

// Sets of up to this many variables are solved with dense matrices; larger
// ones use sparse matrices throughout.
constexpr std::int32_t denseLimit = 96;
// Backtracking halves the step while it is longer than this: 14 lengths.
constexpr double shortestStep = 1e-4;
// The line search wants S below (1 − α·sufficientDecrease)·S₀.
constexpr double sufficientDecrease = 1e-4;
// A damped step must bring S strictly below S₀ times this.
constexpr double dampedTarget = 0.999999999999;
// When no step improves, a largest residual within this many tolerances still
// counts as settled.
constexpr double stalledSlack = 100.0;

using Eigen::MatrixXd;
using Eigen::VectorXd;

}  // namespace

// The storage of a step: x₀, the trial residual list and the matrices of both
// paths. Every field is overwritten before it is read, so reusing it across
// calls only saves allocations.
struct SettleScratch::Storage {
  std::vector<double> start;
  std::vector<Dual> scratch;
  VectorXd r, g, s, delta;
  MatrixXd dense, normal, shifted;
  Eigen::CompleteOrthogonalDecomposition<MatrixXd> orthogonal;
  Eigen::LDLT<MatrixXd> ldlt;
  Triplets triplets;
  SparseMatrix sparse;
};

SettleScratch::SettleScratch() : storage_(std::make_unique<Storage>()) {}
SettleScratch::~SettleScratch() = default;

namespace {

// One settle call's state over the caller's values, with its matrices in the
// scratch storage so that every step reuses them.
class Stepper {
 public:
  Stepper(std::vector<double>& values, const std::vector<std::int32_t>& set,
          const std::vector<std::int32_t>& columnMap, const ResidualFunction& residualsAt,
          SettleScratch::Storage& storage)
      : values_(values), set_(set), columnMap_(columnMap), residualsAt_(residualsAt),
        columns_(static_cast<std::int32_t>(set.size())), start_(storage.start), scratch_(storage.scratch),
        r_(storage.r), g_(storage.g), s_(storage.s), delta_(storage.delta), dense_(storage.dense),
        normal_(storage.normal), shifted_(storage.shifted), orthogonal_(storage.orthogonal),
        ldlt_(storage.ldlt), triplets_(storage.triplets), sparse_(storage.sparse) {
    start_.resize(set.size());
  }

  // One Gauss-Newton step from the present values, or a damped one when that
  // fails. True when a step was accepted: `residuals` then holds the new ones.
  bool step(std::vector<Dual>& residuals);
  // Puts back the set's values from the start of the last step.
  void restore();

 private:
  bool denseStep(std::vector<Dual>& residuals);
  bool sparseStep(std::vector<Dual>& residuals);
  bool lineSearch(const VectorXd& s, std::vector<Dual>& residuals);
  bool dampedDense(std::vector<Dual>& residuals);
  bool dampedSparse(std::vector<Dual>& residuals);
  bool tryValues(const VectorXd& delta, double scale, double below, std::vector<Dual>& residuals);

  std::vector<double>& values_;
  const std::vector<std::int32_t>& set_;
  const std::vector<std::int32_t>& columnMap_;
  const ResidualFunction& residualsAt_;
  std::int32_t columns_;
  std::vector<double>& start_;
  std::vector<Dual>& scratch_;
  double startSum_ = 0.0;
  VectorXd &r_, &g_, &s_, &delta_;
  MatrixXd &dense_, &normal_, &shifted_;
  Eigen::CompleteOrthogonalDecomposition<MatrixXd>& orthogonal_;
  Eigen::LDLT<MatrixXd>& ldlt_;
  Triplets& triplets_;
  SparseMatrix& sparse_;
};

bool Stepper::step(std::vector<Dual>& residuals) {
  for (std::size_t k = 0; k < set_.size(); ++k) start_[k] = values_[static_cast<std::size_t>(set_[k])];
  startSum_ = sumOfSquares(residuals);
  return columns_ <= denseLimit ? denseStep(residuals) : sparseStep(residuals);
}

void Stepper::restore() {
  for (std::size_t k = 0; k < set_.size(); ++k) values_[static_cast<std::size_t>(set_[k])] = start_[k];
}

// Writes x₀ + scale·delta into the set, evaluates, and accepts the trial when
// its sum of squares is strictly below `below`. A NaN sum never passes.
bool Stepper::tryValues(const VectorXd& delta, double scale, double below,
                        std::vector<Dual>& residuals) {
  for (std::size_t k = 0; k < set_.size(); ++k) {
    values_[static_cast<std::size_t>(set_[k])] = start_[k] + scale * delta[static_cast<Eigen::Index>(k)];
  }
  residualsAt_(scratch_);
  if (!(sumOfSquares(scratch_) < below)) return false;
  residuals.swap(scratch_);
  return true;
}

bool Stepper::lineSearch(const VectorXd& s, std::vector<Dual>& residuals) {
  for (double alpha = 1.0; alpha > shortestStep; alpha *= 0.5) {
    if (tryValues(s, alpha, (1.0 - alpha * sufficientDecrease) * startSum_, residuals)) return true;
  }
  return false;
}

// The complete orthogonal decomposition gives the minimum-norm least-squares
// step even when J is rank-deficient, with no rank test beforehand.
bool Stepper::denseStep(std::vector<Dual>& residuals) {
  fillDenseJacobian(residuals, columnMap_, columns_, dense_, r_);
  orthogonal_.compute(dense_);
  s_ = orthogonal_.solve(-r_);
  if (s_.allFinite() && lineSearch(s_, residuals)) return true;
  return dampedDense(residuals);
}

bool Stepper::sparseStep(std::vector<Dual>& residuals) {
  fillSparseJacobian(residuals, columnMap_, columns_, triplets_, sparse_);
  fillResidualValues(residuals, r_);
  {
    const SparseLeastSquares leastSquares(sparse_);
    if (leastSquares.factored()) {
      s_ = leastSquares.solve(-r_);
    } else {
      s_.setConstant(columns_, std::numeric_limits<double>::quiet_NaN());
    }
  }
  if (s_.allFinite() && lineSearch(s_, residuals)) return true;
  return dampedSparse(residuals);
}

// Levenberg-style fallback: (JᵀJ + λI)·δ = −g for growing λ, relative to the
// largest diagonal entry D of JᵀJ.
bool Stepper::dampedDense(std::vector<Dual>& residuals) {
  const double target = startSum_ * dampedTarget;
  // Only the damped steps need g; J and r are as the step found them.
  g_.noalias() = dense_.transpose() * r_;
  normal_.noalias() = dense_.transpose() * dense_;
  const double largest = std::max(1e-12, normal_.diagonal().maxCoeff());
  for (double lambda = 1e-6 * largest; lambda < 1e9 * largest; lambda *= 10.0) {
    shifted_ = normal_;
    shifted_.diagonal().array() += lambda;
    ldlt_.compute(shifted_);
    delta_ = ldlt_.solve(-g_);
    if (!delta_.allFinite()) continue;
    if (tryValues(delta_, 1.0, target, residuals)) return true;
  }
  return false;
}

// As dampedDense with sparse matrices. JᵀJ is summed with an explicit zero
// diagonal so that every λ only rewrites stored diagonal entries and the
// pattern is analysed once.
bool Stepper::dampedSparse(std::vector<Dual>& residuals) {
  const double target = startSum_ * dampedTarget;
  g_.noalias() = sparse_.transpose() * r_;
  SparseMatrix zeroDiagonal(columns_, columns_);
  zeroDiagonal.setIdentity();
  const SparseMatrix normal = SparseMatrix(sparse_.transpose()) * sparse_;
  SparseMatrix shifted = normal + 0.0 * zeroDiagonal;
  std::vector<double*> diagonal(static_cast<std::size_t>(columns_), nullptr);
  for (Eigen::Index k = 0; k < shifted.outerSize(); ++k) {
    for (SparseMatrix::InnerIterator it(shifted, k); it; ++it) {
      if (it.row() == it.col()) diagonal[static_cast<std::size_t>(k)] = &it.valueRef();
    }
  }
  std::vector<double> base(diagonal.size());
  for (std::size_t k = 0; k < diagonal.size(); ++k) base[k] = *diagonal[k];
  const double largest = std::max(1e-12, largestDiagonal(normal));
  Eigen::SimplicialLDLT<SparseMatrix> factor;
  factor.analyzePattern(shifted);
  for (double lambda = 1e-6 * largest; lambda < 1e9 * largest; lambda *= 10.0) {
    for (std::size_t k = 0; k < diagonal.size(); ++k) *diagonal[k] = base[k] + lambda;
    factor.factorize(shifted);
    if (factor.info() != Eigen::Success) continue;
    delta_ = factor.solve(-g_);
    if (!delta_.allFinite()) continue;
    if (tryValues(delta_, 1.0, target, residuals)) return true;
  }
  return false;
}

}  // namespace

double largestResidual(const std::vector<Dual>& residuals) {
  double largest = 0.0;
  for (const Dual& r : residuals) {
    const double size = std::fabs(r.value);
    if (!std::isfinite(size)) return std::numeric_limits<double>::infinity();
    largest = std::max(largest, size);
  }
  return largest;
}

double sumOfSquares(const std::vector<Dual>& residuals) {
  double sum = 0.0;
  for (const Dual& r : residuals) sum += r.value * r.value;
  return sum;
}

Settled settle(std::vector<double>& values, const std::vector<std::int32_t>& set,
               const std::vector<std::int32_t>& columnMap, const ResidualFunction& residualsAt,
               double tolerance, std::int32_t stepLimit, std::vector<Dual>& residuals,
               std::int32_t& steps) {
  SettleScratch scratch;
  return settle(values, set, columnMap, residualsAt, tolerance, stepLimit, residuals, steps, scratch);
}

Settled settle(std::vector<double>& values, const std::vector<std::int32_t>& set,
               const std::vector<std::int32_t>& columnMap, const ResidualFunction& residualsAt,
               double tolerance, std::int32_t stepLimit, std::vector<Dual>& residuals,
               std::int32_t& steps, SettleScratch& scratch) {
  steps = 0;
  residualsAt(residuals);
  Stepper stepper(values, set, columnMap, residualsAt, scratch.storage());
  for (;;) {
    // The order of these three tests is part of the outcome's meaning.
    if (largestResidual(residuals) <= tolerance) return Settled::settled;
    if (steps >= stepLimit) return Settled::outOfSteps;
    if (set.empty()) return Settled::allFixed;
    if (stepper.step(residuals)) {
      ++steps;
      continue;
    }
    stepper.restore();
    residualsAt(residuals);
    return largestResidual(residuals) <= stalledSlack * tolerance ? Settled::settled
                                                                 : Settled::cannotMeet;
  }
}

}  // namespace torv::kest::sketch::numeric
