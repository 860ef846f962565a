/*
 * Block::addEntity moves an entity into the block's list and returns its address, which survives
 * reallocation.
 */
#include "torv/dwg/block.hpp"

#include <utility>

namespace kdraw {

Entity* Block::addEntity(std::unique_ptr<Entity> entity) {
  Entity* added = entity.get();
  entities.push_back(std::move(entity));
  return added;
}

}  // namespace kdraw
