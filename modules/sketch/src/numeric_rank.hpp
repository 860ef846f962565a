#pragma once

// The rank of a large sparse Jacobian and which of its columns (variables)
// its null space moves, by Eigen's sparse QR in a COLAMD column order.
// Module-private: it speaks Eigen types.

#include <cstdint>
#include <vector>

#include "numeric_jacobian.hpp"

namespace torv::kest::sketch::numeric {

struct ColumnFreedom {
  std::int32_t rank = 0;
  std::vector<bool> free;  // by column: the null space moves it
};

// A variable counts as moved when a motion of the others moves it by more
// than 1e-7 per unit.
[[nodiscard]] ColumnFreedom sparseColumnFreedom(SparseMatrix jacobian);

}  // namespace torv::kest::sketch::numeric
