// Degrees of freedom from the rank of each group's constraint Jacobian:
// dense SVD for small groups, sparse QR for large ones. A variable is free
// when the Jacobian's null space moves it.

#include "torv/sketch/freedom.hpp"

#include <Eigen/SparseQR>

#include <algorithm>
#include <unordered_map>

#include "numeric_jacobian.hpp"
#include "solve_steps.hpp"

namespace torv::kest::sketch {

namespace {

using numeric::Dual;

constexpr std::int32_t kFreedomDenseLimit = 96;
constexpr double kRankRatio = 1e-9;
constexpr double kMoves = 1e-7;

struct Rank {
  std::int32_t rank = 0;
  std::vector<bool> free;  // by column
};

Rank denseRank(const Eigen::MatrixXd& j) {
  const auto n = j.cols();
  Rank out{0, std::vector<bool>(static_cast<std::size_t>(n), false)};
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(j, Eigen::ComputeFullV);
  const auto& sigma = svd.singularValues();
  const double threshold = std::max(sigma.size() > 0 ? sigma[0] : 0.0, 1.0) * kRankRatio;
  for (Eigen::Index k = 0; k < sigma.size(); ++k) {
    if (sigma[k] > threshold) ++out.rank;
  }
  const Eigen::MatrixXd& v = svd.matrixV();
  for (Eigen::Index i = 0; i < n; ++i) {
    for (Eigen::Index k = out.rank; k < n; ++k) {
      if (std::abs(v(i, k)) > kMoves) {
        out.free[static_cast<std::size_t>(i)] = true;
        break;
      }
    }
  }
  return out;
}

Rank sparseRank(numeric::SparseMatrix j) {
  const auto n = j.cols();
  Rank out{0, std::vector<bool>(static_cast<std::size_t>(n), false)};
  j.makeCompressed();
  Eigen::SparseQR<numeric::SparseMatrix, Eigen::COLAMDOrdering<int>> qr(j);
  out.rank = static_cast<std::int32_t>(qr.rank());
  const auto& permutation = qr.colsPermutation().indices();
  auto markFree = [&](Eigen::Index position) { out.free[static_cast<std::size_t>(permutation[position])] = true; };
  for (Eigen::Index p = out.rank; p < n; ++p) markFree(p);
  if (out.rank == 0 || out.rank >= n) return out;
  // Columns of R12 give how the pivot variables follow each free one.
  const numeric::SparseMatrix r = qr.matrixR();
  const numeric::SparseMatrix r11 = r.topLeftCorner(out.rank, out.rank);
  const numeric::SparseMatrix r12 = r.block(0, out.rank, out.rank, n - out.rank);
  for (Eigen::Index k = 0; k < r12.outerSize(); ++k) {
    Eigen::VectorXd column = Eigen::VectorXd(r12.col(k));
    if (column.isZero(0)) continue;
    const Eigen::VectorXd x = r11.triangularView<Eigen::Upper>().solve(column);
    for (Eigen::Index p = 0; p < x.size(); ++p) {
      if (std::abs(x[p]) > kMoves) markFree(p);
    }
  }
  return out;
}

}  // namespace

Freedom analyseFreedom(const Sketch& sketch) {
  Freedom freedom;
  const System system(sketch, false);
  std::vector<std::int32_t> columnMap(system.values.size(), -1);
  std::vector<Dual> residuals;
  for (const Group& group : groupsOf(system)) {
    ++freedom.groups;
    const auto n = static_cast<std::int32_t>(group.variables.size());
    if (n == 0) continue;
    system.residualsOf(group.constraints, residuals);
    mapColumns(group, columnMap);
    Rank rank{0, std::vector<bool>(static_cast<std::size_t>(n), true)};
    if (!residuals.empty()) {
      rank = n <= kFreedomDenseLimit ? denseRank(numeric::denseJacobian(residuals, columnMap, n).matrix)
                              : sparseRank(numeric::sparseJacobian(residuals, columnMap, n));
    }
    freedom.total += n - rank.rank;
    for (const auto id : group.entities) {
      const std::int32_t first = system.firstVariable.at(id);
      const std::int32_t count = variableCount(system.entity(id)->geometry);
      bool moves = false;
      for (std::int32_t k = 0; k < count && !moves; ++k) {
        const std::int32_t column = columnMap[static_cast<std::size_t>(first + k)];
        moves = column >= 0 && rank.free[static_cast<std::size_t>(column)];
      }
      if (moves) freedom.freeEntities.push_back(id);
    }
    unmapColumns(group, columnMap);
  }
  // Groups come in the order of their first entities, so restore sketch order.
  std::unordered_map<std::uint64_t, std::size_t> position;
  position.reserve(sketch.entities.size());
  for (std::size_t i = 0; i < sketch.entities.size(); ++i) position.emplace(sketch.entities[i].id, i);
  std::sort(freedom.freeEntities.begin(), freedom.freeEntities.end(),
            [&](std::uint64_t a, std::uint64_t b) { return position.at(a) < position.at(b); });
  return freedom;
}

}  // namespace torv::kest::sketch
