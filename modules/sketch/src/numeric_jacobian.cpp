/*
 * Turns a list of dual-number residuals into Jacobian entries. Each residual is a row, and each
 * partial goes to the column that columnMap gives its variable index. The dense and sparse forms
 * share forEachColumn, and the fill forms reuse storage the caller keeps across solver steps.
 */
#include "numeric_jacobian.hpp"

#include <algorithm>

namespace torv::kest::sketch::numeric {

namespace {

// Room reserved per residual: most equations touch at most six variables.
constexpr std::size_t tripletsPerResidual = 6;

// Calls visit(column, derivative) for each partial of r whose variable has a
// column; partials of variables held still (column -1) are skipped.
template <typename Visit>
void forEachColumn(const Dual& r, const std::vector<std::int32_t>& columnMap, Visit&& visit) {
  // The first inlineCount partials sit in fixed arrays; later ones, added by appendOverflow, sit
  // in moreIndices and morePartials.
  const std::int32_t held = std::min(r.count, Dual::inlineCount);
  for (std::int32_t k = 0; k < held; ++k) {
    // columnMap must cover every variable index a residual names.
    const std::int32_t column = columnMap[static_cast<std::size_t>(r.indices[k])];
    if (column >= 0) visit(column, r.partials[k]);
  }
  for (std::size_t k = 0; k < r.moreIndices.size(); ++k) {
    const std::int32_t column = columnMap[static_cast<std::size_t>(r.moreIndices[k])];
    if (column >= 0) visit(column, r.morePartials[k]);
  }
}

}  // namespace

void fillResidualValues(const std::vector<Dual>& residuals, Eigen::VectorXd& values) {
  values.resize(static_cast<Eigen::Index>(residuals.size()));
  for (std::size_t i = 0; i < residuals.size(); ++i) values[static_cast<Eigen::Index>(i)] = residuals[i].value;
}

void fillDenseJacobian(const std::vector<Dual>& residuals, const std::vector<std::int32_t>& columnMap,
                       std::int32_t columns, Eigen::MatrixXd& matrix, Eigen::VectorXd& values) {
  // setZero resizes and clears, so entries from an earlier step never survive.
  matrix.setZero(static_cast<Eigen::Index>(residuals.size()), columns);
  for (std::size_t i = 0; i < residuals.size(); ++i) {
    const auto row = static_cast<Eigen::Index>(i);
    forEachColumn(residuals[i], columnMap, [&](std::int32_t column, double x) { matrix(row, column) = x; });
  }
  fillResidualValues(residuals, values);
}

void fillSparseJacobian(const std::vector<Dual>& residuals,
                        const std::vector<std::int32_t>& columnMap, std::int32_t columns,
                        Triplets& triplets, SparseMatrix& matrix) {
  triplets.clear();
  // Six triplets per residual covers the common case without regrowing.
  triplets.reserve(tripletsPerResidual * residuals.size());
  for (std::size_t i = 0; i < residuals.size(); ++i) {
    const auto row = static_cast<int>(i);
    forEachColumn(residuals[i], columnMap,
                  [&](std::int32_t column, double x) { triplets.emplace_back(row, column, x); });
  }
  matrix.resize(static_cast<Eigen::Index>(residuals.size()), columns);
  // setFromTriplets replaces any earlier contents of matrix and sums duplicate entries.
  matrix.setFromTriplets(triplets.begin(), triplets.end());
}

double largestDiagonal(const SparseMatrix& m) {
  double largest = 0.0;
  for (Eigen::Index k = 0; k < m.outerSize(); ++k) {
    for (SparseMatrix::InnerIterator it(m, k); it; ++it) {
      // Only stored entries are visited; a matrix with no diagonal entries gives 0.
      if (it.row() == it.col()) largest = std::max(largest, it.value());
    }
  }
  return largest;
}

DenseJacobian denseJacobian(const std::vector<Dual>& residuals,
                            const std::vector<std::int32_t>& columnMap, std::int32_t columns) {
  DenseJacobian out;
  fillDenseJacobian(residuals, columnMap, columns, out.matrix, out.values);
  return out;
}

SparseMatrix sparseJacobian(const std::vector<Dual>& residuals,
                            const std::vector<std::int32_t>& columnMap, std::int32_t columns) {
  Triplets triplets;
  SparseMatrix matrix;
  fillSparseJacobian(residuals, columnMap, columns, triplets, matrix);
  return matrix;
}

}  // namespace torv::kest::sketch::numeric
