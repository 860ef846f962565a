/*
 * Works out where each occurrence of a component sits in the design and whether it shows, by
 * walking the component tree down from the root. At each step down, the transform gathered so far
 * is multiplied by the placement of the next occurrence, and its visibility is ANDed with the one
 * gathered so far. placedOccurrences walks the whole tree with an explicit stack, while
 * placedOccurrence follows one given path and checks that each step belongs to the component
 * before it. placementOf chooses which transform an occurrence uses, and componentPlacement and
 * transformBetween are built on the full walk.
 */
#include <algorithm>

#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

// The holder of the next occurrence is the last one on the path; an empty path (the root) gives a
// null id, which placementOf reads as having no holder.
OccurrenceId lastOf(const std::vector<OccurrenceId>& path) { return path.empty() ? OccurrenceId() : path.back(); }

}  // namespace

std::vector<PlacedOccurrence> Design::placedOccurrences() const {
  std::vector<PlacedOccurrence> result;
  PlacedOccurrence top;
  top.component = root;
  std::vector<PlacedOccurrence> stack{top};
  while (!stack.empty()) {
    PlacedOccurrence entry = std::move(stack.back());
    stack.pop_back();
    if (const Component* c = findComponent(entry.component)) {
      // Children are pushed in reverse so that they pop off in the component's own order, which
      // makes the result pre-order: every parent comes before its children.
      for (auto it = c->occurrences.rbegin(); it != c->occurrences.rend(); ++it) {
        const Occurrence* q = findOccurrence(*it);
        // Ids of occurrences no longer in the design are skipped along with everything below them.
        if (!q) continue;
        PlacedOccurrence below;
        below.path = entry.path;
        below.path.push_back(q->id);
        below.component = q->component;
        // For a path [A, B] and a child C, the transform is the one gathered down to B times
        // placementOf(B, C), so B's inner placements can replace C's own.
        below.transform = entry.transform * placementOf(lastOf(entry.path), q->id);
        below.visible = entry.visible && q->visible;
        stack.push_back(std::move(below));
      }
    }
    result.push_back(std::move(entry));
  }
  return result;
}

core::Result<PlacedOccurrence> Design::placedOccurrence(const std::vector<OccurrenceId>& path) const {
  PlacedOccurrence entry;
  entry.component = root;
  for (OccurrenceId id : path) {
    const Occurrence* o = findOccurrence(id);
    // Each step must be placed in the component reached by the step before it, and the first step
    // must be placed in the root; an empty path gives the root entry.
    if (!o || o->parent != entry.component)
      return refused("the occurrences do not lead from the design down to one instance");
    // lastOf is read before the id is pushed, so the holder is the previous occurrence and not the
    // current one.
    entry.transform = entry.transform * placementOf(lastOf(entry.path), id);
    entry.path.push_back(id);
    entry.component = o->component;
    entry.visible = entry.visible && o->visible;
  }
  return entry;
}

math::Matrix4 Design::placementOf(OccurrenceId holder, OccurrenceId occurrence) const {
  const Occurrence* o = findOccurrence(occurrence);
  if (!o) return math::Matrix4::identity();
  // Only a flexible holder's inner list can override, and the first entry naming the occurrence
  // wins.
  if (const Occurrence* h = holder ? findOccurrence(holder) : nullptr; h && h->flexible)
    for (const InnerPlacement& p : h->inner)
      if (p.occurrence == occurrence) return p.transform;
  return o->transform;
}

math::Matrix4 Design::componentPlacement(ComponentId id) const {
  if (!id || id == root) return math::Matrix4::identity();
  // Walk order decides: a component placed several times reports its first instance. A component
  // that is never placed gives identity.
  for (const PlacedOccurrence& p : placedOccurrences())
    if (p.component == id) return p.transform;
  return math::Matrix4::identity();
}

math::Matrix4 Design::transformBetween(ComponentId from, ComponentId to) const {
  if (from == to || !from || !to) return math::Matrix4::identity();
  // Takes coordinates from the space of `from` into world space, then out of world space into the
  // space of `to`.
  return math::inverse(componentPlacement(to)) * componentPlacement(from);
}

}  // namespace torv::kest::model
