#pragma once

#include <cstdint>
#include <string>

#include "torv/math/vector.hpp"
#include "torv/sketch/constraint.hpp"
#include "torv/sketch/sketch.hpp"
#include "torv/sketch/solve.hpp"

namespace torv::kest::sketch {

// The solve options first, so a DragOptions serves wherever they are asked.
struct DragOptions : SolveOptions {
  std::int32_t iterations = 80;  // the most drag iterations
};

struct DragReport {
  bool moved = false;    // the drag itself changed a variable
  bool reached = false;  // the pull ended within 100 times the scaled tolerance
  double missedBy = 0;   // remaining pull length; 0 when reached
  std::string message;   // the initial solve's message when it failed
};

// Takes the point towards `to` while every constraint keeps holding, as far
// as they allow. A point that is not in the sketch gives an empty report.
[[nodiscard]] DragReport drag(Sketch& sketch, const PointRef& point, math::Vector2 to,
                              const DragOptions& options);
// Takes the entity, grabbed at `from`, along by `to` − `from`; a point entity
// goes to `to` itself. An unknown id gives an empty report.
[[nodiscard]] DragReport drag(Sketch& sketch, std::uint64_t entity, math::Vector2 from, math::Vector2 to,
                              const DragOptions& options);

}  // namespace torv::kest::sketch
