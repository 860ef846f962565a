/*
 * Moves owned entities into and out of a draw-order list, remembering by entity id the index each
 * one left from, so that putting it back restores its place.
 */
#include "draw_order.hpp"

#include <algorithm>

namespace torv::engine {

Entity* placeInDrawOrder(DrawOrder& order, RemovedPositions& removed, std::unique_ptr<Entity> entity) {
  Entity* placed = entity.get();
  const auto remembered = removed.find(entity->id);
  if (remembered == removed.end()) {
    order.push_back(std::move(entity));
    return placed;
  }
  // The remembered index is clamped and then forgotten: index 7 with only 5 entities left inserts
  // at 5, the end, and a second add of the same id appends.
  const std::size_t index = std::min(remembered->second, order.size());
  removed.erase(remembered);
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(index), std::move(entity));
  return placed;
}

std::unique_ptr<Entity> takeFromDrawOrder(DrawOrder& order, RemovedPositions& removed, const Entity* entity) {
  const auto at = std::find_if(order.begin(), order.end(), [entity](const auto& e) { return e.get() == entity; });
  if (at == order.end()) return nullptr;
  removed[entity->id] = static_cast<std::size_t>(at - order.begin());
  std::unique_ptr<Entity> taken = std::move(*at);
  order.erase(at);
  return taken;
}

}  // namespace torv::engine
