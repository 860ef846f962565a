/*
 * Instantiates the multileader and table style tables; each starts with one entry, Standard, which
 * is made current.
 */
#include "named_table_impl.hpp"
#include "torv/engine/mleader_style.hpp"
#include "torv/engine/table_style.hpp"

namespace torv::engine {

template class NamedTable<MLeaderStyle>;
template class NamedTable<TableStyle>;

MLeaderStyleTable::MLeaderStyleTable() {
  add("Standard");
  setCurrentName("Standard");
}

TableStyleTable::TableStyleTable() {
  add("Standard");
  setCurrentName("Standard");
}

}  // namespace torv::engine
