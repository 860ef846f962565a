#pragma once

#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// Feature's name, health, visibility and place in the timeline, and the
// timeline's groups: what they read and the edit steps that change them.
namespace torv::kest::script {

[[nodiscard]] std::string featureName(const PyFeature& f);
void renameFeature(const PyFeature& f, const std::string& name);
[[nodiscard]] std::string featureHealth(const PyFeature& f);
[[nodiscard]] bool featureVisible(const PyFeature& f);
void setFeatureVisible(const PyFeature& f, bool visible);
[[nodiscard]] pybind11::object featureGroup(const PyFeature& f);
[[nodiscard]] pybind11::list featureDependsOn(const PyFeature& f);
[[nodiscard]] pybind11::list featureDependants(const PyFeature& f);
bool moveFeatureBefore(const PyFeature& f, const PyFeature& other);
bool moveFeatureAfter(const PyFeature& f, const PyFeature& other);
bool moveFeatureToEnd(const PyFeature& f);
[[nodiscard]] std::vector<std::string> removeFeature(const PyFeature& f, bool dependants);
[[nodiscard]] std::string featureRepr(const PyFeature& f);

[[nodiscard]] std::string groupName(const PyGroup& g);
void renameGroup(const PyGroup& g, const std::string& name);
[[nodiscard]] bool groupCollapsed(const PyGroup& g);
void setGroupCollapsed(const PyGroup& g, bool collapsed);
void removeGroup(const PyGroup& g);

}  // namespace torv::kest::script
