#include "draw_order.hpp"
#include "torv/engine/layout.hpp"

namespace torv::engine {

void Layout::reserve(std::size_t more) {
  entities_.reserve(entities_.size() + more);
  entityById_.reserve(entityById_.size() + more);
}

void Layout::addEntities(std::vector<std::unique_ptr<Entity>> entities) {
  // Many at once (a file's paper space): one reservation instead of the
  // repeated growth and rehashing of adding them one by one.
  entities_.reserve(entities_.size() + entities.size());
  entityById_.reserve(entityById_.size() + entities.size());
  for (std::unique_ptr<Entity>& entity : entities) {
    if (!entity) continue;
    entityById_[entity->id] = entity.get();
    placeInDrawOrder(entities_, removedPositions_, std::move(entity));
  }
}

}  // namespace torv::engine
