// Degrees of freedom from the rank of each group's constraint Jacobian:
// dense SVD for small groups, sparse QR for large ones. A variable is free
// when the Jacobian's null space moves it.

#include "torv/sketch/freedom.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "numeric_jacobian.hpp"
#include "numeric_rank.hpp"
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

// The sparse QR of a large group, its free columns found along its null space.
Rank sparseRank(numeric::SparseMatrix j) {
  numeric::ColumnFreedom found = numeric::sparseColumnFreedom(std::move(j));
  return {found.rank, std::move(found.free)};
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
