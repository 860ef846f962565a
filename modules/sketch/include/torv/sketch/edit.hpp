#pragma once

#include <cstdint>
#include <vector>

#include "torv/sketch/constraint.hpp"

// What the editing operations of a sketch share. Each operation changes the
// sketch it is given all at once or not at all; in a design it runs inside
// the design's sketch edit, on the copy that edit hands it.
namespace torv::kest::sketch {

// What an edit added, each list in the order added.
struct Made {
  std::vector<std::uint64_t> entities;
  std::vector<std::uint64_t> constraints;
};

// A constraint to be added: id 0 (the sketch gives it one), not driven, no
// parameter; the value is kept for dimensions only.
[[nodiscard]] Constraint makeConstraint(ConstraintKind kind, std::vector<PointRef> points,
                                        std::vector<std::uint64_t> entities, double value = 0);

}  // namespace torv::kest::sketch
