#pragma once

#include <cstdint>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/history.hpp"

namespace torv::geom {

// What a feature does with its finished tool.
enum class ToolOperation : std::int32_t { NewBody = 0, Join = 1, Cut = 2, Intersect = 3 };

// Applies a finished tool to its targets. Join: one union of the targets (in
// order, inputs 0..n-1) and the tool (input n). Cut: per target, the tool
// subtracted (target input 0, tool input 1). Intersect: per target, the
// common of target (input 0) and tool (input 1). NewBody: nothing.
[[nodiscard]] core::Result<std::vector<TracedBody>> combineWithTargets(const Body& tool, ToolOperation operation,
                                                                       const std::vector<Body>& targets,
                                                                       const BooleanOptions& options);
// Whether the tool meets the candidate: for Join, the union has fewer solids
// than the two together; otherwise they share some solid. False when either is empty.
[[nodiscard]] core::Result<bool> toolTouches(const Body& tool, const Body& candidate, ToolOperation operation,
                                             const BooleanOptions& options);

}  // namespace torv::geom
