#pragma once

// Minimum-norm solves and null-space projection over a sparse Jacobian J
// (m x n), through a factorisation of J·Jᵀ + ε·I. Module-private: it holds
// and speaks Eigen types.

#include <Eigen/Dense>
#include <Eigen/Sparse>

#include "numeric_jacobian.hpp"

namespace torv::kest::sketch::numeric {

class SparseLeastSquares {
 public:
  // With no rows nothing is factored and the object counts as factored.
  explicit SparseLeastSquares(const SparseMatrix& jacobian);

  bool factored() const { return factored_; }
  // Jᵀ·(J·Jᵀ + ε·I)⁻¹·b, n entries; b has m. Zeros when J has no rows.
  Eigen::VectorXd solve(const Eigen::VectorXd& b) const;
  // d − Jᵀ·(J·Jᵀ + ε·I)⁻¹·J·d: the part of d (n entries) that keeps J·x
  // unchanged to first order. d itself when J has no rows.
  Eigen::VectorXd project(const Eigen::VectorXd& d) const;
  // (J·Jᵀ + ε·I)⁻¹·b, m entries: the row weights behind `solve`. Zeros when J
  // has no rows.
  Eigen::VectorXd rowWeights(const Eigen::VectorXd& b) const;

 private:
  using Factor = Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower, Eigen::AMDOrdering<int>>;

  SparseMatrix jacobian_;
  Factor factor_;
  bool factored_ = false;
};

}  // namespace torv::kest::sketch::numeric
