#pragma once

// The projected step of dragging: the smallest motion that brings the pulls
// closest to zero while the group's constraints stay met to first order.
// Module-private.

#include <optional>
#include <vector>

#include <Eigen/Dense>

#include "numeric_least_squares.hpp"
#include "torv/sketch/numeric_dual.hpp"

namespace torv::kest::sketch {

// Constraint residuals, pulls and holds of one group at the present values.
struct DragTerms {
  const std::vector<numeric::Dual>* constraints = nullptr;
  const std::vector<numeric::Dual>* pulls = nullptr;
  const std::vector<numeric::Dual>* holds = nullptr;
};

// The step over the group's n columns; none when it cannot be formed.
[[nodiscard]] std::optional<Eigen::VectorXd> dragStep(const DragTerms& terms,
                                                      const std::vector<std::int32_t>& columnMap, std::int32_t n);

// The step of n entries that best meets A·δ = g while keeping L's Jacobian
// unchanged to first order; zeros when no such motion changes A·δ.
[[nodiscard]] Eigen::VectorXd constrainedStep(std::int32_t n, const numeric::SparseLeastSquares& l,
                                              const Eigen::MatrixXd& a, const Eigen::VectorXd& g);

}  // namespace torv::kest::sketch
