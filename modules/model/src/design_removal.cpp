/*
 * Removes an occurrence from the assembly and cascades to what it leaves unplaced.
 * removeOccurrence detaches the occurrence from its parent component. If the placed component then
 * has no occurrences left, deleteComponentTree deletes it and, through a stack, every component
 * below it that loses its last occurrence. Otherwise the component's remaining occurrences are
 * renumbered. Every removed id is forgotten and appended to the list returned to the caller, and
 * purgeRelations runs last.
 */
#include <algorithm>

#include "torv/model/design.hpp"

// Taking occurrences out of the assembly and deleting what that leaves
// unplaced. Inside the deletion nothing fails: ids that name nothing any
// more are passed over.
namespace torv::kest::model {
namespace {

using core::refused;

// Removes the first record whose id matches; an absent id leaves the vector unchanged.
template <class Record, class IdType>
void eraseRecord(std::vector<Record>& records, IdType id) {
  auto at = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.id == id; });
  if (at != records.end()) records.erase(at);
}

}  // namespace

core::Result<std::vector<std::uint64_t>> Design::removeOccurrence(OccurrenceId id) {
  const Occurrence* o = findOccurrence(id);
  if (!o) return refused("no such occurrence");
  // Copied out because o points into occurrences, which is erased two lines below.
  const ComponentId parent = o->parent, placed = o->component;
  // The returned list always starts with the occurrence's own id.
  std::vector<std::uint64_t> removed{id.value};
  forgetId(id.value);
  if (Component* p = findComponent(parent)) std::erase(p->occurrences, id);
  eraseRecord(occurrences, id);
  if (occurrencesOf(placed).empty())
    deleteComponentTree(placed, removed);
  else
    renumberOccurrences(placed);
  purgeRelations();
  return removed;
}

void Design::deleteComponentTree(ComponentId id, std::vector<std::uint64_t>& removed) {
  // An explicit stack replaces recursion; a component already gone when popped is skipped.
  std::vector<ComponentId> stack{id};
  while (!stack.empty()) {
    const ComponentId j = stack.back();
    stack.pop_back();
    const Component* found = findComponent(j);
    if (!found) continue;
    // A copy is walked because the loops below change the design's records while iterating this
    // component's lists.
    const Component held = *found;

    for (BodyId b : held.bodies) {
      DesignBody* body = findBody(b);
      const Feature* maker = body && body->createdBy ? feature(body->createdBy) : nullptr;
      // A body whose creating feature lives in another, still existing component is handed to that
      // component instead of being deleted.
      Component* keeper = maker && maker->component != j ? findComponent(maker->component) : nullptr;
      if (keeper) {
        // Made here by a feature of another component: it stays that feature's.
        body->component = keeper->id;
        keeper->bodies.push_back(b);
        continue;
      }
      removed.push_back(b.value);
      forgetId(b.value);
      eraseRecord(bodies, b);
    }

    for (OccurrenceId q : held.occurrences) {
      const Occurrence* inner = findOccurrence(q);
      if (!inner) continue;
      const ComponentId below = inner->component;
      removed.push_back(q.value);
      forgetId(q.value);
      eraseRecord(occurrences, q);
      // The inner component is queued for deletion only when this was its last occurrence.
      if (occurrencesOf(below).empty())
        stack.push_back(below);
      else
        renumberOccurrences(below);
    }

    // A copy is walked because eraseRecord removes features during the loop.
    const std::vector<Feature> timeline = features;
    for (const Feature& f : timeline) {
      if (f.component != j) continue;
      // Input values holding the alternative at index 1 are treated as parameter ids.
      for (const auto& [key, value] : f.inputs)
        if (const std::uint64_t* parameter = std::get_if<1>(&value))
          (void)parameters.remove(*parameter, {});  // one that others read stays
      removed.push_back(f.id.value);
      forgetId(f.id.value);
      // Bodies the feature wrote into the cache are marked stale before the cache entry is erased.
      if (auto entry = cache.find(f.id); entry != cache.end()) {
        std::vector<BodyId> made;
        for (const MadeBody& m : entry->second.writes) made.push_back(m.id);
        markStale(made);
        cache.erase(f.id);
      }
      eraseRecord(features, f.id);
      tidyGroups(FeatureId());
    }

    // Origin ids are reported and forgotten, but no records are erased for them here.
    for (std::uint64_t origin : held.origin) {
      removed.push_back(origin);
      forgetId(origin);
    }
    removed.push_back(j.value);
    forgetId(j.value);
    eraseRecord(components, j);
  }
}

}  // namespace torv::kest::model
