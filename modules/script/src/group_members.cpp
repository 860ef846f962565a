/*
 * Wraps each group id of the design as a PyGroup, in stored order. It builds a new group in one
 * "Group" edit step from a Python list of Feature objects, and it lists a group's features as
 * Feature wrappers in the order the group keeps them.
 */
#include <vector>

#include "design_edits.hpp"
#include "edit_step.hpp"
#include "torv/script/script_error.hpp"

// The groups of the timeline: listing and making them, and what a group
// holds.
namespace torv::kest::script {

namespace py = pybind11;

py::list designGroups(const PyDesign& d) {
  py::list groups;
  for (const auto& group : designOf(d.ref).groups) groups.append(PyGroup{d.ref, group.id});
  return groups;
}

PyGroup addGroup(const PyDesign& d, const py::list& features, const std::string& name) {
  (void)designOf(d.ref);
  std::vector<model::FeatureId> ids;
  // Each item must cast to a Feature. The ids are collected before the edit step begins, so a cast
  // that throws stops the call before any step opens.
  for (const auto& item : features) ids.push_back(item.cast<const PyFeature&>().id);
  const auto id = edited(d.ref, "Group",
                         [&](model::Design& design) { return script::valueOf(design.addGroup(ids, name)); });
  return PyGroup{d.ref, id};
}

py::list groupFeatures(const PyGroup& g) {
  py::list features;
  for (auto id : g.group().features) features.append(PyFeature{g.ref, id});
  return features;
}

std::string groupRepr(const PyGroup& g) { return "<FeatureGroup " + g.group().name + ">"; }

}  // namespace torv::kest::script
