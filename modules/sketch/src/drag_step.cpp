// J: the group's constraint Jacobian; A, p: the pulls' Jacobian and values;
// H, q: the holds'. The step minimises |A·δ + p| over J·δ = 0, then, with
// holds, |H·(δ + δ′) + q| over J·δ′ = 0 and A·δ′ = 0.

#include "drag_step.hpp"

#include <algorithm>

#include "numeric_jacobian.hpp"

namespace torv::kest::sketch {

namespace {

// Groups with at most this many columns use the dense SVD path; larger ones use the sparse
// factorisation.
constexpr std::int32_t kDragDenseLimit = 96;
// A singular value counts toward the rank only above this share of the largest one, or of 1 when
// the largest is smaller.
constexpr double kDragRankRatio = 1e-9;
// A projected pull matrix whose entries all fall below this cannot move the pulls; it is also the
// rank threshold of the solve in constrainedStep.
constexpr double kNothing = 1e-9;

// The columns of V beyond the rank of m.
Eigen::MatrixXd nullSpace(const Eigen::MatrixXd& m) {
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(m, Eigen::ComputeFullV);
  const auto& sigma = svd.singularValues();
  // JacobiSVD sorts singular values in descending order, so sigma[0] is the largest. With a
  // largest value of 5e3, the threshold is 5e-6; with 0.2, the floor of 1 gives 1e-9.
  const double threshold = std::max(sigma.size() > 0 ? sigma[0] : 0.0, 1.0) * kDragRankRatio;
  Eigen::Index rank = 0;
  for (Eigen::Index k = 0; k < sigma.size(); ++k) {
    if (sigma[k] > threshold) ++rank;
  }
  // When the rank equals the column count, this has no columns.
  return svd.matrixV().rightCols(m.cols() - rank);
}

Eigen::VectorXd leastSquares(const Eigen::MatrixXd& m, const Eigen::VectorXd& b) {
  // The complete orthogonal decomposition gives the minimum-norm solution, which has no part along
  // b's null space; the holds fill that part afterwards.
  return m.completeOrthogonalDecomposition().solve(b);
}

std::optional<Eigen::VectorXd> denseStep(const DragTerms& terms, const std::vector<std::int32_t>& columnMap,
                                         std::int32_t n) {
  Eigen::MatrixXd z = Eigen::MatrixXd::Identity(n, n);
  // The columns of z span the motions with J·δ = 0. With no constraints, every motion is allowed.
  if (!terms.constraints->empty()) z = nullSpace(numeric::denseJacobian(*terms.constraints, columnMap, n).matrix);
  if (z.cols() == 0) return std::nullopt;
  const numeric::DenseJacobian a = numeric::denseJacobian(*terms.pulls, columnMap, n);
  const Eigen::MatrixXd b = a.matrix * z;
  // y is in z's coordinates, so δ = z·y keeps the constraints met to first order.
  Eigen::VectorXd y = leastSquares(b, -a.values);
  if (!terms.holds->empty()) {
    // free holds the changes of y that leave A·z·y as it is; the holds are fitted only within
    // them, so the pull fit stays.
    const Eigen::MatrixXd free = nullSpace(b);
    if (free.cols() > 0) {
      const numeric::DenseJacobian h = numeric::denseJacobian(*terms.holds, columnMap, n);
      const Eigen::MatrixXd hz = h.matrix * z;
      y += free * leastSquares(hz * free, -(h.values + hz * y));
    }
  }
  return Eigen::VectorXd(z * y);
}

// J's rows first, then A's non-zero entries.
numeric::SparseMatrix stacked(const numeric::SparseMatrix& j, const Eigen::MatrixXd& a) {
  numeric::Triplets triplets;
  for (Eigen::Index k = 0; k < j.outerSize(); ++k) {
    for (numeric::SparseMatrix::InnerIterator it(j, k); it; ++it) triplets.emplace_back(it.row(), it.col(), it.value());
  }
  for (Eigen::Index r = 0; r < a.rows(); ++r) {
    for (Eigen::Index c = 0; c < a.cols(); ++c) {
      if (a(r, c) != 0) triplets.emplace_back(j.rows() + r, c, a(r, c));
    }
  }
  numeric::SparseMatrix out(j.rows() + a.rows(), j.cols());
  out.setFromTriplets(triplets.begin(), triplets.end());
  return out;
}

std::optional<Eigen::VectorXd> sparseStep(const DragTerms& terms, const std::vector<std::int32_t>& columnMap,
                                          std::int32_t n) {
  const numeric::SparseMatrix j = numeric::sparseJacobian(*terms.constraints, columnMap, n);
  const numeric::SparseLeastSquares l(j);
  if (!l.factored()) return std::nullopt;
  const numeric::DenseJacobian a = numeric::denseJacobian(*terms.pulls, columnMap, n);
  Eigen::VectorXd delta = constrainedStep(n, l, a.matrix, -a.values);
  if (!terms.holds->empty()) {
    // The holds step keeps both J and A unchanged. When the stacked matrix fails to factor, the
    // holds are skipped and only the pull step is returned.
    const numeric::SparseLeastSquares both(stacked(j, a.matrix));
    if (both.factored()) {
      const numeric::DenseJacobian h = numeric::denseJacobian(*terms.holds, columnMap, n);
      delta += constrainedStep(n, both, h.matrix, -(h.values + h.matrix * delta));
    }
  }
  return delta;
}

}  // namespace

std::optional<Eigen::VectorXd> dragStep(const DragTerms& terms, const std::vector<std::int32_t>& columnMap,
                                        std::int32_t n) {
  return n <= kDragDenseLimit ? denseStep(terms, columnMap, n) : sparseStep(terms, columnMap, n);
}

Eigen::VectorXd constrainedStep(std::int32_t n, const numeric::SparseLeastSquares& l, const Eigen::MatrixXd& a,
                                const Eigen::VectorXd& g) {
  Eigen::MatrixXd w(n, a.rows());
  // Each column is L's projection of a row of A, so δ = w·c combines them; s = A·w gives A·δ =
  // s·c, fitted to g.
  for (Eigen::Index r = 0; r < a.rows(); ++r) w.col(r) = l.project(a.row(r).transpose());
  const Eigen::MatrixXd s = a * w;
  // An empty s means A has no rows.
  if (s.size() == 0 || s.cwiseAbs().maxCoeff() < kNothing) return Eigen::VectorXd::Zero(n);
  Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> cod;
  cod.setThreshold(kNothing);
  cod.compute(s);
  return w * cod.solve(g);
}

}  // namespace torv::kest::sketch
