#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "torv/engine/dxf_finishing.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/raw_group.hpp"

// The handlers of the OBJECTS section. Each is offered every object with its
// type name and its pairs in file order, and files what it knows in the
// read state; none of them turns an object into drawing content.
namespace torv::io::dxf {

using ObjectPairs = std::vector<engine::RawGroup>;

void readDictionaryObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state);
void readXrecordObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state);
void readDictionaryVariableObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state);
void readImageDefinitionObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state);
void readSpatialFilterObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state);
void readGroupObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state);

// The handle of the first entry named "ACLYDICTIONARY" (ASCII case ignored)
// of the dictionary of that handle; empty when there is none.
[[nodiscard]] std::string findLayerFilterDictionary(const std::string& dictionaryHandle);

}  // namespace torv::io::dxf

namespace torv::io::dxf {

void readSunOrSectionSettingsObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state);
void readMaterialOrVisualStyleObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state);
void readTableStyleObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state);
void readMLeaderStyleObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state);

void readLayoutOrPlotSettingsObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state);
void readScaleObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state);

// Solid history: the history objects and evaluation graphs that chain a
// solid to its nodes, and the nodes themselves ("ACSH_..._CLASS").
void readHistoryObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state);
void readHistoryNodeObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state);


}  // namespace torv::io::dxf
