/*
 * Builds text style tables that start with a "Standard" entry set as current.
 */
#include "torv/engine/text_style.hpp"

#include "named_table_impl.hpp"

namespace torv::engine {

template class NamedTable<TextStyle>;

TextStyleTable::TextStyleTable() {
  add("Standard");
  setCurrentName("Standard");
}

}  // namespace torv::engine
