#include "draw_order.hpp"
#include "torv/engine/drawing.hpp"

namespace torv::engine {

std::unique_ptr<Entity> Drawing::detachEntity(std::uint64_t id) {
  const auto found = entityById_.find(id);
  if (found == entityById_.end()) return nullptr;
  const Entity* entity = found->second;
  entityById_.erase(found);
  forgetHandle(id);
  return takeFromDrawOrder(entities_, removedPositions_, entity);
}

std::vector<std::unique_ptr<Entity>> Drawing::detachEntitiesByHandle(const std::unordered_set<std::uint64_t>& handles) {
  // One partition of the draw order: detaching them one by one would shift
  // the rest of the list once per entity.
  std::vector<std::unique_ptr<Entity>> detached;
  if (handles.empty()) return detached;
  DrawOrder kept;
  kept.reserve(entities_.size());
  removedPositions_.reserve(removedPositions_.size() + handles.size());
  for (std::size_t at = 0; at < entities_.size(); ++at) {
    std::unique_ptr<Entity>& entity = entities_[at];
    const auto paired = this->handles.handleById.find(entity->id);
    if (paired == this->handles.handleById.end() || !handles.contains(paired->second)) {
      kept.push_back(std::move(entity));
      continue;
    }
    const std::uint64_t id = entity->id;
    entityById_.erase(id);
    // As forgetHandle does, without looking the pairing up again.
    const auto back = this->handles.idByHandle.find(paired->second);
    if (back != this->handles.idByHandle.end() && back->second == id) this->handles.idByHandle.erase(back);
    this->handles.handleById.erase(paired);
    removedPositions_[id] = at - detached.size();
    detached.push_back(std::move(entity));
  }
  entities_ = std::move(kept);
  return detached;
}

}  // namespace torv::engine
