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

bool Drawing::moveEntitiesToLayout(const std::vector<std::size_t>& positions, Layout& layout) {
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (positions[i] >= entities_.size() || (i > 0 && positions[i] <= positions[i - 1])) return false;
  }
  if (positions.empty()) return true;
  // All growth comes before the first index entry is freed, and each
  // entity enters the layout as soon as it leaves: the layout's new index
  // entries then reuse the memory just freed, still in cache, and no large
  // allocation has to sweep hundreds of thousands of freed entries first.
  layout.reserve(positions.size());
  removedPositions_.reserve(removedPositions_.size() + positions.size());
  // The entities lie scattered on the heap: the ones a few places ahead are
  // fetched while this one moves.
  constexpr std::size_t kAhead = 8;
  std::size_t kept = positions.front();
  std::size_t next = 0;
  for (std::size_t at = positions.front(); at < entities_.size(); ++at) {
    std::unique_ptr<Entity>& entity = entities_[at];
    if (next == positions.size() || positions[next] != at) {
      entities_[kept++] = std::move(entity);
      continue;
    }
    if (next + kAhead < positions.size()) __builtin_prefetch(entities_[positions[next + kAhead]].get());
    const std::uint64_t id = entity->id;
    entityById_.erase(id);
    // Only while the handle still names this entity, as in removeEntity.
    if (const auto paired = handles.idByHandle.find(entity->handle);
        paired != handles.idByHandle.end() && paired->second == id) {
      handles.idByHandle.erase(paired);
    }
    handles.handleById.erase(id);
    removedPositions_[id] = at - next;
    layout.add(std::move(entity));
    ++next;
  }
  entities_.resize(kept);
  return true;
}

}  // namespace torv::engine
