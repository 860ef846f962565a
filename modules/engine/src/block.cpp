#include "torv/engine/block.hpp"

#include "named_table_impl.hpp"

namespace torv::engine {

template class NamedTable<Block>;

}  // namespace torv::engine
