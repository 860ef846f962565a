/*
 * Decides whether a design must be regenerated. For each feature it compares the fingerprint
 * stored in the cached result with a fresh one built from the current design. A fingerprint is an
 * ordered list of entries: the parameter values that the feature's inputs, sketch constraints and
 * patterns read, plus the placement, relative to the feature's own component, of each component it
 * reads. markStale works the other way, starting from changed bodies, and resets the health of
 * every feature whose cached result touched them.
 */
#include <algorithm>

#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

FingerprintEntry parameterEntry(const params::ParameterTable& table, std::string name, std::uint64_t id) {
  FingerprintEntry e;
  e.name = std::move(name);
  // A parameter that cannot be found leaves value, dimension and ok at the entry's defaults
  // instead of failing.
  if (const params::Parameter* p = table.findById(id)) {
    e.value = p->value.value;
    e.dimension = p->value.dimension;
    e.ok = !p->error;
  }
  return e;
}

// Twelve entries for the top three rows of the placement, unless they are
// exactly those of the identity.
void addPlacement(std::vector<FingerprintEntry>& out, ComponentId component, const math::Matrix4& t) {
  bool identity = true;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) identity = identity && t.at(r, c) == (r == c ? 1.0 : 0.0);
  // The comparison is exact, so a placement that is off the identity only by rounding still yields
  // all twelve entries.
  if (identity) return;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      FingerprintEntry e;
      // Names take the form "@<component>.<4r+c>"; for example, row 1, column 3 of component 7
      // gives "@7.7".
      e.name = std::string("@").append(std::to_string(component.value)).append(".").append(std::to_string(4 * r + c));
      e.value = t.at(r, c);
      e.ok = true;
      out.push_back(std::move(e));
    }
}

bool sameEntry(const FingerprintEntry& a, const FingerprintEntry& b) {
  return a.name == b.name && a.value == b.value && a.dimension == b.dimension && a.ok == b.ok;
}

template <class List, class Id>
bool holds(const List& list, Id id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

std::vector<FingerprintEntry> inputFingerprint(const Design& design, const Feature& feature) {
  std::vector<FingerprintEntry> out;
  for (const auto& [key, value] : feature.inputs)
    if (auto* id = std::get_if<1>(&value)) out.push_back(parameterEntry(design.parameters, key, *id));
  // Driven constraints, and constraints with no parameter (id 0), add nothing.
  if (feature.sketch)
    for (const sketch::Constraint& c : feature.sketch->constraints)
      if (!c.driven && c.parameter != 0)
        out.push_back(parameterEntry(design.parameters, std::string("#").append(std::to_string(c.id)), c.parameter));
  for (const SketchPattern& p : feature.patterns)
    for (std::uint64_t id : {p.count, p.spacing, p.count2, p.spacing2, p.angle})
      if (id != 0) out.push_back(parameterEntry(design.parameters, std::string("#p").append(std::to_string(id)), id));
  for (ComponentId other : componentsRead(design, feature))
    addPlacement(out, other, design.transformBetween(other, feature.component));
  return out;
}

bool sameFingerprint(const std::vector<FingerprintEntry>& a, const std::vector<FingerprintEntry>& b) {
  // Order and length both count, so the same entries in a different order compare as different.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameEntry);
}

bool Design::needsRegen() const {
  for (const Feature& f : features) {
    // Returns true at the first feature that is uncomputed, that has no computed cache entry, or
    // whose fingerprint has changed.
    if (f.health == FeatureHealth::notComputed) return true;
    auto entry = cache.find(f.id);
    if (entry == cache.end() || !entry->second.computed) return true;
    if (!sameFingerprint(entry->second.fingerprint, inputFingerprint(*this, f))) return true;
  }
  return false;
}

void Design::markStale(const std::vector<BodyId>& list) {
  if (list.empty()) return;
  std::vector<ComponentId> touched;
  // Bodies that findBody cannot resolve still make their readers and writers stale by id, but they
  // add no component.
  for (BodyId id : list)
    if (const DesignBody* b = findBody(id)) touched.push_back(b->component);
  for (Feature& f : features) {
    auto entry = cache.find(f.id);
    if (entry == cache.end()) continue;
    const FeatureResult& r = entry->second;
    // A feature goes stale if its result read or wrote one of the listed bodies, or read every
    // body in a component that holds one.
    bool stale = std::any_of(r.reads.begin(), r.reads.end(), [&](BodyId id) { return holds(list, id); }) ||
                 std::any_of(r.writes.begin(), r.writes.end(), [&](const MadeBody& m) { return holds(list, m.id); }) ||
                 std::any_of(r.readsAllIn.begin(), r.readsAllIn.end(),
                             [&](ComponentId c) { return holds(touched, c); });
    if (stale) {
      f.health = FeatureHealth::notComputed;
      f.message.clear();
    }
  }
}

}  // namespace torv::kest::model
