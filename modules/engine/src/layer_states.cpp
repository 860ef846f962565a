/*
 * Keeps the drawing's layer filters and named layer states. Filters are owned through unique
 * pointers stored by name, so a pointer returned by add stays valid while its entry lives. A layer
 * state maps layer names to properties. A separate map keeps only masks other than
 * kAllLayerProperties. Changes to either map bump modificationCount. addLayerState,
 * removeLayerState and setLayerStateMask leave the count alone when they change nothing.
 */
#include "torv/engine/drawing.hpp"

namespace torv::engine {

// A name already present gives null and leaves the existing filter as it is. The raw pointer is
// taken before the unique pointer is moved into the map.
LayerFilter* LayerFilterTable::add(std::string_view name, bool isGroup) {
  if (filters.find(name) != filters.end()) return nullptr;
  auto filter = std::make_unique<LayerFilter>();
  filter->name = std::string(name);
  filter->kind = isGroup ? LayerFilter::Kind::Group : LayerFilter::Kind::Property;
  LayerFilter* added = filter.get();
  filters.emplace(std::string(name), std::move(filter));
  return added;
}

const LayerFilter* LayerFilterTable::find(std::string_view name) const noexcept {
  const auto found = filters.find(name);
  return found == filters.end() ? nullptr : found->second.get();
}

std::vector<std::string> Drawing::layerStateNames() const {
  std::vector<std::string> names;
  names.reserve(layerStates.size());
  for (const auto& [name, layers] : layerStates) names.push_back(name);
  return names;
}

void Drawing::addLayerState(const std::string& name) {
  if (layerStates.try_emplace(name).second) ++modificationCount;
}

// The mask is erased with the state, so a state re-added under the same name starts again with all
// properties.
bool Drawing::removeLayerState(const std::string& name) {
  if (layerStates.erase(name) == 0) return false;
  layerStateMasks.erase(name);
  ++modificationCount;
  return true;
}

// Creates the state and the layer entry when missing, and counts a modification even when the
// properties are unchanged.
void Drawing::setLayerStateLayer(const std::string& state, const std::string& layer,
                                 const LayerProperties& properties) {
  layerStates[state][layer] = properties;
  ++modificationCount;
}

std::int32_t Drawing::layerStateMask(const std::string& name) const {
  const auto found = layerStateMasks.find(name);
  return found == layerStateMasks.end() ? kAllLayerProperties : found->second;
}

// Only masks other than kAllLayerProperties are stored, so setting that value erases the entry and
// layerStateMask still reports it. A mask may be set for a name that has no state.
void Drawing::setLayerStateMask(const std::string& name, std::int32_t mask) {
  if (mask == layerStateMask(name)) return;
  if (mask == kAllLayerProperties)
    layerStateMasks.erase(name);
  else
    layerStateMasks[name] = mask;
  ++modificationCount;
}

}  // namespace torv::engine
