#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "torv/sketch/numeric_dual.hpp"

namespace torv::kest::sketch::numeric {

// The outcome of a settle.
enum class Settled : int {
  settled = 0,     // largest |residual| within the tolerance, or within 100 times
                   // it when no step can improve any more
  outOfSteps = 1,  // the step limit came while still above the tolerance
  allFixed = 2,    // above the tolerance with no variable to move
  cannotMeet = 3,  // no step lowers the sum of squares, above 100 times the tolerance
};

// Clears the list and fills it with the residuals at the present content of
// the value vector, which it reads through its own captured reference.
using ResidualFunction = std::function<void(std::vector<Dual>&)>;

// Moves the variables of `set` (indices into `values`, one per column) until
// the largest absolute residual is within `tolerance`, by damped Gauss-Newton
// with backtracking. `columnMap` is as long as `values` and gives each
// variable's column in `set`, or -1 for a variable held still; the caller
// fills it before and resets it after. Only the set's variables change. On
// return `residuals` holds the residuals at the returned values and `steps`
// the number of accepted steps. A residual that is not finite never counts as
// settled.
Settled settle(std::vector<double>& values, const std::vector<std::int32_t>& set,
               const std::vector<std::int32_t>& columnMap, const ResidualFunction& residualsAt,
               double tolerance, std::int32_t stepLimit, std::vector<Dual>& residuals,
               std::int32_t& steps);

// Storage that settle calls need while they run: x₀, the trial residual list
// and the matrices and decompositions of a step. A caller that settles many
// sets in a row passes one scratch to every call, so the storage is allocated
// once; no call reads anything an earlier one left in it. One scratch serves
// one thread at a time.
class SettleScratch {
 public:
  SettleScratch();
  ~SettleScratch();
  SettleScratch(const SettleScratch&) = delete;
  SettleScratch& operator=(const SettleScratch&) = delete;

  struct Storage;
  Storage& storage() { return *storage_; }

 private:
  std::unique_ptr<Storage> storage_;
};

// The same settle, with its working storage taken from `scratch`.
Settled settle(std::vector<double>& values, const std::vector<std::int32_t>& set,
               const std::vector<std::int32_t>& columnMap, const ResidualFunction& residualsAt,
               double tolerance, std::int32_t stepLimit, std::vector<Dual>& residuals,
               std::int32_t& steps, SettleScratch& scratch);

// The largest absolute residual value; 0 for an empty list. Any value that is
// NaN or infinite makes the answer +infinity, so no tolerance test passes it.
double largestResidual(const std::vector<Dual>& residuals);
// The sum of the squared residual values; 0 for an empty list. NaN and
// infinities pass through as the arithmetic gives them.
double sumOfSquares(const std::vector<Dual>& residuals);

// For each direction, its first `columns` entries (missing entries read as 0)
// less their part that changes the residuals to first order. Every direction
// comes back unchanged when there are no residuals, and as zeros when the
// least-squares factorisation fails.
std::vector<std::vector<double>> projectDirections(
    const std::vector<Dual>& residuals, const std::vector<std::int32_t>& columnMap,
    std::int32_t columns, const std::vector<std::vector<double>>& directions);

}  // namespace torv::kest::sketch::numeric
