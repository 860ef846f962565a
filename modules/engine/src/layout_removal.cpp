#include "torv/engine/layout.hpp"

namespace torv::engine {

std::vector<std::unique_ptr<Entity>> Layout::removeEntities(const std::set<std::uint64_t>& ids) {
  // One partition of the draw order: removing them one by one would shift
  // the rest of the list once per entity.
  std::vector<std::unique_ptr<Entity>> removed;
  if (ids.empty()) return removed;
  std::vector<std::unique_ptr<Entity>> kept;
  kept.reserve(entities_.size());
  for (std::size_t at = 0; at < entities_.size(); ++at) {
    std::unique_ptr<Entity>& entity = entities_[at];
    if (!ids.contains(entity->id)) {
      kept.push_back(std::move(entity));
      continue;
    }
    entityById_.erase(entity->id);
    removedPositions_[entity->id] = at - removed.size();
    removed.push_back(std::move(entity));
  }
  entities_ = std::move(kept);
  return removed;
}

}  // namespace torv::engine
