/*
 * Combines a tool body with target bodies by Join, Cut or Intersect, and tests whether a tool
 * touches a candidate body. Join unites all the targets with the tool into one traced result. Cut
 * and Intersect act on each target separately and give one result per target, in order. Both
 * public calls run inside the kernel guard under the same operation word.
 */
#include "torv/geom/profile_feature.hpp"

#include "occt_bridge.hpp"

namespace torv::geom {
namespace {

using core::refused;

// Booleans catch their own kernel failures; this word covers the rest.
constexpr const char* kProfileFeatureWord = "sweep";

// Stops at the first target whose boolean fails and returns only that error; results already made
// for earlier targets are dropped.
core::Result<std::vector<TracedBody>> perTarget(const Body& tool, const std::vector<Body>& targets,
                                                const BooleanOptions& options, bool cut) {
  std::vector<TracedBody> results;
  for (const Body& target : targets) {
    auto r = cut ? subtract(target, {tool}, options) : intersect({target, tool}, options);
    if (core::isError(r)) return core::errorOf(r);
    results.push_back(std::move(core::valueOf(r)));
  }
  return results;
}

core::Result<std::vector<TracedBody>> combined(const Body& tool, ToolOperation operation,
                                               const std::vector<Body>& targets, const BooleanOptions& options) {
  switch (operation) {
    case ToolOperation::Join: {
      if (targets.empty()) return refused("Join needs a body to join to.");
      std::vector<Body> all = targets;
      all.push_back(tool);
      auto r = unite(all, options);
      if (core::isError(r)) return core::errorOf(r);
      return std::vector<TracedBody>{std::move(core::valueOf(r))};
    }
    case ToolOperation::Cut:
      if (targets.empty()) return refused("Cut needs a body to cut.");
      return perTarget(tool, targets, options, true);
    case ToolOperation::Intersect:
      if (targets.empty()) return refused("Intersect needs a body to intersect with.");
      return perTarget(tool, targets, options, false);
    // An operation outside the three gives an empty list, not an error.
    default: return std::vector<TracedBody>{};
  }
}

core::Result<bool> touches(const Body& tool, const Body& candidate, ToolOperation operation,
                           const BooleanOptions& options) {
  // An empty tool or candidate never touches, and no boolean is run for it.
  if (tool.isEmpty() || candidate.isEmpty()) return false;
  if (operation == ToolOperation::Join) {
    auto r = unite({candidate, tool}, options);
    if (core::isError(r)) return core::errorOf(r);
    // Uniting merges solids that touch, so fewer solids than the two bodies held together means
    // contact. Example: one solid each, united into one, gives 1 < 2.
    return core::valueOf(r).body.solidCount() < candidate.solidCount() + tool.solidCount();
  }
  auto r = intersect({candidate, tool}, options);
  if (core::isError(r)) return core::errorOf(r);
  const Body& common = core::valueOf(r).body;
  // For Cut and Intersect, contact means the common part is not empty and holds at least one
  // solid.
  return !common.isEmpty() && common.solidCount() >= 1;
}

}  // namespace

core::Result<std::vector<TracedBody>> combineWithTargets(const Body& tool, ToolOperation operation,
                                                         const std::vector<Body>& targets,
                                                         const BooleanOptions& options) {
  return occt::guarded<std::vector<TracedBody>>(kProfileFeatureWord, [&] { return combined(tool, operation, targets, options); });
}

core::Result<bool> toolTouches(const Body& tool, const Body& candidate, ToolOperation operation,
                               const BooleanOptions& options) {
  return occt::guarded<bool>(kProfileFeatureWord, [&] { return touches(tool, candidate, operation, options); });
}

}  // namespace torv::geom
