/*
 * RegenPass holds one work item's working state: its body map, the pending result, body states
 * saved before commits, new bodies with temporary ids, and the repetition transform. These methods
 * maintain that state for RegenContext. Lookups prefer the pass's own outcomes over the design's
 * cache. Body access across components raises the shared stop flag when the pass serves one
 * component.
 */
#include "torv/model/regen_pass.hpp"

#include <algorithm>

#include "torv/model/design.hpp"

namespace torv::kest::model {

const FeatureResult* RegenPass::latestResult(FeatureId id) const {
  // An outcome of this pass overrides the design's cache, so a feature recomputed earlier in the
  // pass is seen with its fresh result.
  for (const FeatureOutcome& o : outcomes)
    if (o.feature == id) return &o.result;
  auto stored = design.cache.find(id);
  return stored == design.cache.end() ? nullptr : &stored->second;
}

bool RegenPass::cancelled() const {
  // The shared stop comes first, then the options' cancel callback if one is set.
  if (shared.stop.load()) return true;
  return options.cancel && options.cancel();
}

ComponentId RegenPass::componentOfBody(BodyId id) const {
  // Design bodies first, then this pass's new bodies; unknown ids give a default ComponentId.
  if (const DesignBody* b = design.findBody(id)) return b->component;
  for (const NewBody& n : newBodies)
    if (n.id == id) return n.component;
  return {};
}

void RegenPass::applyChanges(const std::vector<MadeBody>& changes) {
  for (const MadeBody& m : changes) {
    // An empty shape means removal; otherwise the entry is created when missing.
    if (m.shape.isEmpty()) {
      bodies.erase(m.id);
    } else {
      BodyState& state = bodies[m.id];
      state.shape = m.shape;
      state.naming = m.naming;
    }
  }
}

void RegenPass::restoreBefore() {
  for (auto& [id, state] : before) {
    if (state)
      bodies.insert_or_assign(id, std::move(*state));
    else
      bodies.erase(id);
  }
  // Cleared so the next commit round saves states afresh.
  before.clear();
}

void RegenPass::discardChanges(const std::vector<BodyId>& previousCreated) {
  // Only trims newBodies back to newBodiesMark and never grows it, and the body map is left alone.
  newBodies.resize(std::min(newBodies.size(), newBodiesMark));
  result.writes.clear();
  result.replaces.clear();
  result.created = previousCreated;
}

bool RegenPass::bodyExists(BodyId id) const {
  // A pending write decides existence, so an empty pending shape counts as removed even while the
  // body is still in the map.
  for (const MadeBody& m : result.writes)
    if (m.id == id) return !m.shape.isEmpty();
  return bodies.contains(id);
}

void RegenPass::noteBodyAccess(BodyId id) {
  if (!component) return;
  ComponentId owner = componentOfBody(id);
  // An owner of default id, which is an unknown body, does not stop the pass.
  if (owner && owner != component) shared.stop.exchange(true);
}

void RegenPass::noteBodyRead(BodyId id) {
  noteBodyAccess(id);
  if (std::find(result.reads.begin(), result.reads.end(), id) == result.reads.end()) result.reads.push_back(id);
}

void RegenPass::recordChange(BodyId id, geom::Body shape, Naming naming) {
  // A naming whose face count differs from the shape's is replaced by tags numbered by face index
  // under the feature's id. A second write to the same id overwrites the first, keeping one entry
  // per body.
  if (!shape.isEmpty() && naming.faces.size() != static_cast<std::size_t>(shape.faceCount()))
    naming = namingByIndex(numberedTag(feature ? feature->id : FeatureId(), "face"), shape);
  auto same = std::find_if(result.writes.begin(), result.writes.end(), [&](const MadeBody& m) { return m.id == id; });
  if (same != result.writes.end()) {
    same->shape = std::move(shape);
    same->naming = std::move(naming);
  } else {
    result.writes.push_back({id, std::move(shape), std::move(naming)});
  }
}

math::Matrix4 RegenPass::componentTransform(ComponentId id) const {
  // Identity with no feature, no component, or the feature's own component.
  if (!feature || !id || id == feature->component) return math::Matrix4::identity();
  return design.transformBetween(id, feature->component);
}

geom::Body RegenPass::bodyInFeatureFrame(BodyId id, const geom::Body& shape) {
  const math::Matrix4 t = componentTransform(componentOfBody(id));
  if (t.isIdentity()) return shape;
  auto moved = shape.transformed(t);
  if (core::isError(moved)) {
    // Handing the body on where it was would have the feature work on it in
    // the wrong place and succeed; the feature fails instead.
    if (pendingError.empty()) pendingError = label() + ": " + core::errorOf(moved).message;
    return shape;
  }
  // Saved only when the move succeeded, so modifyBody undoes exactly the move that was applied.
  transforms.insert_or_assign(id, t);
  return std::move(core::valueOf(moved));
}

math::Vector3 RegenPass::repeatedPoint(const math::Vector3& point) const {
  // Transforms only while RepetitionScope has set repeating.
  return repeating ? repetition.transformPoint(point) : point;
}

math::Vector3 RegenPass::repeatedDirection(const math::Vector3& direction) const {
  return repeating ? repetition.transformDirection(direction) : direction;
}

std::string RegenPass::describeBody(BodyId id) const {
  if (const DesignBody* b = design.findBody(id)) return core::quoted(b->name);
  for (const NewBody& n : newBodies)
    if (n.id == id) return n.name.empty() ? std::string("a body") : core::quoted(n.name);
  // Fallback for ids neither the design nor this pass knows.
  return "body " + std::to_string(id.value);
}

std::string RegenPass::label() const {
  if (type) return type->label;
  return feature ? feature->type : std::string();
}

}  // namespace torv::kest::model
