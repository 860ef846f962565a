#include <algorithm>

#include "torv/model/design.hpp"

// Which of a component's bodies stand at one placed occurrence, where
// features of an assembly may have replaced some of them at that place only.
namespace torv::kest::model {
namespace {

bool countsForAssembly(FeatureHealth h) { return h == FeatureHealth::ok || h == FeatureHealth::warning; }

// Whether the replacement's path ends the placed path, starting in the
// replacement's component.
bool replacesHere(const Design& design, const AssemblyReplacement& r, const std::vector<OccurrenceId>& placedPath,
                  ComponentId context) {
  const std::size_t n = r.path.size(), m = placedPath.size();
  if (n > m || !std::equal(r.path.begin(), r.path.end(), placedPath.end() - static_cast<std::ptrdiff_t>(n)))
    return false;
  if (n == m) return context == r.component;
  const Occurrence* above = design.findOccurrence(placedPath[m - n - 1]);
  return above && above->component == r.component;
}

}  // namespace

std::vector<AssemblyReplacement> Design::assemblyReplacements() const {
  std::vector<AssemblyReplacement> found;
  for (const Feature& f : features) {
    if (!countsForAssembly(f.health)) continue;
    auto entry = cache.find(f.id);
    if (entry == cache.end()) continue;
    for (const AssemblyReplacement& r : entry->second.replaces) {
      const DesignBody* replacing = findBody(r.body);
      if (!replacing || replacing->shape.isEmpty()) continue;
      found.push_back(r);
      found.back().component = f.component;
    }
  }
  return found;
}

std::vector<BodyId> Design::bodiesAt(const PlacedOccurrence& placed, ComponentId context) const {
  const Component* c = findComponent(placed.component);
  if (!c) return {};
  const ComponentId from = context ? context : root;
  const std::vector<AssemblyReplacement> replacements = assemblyReplacements();
  std::vector<BodyId> shown;
  for (BodyId id : c->bodies) {
    const DesignBody* b = findBody(id);
    if (!b || b->shape.isEmpty()) continue;
    const bool replaced = std::any_of(replacements.begin(), replacements.end(), [&](const AssemblyReplacement& r) {
      return r.replaced == id && replacesHere(*this, r, placed.path, from);
    });
    if (!replaced) shown.push_back(id);
  }
  return shown;
}

}  // namespace torv::kest::model
