// The step every sketch-based feature ends with: its finished tool becomes a
// new body, or is joined to, cut from or intersected with the target bodies.

#include <utility>

#include "sweep_common.hpp"
#include "torv/geom/profile_feature.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::features::detail {
namespace {

using model::BodyId;
using model::RegenContext;

// Maps by underlying value, so geom::ToolOperation must give 0 to 3 the same meanings as
// Operation: new body, join, cut, intersect.
geom::ToolOperation geomOperation(Operation operation) { return static_cast<geom::ToolOperation>(operation); }

// With "this assembly only" set, a body stored in another component than the
// feature's is never changed in place: its new shape stands in for it here.
bool changedHereOnly(const RegenContext& context, bool assemblyOnly, BodyId id) {
  // A body missing from the stored design, such as one made earlier in this regeneration, is never
  // treated as here-only, so it is changed in place.
  if (!assemblyOnly) return false;
  const model::DesignBody* stored = context.design().findBody(id);
  return stored && stored->component != context.feature().component;
}

// Keeps the targets the tool meets. False in the value when the regeneration
// was cancelled meanwhile.
core::Result<bool> keepTargetsMet(RegenContext& context, Operation operation, Targets& targets, const Tool& tool,
                                  const geom::BooleanOptions& options) {
  std::vector<RegenContext::InputBody> met;
  // Targets are tested in order, and the ones met keep that order. A kernel error returns at once.
  // A cancellation returns false and leaves targets.bodies untouched.
  for (RegenContext::InputBody& target : targets.bodies) {
    auto meets = geom::toolTouches(tool.body, target.shape, geomOperation(operation), options);
    if (core::isError(meets)) return fromKernel(context, core::errorOf(meets));
    if (context.cancelled()) return false;
    if (core::valueOf(meets)) met.push_back(std::move(target));
  }
  // The list is replaced only after every target has been tested.
  targets.bodies = std::move(met);
  return true;
}

// The result written onto the target's id, or in this assembly only.
core::Result<bool> writeOnto(RegenContext& context, BodyId target, bool hereOnly, geom::Body shape,
                             model::Naming naming) {
  if (!hereOnly) return context.modifyBody(target, std::move(shape), std::move(naming));
  // replaceInAssembly's own value is dropped, and success is reported as true.
  auto made = context.replaceInAssembly(target, std::move(shape), std::move(naming));
  if (core::isError(made)) return core::errorOf(made);
  return true;
}

core::Result<bool> writeJoin(RegenContext& context, const Targets& targets, const Tool& tool, bool assemblyOnly,
                             geom::TracedBody joined) {
  // Checked before naming so that nothing is written for an empty or invalid join.
  if (joined.body.isEmpty() || !joined.body.isValid()) return refused(context, "the result is not a valid body");
  std::vector<model::NamedInput> inputs;
  for (const RegenContext::InputBody& target : targets.bodies) inputs.push_back({&target.shape, &target.naming});
  inputs.push_back({&tool.body, &tool.naming});
  // Face names are carried over from every target in order, then from the tool.
  model::Naming naming = model::carryNaming(context.feature().id, "join", joined.history, inputs, joined.body);
  // The first target takes the joined body and the rest are removed. applyTool has made sure
  // targets is not empty and that only this first one may be here-only.
  const BodyId first = targets.bodies.front().id;
  auto written = writeOnto(context, first, changedHereOnly(context, assemblyOnly, first), std::move(joined.body),
                           std::move(naming));
  if (core::isError(written)) return written;
  // A failure removing a later target returns with the first target already written.
  for (std::size_t i = 1; i < targets.bodies.size(); ++i) {
    auto removed = context.removeBody(targets.bodies[i].id);
    if (core::isError(removed)) return removed;
  }
  return true;
}

// One target of a cut or an intersect with what is left of it.
core::Result<bool> writeCutOrIntersect(RegenContext& context, Operation operation,
                                       const RegenContext::InputBody& target, const Tool& tool, bool hereOnly,
                                       geom::TracedBody left) {
  const bool cut = operation == Operation::cut;
  // A non-empty remainder is checked for validity, renamed from the target and the tool, then
  // written onto the target's id.
  if (!left.body.isEmpty()) {
    if (!left.body.isValid()) {
      return refused(context, "what is left of " + bodyLabel(context, target.id) + " is not a valid body");
    }
    model::Naming naming = model::carryNaming(context.feature().id, cut ? "cut" : "intersect", left.history,
                                              {{&target.shape, &target.naming}, {&tool.body, &tool.naming}}, left.body);
    return writeOnto(context, target.id, hereOnly, std::move(left.body), std::move(naming));
  }
  // An empty remainder is refused for an intersect. For a cut it removes the target with a
  // warning, unless the target is here-only, where removal is refused.
  if (!cut) return refused(context, "it has nothing in common with " + bodyLabel(context, target.id));
  if (hereOnly) {
    return refused(context, "it cuts " + bodyLabel(context, target.id) +
                                " away entirely: this assembly only keeps what is left of it");
  }
  context.warn(bodyLabel(context, target.id) + " is cut away entirely");
  return context.removeBody(target.id);
}

core::Result<bool> addNewBody(RegenContext& context, Tool tool) {
  // The new body gets an empty name. addBody's result is not checked, and true is returned.
  context.addBody(std::move(tool.body), std::move(tool.naming), "");
  return true;
}

}  // namespace

std::vector<model::FeatureInput> operationInputs() {
  using model::FeatureInput;
  // "new_component" is offered here, but operationOf reads it as a new body, the same as an unset
  // choice.
  FeatureInput operation = model::choiceInput("operation", "Operation",
                                              {{"new_body", "New body"},
                                               {"join", "Join"},
                                               {"cut", "Cut"},
                                               {"intersect", "Intersect"},
                                               {"new_component", "New component"}},
                                              "")
                               .withHelp("What is done with the swept volume.");
  FeatureInput bodies =
      model::objectInput("bodies", "Bodies", {model::ObjectKind::body})
          .asOptional()
          .asMany()
          .withHelp(
              "The bodies joined to, cut or intersected. Unset: every body of the component the swept volume "
              "meets.");
  FeatureInput assemblyOnly =
      model::flagInput("assembly_only", "This assembly only", false)
          .withHelp(
              "Bodies of components placed in this one are changed here only: the component itself (and its "
              "file) stays as it is, and is shown changed where it is placed in this component.");
  return {std::move(operation), std::move(bodies), std::move(assemblyOnly)};
}

// Any other string, including the empty default and "new_component", gives newBody.
Operation operationOf(const RegenContext& context) {
  const std::string chosen = context.choice("operation");
  if (chosen == "join") return Operation::join;
  if (chosen == "cut") return Operation::cut;
  if (chosen == "intersect") return Operation::intersect;
  return Operation::newBody;
}

core::Result<Targets> targetsOf(RegenContext& context) {
  Targets targets;
  // `given` depends on the stored ids, not on the lookups. When any id is stored, a failing lookup
  // returns its error and there is no fallback to the component.
  targets.given = !context.ids("bodies").empty();
  if (targets.given) {
    auto given = context.inputBodies("bodies");
    if (core::isError(given)) return core::errorOf(given);
    targets.bodies = std::move(core::valueOf(given));
    return targets;
  }
  // Falling back, every body of the feature's component is a target. A body without both a current
  // shape and a naming is skipped.
  for (BodyId id : context.componentBodies(context.feature().component)) {
    const geom::Body* shape = context.currentBody(id);
    const model::Naming* naming = context.currentNaming(id);
    if (shape && naming) targets.bodies.push_back({id, *shape, *naming});
  }
  return targets;
}

// Copies the shapes in target order, so the kernel's results line up with targets by index.
std::vector<geom::Body> targetBodies(const Targets& targets) {
  std::vector<geom::Body> bodies;
  bodies.reserve(targets.bodies.size());
  for (const RegenContext::InputBody& target : targets.bodies) bodies.push_back(target.shape);
  return bodies;
}

core::Result<bool> applyTool(RegenContext& context, Operation operation, Targets targets, Tool tool,
                             const geom::BooleanOptions& options) {
  // A regeneration already cancelled returns true with nothing changed.
  if (context.cancelled()) return true;
  if (operation == Operation::newBody) return addNewBody(context, std::move(tool));
  // Only the fallback targets are narrowed to those the tool meets. Given bodies are all kept.
  if (!targets.given) {
    auto kept = keepTargetsMet(context, operation, targets, tool, options);
    if (core::isError(kept)) return kept;
    if (!core::valueOf(kept)) return true;  // cancelled: nothing changes
  }
  // With no target left, cut and intersect are refused. A join falls back to a new body with a
  // warning.
  if (targets.bodies.empty()) {
    if (operation == Operation::cut) return refused(context, "it meets no body to cut");
    if (operation == Operation::intersect) return refused(context, "it meets no body to intersect with");
    context.warn("it touches no body to join: it is a body of its own");
    return addNewBody(context, std::move(tool));
  }
  const bool assemblyOnly = context.flag("assembly_only");
  // The loop starts at 1 because the first target receives the join and may be here-only. Any
  // later target would be removed, which a here-only body cannot be.
  if (operation == Operation::join) {
    for (std::size_t i = 1; i < targets.bodies.size(); ++i) {
      if (!changedHereOnly(context, assemblyOnly, targets.bodies[i].id)) continue;
      return refused(context, "joining this assembly only, " + bodyLabel(context, targets.bodies[i].id) +
                                  " cannot be used up: give it first, or join it alone");
    }
  }
  auto results = geom::combineWithTargets(tool.body, geomOperation(operation), targetBodies(targets), options);
  if (core::isError(results)) return fromKernel(context, core::errorOf(results));
  std::vector<geom::TracedBody>& made = core::valueOf(results);
  if (operation == Operation::join) {
    if (made.empty()) return refused(context, "the result is not a valid body");
    return writeJoin(context, targets, tool, assemblyOnly, std::move(made.front()));
  }
  // Results are paired with targets by index, up to the shorter of the two lists. An error stops
  // the loop with the earlier targets already written.
  for (std::size_t i = 0; i < targets.bodies.size() && i < made.size(); ++i) {
    const RegenContext::InputBody& target = targets.bodies[i];
    auto written = writeCutOrIntersect(context, operation, target, tool,
                                       changedHereOnly(context, assemblyOnly, target.id), std::move(made[i]));
    if (core::isError(written)) return written;
  }
  return true;
}

}  // namespace torv::kest::features::detail
