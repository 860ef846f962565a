/*
 * Folds the outcomes of finished regeneration passes back into the design on one thread. Outcomes
 * from all passes are sorted by timeline index. New bodies then get real ids from the design's
 * counter in that order, every outcome's result is rewritten from temporary to real ids, and the
 * passes' final body states are combined with the unworked ones. New bodies are added before
 * outcomes are applied. Last, every design body takes its shape and naming from the combined
 * states, or empty ones when it has none.
 */
#include "regen_merge.hpp"

#include <algorithm>
#include <unordered_map>

#include "torv/model/design.hpp"

namespace torv::kest::model::detail {
namespace {

using RealIds = std::unordered_map<std::uint64_t, std::uint64_t>;

// Keeps the pass next to its outcome, since newBodies and the body map live in the pass.
struct Merged {
  RegenPass* pass;
  FeatureOutcome* outcome;
};

// Ids from kFirstTemporaryId up were handed out by a pass, and lower ones are design ids.
bool isTemporary(std::uint64_t id) { return id >= kFirstTemporaryId; }

std::vector<Merged> outcomesInTimelineOrder(Passes& passes) {
  std::vector<Merged> all;
  for (auto& pass : passes)
    for (FeatureOutcome& o : pass->outcomes) all.push_back({pass.get(), &o});
  std::sort(all.begin(), all.end(), [](const Merged& a, const Merged& b) { return a.outcome->index < b.outcome->index; });
  return all;
}

// Real ids from the design's counter in timeline order, whichever worker
// finished first; the new bodies to add, in that order.
std::vector<NewBody> giveRealIds(Design& design, const std::vector<Merged>& merged, RealIds& real) {
  // Indices into each pass's newBodies, grouped by creating feature in creation order. Walking
  // outcomes in timeline order makes the numbering independent of worker timing: if pass A made t1
  // for feature 2 and pass B made t2 for feature 1, t2 gets the lower real id.
  std::unordered_map<RegenPass*, std::unordered_map<FeatureId, std::vector<std::size_t>>> byFeature;
  for (const Merged& m : merged) byFeature.try_emplace(m.pass);
  for (auto& [pass, index] : byFeature)
    for (std::size_t i = 0; i < pass->newBodies.size(); ++i) index[pass->newBodies[i].feature].push_back(i);
  std::vector<NewBody> added;
  for (const Merged& m : merged) {
    auto made = byFeature[m.pass].find(m.outcome->feature);
    if (made == byFeature[m.pass].end()) continue;
    for (std::size_t i : made->second) {
      NewBody& n = m.pass->newBodies[i];
      const std::uint64_t id = design.ids.nextId();
      real.emplace(n.id.value, id);
      // The pass's own newBodies entry is renumbered too, and the copy in added carries the real
      // id.
      n.id = BodyId(id);
      added.push_back(n);
    }
  }
  return added;
}

// A temporary id without a real one stays as it is.
void renumber(BodyId& id, const RealIds& real) {
  if (!isTemporary(id.value)) return;
  if (auto found = real.find(id.value); found != real.end()) id = BodyId(found->second);
}

void renumberResult(FeatureResult& r, const RealIds& real) {
  for (BodyId& id : r.created) renumber(id, real);
  for (MadeBody& m : r.writes) renumber(m.id, real);
  for (AssemblyReplacement& a : r.replaces) {
    renumber(a.body, real);
    renumber(a.replaced, real);
  }
  for (BodyId& id : r.reads) renumber(id, real);
  // A read still holding a temporary id names a body that got no real id, so it is dropped.
  std::erase_if(r.reads, [](BodyId id) { return isTemporary(id.value); });
}

// Starts from the unworked states, and later passes overwrite earlier ones for the same id. States
// are moved out of the passes' body maps. A temporary body with no real id is left out.
std::map<BodyId, BodyState> finalStates(Passes& passes, std::map<BodyId, BodyState> states, const RealIds& real) {
  for (auto& pass : passes)
    for (auto& [id, state] : pass->bodies) {
      BodyId at = id;
      if (isTemporary(at.value)) {
        auto found = real.find(at.value);
        if (found == real.end()) continue;
        at = BodyId(found->second);
      }
      states.insert_or_assign(at, std::move(state));
    }
  return states;
}

std::string unusedBodyName(const Design& design, ComponentId component) {
  // Tries Body1, Body2, and so on, and takes the first name no body of the same component has.
  for (int n = 1;; ++n) {
    std::string name = "Body" + std::to_string(n);
    if (std::none_of(design.bodies.begin(), design.bodies.end(),
                     [&](const DesignBody& b) { return b.component == component && b.name == name; }))
      return name;
  }
}

void addNewBodies(Design& design, const std::vector<NewBody>& added) {
  for (const NewBody& n : added) {
    Component* c = design.findComponent(n.component);
    // A new body whose component is not in the design is skipped.
    if (!c) continue;
    DesignBody b;
    b.id = n.id;
    b.component = n.component;
    b.name = n.name.empty() ? unusedBodyName(design, n.component) : n.name;
    b.createdBy = n.feature;
    design.kinds.emplace(n.id.value, ObjectKind::body);
    design.bodies.push_back(std::move(b));
    c->bodies.push_back(n.id);
  }
}

void dropBodies(Design& design, const Feature& f, const std::vector<BodyId>& dropped) {
  for (BodyId id : dropped) {
    auto at = std::find_if(design.bodies.begin(), design.bodies.end(), [&](const DesignBody& b) { return b.id == id; });
    // Only bodies this feature created are taken out of the component, the id registry and the
    // body list, and any other ids are ignored.
    if (at == design.bodies.end() || at->createdBy != f.id) continue;
    if (Component* c = design.findComponent(at->component)) std::erase(c->bodies, id);
    design.forgetId(id.value);
    design.bodies.erase(at);
  }
}

// Entities a pattern refresh made under temporary ids get real ones.
std::shared_ptr<const sketch::Sketch> withRealEntityIds(Design& design, const sketch::Sketch& solved,
                                                        std::vector<SketchPattern>& patterns) {
  // The solved sketch is copied only when the first temporary entity id turns up. With none, null
  // is returned and the caller keeps its sketch. Each temporary id is renumbered in both the copy
  // and the pattern instance.
  std::shared_ptr<sketch::Sketch> copy;
  for (SketchPattern& p : patterns)
    for (std::vector<std::uint64_t>& instance : p.made)
      for (std::uint64_t& entity : instance) {
        if (!isTemporary(entity)) continue;
        if (!copy) copy = std::make_shared<sketch::Sketch>(solved);
        const std::uint64_t id = design.ids.nextId();
        copy->renumberEntity(entity, id);
        entity = id;
      }
  return copy;
}

void applyOutcome(Design& design, Feature& f, FeatureOutcome& o) {
  dropBodies(design, f, o.dropped);
  f.health = o.health;
  f.message = std::move(o.message);
  if (o.sketch && o.patterns)
    if (auto renamed = withRealEntityIds(design, *o.sketch, *o.patterns)) o.sketch = std::move(renamed);
  if (o.sketch) f.sketch = o.sketch;
  if (o.plane) f.frame = o.plane;
  if (o.patterns) f.patterns = std::move(*o.patterns);
  // Outputs are the created ids, then the written ids not already listed: created [5] with writes
  // [5, 2] gives [5, 2].
  f.outputs.clear();
  for (BodyId id : o.result.created) f.outputs.push_back(id.value);
  for (const MadeBody& m : o.result.writes)
    if (std::find(f.outputs.begin(), f.outputs.end(), m.id.value) == f.outputs.end()) f.outputs.push_back(m.id.value);
  // The result is moved into the cache, so the outcome is spent afterwards.
  design.cache.insert_or_assign(f.id, std::move(o.result));
}

}  // namespace

void mergeOutcomes(Design& design, Passes& passes, std::map<BodyId, BodyState> unworked, RegenReport& report) {
  report.workItems = static_cast<std::uint32_t>(passes.size());
  const std::vector<Merged> merged = outcomesInTimelineOrder(passes);
  RealIds real;
  const std::vector<NewBody> added = giveRealIds(design, merged, real);
  for (const Merged& m : merged) {
    renumberResult(m.outcome->result, real);
    report.recomputed.push_back(m.outcome->feature);
  }
  std::map<BodyId, BodyState> states = finalStates(passes, std::move(unworked), real);
  addNewBodies(design, added);
  for (const Merged& m : merged) applyOutcome(design, design.features[m.outcome->index], *m.outcome);
  // A body with no final state, such as a removed one, gets an empty shape and naming.
  for (DesignBody& b : design.bodies) {
    auto state = states.find(b.id);
    b.shape = state == states.end() ? geom::Body() : std::move(state->second.shape);
    b.naming = state == states.end() ? Naming() : std::move(state->second.naming);
  }
  // Counts every feature's health, not only the recomputed ones.
  for (const Feature& f : design.features) {
    if (f.health == FeatureHealth::error) ++report.errors;
    if (f.health == FeatureHealth::warning) ++report.warnings;
  }
}

}  // namespace torv::kest::model::detail
