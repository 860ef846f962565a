// A boolean between bodies that already exist: the target goes on, the
// tools are used up unless kept.

#include <string>
#include <utility>
#include <vector>

#include "edited_results.hpp"
#include "sweep_common.hpp"
#include "torv/features/body_operations.hpp"
#include "torv/geom/boolean.hpp"

namespace torv::kest::features {
namespace {

using detail::bodyLabel;
using detail::labelOf;
using detail::refused;
using model::RegenContext;

// An error from the lookup passes through. An empty list is refused as not set.
core::Result<std::vector<RegenContext::InputBody>> givenBodies(RegenContext& context, std::string_view key) {
  auto bodies = context.inputBodies(key);
  if (core::isError(bodies)) return core::errorOf(bodies);
  if (core::valueOf(bodies).empty()) return refused(context, labelOf(context, key) + " is not set");
  return bodies;
}

// No fuzzy tolerance and no progress: a combine runs to its end.
core::Result<geom::BooleanResult> combined(const std::string& operation, const std::vector<geom::Body>& bodies) {
  // Default options: no fuzzy tolerance and no progress reporting.
  const geom::BooleanOptions options{};
  if (operation == "cut") {
    // Cut takes every body after the first away from the first. The tools are copied into a new
    // vector.
    return geom::subtract(bodies.front(), std::vector<geom::Body>(bodies.begin() + 1, bodies.end()), options);
  }
  if (operation == "intersect") return geom::intersect(bodies, options);
  // Any operation text other than cut or intersect unites all the bodies, as Join does.
  return geom::unite(bodies, options);
}

// With Keep tools set, nothing is removed. Otherwise tools are removed in order, and the first
// failure stops the rest.
core::Result<bool> removeTools(RegenContext& context, const std::vector<RegenContext::InputBody>& tools) {
  if (context.flag("keep_tools")) return true;
  for (const RegenContext::InputBody& tool : tools) {
    auto removed = context.removeBody(tool.id);
    if (core::isError(removed)) return removed;
  }
  return true;
}

}  // namespace

core::Result<bool> computeCombine(RegenContext& context) {
  auto targetFound = givenBodies(context, "target");
  if (core::isError(targetFound)) return core::errorOf(targetFound);
  auto toolsFound = givenBodies(context, "tools");
  if (core::isError(toolsFound)) return core::errorOf(toolsFound);
  // Only the first target body is used.
  const RegenContext::InputBody& target = core::valueOf(targetFound).front();
  const std::vector<RegenContext::InputBody>& tools = core::valueOf(toolsFound);
  // A body given as both target and tool is refused, since it would also be removed as a tool.
  for (const RegenContext::InputBody& tool : tools) {
    if (tool.id == target.id) return refused(context, bodyLabel(context, target.id) + " is both the target and a tool");
  }
  const std::string operation = context.choice("operation");

  // The target goes first, so `bodies.front()` is the target in `combined`. The pointers in
  // `inputs` point into the found lists, which outlive carryNaming.
  std::vector<geom::Body> bodies{target.shape};
  std::vector<model::NamedInput> inputs{{&target.shape, &target.naming}};
  for (const RegenContext::InputBody& tool : tools) {
    bodies.push_back(tool.shape);
    inputs.push_back({&tool.shape, &tool.naming});
  }
  auto done = combined(operation, bodies);
  if (core::isError(done)) return detail::editRefusal(context, core::errorOf(done), "the bodies cannot be combined");
  geom::BooleanResult& result = core::valueOf(done);

  // An empty intersection is refused. An empty join or cut warns, removes the target and still
  // removes the tools.
  if (result.body.isEmpty()) {
    if (operation == "intersect") return refused(context, "the bodies have nothing in common");
    context.warn(bodyLabel(context, target.id) + " is cut away entirely");
    auto removed = context.removeBody(target.id);
    if (core::isError(removed)) return removed;
    return removeTools(context, tools);
  }
  if (!result.body.isValid()) return refused(context, "the result is not a valid body");
  // Naming is carried through the boolean's history from the target and every tool.
  model::Naming naming = model::carryNaming(context.feature().id, operation, result.history, inputs, result.body);
  // The target keeps its id, and the combined shape replaces it.
  auto written = context.modifyBody(target.id, std::move(result.body), std::move(naming));
  if (core::isError(written)) return written;
  return removeTools(context, tools);
}

model::FeatureType combineType() {
  model::FeatureType t;
  t.key = "combine";
  t.label = "Combine";
  t.description = "A body joined with, cut by or intersected with other bodies.";
  t.inputs.push_back(
      model::objectInput("target", "Target", {model::ObjectKind::body}).withHelp("The body that goes on."));
  t.inputs.push_back(model::objectInput("tools", "Tools", {model::ObjectKind::body})
                         .asMany()
                         .withHelp("The bodies joined to it, cut from it or intersected with it."));
  t.inputs.push_back(
      model::choiceInput("operation", "Operation", {{"join", "Join"}, {"cut", "Cut"}, {"intersect", "Intersect"}}, "")
          .withHelp("What the tools do to the target: added to it, taken from it, or what they have in common."));
  t.inputs.push_back(model::flagInput("keep_tools", "Keep tools", false)
                         .withHelp("The tools stay as bodies; otherwise they are used up."));
  t.compute = computeCombine;
  return t;
}

}  // namespace torv::kest::features
