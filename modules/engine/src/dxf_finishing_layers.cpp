/*
 * Turns the layer states and the layer-filter tree, both stored as XRECORDs in dictionaries, into
 * the drawing's own records. Everything is looked up through readState(), so these functions
 * depend on the dictionaries, XRECORDs and handle-to-name maps that reading has already filled.
 * resolveLayerStates finds each dictionary entry named ACAD_LAYERSTATES and hands every named
 * state's groups to a LayerStateReader, which collects the properties for one layer at a time.
 * resolveLayerFilters picks a root filter dictionary, and readFilterDictionary walks it
 * recursively, following each filter record's extension dictionary down to the filters nested
 * beneath it. layerStateEntries returns one state's layers sorted by name.
 */
#include <algorithm>
#include <set>

#include "dxf_finishing.hpp"
#include "dxf_objects.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_finishing.hpp"
#include "torv/engine/dxf_pairs.hpp"
#include "torv/engine/dxf_read_state.hpp"

// Saved layer states and the layer-filter tree, both kept in dictionaries
// of XRECORDs.
namespace torv::io::dxf {
namespace {

// One state's XRECORD read group by group: the layer opened by the last
// 330 collects the groups after it.
class LayerStateReader {
 public:
  LayerStateReader(engine::Drawing& drawing, std::string stateName)
      : drawing_(drawing), stateName_(std::move(stateName)) {}

  // Group 330 opens the next layer. Group 91 sets the state's property mask at any point, keeping
  // only the bits in kAllLayerProperties. Every other group counts only while a layer is open, so
  // groups that come before the first resolved 330 are dropped.
  void read(const engine::RawGroup& group) {
    if (group.code == 330) {
      openLayer(group.value);
    } else if (group.code == 91) {
      drawing_.setLayerStateMask(stateName_, toInt(group.value) & engine::Drawing::kAllLayerProperties);
    } else if (!layerName_.empty()) {
      readProperty(group);
    }
  }

  // Stores the open layer's record, if any, and closes it.
  void store() {
    // Runs before each new layer and once when reading ends. Clearing the name afterwards means a
    // second call in a row stores nothing.
    if (!layerName_.empty()) drawing_.setLayerStateLayer(stateName_, layerName_, properties_);
    layerName_.clear();
  }

 private:
  void openLayer(const std::string& handle) {
    store();
    // Resetting the properties keeps one layer's values from leaking into the next. If the handle
    // is unknown, layerName_ stays empty (store() has cleared it), and the property groups that
    // follow are ignored until the next 330.
    properties_ = engine::LayerProperties{};
    const auto& names = readState().layerNamesByHandle;
    const auto found = names.find(handle);
    if (found == names.end()) return;
    layerName_ = found->second;
    // The description is taken from the drawing's layer of that name, if there is one; no group
    // read below sets it.
    if (const engine::Layer* layer = drawing_.layers.findByName(layerName_)) properties_.description = layer->description;
  }

  void readProperty(const engine::RawGroup& group) {
    const std::int32_t value = toInt(group.value);
    switch (group.code) {
      case 90:
        // Bit 1 set means the layer is off; bits 2, 4 and 8 mean frozen, locked and plottable. For
        // example, the value 5 gives off and locked, but not frozen and not plottable.
        properties_.on = (value & 1) == 0;
        properties_.frozen = (value & 2) != 0;
        properties_.locked = (value & 4) != 0;
        properties_.plottable = (value & 8) != 0;
        break;
      case 62: {
        // A negative index is the colour of a layer that is off; the flags
        // of code 90 say whether it is.
        const std::int32_t index = value < 0 ? -value : value;
        // For example, -3 becomes index 3. The values 0 and 256, and anything else outside 1..255,
        // leave the colour as it was.
        if (index >= 1 && index <= 255) properties_.color = engine::Color::fromIndex(static_cast<std::uint8_t>(index));
        break;
      }
      case 92:
        // Only the low 24 bits are used. Whichever of group 62 or group 92 comes later overwrites
        // the colour the other one set.
        properties_.color = colourFromRgb(value & 0xFFFFFF);
        break;
      case 1:
        properties_.plotStyle = group.value;
        break;
      case 331: {
        const auto& linetypes = readState().linetypeNamesByHandle;
        // A linetype handle with no known name leaves the linetype unchanged.
        if (const auto found = linetypes.find(group.value); found != linetypes.end()) properties_.linetype = found->second;
        break;
      }
      case 370:
        properties_.lineweight = static_cast<std::int16_t>(value);
        break;
      case 440:
        properties_.transparency = transparencyPercent(value);
        break;
      default:
        break;
    }
  }

  engine::Drawing& drawing_;
  std::string stateName_;
  std::string layerName_;
  engine::LayerProperties properties_;
};

// Removing the state and adding it again means that a state name read twice keeps only the layers
// of the last record.
void readLayerState(engine::Drawing& drawing, const std::string& name, const std::vector<engine::RawGroup>& groups) {
  drawing.removeLayerState(name);
  drawing.addLayerState(name);
  LayerStateReader reader(drawing, name);
  for (const engine::RawGroup& group : groups) reader.read(group);
  // The last layer opened has no later 330 to store it, so it is stored here.
  reader.store();
}

// Filters at this depth are still added, but the dictionaries nested under them are not followed.
constexpr int kMaxFilterDepth = 32;

// The first code-1 group that names either class decides the result; isGroup is true only for
// AcLyLayerGroup. Other code-1 values are skipped.
bool isFilterClass(const std::vector<engine::RawGroup>& items, bool& isGroup) {
  for (const engine::RawGroup& item : items) {
    if (item.code != 1) continue;
    if (item.value == "AcLyLayerGroup" || item.value == "AcLyLayerFilter") {
      isGroup = item.value == "AcLyLayerGroup";
      return true;
    }
  }
  return false;
}

// The filter of one XRECORD under `parent`; null when the record is no
// filter or has no name. A filter of a name the drawing has is replaced.
const engine::LayerFilter* readLayerFilter(engine::Drawing& drawing, const std::vector<engine::RawGroup>& items,
                                           const std::string& parent) {
  // The name comes from the last 300 group and the expression from the last 301 group. Member
  // handles (330) count only for groups, and any handle that names no known layer is dropped.
  bool isGroup = false;
  if (!isFilterClass(items, isGroup)) return nullptr;
  std::string name;
  std::string expression;
  std::vector<std::string> members;
  const auto& layerNames = readState().layerNamesByHandle;
  for (const engine::RawGroup& item : items) {
    if (item.code == 300) name = item.value;
    if (item.code == 301) expression = item.value;
    if (item.code == 330 && isGroup) {
      if (const auto found = layerNames.find(item.value); found != layerNames.end()) members.push_back(found->second);
    }
  }
  if (name.empty()) return nullptr;
  // Erasing before adding lets a later filter with the same name replace the earlier one
  // completely, including its parent.
  drawing.layerFilters.filters.erase(name);
  engine::LayerFilter* filter = drawing.layerFilters.add(name, isGroup);
  // If add fails, the record yields no filter and nothing nested under it is read.
  if (filter == nullptr) return nullptr;
  filter->setParent(parent);
  filter->setExpression(std::move(expression));
  filter->setMembers(std::move(members));
  return filter;
}

void readFilterDictionary(engine::Drawing& drawing, const std::string& handle, const std::string& parent, int depth,
                          std::set<std::string>& visited) {
  // A dictionary reached twice (one that lists itself, or a cycle) would
  // fan out without end.
  if (!visited.insert(handle).second) return;
  const DxfReadState& state = readState();
  const auto dictionary = state.dictionaries.find(handle);
  if (dictionary == state.dictionaries.end()) return;
  for (const DictionaryEntry& entry : dictionary->second) {
    const auto record = state.xrecords.find(entry.handle);
    if (record == state.xrecords.end()) continue;
    const engine::LayerFilter* filter = readLayerFilter(drawing, record->second, parent);
    // A record that is not a filter, or that sits at the depth limit, stops the descent along that
    // branch.
    if (filter == nullptr || depth >= kMaxFilterDepth) continue;
    const auto extension = state.xrecordExtensionDictionaries.find(entry.handle);
    if (extension == state.xrecordExtensionDictionaries.end()) continue;
    const std::string nested = findLayerFilterDictionary(extension->second);
    // The nested filters get this filter's name as their parent and a depth one greater.
    if (!nested.empty()) readFilterDictionary(drawing, nested, filter->name, depth + 1, visited);
  }
}

}  // namespace

void readLayerFilters(engine::Drawing& drawing, const std::string& dictionaryHandle, const std::string& parent,
                      int depth) {
  // A single visited set covers the whole walk, so each dictionary is read at most once per call.
  std::set<std::string> visited;
  readFilterDictionary(drawing, dictionaryHandle, parent, depth, visited);
}

void resolveLayerStates(engine::Drawing& drawing) {
  const DxfReadState& state = readState();
  for (const auto& [handle, entries] : state.dictionaries) {
    for (const DictionaryEntry& entry : entries) {
      // The name is matched ignoring ASCII case, and it may sit under any dictionary, so every
      // dictionary of layer states is read.
      if (!core::sameIgnoringAsciiCase(entry.name, "ACAD_LAYERSTATES")) continue;
      const auto states = state.dictionaries.find(entry.handle);
      if (states == state.dictionaries.end()) continue;
      for (const DictionaryEntry& layerState : states->second) {
        const auto record = state.xrecords.find(layerState.handle);
        // An entry with no name, or with no XRECORD that was read, gives no state.
        if (layerState.name.empty() || record == state.xrecords.end()) continue;
        readLayerState(drawing, layerState.name, record->second);
      }
    }
  }
}

void resolveLayerFilters(engine::Drawing& drawing) {
  const DxfReadState& state = readState();
  // Filter dictionaries nested under a filter's record are no root.
  std::set<std::string> nested;
  // Collects every filter dictionary that hangs under some filter record's extension dictionary.
  for (const auto& [record, extension] : state.xrecordExtensionDictionaries) {
    const std::string found = findLayerFilterDictionary(extension);
    if (!found.empty()) nested.insert(found);
  }
  std::string root;
  for (const auto& [handle, entries] : state.dictionaries) {
    if (nested.contains(handle)) continue;
    const std::string found = findLayerFilterDictionary(handle);
    // When several dictionaries qualify, the one visited last becomes the root.
    if (!found.empty() && !nested.contains(found)) root = found;
  }
  // The root's filters have an empty parent and start at depth 0. Without a root, no filters are
  // read.
  if (!root.empty()) readLayerFilters(drawing, root, {}, 0);
}

void layerStateEntries(const engine::Drawing& drawing, const std::string& state,
                       std::vector<std::pair<std::string, engine::LayerProperties>>& entries) {
  const auto found = drawing.layerStates.find(state);
  if (found == drawing.layerStates.end()) return;
  // The map keeps no order of its own; name order makes the output stable.
  std::vector<std::pair<std::string, engine::LayerProperties>> layers(found->second.begin(), found->second.end());
  std::sort(layers.begin(), layers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  entries.insert(entries.end(), std::make_move_iterator(layers.begin()), std::make_move_iterator(layers.end()));
}

}  // namespace torv::io::dxf
