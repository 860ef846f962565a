#pragma once

#include <cstdint>
#include <vector>

#include "torv/math/vector.hpp"
#include "torv/sketch/constraint.hpp"

namespace torv::kest::model {

// The recipe of a pattern kept inside a sketch feature. Counts, spacings and
// the angle are ids of model parameters (0 for none).
struct SketchPattern {
  int kind = 0;  // 0 rectangular, 1 circular
  std::vector<std::uint64_t> sources;
  math::Vector2 direction{1, 0};
  math::Vector2 direction2{0, 1};
  std::uint64_t count = 0;
  std::uint64_t spacing = 0;
  std::uint64_t count2 = 0;
  std::uint64_t spacing2 = 0;
  sketch::PointRef about;
  std::uint64_t angle = 0;
  // Instance k at index k - 1, one entity id per source; 0: not made yet.
  std::vector<std::vector<std::uint64_t>> made;
};

}  // namespace torv::kest::model
