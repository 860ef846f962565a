/*
 * Works out, from a Design's current contents, how features relate for reordering and deleting.
 * dependsOn collects the features whose ids, sketch entities or made bodies a feature's inputs,
 * projections and cached writes name. dependants inverts that over the whole timeline and follows
 * parameter reads transitively. featureParameters, featuresUsingParameter and removeParameter link
 * features to the parameter table, and worksOn and bodiesUsedUp read a feature's inputs and cached
 * result to answer body questions.
 */
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "torv/model/design.hpp"
#include "torv/model/subshape_name.hpp"

// The relations between features that guard reordering and deleting: what a
// feature uses, what depends on it, the bodies it works on or uses up, and
// which parameters are its own. Computed on demand; nothing is stored.
namespace torv::kest::model {
namespace {

using core::refused;
using FeatureSet = std::unordered_set<FeatureId>;

template <class List, class Item>
bool containsItem(const List& list, const Item& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

void addMaker(const Design& d, BodyId body, FeatureSet& out) {
  if (const DesignBody* b = d.findBody(body); b && b->createdBy) out.insert(b->createdBy);
}

// One id is tried as a feature, then as an entity held by some sketch, and last as a body. The
// first kind that matches wins.
void addObjectUser(const Design& d, std::uint64_t id, FeatureSet& out) {
  if (d.feature(FeatureId(id))) {
    out.insert(FeatureId(id));
  } else if (auto holder = d.sketchHolding(id)) {
    out.insert(*holder);
  } else {
    addMaker(d, BodyId(id), out);
  }
}

void addNameUsers(const Design& d, const SubshapeName& name, FeatureSet& out) {
  addMaker(d, name.body, out);
  for (FeatureId g : referencedFeatures(name)) out.insert(g);
}

void addInputUsers(const Design& d, const FeatureInputValue& value, FeatureSet& out) {
  if (const auto* ids = std::get_if<2>(&value))
    for (std::uint64_t id : *ids) addObjectUser(d, id, out);
  if (const auto* names = std::get_if<3>(&value))
    for (const SubshapeName& n : *names) addNameUsers(d, n, out);
  if (const auto* profiles = std::get_if<6>(&value))
    for (const ProfileRef& ref : *profiles) out.insert(ref.sketch);
}

void addProjectionUsers(const Design& d, const SketchProjection& p, FeatureSet& out) {
  switch (p.kind) {
    case ProjectionKind::subshape:
      addNameUsers(d, p.name, out);
      break;
    case ProjectionKind::section:
      addMaker(d, p.body, out);
      break;
    case ProjectionKind::entity:
      addObjectUser(d, p.entity, out);
      break;
  }
}

// The features of the timeline in the set, in timeline order, `self` left out.
std::vector<FeatureId> inTimelineOrder(const Design& d, const FeatureSet& set, FeatureId self) {
  std::vector<FeatureId> out;
  for (const Feature& f : d.features)
    if (f.id != self && set.count(f.id)) out.push_back(f.id);
  return out;
}

}  // namespace

// The creator of each body in the cached writes is a dependency too, so a feature that modifies a
// body depends on the feature that made it.
std::vector<FeatureId> Design::dependsOn(FeatureId id) const {
  const Feature* f = feature(id);
  if (!f) return {};
  FeatureSet used;
  for (const auto& [key, value] : f->inputs) addInputUsers(*this, value, used);
  for (const SketchProjection& p : f->projections) addProjectionUsers(*this, p, used);
  if (auto entry = cache.find(id); entry != cache.end())
    for (const MadeBody& m : entry->second.writes) addMaker(*this, m.id, used);
  return inTimelineOrder(*this, used, id);
}

std::vector<FeatureId> Design::dependants(FeatureId id) const {
  if (!feature(id)) return {};
  // dependsOn is computed once per feature up front. owner keeps the first feature that claims a
  // parameter, since emplace does not overwrite.
  std::unordered_map<FeatureId, std::vector<FeatureId>> uses;
  std::unordered_map<std::uint64_t, FeatureId> owner;
  for (const Feature& q : features) {
    uses[q.id] = dependsOn(q.id);
    for (std::uint64_t p : featureParameters(q)) owner.emplace(p, q.id);
  }

  FeatureSet reached{id};
  std::vector<FeatureId> stack{id};
  // Each feature is pushed at most once, which ends the walk even when the uses form cycles.
  auto reach = [&](FeatureId q) {
    if (reached.insert(q).second) stack.push_back(q);
  };
  while (!stack.empty()) {
    const FeatureId g = stack.back();
    stack.pop_back();
    for (const Feature& q : features)
      if (containsItem(uses[q.id], g)) reach(q.id);
    // Through parameters: a feature whose own value reads one of g's values,
    // directly or through user parameters between them.
    std::vector<std::uint64_t> work = featureParameters(*feature(g));
    // The visited set is per g, so parameters may be walked again for another reached feature.
    std::unordered_set<std::uint64_t> visited;
    while (!work.empty()) {
      const std::uint64_t h = work.back();
      work.pop_back();
      for (std::uint64_t r : parameters.readersOf(h)) {
        if (!visited.insert(r).second) continue;
        work.push_back(r);
        if (auto o = owner.find(r); o != owner.end()) reach(o->second);
      }
    }
  }
  return inTimelineOrder(*this, reached, id);
}

// Zero ids and ids missing from the table are skipped, and each id appears once, in the order
// inputs, constraints, then pattern slots.
std::vector<std::uint64_t> Design::featureParameters(const Feature& f) const {
  std::vector<std::uint64_t> out;
  auto add = [&](std::uint64_t p) {
    if (p != 0 && parameters.findById(p) && !containsItem(out, p)) out.push_back(p);
  };
  for (const auto& [key, value] : f.inputs)
    if (const auto* p = std::get_if<1>(&value)) add(*p);
  if (f.sketch)
    for (const sketch::Constraint& c : f.sketch->constraints) add(c.parameter);
  for (const SketchPattern& p : f.patterns)
    for (std::uint64_t slot : {p.count, p.spacing, p.count2, p.spacing2, p.angle}) add(slot);
  return out;
}

std::vector<FeatureId> Design::featuresUsingParameter(std::uint64_t id) const {
  if (!parameters.findById(id)) return {};
  // The parameters that depend on id, plus id itself; a feature matches when any of its own
  // parameters is among them.
  std::vector<std::uint64_t> reading = parameters.dependantsOf(id);
  reading.push_back(id);
  std::vector<FeatureId> out;
  for (const Feature& f : features) {
    const std::vector<std::uint64_t> own = featureParameters(f);
    if (std::any_of(own.begin(), own.end(), [&](std::uint64_t p) { return containsItem(reading, p); }))
      out.push_back(f.id);
  }
  return out;
}

core::Result<bool> Design::removeParameter(std::uint64_t id) {
  const params::Parameter* p = parameters.findById(id);
  if (!p) return refused("no such parameter");
  // Only user parameters can be removed here; a feature's parameters go through deleteFeature.
  if (p->kind != params::Parameter::user)
    return refused(core::quoted(p->name) + " is a feature's value: it goes when its feature does");
  std::vector<std::string> users;
  for (FeatureId f : featuresUsingParameter(id)) users.push_back(feature(f)->name);
  // The names of the using features are passed to the table, and a refusal is returned with the
  // table's message. The id is forgotten only after the removal succeeds.
  auto removed = parameters.remove(id, users);
  if (core::isError(removed)) return refused(core::errorOf(removed).message);
  forgetId(id);
  return true;
}

bool worksOn(const Design& design, const Feature& f, BodyId body) {
  // A body counts when an id-list input names it, when a subshape name lies on it, or when the
  // cached result read or wrote it.
  for (const auto& [key, value] : f.inputs) {
    if (const auto* ids = std::get_if<2>(&value); ids && containsItem(*ids, body.value)) return true;
    if (const auto* names = std::get_if<3>(&value))
      if (std::any_of(names->begin(), names->end(), [&](const SubshapeName& n) { return n.body == body; })) return true;
  }
  auto entry = design.cache.find(f.id);
  if (entry == design.cache.end()) return false;
  const FeatureResult& r = entry->second;
  return containsItem(r.reads, body) ||
         std::any_of(r.writes.begin(), r.writes.end(), [&](const MadeBody& m) { return m.id == body; });
}

// A body counts as used up when this feature wrote it with an empty shape without having created
// it. With no cached result the list is empty.
std::vector<BodyId> bodiesUsedUp(const Design& design, const Feature& f) {
  auto entry = design.cache.find(f.id);
  if (entry == design.cache.end()) return {};
  std::vector<BodyId> out;
  for (const MadeBody& m : entry->second.writes)
    if (m.shape.isEmpty() && !containsItem(entry->second.created, m.id)) out.push_back(m.id);
  return out;
}

}  // namespace torv::kest::model
