#pragma once

#include <cstdint>
#include <vector>

#include "torv/sketch/constraint.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch {

// What a constraint would do if it were added to a sketch.
struct ConstraintEffect {
  enum class Effect : std::int32_t {
    adds = 0,         // takes away freedom, or cannot be judged
    redundant = 1,    // implied and met; an implied dimension always
    contradicts = 2,  // implied to first order, but not met
  };
  Effect effect = Effect::adds;
  // For redundant and contradicts: the constraints that imply it, in sketch order.
  std::vector<std::uint64_t> through;
};

// A question, not an edit: the sketch and its id source are left alone.
[[nodiscard]] ConstraintEffect classifyConstraint(const Sketch& sketch, const Constraint& constraint);

}  // namespace torv::kest::sketch
