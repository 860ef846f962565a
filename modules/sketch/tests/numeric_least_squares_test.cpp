/*
 * Checks how residual lists of Dual values become Jacobians and how SparseLeastSquares solves and
 * projects with them. A column map sends each variable to a column or, with -1, drops a held
 * variable's partials. The dense Jacobian is the reference for the sparse one. The solver's result
 * is compared with Eigen's complete orthogonal decomposition, and its projection is checked
 * against the null space of the Jacobian. projectDirections is checked on an empty residual list
 * and on a worked two-variable case.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <random>
#include <vector>

#include "numeric_jacobian.hpp"
#include "numeric_least_squares.hpp"
#include "torv/sketch/numeric_settle.hpp"

namespace {

using namespace torv::kest::sketch::numeric;

// Residuals over 6 variables with random derivatives, a few of them spilling
// past the inline slots; variable 2 has no column.
std::vector<Dual> randomResiduals(unsigned seed) {
  // Seeding per list makes every case reproducible, so the SCOPED_TRACE(seed) in each loop names
  // the failing list.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-2.0, 2.0);
  std::vector<Dual> out;
  for (int row = 0; row < 4; ++row) {
    Dual r(value(random));
    for (int i = 0; i < 6; ++i) {
      // The skip pattern leaves each row with four of the six partials, e.g. row 0 skips variables
      // 0 and 3, row 1 skips 2 and 5.
      if ((row + i) % 3 != 0) r.addPartial(i, value(random));
    }
    out.push_back(r);
  }
  return out;
}

// Variables 0, 1, 3, 4 and 5 land in columns 0 to 4, so every Jacobian here has 5 columns;
// variable 2 maps to -1.
const std::vector<std::int32_t> columnMap{0, 1, -1, 2, 3, 4};

TEST(Jacobian, DenseRowsHoldEachPartialAtItsVariablesColumn) {
  Dual r(3.0);
  r.addPartial(3, 2.0);
  r.addPartial(2, 9.0);  // held still: dropped
  r.addPartial(0, -1.0);
  // Traced: variable 3 goes to column 2 with 2.0, variable 0 to column 0 with -1.0, and variable
  // 2's 9.0 is dropped; the constant Dual(1.0) gives an all-zero row 0.
  const auto j = denseJacobian({Dual(1.0), r}, columnMap, 5);
  Eigen::MatrixXd expected = Eigen::MatrixXd::Zero(2, 5);
  expected(1, 2) = 2.0;
  expected(1, 0) = -1.0;
  EXPECT_EQ(j.matrix, expected);
  EXPECT_EQ(j.values, Eigen::Vector2d(1.0, 3.0));
}

TEST(Jacobian, SparseEqualsDenseOnRandomLists) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    const auto residuals = randomResiduals(seed);
    // The sparse result is made dense so that EXPECT_EQ can compare it exactly, entry by entry,
    // with the dense builder's matrix.
    const Eigen::MatrixXd sparse(sparseJacobian(residuals, columnMap, 5));
    EXPECT_EQ(sparse, denseJacobian(residuals, columnMap, 5).matrix);
  }
}

TEST(Jacobian, OverflowPartialsReachTheirColumns) {
  Dual wide(0.0);
  // Variable i gets derivative i + 1, so with the identity map column 19 must hold 20.
  for (int i = 0; i < 20; ++i) wide.addPartial(i, i + 1.0);
  std::vector<std::int32_t> identity(20);
  for (int i = 0; i < 20; ++i) identity[i] = i;
  const auto j = sparseJacobian({wide}, identity, 20);
  // All 20 entries are stored, none lost beyond the inline slots.
  EXPECT_EQ(j.nonZeros(), 20);
  EXPECT_EQ(j.coeff(0, 19), 20.0);
}

TEST(SparseLeastSquares, SolveIsTheMinimumNormSolution) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    const auto dense = denseJacobian(randomResiduals(seed), columnMap, 5);
    const SparseLeastSquares ls(dense.matrix.sparseView());
    ASSERT_TRUE(ls.factored());
    // The random Jacobian is 4 by 5, so it has many solutions; the complete orthogonal
    // decomposition picks the one of least norm, which solve must match.
    const Eigen::VectorXd reference = dense.matrix.completeOrthogonalDecomposition().solve(dense.values);
    EXPECT_LT((ls.solve(dense.values) - reference).norm(), 1e-8);
  }
}

TEST(SparseLeastSquares, ProjectionKeepsTheResidualsAndIsIdempotent) {
  const auto dense = denseJacobian(randomResiduals(7), columnMap, 5);
  const SparseLeastSquares ls(dense.matrix.sparseView());
  const Eigen::VectorXd d = Eigen::VectorXd::LinSpaced(5, -1.0, 3.0);
  const Eigen::VectorXd p = ls.project(d);
  // J·p ≈ 0 means the projected direction lies in J's null space, so moving along it leaves the
  // residuals unchanged to first order.
  EXPECT_LT((dense.matrix * p).norm(), 1e-9);
  EXPECT_LT((ls.project(p) - p).norm(), 1e-9);
}

TEST(SparseLeastSquares, NoRowsSolvesToZeroAndProjectsUnchanged) {
  // With no rows, nothing constrains the 3 variables: the solve is all zeros and the projection is
  // the identity.
  const SparseLeastSquares ls(SparseMatrix(0, 3));
  EXPECT_TRUE(ls.factored());
  EXPECT_EQ(ls.solve(Eigen::VectorXd(0)), Eigen::VectorXd::Zero(3));
  EXPECT_EQ(ls.project(Eigen::Vector3d(1, 2, 3)), Eigen::Vector3d(1, 2, 3));
}

TEST(ProjectDirections, NoResidualsReturnsEachDirectionUnchanged) {
  const std::vector<std::vector<double>> directions{{1.0, 2.0}, {-3.0, 0.5}};
  EXPECT_EQ(projectDirections({}, {0, 1}, 2, directions), directions);
}

// x₀ − x₁ must stay put: (1, 0) keeps only its share along (1, 1).
TEST(ProjectDirections, RemovesTheMotionThatChangesAResidual) {
  const Dual r = Dual::variable(0.0, 0) - Dual::variable(0.0, 1);
  // The one-entry direction {2.0} must come out as (1, 1), the same as (2, 0) would.
  const auto out = projectDirections({r}, {0, 1}, 2, {{1.0, 0.0}, {1.0, 1.0}, {2.0}});
  ASSERT_EQ(out.size(), 3u);
  // The Jacobian row is (1, −1); (1, 0) loses 0.5·(1, −1), giving (0.5, 0.5), while (1, 1) is
  // already orthogonal to it and stays.
  const std::vector<std::vector<double>> expected{{0.5, 0.5}, {1.0, 1.0}, {1.0, 1.0}};
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_EQ(out[i].size(), 2u);
    EXPECT_NEAR(out[i][0], expected[i][0], 1e-9);
    EXPECT_NEAR(out[i][1], expected[i][1], 1e-9);
  }
}

}  // namespace
