/*
 * Holds a layer's display and plot properties, with a table of layers built on NamedTable that
 * starts with layer "0" as current.
 */
#pragma once

#include <cstdint>
#include <string>

#include "torv/engine/color.hpp"
#include "torv/engine/named_table.hpp"

namespace torv::engine {

struct Layer {
  std::string name;
  Color color = Color::fromIndex(7);
  std::int16_t lineweight = -3;  // hundredths of a millimetre; -3 the default
  std::int32_t transparency = 0;
  bool on = true;
  bool frozen = false;
  bool locked = false;
  bool plottable = true;
  std::string description;
  std::string material;
  std::string linetype = "Continuous";
  std::string plotStyleName = "Normal";

  // Both setters take the name by value and move it in, so a temporary argument is not copied.
  void setPlotStyleName(std::string name) { plotStyleName = std::move(name); }
  void setMaterial(std::string name) { material = std::move(name); }
};

// Stops this header from instantiating NamedTable<Layer> in every file that includes it.
extern template class NamedTable<Layer>;

// Starts with layer "0", current.
class LayerTable : public NamedTable<Layer> {
 public:
  LayerTable();
};

}  // namespace torv::engine
