#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch {

// Every caller passes these defaults; `reference`, when given, is a sketch
// whose tangent sides and dimension signs the solution keeps. Not owned.
struct SolveOptions {
  double tolerance = 1e-11;  // largest residual, before scaling by the sketch's size
  std::int32_t maxSteps = 200;  // step limit of each settle
  bool stepDimensions = true;   // ramp dimensions far from their values in stages
  const Sketch* reference = nullptr;
};

struct SolveReport {
  bool solved = false;
  std::string message;  // empty when solved, else why not
  std::vector<std::uint64_t> unsolved;  // constraint ids still unmet, farthest off first
  std::int32_t steps = 0;  // most settle steps any group needed
  double largestResidual = 0;
  std::int32_t variables = 0;  // variables not held
  std::int32_t equations = 0;  // residuals of the whole sketch
  bool changed = false;
  std::int32_t groups = 0;  // groups that had residuals and were settled
  std::int32_t groupsMoved = 0;  // of those, the ones that took a step
};

// Moves the geometry so that every constraint holds and gives driven
// dimensions their measured values. On failure the sketch is unchanged and
// the report says why; it never raises an error.
[[nodiscard]] SolveReport solve(Sketch& sketch, const SolveOptions& options);

// The tolerance times max(1, bounds diagonal / 1000); unchanged for a sketch
// without bounds.
[[nodiscard]] double scaledTolerance(const Sketch& sketch, double tolerance);

}  // namespace torv::kest::sketch
