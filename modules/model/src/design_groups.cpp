/*
 * Keeps a design's feature groups and named views. A group is a run of features that follow one
 * another in the timeline, and no feature is in more than one group; restoreGroup enforces this,
 * and addGroup goes through it with id zero. tidyGroups repairs groups after features change: it
 * drops missing features, lets a changed feature join the group around it, deletes empty groups
 * and re-sorts members by timeline position. Views are keyed by name, and each keeps a finite eye
 * direction, stored as a unit vector, and a positive height.
 */
#include <algorithm>
#include <cmath>

#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

// The shortest eye vector still accepted as a direction.
constexpr double kNoDirection = 1e-12;

bool finite(math::Vector3 v) { return math::isFinite(v); }

}  // namespace

core::Result<std::uint64_t> Design::restoreGroup(FeatureGroup group) {
  // Id zero asks for a fresh id; any other id must not be used by a group or by any other kind of
  // object.
  if (group.id != 0 && (findGroup(group.id) || kindOf(group.id) != ObjectKind::none))
    return refused("A group's id (" + std::to_string(group.id) + ") is used twice");
  if (group.features.empty()) return refused("A group needs at least one feature");
  std::vector<std::size_t> positions;
  for (FeatureId id : group.features) {
    const Feature* f = feature(id);
    if (!f) return core::notFound("A feature of the group is not in the design");
    if (const FeatureGroup* other = groupOf(id))
      return refused(core::quoted(f->name) + " is already in the group " + core::quoted(other->name));
    // Positions are checked for repeats here, then sorted so the run test only compares the first
    // and last: positions 4, 6, 5 give 6 - 4 + 1 = 3 for three features and pass, while 4 and 6
    // give 3 for two and are refused.
    std::size_t at = featureIndex(id);
    if (std::find(positions.begin(), positions.end(), at) != positions.end())
      return refused(core::quoted(f->name) + " is given twice");
    positions.push_back(at);
  }
  std::sort(positions.begin(), positions.end());
  if (positions.back() - positions.front() + 1 != positions.size())
    return refused("The features of a group must follow one another in the timeline");

  if (group.id == 0)
    group.id = ids.nextId();
  else
    ids.reservePast(group.id);
  // Runs only for an empty name and takes the first unused GroupN, for example Group3 when Group1
  // and Group2 exist.
  for (int n = 1; group.name.empty(); ++n) {
    std::string candidate = "Group" + std::to_string(n);
    if (std::none_of(groups.begin(), groups.end(), [&](const FeatureGroup& g) { return g.name == candidate; }))
      group.name = std::move(candidate);
  }
  // Members are rewritten in timeline order, whatever order they were given in.
  group.features.clear();
  for (std::size_t at : positions) group.features.push_back(features[at].id);
  groups.push_back(std::move(group));
  return groups.back().id;
}

core::Result<std::uint64_t> Design::addGroup(const std::vector<FeatureId>& members, std::string_view name) {
  // Goes through restoreGroup with id zero, so the group gets a fresh id and the same checks.
  return restoreGroup(FeatureGroup{0, std::string(name), false, members});
}

core::Result<bool> Design::renameGroup(std::uint64_t id, std::string_view name) {
  if (name.empty()) return refused("A group needs a name");
  FeatureGroup* g = findGroup(id);
  if (!g) return core::notFound("That group is not in the design");
  g->name = std::string(name);
  return true;
}

bool Design::removeGroup(std::uint64_t id) {
  auto it = std::find_if(groups.begin(), groups.end(), [&](const FeatureGroup& g) { return g.id == id; });
  if (it == groups.end()) return false;
  groups.erase(it);
  return true;
}

bool Design::setGroupCollapsed(std::uint64_t id, bool collapsed) {
  FeatureGroup* g = findGroup(id);
  if (g) g->collapsed = collapsed;
  return g != nullptr;
}

FeatureGroup* Design::findGroup(std::uint64_t id) {
  for (FeatureGroup& g : groups)
    if (g.id == id) return &g;
  return nullptr;
}

// Returns the first group that lists the feature, searching every group in turn.
const FeatureGroup* Design::groupOf(FeatureId id) const {
  for (const FeatureGroup& g : groups)
    if (std::find(g.features.begin(), g.features.end(), id) != g.features.end()) return &g;
  return nullptr;
}

void Design::removeFromGroups(FeatureId id) {
  for (FeatureGroup& g : groups) std::erase(g.features, id);
}

void Design::tidyGroups(FeatureId changed) {
  for (FeatureGroup& g : groups) std::erase_if(g.features, [&](FeatureId id) { return !feature(id); });
  // A changed feature that is in no group joins one only when its neighbours on both sides are in
  // that same group, so every group stays a run.
  if (changed && feature(changed) && !groupOf(changed)) {
    std::size_t p = featureIndex(changed);
    const FeatureGroup* before = p > 0 ? groupOf(features[p - 1].id) : nullptr;
    const FeatureGroup* after = p + 1 < features.size() ? groupOf(features[p + 1].id) : nullptr;
    if (before && before == after) findGroup(before->id)->features.push_back(changed);
  }
  // Runs after the join, so a group that deletions emptied is dropped.
  std::erase_if(groups, [](const FeatureGroup& g) { return g.features.empty(); });
  // Re-sorted because a joined feature was appended at the end, and timeline positions may have
  // changed.
  for (FeatureGroup& g : groups)
    std::sort(g.features.begin(), g.features.end(),
              [&](FeatureId a, FeatureId b) { return featureIndex(a) < featureIndex(b); });
}

core::Result<bool> Design::putView(NamedView view) {
  if (view.name.empty()) return refused("A view needs a name");
  if (!finite(view.eye) || !finite(view.up) || !finite(view.target) || view.eye.length() < kNoDirection)
    return refused("View " + core::quoted(view.name) + ": it looks from nowhere");
  if (!(view.height > 0) || !std::isfinite(view.height) || !math::isFinite(view.centre))
    return refused("View " + core::quoted(view.name) + ": what it shows has no size");
  // Divided by its own length, not normalized(): an eye between 1e-12 and
  // 1e-10 long passed the check above and must not be stored as zero.
  view.eye = view.eye.divided(view.eye.length());
  // A view with the same name is replaced in place, keeping the list's order.
  for (NamedView& v : views)
    if (v.name == view.name) {
      v = std::move(view);
      return true;
    }
  views.push_back(std::move(view));
  return true;
}

bool Design::removeView(std::string_view name) {
  auto it = std::find_if(views.begin(), views.end(), [&](const NamedView& v) { return v.name == name; });
  if (it == views.end()) return false;
  views.erase(it);
  return true;
}

const NamedView* Design::findView(std::string_view name) const {
  for (const NamedView& v : views)
    if (v.name == name) return &v;
  return nullptr;
}

}  // namespace torv::kest::model
