/*
 * Removes one feature and what it owns from a Design, or a feature together with everything that
 * depends on it. deleteFeature checks every parameter the feature owns for readers outside it
 * before making any change. It then removes those parameters, the bodies its cached result
 * created, and the feature itself, and resets to not computed the features that referred to it.
 * deleteWithDependents repeats deleteFeature from the end of the timeline backwards and restores
 * the saved state if it gets stuck.
 */
#include <algorithm>

#include "torv/model/design.hpp"

// Deleting a feature with what it owns: its parameters, its stored result and
// the bodies it made. Everything that could refuse is checked before the
// first change.
namespace torv::kest::model {
namespace {

using core::refused;

template <class List, class Item>
bool listHolds(const List& list, const Item& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Checks three input shapes: a single parameter id (alternative 1), an id list (alternative 2),
// and profile refs (alternative 6). A profile ref matches on its sketch or on any side entity.
bool namesInAnInput(const Feature& f, std::uint64_t id) {
  for (const auto& [key, value] : f.inputs) {
    if (const auto* parameter = std::get_if<1>(&value); parameter && *parameter == id) return true;
    if (const auto* ids = std::get_if<2>(&value); ids && listHolds(*ids, id)) return true;
    if (const auto* profiles = std::get_if<6>(&value))
      for (const ProfileRef& ref : *profiles) {
        if (ref.sketch.value == id) return true;
        for (const sketch::ProfileKey::Side& side : ref.key.sides)
          if (side.entity == id) return true;
      }
  }
  return false;
}

// The parameters of the sketch's dimensions, then of its patterns, that the
// table holds.
std::vector<std::uint64_t> sketchParameters(const params::ParameterTable& table, const Feature& f) {
  std::vector<std::uint64_t> out;
  // Constraints with parameter 0 carry no dimension. Ids no longer in the table are skipped, and
  // duplicates are kept.
  if (f.sketch)
    for (const sketch::Constraint& c : f.sketch->constraints)
      if (c.parameter != 0 && table.findById(c.parameter)) out.push_back(c.parameter);
  for (const SketchPattern& p : f.patterns)
    for (std::uint64_t id : p.parameterIds())
      if (table.findById(id)) out.push_back(id);
  return out;
}

std::vector<std::string> outsideReaders(const params::ParameterTable& table, std::uint64_t id,
                                        const std::vector<std::uint64_t>& own) {
  std::vector<std::string> names;
  for (std::uint64_t reader : table.readersOf(id))
    if (!listHolds(own, reader)) names.push_back(table.findById(reader)->name);
  return names;
}

// Removes what it can in passes, since a parameter read by another of the
// list goes only after its reader; the rest stays without a message.
void removeInPasses(params::ParameterTable& table, std::vector<std::uint64_t> list) {
  // Each pass removes whatever the table accepts, and stops once a pass removes nothing. For
  // example, with [a, b] where b reads a, pass one refuses a and removes b, and pass two removes
  // a. Ids already gone count as removed.
  for (bool dropped = true; dropped && !list.empty();) {
    const std::size_t before = list.size();
    std::erase_if(list, [&](std::uint64_t id) { return !table.findById(id) || !core::isError(table.remove(id, {})); });
    dropped = list.size() != before;
  }
}

}  // namespace

std::vector<FeatureId> Design::featuresReferringTo(std::uint64_t id) const {
  std::vector<FeatureId> out;
  for (const Feature& f : features)
    if (namesInAnInput(f, id)) out.push_back(f.id);
  return out;
}

core::Result<bool> Design::deleteFeature(FeatureId id) {
  const Feature* found = feature(id);
  if (!found) return refused("no such feature");
  // A copy, because the features vector is erased from below and the found pointer would then
  // dangle.
  const Feature f = *found;
  const FeatureType* type = registry->find(f.type);
  const std::string n = core::quoted(f.name);

  // own holds the input parameters and the sketch and pattern parameters, so reads among them do
  // not block the delete.
  std::vector<std::uint64_t> own;
  for (const auto& [key, value] : f.inputs)
    if (const auto* parameter = std::get_if<1>(&value)) own.push_back(*parameter);
  const std::vector<std::uint64_t> dimensions = sketchParameters(parameters, f);
  own.insert(own.end(), dimensions.begin(), dimensions.end());

  for (std::uint64_t d : dimensions)
    if (auto readers = outsideReaders(parameters, d, own); !readers.empty())
      return refused(n + " cannot be deleted: its dimension " + parameters.findById(d)->name + " is read by " +
                     params::joinNames(readers));
  // An input parameter is blocked by an outside parameter reading it or by another feature naming
  // it in an input. The message uses the input's label when the type is known, otherwise the raw
  // key.
  for (const auto& [key, value] : f.inputs) {
    const auto* p = std::get_if<1>(&value);
    if (!p || !parameters.findById(*p)) continue;
    std::vector<std::string> readers = outsideReaders(parameters, *p, own);
    for (FeatureId other : featuresReferringTo(*p))
      if (other != id) readers.push_back(feature(other)->name);
    if (readers.empty()) continue;
    const FeatureInput* in = type ? type->input(key) : nullptr;
    return refused(n + " cannot be deleted: its " + (in ? in->label : key) + " (" + parameters.findById(*p)->name +
                   ") is read by " + params::joinNames(readers));
  }

  // This is the first change; every refusal above has already been ruled out.
  removeInPasses(parameters, own);

  // All bodies the result wrote or created are marked stale. Only those whose createdBy is this
  // feature are removed from their component and from the body list; bodies it only modified stay.
  if (auto entry = cache.find(id); entry != cache.end()) {
    std::vector<BodyId> made;
    for (const MadeBody& m : entry->second.writes) made.push_back(m.id);
    for (BodyId b : entry->second.created)
      if (!listHolds(made, b)) made.push_back(b);
    cache.erase(entry);
    markStale(made);
    for (BodyId b : made) {
      const DesignBody* body = findBody(b);
      if (!body || body->createdBy != id) continue;
      if (Component* c = findComponent(body->component)) std::erase(c->bodies, b);
      forgetId(b.value);
      std::erase_if(bodies, [&](const DesignBody& x) { return x.id == b; });
    }
  }

  // Those that named it or its sketch's entities compute again and report
  // what they lost; they are not deleted.
  std::vector<FeatureId> touched = featuresReferringTo(id.value);
  if (f.sketch)
    for (const sketch::EntityRecord& e : f.sketch->entities) {
      for (FeatureId g : featuresReferringTo(e.id)) touched.push_back(g);
      for (const Feature& g : features)
        for (const SketchProjection& p : g.projections)
          if (p.kind == ProjectionKind::entity && p.entity == e.id) touched.push_back(g.id);
    }
  // A feature can appear in touched more than once; resetting it twice is harmless.
  for (FeatureId g : touched)
    if (Feature* other = g != id ? feature(g) : nullptr) {
      other->health = FeatureHealth::notComputed;
      other->message.clear();
    }

  const std::size_t at = featureIndex(id);
  // The marker moves to the next feature, or to an empty id when this feature was the last. The
  // index is taken before the erase.
  if (marker == id) marker = at + 1 < features.size() ? features[at + 1].id : FeatureId();
  forgetId(id.value);
  features.erase(features.begin() + static_cast<std::ptrdiff_t>(at));
  tidyGroups(FeatureId());
  return true;
}

// Candidates are kept in timeline order and deleted from the last backwards, so dependants usually
// go before what they use. A refused feature is retried in the next round. A round with no
// progress restores the whole state and returns the last refusal. On success the dependants,
// without id itself, are returned.
core::Result<std::vector<FeatureId>> Design::deleteWithDependents(FeatureId id) {
  if (!feature(id)) return refused("no such feature");
  const std::vector<FeatureId> dependent = dependants(id);
  std::vector<FeatureId> left;
  for (const Feature& f : features)
    if (f.id == id || listHolds(dependent, f.id)) left.push_back(f.id);

  DesignState before = state();
  std::string why;
  while (!left.empty()) {
    bool progress = false;
    for (std::size_t k = left.size(); k-- > 0;) {
      auto deleted = deleteFeature(left[k]);
      if (core::isError(deleted)) {
        why = core::errorOf(deleted).message;
        continue;
      }
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
      progress = true;
    }
    if (!progress) {
      restoreState(std::move(before));
      return refused(why);
    }
  }
  return dependent;
}

}  // namespace torv::kest::model
