#pragma once

// The steps of solving that dragging reuses: settling one group and writing
// the solved variables back into entities. Module-private.

#include <cstdint>
#include <string>
#include <vector>

#include "system.hpp"
#include "torv/sketch/numeric_dual.hpp"
#include "torv/sketch/numeric_settle.hpp"

namespace torv::kest::sketch {

// Settles the group's variables (their columns already in `columnMap`); the
// residuals come back at the settled values, each with its owner. Returns the
// outcome's message, empty when settled. The settle's working storage comes
// from `scratch`, which one solve or drag reuses for all of its settles.
[[nodiscard]] std::string settle(System& system, const Group& group, const std::vector<std::int32_t>& columnMap,
                                 double tolerance, std::int32_t stepLimit, std::vector<numeric::Dual>& residuals,
                                 std::vector<std::uint64_t>& owners, std::int32_t& steps,
                                 numeric::SettleScratch& scratch);

// Writes the System's values into the target's entities, first copying the
// System's own entity list into it when the target is another sketch. Only
// entities whose variables changed are written and tested; returns the first
// degeneracy message, or empty.
[[nodiscard]] std::string applySolution(const System& system, Sketch& target);
// The same tests without keeping the written entities.
[[nodiscard]] std::string solutionFault(const System& system);

// A dimension ramped from what it measures to its value.
struct Ramp {
  std::uint64_t id = 0;
  double from = 0;
  double to = 0;
};

// How a group's solve steps its far dimensions: every one farther from its
// value than the tolerance ramps over `stages` stages (1: no stepping).
struct Plan {
  std::vector<Ramp> ramps;
  std::int32_t stages = 1;
};
[[nodiscard]] Plan planStages(const System& system, const Group& group, double tolerance);

// Fills the column map for the group's variables (column i for the i-th) or
// resets them to -1.
void mapColumns(const Group& group, std::vector<std::int32_t>& columnMap);
void unmapColumns(const Group& group, std::vector<std::int32_t>& columnMap);

// Exact comparison in which a NaN differs from everything.
[[nodiscard]] bool anyValueDiffers(const std::vector<double>& a, const std::vector<double>& b);

// Every driven dimension takes the value it measures on the sketch as it stands.
void measureDrivenDimensions(Sketch& sketch);

}  // namespace torv::kest::sketch
