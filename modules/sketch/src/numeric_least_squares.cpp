/*
 * Solves linearised constraint systems in the minimum-norm sense and projects directions onto
 * those that leave the residuals unchanged to first order. The constructor factors J·Jᵀ plus a
 * small diagonal once, and solve, rowWeights and project all reuse that factor. projectDirections
 * builds the sparse Jacobian and projects a batch of directions through it.
 */
#include "numeric_least_squares.hpp"

#include <algorithm>

#include "torv/sketch/numeric_settle.hpp"

namespace torv::kest::sketch::numeric {

// ε is relative to the largest diagonal entry of J·Jᵀ, so the regularisation
// only settles rank-deficient rows and barely moves a well-posed solve.
SparseLeastSquares::SparseLeastSquares(const SparseMatrix& jacobian) : jacobian_(jacobian) {
  if (jacobian_.rows() == 0) {
    factored_ = true;
    return;
  }
  SparseMatrix product = jacobian_ * jacobian_.transpose();
  // E.g. a largest diagonal of 4 gives ε = 4e-12; the 1e-300 floor keeps ε above zero when every
  // row is zero.
  const double epsilon = std::max(1e-300, largestDiagonal(product)) * 1e-12;
  SparseMatrix identity(product.rows(), product.cols());
  identity.setIdentity();
  product += epsilon * identity;
  factor_.compute(product);
  // A failed factorisation is recorded, not thrown; callers read factored().
  factored_ = factor_.info() == Eigen::Success;
}

Eigen::VectorXd SparseLeastSquares::solve(const Eigen::VectorXd& b) const {
  if (jacobian_.rows() == 0) return Eigen::VectorXd::Zero(jacobian_.cols());
  const Eigen::VectorXd y = factor_.solve(b);
  return jacobian_.transpose() * y;
}

Eigen::VectorXd SparseLeastSquares::rowWeights(const Eigen::VectorXd& b) const {
  if (jacobian_.rows() == 0) return Eigen::VectorXd::Zero(0);
  return factor_.solve(b);
}

Eigen::VectorXd SparseLeastSquares::project(const Eigen::VectorXd& d) const {
  if (jacobian_.rows() == 0) return d;
  const Eigen::VectorXd moved = jacobian_ * d;
  const Eigen::VectorXd y = factor_.solve(moved);
  // E.g. J = [1 0] and d = (3,4): J·d = 3, y ≈ 3, and the result is about (0,4).
  return d - jacobian_.transpose() * y;
}

std::vector<std::vector<double>> projectDirections(
    const std::vector<Dual>& residuals, const std::vector<std::int32_t>& columnMap,
    std::int32_t columns, const std::vector<std::vector<double>>& directions) {
  const auto n = static_cast<std::size_t>(std::max(columns, 0));
  const SparseLeastSquares leastSquares(sparseJacobian(residuals, columnMap, static_cast<std::int32_t>(n)));
  std::vector<std::vector<double>> out;
  out.reserve(directions.size());
  Eigen::VectorXd d(static_cast<Eigen::Index>(n));
  for (const auto& direction : directions) {
    if (!leastSquares.factored()) {
      // Without a factor each direction becomes n zeros, so the output still has one entry per
      // input.
      out.emplace_back(n, 0.0);
      continue;
    }
    d.setZero();
    // Short directions are padded with zeros and long ones cut to n; e.g. n=3 and {1,2} give
    // (1,2,0).
    std::copy_n(direction.begin(), std::min(n, direction.size()), d.data());
    const Eigen::VectorXd projected = leastSquares.project(d);
    out.emplace_back(projected.data(), projected.data() + projected.size());
  }
  return out;
}

}  // namespace torv::kest::sketch::numeric
