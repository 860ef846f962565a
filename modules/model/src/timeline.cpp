/*
 * Implements Design's rollback and reorder operations. The marker id sets the rollback position
 * through rollbackIndex. Rolling back or moving marks the range between the old and new positions
 * not computed. A move first scans the features it would pass for dependency and body conflicts,
 * then rotates the feature into place.
 */
#include <algorithm>

#include "torv/model/design.hpp"

// Rolling the timeline back and reordering it. What a change makes stale is
// marked not computed at once; the next regeneration computes it.
namespace torv::kest::model {
namespace {

using core::refused;

// The end is clamped to the timeline's size; a range whose from is not below to changes nothing.
void markRangeNotComputed(std::vector<Feature>& timeline, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to && k < timeline.size(); ++k) {
    timeline[k].health = FeatureHealth::notComputed;
    timeline[k].message.clear();
  }
}

std::string quotedBody(const Design& d, BodyId id) {
  const DesignBody* b = d.findBody(id);
  return b ? core::quoted(b->name) : "a body";
}

bool dependsOnFeature(const Design& d, FeatureId later, FeatureId earlier) {
  const std::vector<FeatureId> used = d.dependsOn(later);
  return std::find(used.begin(), used.end(), earlier) != used.end();
}

// The first conflict met moving `f` from `c` up to `t`, nearest first: a
// feature it needs, or one that works on a body it uses up.
std::optional<std::string> conflictMovingUp(const Design& d, std::size_t c, std::size_t t) {
  const Feature& f = d.features[c];
  const std::string prefix = core::quoted(f.name) + " cannot be moved that far up the timeline: ";
  const std::vector<FeatureId> used = d.dependsOn(f.id);
  const std::vector<BodyId> usedUp = bodiesUsedUp(d, f);
  // The k-- > t form visits c-1 down to t. For example, c=5 and t=2 visits 4, 3, 2.
  for (std::size_t k = c; k-- > t;) {
    const Feature& g = d.features[k];
    if (std::find(used.begin(), used.end(), g.id) != used.end()) return prefix + "it needs " + core::quoted(g.name);
    for (BodyId b : usedUp)
      if (worksOn(d, g, b))
        return prefix + "it uses up " + quotedBody(d, b) + ", which " + core::quoted(g.name) + " works on";
  }
  return std::nullopt;
}

// Moving down to before `t`: a feature passed that needs it, or that uses up
// a body it works on.
std::optional<std::string> conflictMovingDown(const Design& d, std::size_t c, std::size_t t) {
  const Feature& f = d.features[c];
  const std::string prefix = core::quoted(f.name) + " cannot be moved that far down the timeline: ";
  // Moving down passes c+1 to t-1. For example, c=2 and t=5 checks 3 and 4, and the feature ends
  // at index 4.
  for (std::size_t k = c + 1; k < t; ++k) {
    const Feature& g = d.features[k];
    if (dependsOnFeature(d, g.id, f.id)) return prefix + core::quoted(g.name) + " needs it";
    for (BodyId b : bodiesUsedUp(d, g))
      if (worksOn(d, f, b))
        return prefix + core::quoted(g.name) + " uses up " + quotedBody(d, b) + ", which it works on";
  }
  return std::nullopt;
}

}  // namespace

bool Design::isRolledBack(FeatureId id) const {
  const std::size_t at = featureIndex(id);
  // With no marker nothing is rolled back.
  return marker && at < features.size() && at >= rollbackIndex();
}

core::Result<bool> Design::rollTo(FeatureId id) {
  // A null id is allowed; it clears the marker.
  if (id && !feature(id)) return refused("no such feature");
  const std::size_t old = rollbackIndex();
  marker = id;
  const std::size_t now = rollbackIndex();
  // Marks from the lower position to the higher in either direction. For example, old 3 and now 6
  // marks 3, 4, 5. The result says whether the position changed.
  markRangeNotComputed(features, std::min(old, now), std::max(old, now));
  return old != now;
}

core::Result<bool> Design::rollAfter(FeatureId id) {
  const std::size_t at = featureIndex(id);
  if (at == features.size()) return refused("no such feature");
  // For the last feature the marker is cleared.
  return rollTo(at + 1 < features.size() ? features[at + 1].id : FeatureId());
}

core::Result<bool> Design::moveFeature(FeatureId id, FeatureId before) {
  const std::size_t c = featureIndex(id);
  if (c == features.size()) return refused("no such feature");
  const std::size_t t = before ? featureIndex(before) : features.size();
  if (before && t == features.size()) return refused("there is no such feature to move it before");
  // Before itself or before the next feature leaves the order as it is.
  if (t == c || t == c + 1) return false;

  auto conflict = t < c ? conflictMovingUp(*this, c, t) : conflictMovingDown(*this, c, t);
  if (conflict) return refused(*conflict);

  // When the moved feature holds the marker, the marker passes to the feature after it, or is
  // cleared at the end. That feature is chosen before the rotation.
  if (marker == id) marker = c + 1 < features.size() ? features[c + 1].id : FeatureId();
  removeFromGroups(id);
  auto first = features.begin();
  // Up with t=1 and c=3: [A,B,C,D,E] becomes [A,D,B,C,E]. Down with c=1 and t=4: [A,B,C,D,E]
  // becomes [A,C,D,B,E].
  if (t < c)
    std::rotate(first + static_cast<std::ptrdiff_t>(t), first + static_cast<std::ptrdiff_t>(c),
                first + static_cast<std::ptrdiff_t>(c + 1));
  else
    std::rotate(first + static_cast<std::ptrdiff_t>(c), first + static_cast<std::ptrdiff_t>(c + 1),
                first + static_cast<std::ptrdiff_t>(t));
  tidyGroups(id);
  // In both examples above this marks indices 1 to 3, which is every feature that moved.
  markRangeNotComputed(features, std::min(c, t), std::max(c + 1, t));
  return true;
}

}  // namespace torv::kest::model
