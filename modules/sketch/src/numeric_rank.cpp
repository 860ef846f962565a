// Rank and free columns of a sparse Jacobian J: m rows (residuals), n columns
// (variables).
//
// Notation: a pivot column is one the QR factorization keeps (its diagonal
// in R is not zero); P the pivot columns, F the others. Along the null space
// of J the pivot variables follow the others as X = J_P⁺·J_F (for the QR of
// the whole of J, X = R11⁻¹·R12). A column of F is always free; a pivot
// column is free when its row of X is not zero.
//
// The columns go in Eigen's COLAMD order. Eigen's SparseQR never permutes
// rows: it takes row k as the diagonal of its k-th pivot column, so the rows
// are first put in the order of the pivot columns they serve, found by a
// matching of rows to columns. Left in any other order the factors fill in
// as if dense.
//
// SparseQR pays a pass over the whole matrix for every column it finds
// dependent. A group with many free variables (a long chain of points) has
// as many such columns, so it is first factored on the pivot columns of a
// maximum matching alone; only when those turn out dependent after all (the
// numbers are not generic) is the whole of J factored, as it always can be.
//
// Rows of X are tested on random combinations of its columns, from a fixed
// seed: a row of X holding an entry e reads as zero in one probe with
// probability at most 1e-7/|e| (the combination's weight on e is uniform in
// [−1, 1]), and eight probes are taken.

#include "numeric_rank.hpp"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseQR>

#include <algorithm>
#include <optional>
#include <random>
#include <utility>

namespace torv::kest::sketch::numeric {
namespace {

constexpr double kMovesPerUnit = 1e-7;
constexpr int kProbeCount = 8;
// With at most this many columns outside a maximum matching, the whole of J
// is factored at once: the passes its dependent columns cost stay small.
constexpr int kFewUnmatchedColumns = 256;

using ColumnOrder = Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int>;
// The columns arrive already in COLAMD order, so the factorization takes
// them as they come.
using OrderedQR = Eigen::SparseQR<SparseMatrix, Eigen::NaturalOrdering<int>>;

struct RowMatching {
  std::vector<int> rowOfColumn;  // -1: unmatched
  std::vector<int> columnOfRow;  // -1: unmatched
  int size = 0;
};

// Entry k of column c lies in row rowsAt[k], for k from starts[c] to
// starts[c + 1]; the matrix is compressed.
struct ColumnEntries {
  const int* starts;
  const int* rowsAt;
};

ColumnEntries entriesOf(const SparseMatrix& j) { return {j.outerIndexPtr(), j.innerIndexPtr()}; }

RowMatching unmatched(const SparseMatrix& j) {
  return {std::vector<int>(static_cast<std::size_t>(j.cols()), -1),
          std::vector<int>(static_cast<std::size_t>(j.rows()), -1), 0};
}

void pairUp(RowMatching& mt, int column, int row) {
  mt.rowOfColumn[static_cast<std::size_t>(column)] = row;
  mt.columnOfRow[static_cast<std::size_t>(row)] = column;
}

// One Hopcroft–Karp augmentation from the unmatched column c0, depth first
// along the breadth-first layers, without recursion: `next` keeps each
// column's place among its rows. The columns on the path, or found to lead
// nowhere, leave the layers for the rest of the phase.
bool augmentAlongLayers(int c0, const ColumnEntries& e, RowMatching& mt, std::vector<int>& layer,
                        std::vector<int>& next, std::vector<int>& path) {
  path.assign(1, c0);
  while (!path.empty()) {
    const int c = path.back();
    bool deeper = false;
    for (; next[c] < e.starts[c + 1]; ++next[c]) {
      const int other = mt.columnOfRow[e.rowsAt[next[c]]];
      if (other < 0) {
        for (const int on : path) {
          pairUp(mt, on, e.rowsAt[next[on]]);
          layer[on] = -1;
        }
        ++mt.size;
        return true;
      }
      if (layer[other] == layer[c] + 1) {
        path.push_back(other);
        deeper = true;
        break;
      }
    }
    if (deeper) continue;
    layer[c] = -1;
    path.pop_back();
    if (!path.empty()) ++next[path.back()];
  }
  return false;
}

// A maximum matching of columns to rows (Hopcroft–Karp), from a greedy start.
RowMatching maximumMatching(const SparseMatrix& j) {
  const auto n = static_cast<int>(j.cols());
  const ColumnEntries e = entriesOf(j);
  RowMatching mt = unmatched(j);
  for (int c = 0; c < n; ++c) {
    for (int k = e.starts[c]; k < e.starts[c + 1]; ++k) {
      if (mt.columnOfRow[e.rowsAt[k]] >= 0) continue;
      pairUp(mt, c, e.rowsAt[k]);
      ++mt.size;
      break;
    }
  }
  std::vector<int> layer(static_cast<std::size_t>(n)), queue, next(static_cast<std::size_t>(n)), path;
  for (;;) {
    queue.clear();
    for (int c = 0; c < n; ++c) {
      layer[c] = mt.rowOfColumn[c] < 0 ? 0 : -1;
      if (layer[c] == 0) queue.push_back(c);
    }
    bool reachesFreeRow = false;
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const int c = queue[q];
      for (int k = e.starts[c]; k < e.starts[c + 1]; ++k) {
        const int other = mt.columnOfRow[e.rowsAt[k]];
        if (other < 0) {
          reachesFreeRow = true;
        } else if (layer[other] < 0) {
          layer[other] = layer[c] + 1;
          queue.push_back(other);
        }
      }
    }
    if (!reachesFreeRow) return mt;
    std::copy_n(e.starts, n, next.begin());
    for (int c = 0; c < n; ++c) {
      if (mt.rowOfColumn[c] < 0 && layer[c] == 0) augmentAlongLayers(c, e, mt, layer, next, path);
    }
  }
}

// A search for an augmenting path from column c0, depth first without
// recursion, a free row taken as soon as a column has one. Rows seen carry
// `stamp`; a failed search changes no pair, so the rows it saw stay dead ends
// for the next search until one succeeds.
bool augmentFrom(int c0, const ColumnEntries& e, RowMatching& mt, std::vector<int>& seen, int stamp,
                 std::vector<std::pair<int, int>>& path) {
  auto freeRowOf = [&](int c) {
    for (int k = e.starts[c]; k < e.starts[c + 1]; ++k) {
      if (mt.columnOfRow[e.rowsAt[k]] < 0 && seen[e.rowsAt[k]] != stamp) return k;
    }
    return -1;
  };
  path.assign(1, {c0, e.starts[c0]});
  while (!path.empty()) {
    const int c = path.back().first;
    if (const int k = freeRowOf(c); k >= 0) {
      path.back().second = k;
      for (const auto& [on, at] : path) pairUp(mt, on, e.rowsAt[at]);
      ++mt.size;
      return true;
    }
    int& k = path.back().second;
    while (k < e.starts[c + 1] && seen[e.rowsAt[k]] == stamp) ++k;
    if (k == e.starts[c + 1]) {
      path.pop_back();
      if (!path.empty()) ++path.back().second;
      continue;
    }
    seen[e.rowsAt[k]] = stamp;
    const int other = mt.columnOfRow[e.rowsAt[k]];
    path.emplace_back(other, e.starts[other]);
  }
  return false;
}

// Columns matched one by one in the given order, each keeping its row once it
// has one: for generic numbers, the matched columns are those that a
// factorization taking the columns in this order keeps as pivots.
RowMatching matchingInOrder(const SparseMatrix& j, const std::vector<int>& columnAt) {
  const ColumnEntries e = entriesOf(j);
  RowMatching mt = unmatched(j);
  std::vector<int> seen(static_cast<std::size_t>(j.rows()), -1);
  std::vector<std::pair<int, int>> path;
  int stamp = 0;
  for (const int c : columnAt) {
    // Every row has its column: each later column depends on earlier ones.
    if (mt.size == j.rows()) break;
    if (augmentFrom(c, e, mt, seen, stamp, path)) ++stamp;
  }
  return mt;
}

// Position → column of Eigen's COLAMD ordering.
std::vector<int> colamdOrder(const SparseMatrix& j) {
  ColumnOrder order;
  Eigen::COLAMDOrdering<int>()(j, order);
  std::vector<int> columnAt(static_cast<std::size_t>(j.cols()));
  for (int c = 0; c < j.cols(); ++c) columnAt[order.indices()(c)] = c;
  return columnAt;
}

// Row positions: the row of each matched column in the order of the columns,
// then the rows no column took, in their own order.
std::vector<int> rowsInPivotOrder(const RowMatching& mt, const std::vector<int>& columnAt) {
  std::vector<int> position(mt.columnOfRow.size(), -1);
  int next = 0;
  for (const int c : columnAt) {
    if (mt.rowOfColumn[c] >= 0) position[mt.rowOfColumn[c]] = next++;
  }
  for (int& p : position) {
    if (p < 0) p = next++;
  }
  return position;
}

// J with row r at rowPosition[r] and column c at columnPosition[c]; columns
// at position -1 are left out.
SparseMatrix arranged(const SparseMatrix& j, const std::vector<int>& rowPosition,
                      const std::vector<int>& columnPosition, int columns) {
  Triplets triplets;
  triplets.reserve(static_cast<std::size_t>(j.nonZeros()));
  for (int c = 0; c < j.cols(); ++c) {
    if (columnPosition[c] < 0) continue;
    for (SparseMatrix::InnerIterator it(j, c); it; ++it) {
      triplets.emplace_back(rowPosition[it.row()], columnPosition[c], it.value());
    }
  }
  SparseMatrix out(j.rows(), columns);
  out.setFromTriplets(triplets.begin(), triplets.end());
  out.makeCompressed();
  return out;
}

// Random weights uniform in [−1, 1], read straight from the engine so that
// every standard library gives the same ones.
class ProbeWeights {
 public:
  Eigen::VectorXd next(Eigen::Index size) {
    Eigen::VectorXd w(size);
    for (Eigen::Index i = 0; i < size; ++i) w[i] = 2.0 * static_cast<double>(engine_()) / 4294967295.0 - 1.0;
    return w;
  }

 private:
  std::mt19937 engine_{20240917u};
};

// Marks free the pivot columns whose row of X is not zero; x(w) is X·w, and
// pivotColumn(p) the column of entry p of it.
template <class Follow, class PivotColumn>
void markFollowingPivots(Eigen::Index freeCount, Eigen::Index pivotCount, Follow&& x, PivotColumn&& pivotColumn,
                         std::vector<bool>& free) {
  ProbeWeights weights;
  std::vector<bool> seen(static_cast<std::size_t>(pivotCount), false);
  Eigen::Index left = pivotCount;
  for (int probe = 0; probe < kProbeCount && left > 0; ++probe) {
    const Eigen::VectorXd moved = x(weights.next(freeCount));
    for (Eigen::Index p = 0; p < pivotCount; ++p) {
      if (seen[p] || !(std::abs(moved[p]) > kMovesPerUnit)) continue;
      seen[p] = true;
      free[pivotColumn(p)] = true;
      --left;
    }
  }
}

// The whole of J, the pivots as the factorization finds them.
ColumnFreedom factoredWhole(const SparseMatrix& j) {
  const auto n = static_cast<int>(j.cols());
  const std::vector<int> columnAt = colamdOrder(j);
  std::vector<int> columnPosition(static_cast<std::size_t>(n));
  for (int p = 0; p < n; ++p) columnPosition[columnAt[p]] = p;
  const RowMatching mt = matchingInOrder(j, columnAt);
  const OrderedQR qr(arranged(j, rowsInPivotOrder(mt, columnAt), columnPosition, n));
  ColumnFreedom out{static_cast<std::int32_t>(qr.rank()), std::vector<bool>(static_cast<std::size_t>(n), false)};
  const auto& pivots = qr.colsPermutation().indices();
  auto columnAtPivot = [&](Eigen::Index p) { return columnAt[pivots[p]]; };
  for (Eigen::Index p = out.rank; p < n; ++p) out.free[columnAtPivot(p)] = true;
  if (out.rank == 0 || out.rank >= n) return out;
  // R is read in place: copying a block of it builds the block entry by
  // entry. Its first `rank` columns have entries in its first `rank` rows
  // only, so they are R11 as they stand; the columns after them are R12.
  SparseMatrix r = qr.matrixR();
  r.makeCompressed();
  const Eigen::Map<const SparseMatrix> r11(out.rank, out.rank, r.outerIndexPtr()[out.rank], r.outerIndexPtr(),
                                           r.innerIndexPtr(), r.valuePtr());
  auto follow = [&](const Eigen::VectorXd& w) -> Eigen::VectorXd {
    Eigen::VectorXd moved = Eigen::VectorXd::Zero(out.rank);
    for (int c = out.rank; c < n; ++c) {
      for (SparseMatrix::InnerIterator it(r, c); it; ++it) moved[it.row()] += it.value() * w[c - out.rank];
    }
    return r11.triangularView<Eigen::Upper>().solve(moved);
  };
  markFollowingPivots(n - out.rank, out.rank, follow, columnAtPivot, out.free);
  return out;
}

// J_P alone, its columns the matching's; none when they are not independent.
std::optional<ColumnFreedom> factoredOnPivots(const SparseMatrix& j, const RowMatching& mt) {
  const auto n = static_cast<int>(j.cols());
  std::vector<int> pivotColumns, freePosition(static_cast<std::size_t>(n), -1), pivotIndex(static_cast<std::size_t>(n), -1);
  int freeCount = 0;
  for (int c = 0; c < n; ++c) {
    if (mt.rowOfColumn[c] >= 0) {
      pivotIndex[c] = static_cast<int>(pivotColumns.size());
      pivotColumns.push_back(c);
    } else {
      freePosition[c] = freeCount++;
    }
  }
  const auto s = static_cast<int>(pivotColumns.size());
  std::vector<int> identityRows(static_cast<std::size_t>(j.rows()));
  for (int r = 0; r < j.rows(); ++r) identityRows[r] = r;
  std::vector<int> columnAt = colamdOrder(arranged(j, identityRows, pivotIndex, s));
  for (int& c : columnAt) c = pivotColumns[c];
  std::vector<int> pivotPosition(static_cast<std::size_t>(n), -1);
  for (int p = 0; p < s; ++p) pivotPosition[columnAt[p]] = p;
  const std::vector<int> rowPosition = rowsInPivotOrder(mt, columnAt);
  const OrderedQR qr(arranged(j, rowPosition, pivotPosition, s));
  if (qr.rank() < s) return std::nullopt;
  ColumnFreedom out{s, std::vector<bool>(static_cast<std::size_t>(n), false)};
  for (int c = 0; c < n; ++c) out.free[c] = freePosition[c] >= 0;
  if (freeCount == 0) return out;
  const SparseMatrix jf = arranged(j, rowPosition, freePosition, freeCount);
  auto follow = [&](const Eigen::VectorXd& w) -> Eigen::VectorXd { return qr.solve(Eigen::VectorXd(jf * w)); };
  markFollowingPivots(freeCount, s, follow, [&](Eigen::Index p) { return columnAt[p]; }, out.free);
  return out;
}

}  // namespace

ColumnFreedom sparseColumnFreedom(SparseMatrix jacobian) {
  // A derivative of exactly 0 is no structure; a matching must not lean on it.
  jacobian.prune([](Eigen::Index, Eigen::Index, double value) { return value != 0.0; });
  jacobian.makeCompressed();
  const auto n = static_cast<int>(jacobian.cols());
  if (jacobian.nonZeros() == 0) return {0, std::vector<bool>(static_cast<std::size_t>(n), true)};
  const RowMatching mt = maximumMatching(jacobian);
  if (n - mt.size > kFewUnmatchedColumns) {
    if (auto done = factoredOnPivots(jacobian, mt)) return std::move(*done);
  }
  return factoredWhole(jacobian);
}

}  // namespace torv::kest::sketch::numeric
