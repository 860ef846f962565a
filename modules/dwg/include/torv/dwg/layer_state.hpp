#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"

// Saved layer states and the layer filters of the layer dictionary.
namespace kdraw {

// One layer's properties as a layer state saved them.
struct LayerStateEntry {
  std::string layerName;
  bool off = false;
  bool frozen = false;
  bool locked = false;
  bool plot = true;
  bool newViewportFrozen = false;
  Color color{7};
  std::int32_t lineweight = -3;  // hundredths of a millimetre; -3 default
  std::string linetype = "Continuous";
  std::string plotStyle;
  // When bit 0x02000000 is set, the low byte is the alpha, 0 to 255.
  std::uint32_t transparency = 0;
};

struct LayerState {
  std::string name;
  std::string description;
  std::string currentLayer = "0";  // current when the state was saved
  // Which properties the state restores; the low 11 bits count, 2047 all.
  std::int32_t mask = 2047;
  bool flag = false;
  std::vector<LayerStateEntry> entries;  // one per layer
};

// A property filter (an expression over layer properties) or a layer group
// (a fixed list of layers), with the filters nested under it.
struct LayerFilter {
  std::string name;
  bool isGroup = false;
  std::string expression;           // a filter's; empty means all layers
  std::vector<std::string> layers;  // a group's members
  std::vector<LayerFilter> children;
};

}  // namespace kdraw
