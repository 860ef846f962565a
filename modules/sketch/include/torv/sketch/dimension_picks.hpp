#pragma once

#include <cstdint>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/sketch/constraint.hpp"
#include "torv/sketch/sketch.hpp"

// The general dimension command: which dimension is meant by what was picked
// and where the dimension is put.
namespace torv::kest::sketch {

struct DimensionPick {
  PointRef point;  // when isPoint
  bool isPoint = false;
  std::uint64_t entity = 0;  // when not isPoint
};

// The dimension with the value it measures now; not added. The sketch is only read.
[[nodiscard]] core::Result<Constraint> dimensionFromPicks(const Sketch& sketch, const std::vector<DimensionPick>& picks,
                                                          math::Vector2 at);

}  // namespace torv::kest::sketch
