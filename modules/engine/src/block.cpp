/*
 * Instantiates NamedTable for blocks. addEntity returns a raw pointer to the entity, which the
 * block goes on owning.
 */
#include "torv/engine/block.hpp"

#include "named_table_impl.hpp"

namespace torv::engine {

template class NamedTable<Block>;

std::unique_ptr<Block> Block::make(std::string name) { return std::make_unique<Block>(std::move(name)); }

Entity* Block::addEntity(std::unique_ptr<Entity> entity) {
  Entity* added = entity.get();
  entities.push_back(std::move(entity));
  return added;
}

}  // namespace torv::engine
