/*
 * Decides whether a component can become a design file of its own, reduces a design to one
 * component, and swaps a component's content for bodies taken from another file. externalObjection
 * runs its checks in a fixed order and returns the first problem it finds, in words. makeExternal
 * calls it first and then, in this order, rewrites subshape names held outside the component to
 * the taken bodies' tags and placement, drops the component's features and placements, installs
 * the taken bodies and marks old and new bodies stale. keepOnlyComponent deletes everything
 * outside the component's tree, makes it the root and prunes parameters nothing uses.
 */
#include <algorithm>
#include <random>
#include <unordered_map>

#include "torv/model/design.hpp"

// Turning a component into a design file of its own: whether it can stand
// alone, reducing a copy of the design to it, and replacing its content by a
// link to the file that now holds it.
namespace torv::kest::model {
namespace {

using core::refused;

// Linear search, so each membership check costs the length of the list.
bool isIn(const std::vector<ComponentId>& list, ComponentId id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// The component and all it places at any depth, in the design's order.
std::vector<ComponentId> componentsInside(const Design& design, ComponentId id) {
  std::vector<ComponentId> inside;
  for (ComponentId c : design.componentIds())
    if (design.contains(id, c)) inside.push_back(c);
  return inside;
}

// True when the id names a body or an origin element, the only things inside a component that an
// outside feature may still read once it is a file.
bool isBodyOrOrigin(const Design& design, std::uint64_t id) {
  if (design.findBody(BodyId(id))) return true;
  return design.originOwner(id).has_value();
}

// Owned by the features of the inside components, feature by feature in
// timeline order, each once.
std::vector<std::uint64_t> ownedParameters(const Design& design, const std::vector<ComponentId>& inside) {
  std::vector<std::uint64_t> owned;
  for (const Feature& f : design.features) {
    if (!isIn(inside, f.component)) continue;
    // Deduplicates linearly and keeps the first-seen order.
    for (std::uint64_t p : design.featureParameters(f))
      if (std::find(owned.begin(), owned.end(), p) == owned.end()) owned.push_back(p);
  }
  return owned;
}

// A point through the whole 4x4 matrix, divided by w unless w is 0 or 1.
math::Vector3 homogeneous(const math::Matrix4& t, const math::Vector3& p) {
  // Row r of the matrix applied to (x, y, z, 1).
  auto row = [&](int r) { return t.at(r, 0) * p.x + t.at(r, 1) * p.y + t.at(r, 2) * p.z + t.at(r, 3); };
  const double w = row(3);
  math::Vector3 out{row(0), row(1), row(2)};
  // A w of 0 would divide by zero, so the point is left undivided, and a w of 1 changes nothing.
  // With w = 2, (4, 6, 8) becomes (2, 3, 4).
  if (w != 0 && w != 1) out = {out.x / w, out.y / w, out.z / w};
  return out;
}

// Removes the parameters that can go, pass after pass while one does.
void removeWhereFree(Design& design, std::vector<std::uint64_t> candidates) {
  // A parameter the table refuses to remove stays a candidate and is retried on the next pass,
  // once others may have gone. Ids already gone are dropped from the list. The loop stops after a
  // pass that removes nothing, and every pass that continues shrinks the list.
  for (bool removedOne = true; removedOne && !candidates.empty();) {
    removedOne = false;
    std::erase_if(candidates, [&](std::uint64_t id) {
      if (!design.parameters.findById(id)) return true;
      if (core::isError(design.parameters.remove(id, {}))) return false;
      removedOne = true;
      return true;
    });
  }
}

}  // namespace

// Four draws of 32 bits, each written as 8 lowercase hex digits with the low nibble first, give 32
// characters. For example, 0x1234abcd becomes "dcba4321".
std::string newDesignIdentifier() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device device;
  std::string text;
  for (int draw = 0; draw < 4; ++draw) {
    std::uint32_t bits = static_cast<std::uint32_t>(device());
    for (int i = 0; i < 8; ++i, bits >>= 4) text.push_back(kDigits[bits & 0xF]);
  }
  return text;
}

// Returns nullopt when the component can become a file. Otherwise it returns the first objection
// in this order: missing, root, already external, rolled-back timeline, shared placement, body
// made across the boundary, outside feature writing inside, references across the boundary, and
// parameters used across it.
std::optional<std::string> Design::externalObjection(ComponentId id) const {
  const Component* c = findComponent(id);
  if (!c) return "no such component";
  if (id == root) return "the design itself is a file already";
  const std::string q = core::quoted(c->name);
  if (c->external) return q + " is another design's file already";
  if (marker) return "the timeline is rolled back: roll it to its end first";
  const std::vector<ComponentId> inside = componentsInside(*this, id);

  // A nested component with a placement whose parent is not inside is also placed elsewhere. The
  // component itself is skipped because its own placements are always in outside parents.
  for (ComponentId s : inside) {
    if (s == id) continue;
    for (const Occurrence& o : occurrences)
      if (o.component == s && !isIn(inside, o.parent))
        return core::quoted(findComponent(s)->name) + " is placed outside " + q + " as well";
  }
  // A body with no maker, or whose maker is not found, is skipped. An objection comes only when
  // the body and its maker lie on opposite sides.
  for (const DesignBody& b : bodies) {
    const Feature* maker = b.createdBy ? feature(b.createdBy) : nullptr;
    if (!maker) continue;
    const bool bodyIn = isIn(inside, b.component), makerIn = isIn(inside, maker->component);
    if (bodyIn != makerIn)
      return core::quoted(b.name) + " is made by " + core::quoted(maker->name) + " " +
             (bodyIn ? "outside " : "inside ") + q + ": move it back first";
  }
  // Only features with a cached result are checked, so a feature not yet computed cannot object
  // here.
  for (const Feature& f : features) {
    if (isIn(inside, f.component)) continue;
    auto result = cache.find(f.id);
    if (result == cache.end()) continue;
    for (const MadeBody& w : result->second.writes)
      if (const DesignBody* b = findBody(w.id); b && isIn(inside, b->component))
        return core::quoted(f.name) + " changes " + core::quoted(b->name) + " of " + q +
               ": a file of its own is changed only there";
  }
  // An outside feature may read inside bodies and origin elements but nothing else inside. An
  // inside feature may read nothing outside.
  for (const ComponentReference& r : componentReferences()) {
    const Feature& f = *feature(r.feature);
    const bool featureIn = isIn(inside, f.component), targetIn = isIn(inside, r.component);
    if (!featureIn && targetIn && !isBodyOrOrigin(*this, r.target))
      return core::quoted(f.name) + " uses " + r.what + " of " + q + ": a file of its own shows only its bodies";
    if (featureIn && !targetIn) {
      const Component* other = findComponent(r.component);
      // If the other component is not found, its name is quoted as empty.
      return core::quoted(f.name) + " uses " + r.what + " of " + core::quoted(other ? other->name : "") +
             ": break or replace that reference first";
    }
  }
  // A parameter of the inside features objects when a parameter it does not own reads it, or when
  // a feature outside uses it.
  const std::vector<std::uint64_t> owned = ownedParameters(*this, inside);
  for (std::uint64_t x : owned) {
    const params::Parameter* p = parameters.findById(x);
    if (!p) continue;
    const std::string value = "the value " + p->name + " of " + q;
    for (std::uint64_t reader : parameters.readersOf(x))
      if (std::find(owned.begin(), owned.end(), reader) == owned.end())
        if (const params::Parameter* r = parameters.findById(reader)) return value + " is read by " + r->name;
    for (FeatureId user : featuresReferringTo(x))
      if (const Feature* f = feature(user); f && !isIn(inside, f->component))
        return value + " is used by " + core::quoted(f->name);
  }
  return std::nullopt;
}

// Refuses the root or an unknown id. The order is: cut the component's placements, delete the
// trees outside, set the root, prune parameters, then reset the marker, groups, identifier and
// history.
core::Result<bool> Design::keepOnlyComponent(ComponentId id) {
  if (!findComponent(id) || id == root) return refused("no such component to keep");
  // The component's own placements are cut first, so that no parent deleted next still places it.
  for (OccurrenceId o : occurrencesOf(id)) {
    const Occurrence* placed = findOccurrence(o);
    if (Component* holder = findComponent(placed->parent)) std::erase(holder->occurrences, o);
    forgetId(o.value);
    std::erase_if(occurrences, [&](const Occurrence& q) { return q.id == o; });
  }
  const std::vector<ComponentId> inside = componentsInside(*this, id);
  std::vector<std::uint64_t> removed;
  // Deleting one tree may already have removed c, hence the check.
  for (ComponentId c : componentIds())
    if (!isIn(inside, c) && findComponent(c)) deleteComponentTree(c, removed);
  root = id;

  // Parameters of every feature still in the design count as owned.
  std::vector<std::uint64_t> owned;
  for (const Feature& f : features)
    for (std::uint64_t p : featureParameters(f)) owned.push_back(p);
  // Kept for pruning only when no feature owns the parameter and none refers to it.
  std::vector<std::uint64_t> unread;
  for (const params::Parameter& p : parameters.parameters())
    if (std::find(owned.begin(), owned.end(), p.id) == owned.end() && featuresReferringTo(p.id).empty())
      unread.push_back(p.id);
  removeWhereFree(*this, std::move(unread));

  // An empty marker puts the timeline at its end.
  marker = FeatureId();
  tidyGroups(FeatureId());
  // A fresh identifier keeps the reduced design from sharing the identity of the one it came from.
  identifier = newDesignIdentifier();
  clearHistory();
  return true;
}

// Unknown ids are ignored.
void Design::dropFeature(FeatureId id) {
  const Feature* f = feature(id);
  if (!f) return;
  // This runs while f still points into features. After the erase below it would dangle.
  removeWhereFree(*this, featureParameters(*f));
  if (auto result = cache.find(id); result != cache.end()) {
    std::vector<BodyId> listed;
    for (const MadeBody& w : result->second.writes) listed.push_back(w.id);
    // Bodies the feature wrote are marked stale before its result is dropped.
    markStale(listed);
    cache.erase(id);
  }
  forgetId(id.value);
  std::erase_if(features, [&](const Feature& g) { return g.id == id; });
  tidyGroups(FeatureId());
}

// Visits every subshape name held outside the given components: list-of-names inputs, subshape
// projections and the face looks of outside bodies.
void Design::forEachNameOutside(const std::vector<ComponentId>& inside,
                                const std::function<void(SubshapeName&)>& visit) {
  for (Feature& f : features) {
    if (isIn(inside, f.component)) continue;
    for (auto& [key, value] : f.inputs)
      if (auto* names = std::get_if<std::vector<SubshapeName>>(&value))
        for (SubshapeName& n : *names) visit(n);
    for (SketchProjection& p : f.projections)
      if (p.kind == ProjectionKind::subshape) visit(p.name);
  }
  for (DesignBody& b : bodies)
    if (!isIn(inside, b.component))
      for (FaceLook& look : b.faceLooks) visit(look.face);
}

// Refuses with the objection text when externalObjection finds one.
core::Result<bool> Design::makeExternal(ComponentId id, ExternalLink link, std::vector<ExternalBody> taken) {
  if (auto objection = externalObjection(id)) return refused(*objection);
  const std::vector<ComponentId> inside = componentsInside(*this, id);
  // Taken bodies with no replaces id are left out. If two bodies replace the same body, the later
  // one wins.
  std::unordered_map<std::uint64_t, const ExternalBody*> byReplaced;
  for (const ExternalBody& e : taken)
    if (e.replaces) byReplaced[e.replaces.value] = &e;
  // Names on bodies that nothing replaces stay as they are. The others get the taken body's tag
  // prefix, and their near point is moved by its transform.
  forEachNameOutside(inside, [&](SubshapeName& name) {
    auto found = byReplaced.find(name.body.value);
    if (found == byReplaced.end()) return;
    const ExternalBody& e = *found->second;
    for (TagList& list : name.tags) list = prefixedTags(list, e.tagPrefix);
    if (name.near) name.near = homogeneous(e.transform, *name.near);
  });

  // A copy, because dropFeature erases from features during the loop.
  const std::vector<Feature> timeline = features;
  for (const Feature& f : timeline)
    if (isIn(inside, f.component)) dropFeature(f.id);
  // Copied first, so removing placements cannot disturb the loop. Each result is ignored.
  const std::vector<OccurrenceId> placed = findComponent(id)->occurrences;
  for (OccurrenceId o : placed) (void)removeOccurrence(o);

  // The old bodies are collected before setExternalBodies and the new ones after, so both sets are
  // marked stale.
  std::vector<BodyId> stale = findComponent(id)->bodies;
  setExternalBodies(id, std::move(taken));
  for (BodyId b : findComponent(id)->bodies) stale.push_back(b);
  markStale(stale);
  findComponent(id)->external = std::move(link);
  return true;
}

}  // namespace torv::kest::model
