/*
 * Gives Python read access and edits for a feature's name, health, visibility, dependencies and
 * timeline position, and for timeline groups. Reads go straight to the feature or group record.
 * Every change goes through edited with a step title and a lambda that calls one Design method,
 * unwrapping the result with valueOf where that method's result needs it. All three moves funnel
 * into movedBefore, which places a feature ahead of a given id, and an empty FeatureId stands for
 * the end of the timeline.
 */
#include "feature_timeline.hpp"

#include "edit_step.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

py::list featureList(const Ref& ref, const std::vector<model::FeatureId>& ids) {
  py::list features;
  for (auto id : ids) features.append(PyFeature{ref, id});
  return features;
}

// Every move is one step named for the feature as it is called now.
bool movedBefore(const PyFeature& f, model::FeatureId before) {
  // The id is copied into a local so the lambda captures a plain value.
  const auto id = f.id;
  return edited(f.ref, "Move " + f.feature().name,
                [&](model::Design& design) { return script::valueOf(design.moveFeature(id, before)); });
}

}  // namespace

std::string featureName(const PyFeature& f) { return f.feature().name; }

void renameFeature(const PyFeature& f, const std::string& name) {
  (void)edited(f.ref, "Rename feature",
               [&](model::Design& design) { return script::valueOf(design.renameFeature(f.id, name)); });
}

std::string featureHealth(const PyFeature& f) { return std::string(model::healthWord(f.feature().health)); }

bool featureVisible(const PyFeature& f) { return f.feature().visible; }

// The title follows the new state ("Show" or "Hide"). The result of setFeatureVisible is handed to
// edited as it is, without valueOf.
void setFeatureVisible(const PyFeature& f, bool visible) {
  (void)edited(f.ref, visible ? "Show" : "Hide",
               [&](model::Design& design) { return design.setFeatureVisible(f.id, visible); });
}

py::object featureGroup(const PyFeature& f) {
  (void)f.feature();
  // Gives None when the feature belongs to no group.
  const auto* group = designOf(f.ref).groupOf(f.id);
  if (!group) return py::none();
  return py::cast(PyGroup{f.ref, group->id});
}

py::list featureDependsOn(const PyFeature& f) {
  (void)f.feature();
  return featureList(f.ref, designOf(f.ref).dependsOn(f.id));
}

py::list featureDependants(const PyFeature& f) {
  (void)f.feature();
  return featureList(f.ref, designOf(f.ref).dependants(f.id));
}

bool moveFeatureBefore(const PyFeature& f, const PyFeature& other) {
  const auto before = other.feature().id;
  return movedBefore(f, before);
}

bool moveFeatureAfter(const PyFeature& f, const PyFeature& other) {
  const auto after = other.feature().id;
  (void)f.feature();
  const auto& timeline = designOf(f.ref).features;
  // The feature that follows the other stands where this one is to go; past
  // the last feature, the end of the timeline.
  model::FeatureId before;
  // before stays empty when after is the last feature or is not in the timeline, and that moves f
  // to the end. With timeline A, B, C, after B gives before C, while after C gives the end.
  for (std::size_t i = 0; i + 1 < timeline.size(); ++i)
    if (timeline[i].id == after) before = timeline[i + 1].id;
  return movedBefore(f, before);
}

bool moveFeatureToEnd(const PyFeature& f) { return movedBefore(f, model::FeatureId()); }

std::vector<std::string> removeFeature(const PyFeature& f, bool dependants) {
  // The id is taken before the edit, and the step title reads the name as it is now.
  const auto id = f.feature().id;
  std::vector<std::string> removed;
  (void)edited(f.ref, "Delete " + f.feature().name, [&](model::Design& design) {
    // Without dependants, the step's value is the unwrapped result of deleteFeature. With
    // dependants, their names are collected before deleteWithDependents runs, and the step then
    // returns true.
    if (!dependants) return script::valueOf(design.deleteFeature(id));
    for (auto dependant : design.dependants(id))
      if (const auto* record = design.feature(dependant)) removed.push_back(record->name);
    (void)script::valueOf(design.deleteWithDependents(id));
    return true;
  });
  // Holds only the dependants' names, never the removed feature's own. It is empty when dependants
  // is false.
  return removed;
}

std::string featureRepr(const PyFeature& f) {
  const auto& feature = f.feature();
  return "<Feature " + feature.name + " (" + feature.type + ", " + std::string(model::healthWord(feature.health)) +
         ")>";
}

std::string groupName(const PyGroup& g) { return g.group().name; }

void renameGroup(const PyGroup& g, const std::string& name) {
  (void)g.group();
  (void)edited(g.ref, "Rename group",
               [&](model::Design& design) { return script::valueOf(design.renameGroup(g.id, name)); });
}

bool groupCollapsed(const PyGroup& g) { return g.group().collapsed; }

void setGroupCollapsed(const PyGroup& g, bool collapsed) {
  (void)g.group();
  (void)edited(g.ref, collapsed ? "Collapse group" : "Expand group",
               [&](model::Design& design) { return design.setGroupCollapsed(g.id, collapsed); });
}

void removeGroup(const PyGroup& g) {
  (void)g.group();
  (void)edited(g.ref, "Ungroup", [&](model::Design& design) { return design.removeGroup(g.id); });
}

}  // namespace torv::kest::script
