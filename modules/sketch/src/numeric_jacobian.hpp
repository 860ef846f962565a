#pragma once

// Jacobians of residual lists. Module-private: the matrices are Eigen's, and
// only the solver's own steps (settle, drag, freedom) read them.

#include <Eigen/Dense>
#include <Eigen/Sparse>

#include <cstdint>
#include <vector>

#include "torv/sketch/numeric_dual.hpp"

namespace torv::kest::sketch::numeric {

using SparseMatrix = Eigen::SparseMatrix<double>;
using Triplets = std::vector<Eigen::Triplet<double>>;

struct DenseJacobian {
  Eigen::MatrixXd matrix;  // one row per residual, `columns` columns
  Eigen::VectorXd values;  // the residual values, in list order
};

// Entry (i, column of the variable) for every partial of residual i whose
// variable has a column (map entry >= 0); zero elsewhere.
DenseJacobian denseJacobian(const std::vector<Dual>& residuals,
                            const std::vector<std::int32_t>& columnMap, std::int32_t columns);
// The same entries, assembled from triplets (duplicates would add).
SparseMatrix sparseJacobian(const std::vector<Dual>& residuals,
                            const std::vector<std::int32_t>& columnMap, std::int32_t columns);

// In-place forms for loops that refill the same storage every step.
void fillDenseJacobian(const std::vector<Dual>& residuals, const std::vector<std::int32_t>& columnMap,
                       std::int32_t columns, Eigen::MatrixXd& matrix, Eigen::VectorXd& values);
void fillSparseJacobian(const std::vector<Dual>& residuals,
                        const std::vector<std::int32_t>& columnMap, std::int32_t columns,
                        Triplets& triplets, SparseMatrix& matrix);
void fillResidualValues(const std::vector<Dual>& residuals, Eigen::VectorXd& values);

// The largest diagonal entry of a square sparse matrix, at least 0; entries
// not stored count as 0 and NaN entries are passed over.
double largestDiagonal(const SparseMatrix& m);

}  // namespace torv::kest::sketch::numeric
