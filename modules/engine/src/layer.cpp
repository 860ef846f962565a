/*
 * Instantiates the layer table and starts each new one with layer "0" current.
 */
#include "torv/engine/layer.hpp"

#include "named_table_impl.hpp"

namespace torv::engine {

template class NamedTable<Layer>;

LayerTable::LayerTable() {
  add("0");
  setCurrentName("0");
}

}  // namespace torv::engine
