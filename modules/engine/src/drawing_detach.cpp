#include <algorithm>
#include <functional>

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
  std::vector<std::unique_ptr<Entity>> detached;
  if (handles.empty()) return detached;
  // The listed entities are found through the indexes, their entries kept
  // for the erasing, and then matched by address in one pass over the draw
  // order: the pass neither touches the entities it keeps nor looks their
  // handles up, and closes the gaps in place. Detaching them one by one
  // would shift the rest of the list once per entity.
  struct Leaving {
    const Entity* entity;
    decltype(this->handles.idByHandle)::iterator paired;
    decltype(entityById_)::iterator held;
  };
  std::vector<Leaving> leaving;
  leaving.reserve(handles.size());
  for (const std::uint64_t handle : handles) {
    const auto paired = this->handles.idByHandle.find(handle);
    if (paired == this->handles.idByHandle.end()) continue;
    const auto held = entityById_.find(paired->second);
    if (held != entityById_.end()) leaving.push_back({held->second, paired, held});
  }
  if (leaving.empty()) return detached;
  const auto byAddress = [](const Leaving& a, const Leaving& b) { return std::less<const Entity*>()(a.entity, b.entity); };
  std::sort(leaving.begin(), leaving.end(), byAddress);
  detached.reserve(leaving.size());
  removedPositions_.reserve(removedPositions_.size() + leaving.size());
  std::size_t kept = 0;
  for (std::size_t at = 0; at < entities_.size(); ++at) {
    std::unique_ptr<Entity>& entity = entities_[at];
    const auto found = std::lower_bound(leaving.begin(), leaving.end(), Leaving{entity.get(), {}, {}}, byAddress);
    if (found == leaving.end() || found->entity != entity.get()) {
      if (kept != at) entities_[kept] = std::move(entity);
      ++kept;
      continue;
    }
    const std::uint64_t id = entity->id;
    entityById_.erase(found->held);
    this->handles.idByHandle.erase(found->paired);
    this->handles.handleById.erase(id);
    removedPositions_[id] = at - detached.size();
    detached.push_back(std::move(entity));
  }
  entities_.resize(kept);
  return detached;
}

}  // namespace torv::engine
