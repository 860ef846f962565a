#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "numeric_rank.hpp"

namespace {

using namespace torv::kest::sketch::numeric;

// The slow reference: the rank from the singular values, and a column free
// when an orthonormal basis of the null space moves it.
ColumnFreedom denseReference(const SparseMatrix& j) {
  const Eigen::MatrixXd dense(j);
  const Eigen::BDCSVD<Eigen::MatrixXd> svd(dense, Eigen::ComputeFullV);
  const auto& sigma = svd.singularValues();
  const double threshold = std::max(sigma.size() > 0 ? sigma[0] : 0.0, 1.0) * 1e-9;
  ColumnFreedom out{0, std::vector<bool>(static_cast<std::size_t>(j.cols()), false)};
  for (Eigen::Index k = 0; k < sigma.size(); ++k) out.rank += sigma[k] > threshold ? 1 : 0;
  const Eigen::MatrixXd& v = svd.matrixV();
  for (Eigen::Index i = 0; i < j.cols(); ++i) {
    for (Eigen::Index k = out.rank; k < j.cols(); ++k) out.free[i] = out.free[i] || std::abs(v(i, k)) > 1e-7;
  }
  return out;
}

// Blocks on rows and columns of their own, then rows and columns shuffled:
// square blocks fix their columns, wide ones leave them free, and a block
// may repeat a row as the sum of two others (dependent, though nothing in
// the pattern says so) or pin one of its columns with a row of its own.
struct BlockMatrix {
  std::mt19937 random;
  std::vector<Eigen::Triplet<double>> entries;
  int rows = 0;
  int columns = 0;

  double value() {
    std::uniform_real_distribution<double> size(0.5, 2.0);
    return random() % 2 ? size(random) : -size(random);
  }
  void block(int height, int width, bool sumRow, bool pin) {
    std::vector<std::vector<double>> made;
    for (int r = 0; r < height; ++r) {
      std::vector<double> row(static_cast<std::size_t>(width), 0.0);
      for (int c = 0; c < width; ++c) {
        if (c == r || c == r + 1 || random() % 4 == 0) row[c] = value();
      }
      made.push_back(row);
    }
    if (sumRow && height >= 2) {
      std::vector<double> sum(static_cast<std::size_t>(width));
      for (int c = 0; c < width; ++c) sum[c] = made[0][c] + made[1][c];
      made.push_back(sum);
    }
    if (pin) {
      std::vector<double> row(static_cast<std::size_t>(width), 0.0);
      row[static_cast<std::size_t>(width - 1)] = value();
      made.push_back(row);
    }
    for (const auto& row : made) {
      for (int c = 0; c < width; ++c) {
        if (row[c] != 0) entries.emplace_back(rows, columns + c, row[c]);
      }
      ++rows;
    }
    columns += width;
  }
  SparseMatrix shuffled() {
    std::vector<int> rowAt(static_cast<std::size_t>(rows)), columnAt(static_cast<std::size_t>(columns));
    std::iota(rowAt.begin(), rowAt.end(), 0);
    std::iota(columnAt.begin(), columnAt.end(), 0);
    std::shuffle(rowAt.begin(), rowAt.end(), random);
    std::shuffle(columnAt.begin(), columnAt.end(), random);
    std::vector<Eigen::Triplet<double>> moved;
    for (const auto& e : entries) moved.emplace_back(rowAt[e.row()], columnAt[e.col()], e.value());
    SparseMatrix out(rows, columns);
    out.setFromTriplets(moved.begin(), moved.end());
    return out;
  }
};

// Both ways of factoring: few columns outside a matching (the whole matrix at
// once), and many (the matching's columns first, falling back to the whole
// when a repeated row makes them dependent).
TEST(SparseColumnFreedom, RankAndFreeColumnsAreThoseOfTheDenseReference) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    BlockMatrix m{std::mt19937(seed)};
    const bool many = seed % 2 == 0;
    for (int b = 0; b < 6; ++b) {
      const int height = 4 + static_cast<int>(m.random() % 8);
      const bool wide = b % 2 == 0;
      const int width = wide ? height + (many ? 100 : 3) : height;
      m.block(height, width, seed % 3 == 0 && b == 0, b == 2);
    }
    const SparseMatrix j = m.shuffled();
    const ColumnFreedom want = denseReference(j);
    const ColumnFreedom got = sparseColumnFreedom(j);
    EXPECT_EQ(got.rank, want.rank);
    EXPECT_EQ(got.free, want.free);
  }
}

// A matrix with nothing in it, and one whose every column is a pivot.
TEST(SparseColumnFreedom, NoEntriesLeaveAllFreeAndFullRankLeavesNone) {
  const SparseMatrix empty(3, 5);
  const ColumnFreedom none = sparseColumnFreedom(empty);
  EXPECT_EQ(none.rank, 0);
  EXPECT_EQ(none.free, std::vector<bool>(5, true));
  SparseMatrix square(3, 3);
  square.insert(0, 0) = 1;
  square.insert(1, 1) = 2;
  square.insert(2, 2) = 3;
  square.insert(0, 2) = 0.0;  // an explicit zero is no structure
  const ColumnFreedom full = sparseColumnFreedom(square);
  EXPECT_EQ(full.rank, 3);
  EXPECT_EQ(full.free, std::vector<bool>(3, false));
}

}  // namespace
