#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch {

// How much of a sketch can still move; fully constrained when `total` is 0.
struct Freedom {
  std::int32_t total = 0;  // over the groups: free variables minus Jacobian rank
  std::vector<std::uint64_t> freeEntities;  // ids, in sketch order
  std::int32_t groups = 0;  // every group, with or without variables

  [[nodiscard]] bool isFree(std::uint64_t entity) const {
    return std::find(freeEntities.begin(), freeEntities.end(), entity) != freeEntities.end();
  }
};

// Reads the sketch only; nothing is solved.
[[nodiscard]] Freedom analyseFreedom(const Sketch& sketch);

}  // namespace torv::kest::sketch
