/*
 * Keeps named groups of entity ids, and gathers handle-to-id maps and id lookups across model
 * space and every layout.
 */
#include <algorithm>

#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"

namespace torv::engine {

void Group::addMember(std::uint64_t id) {
  // An id already present is ignored, so members stay unique and in insertion order. The search is
  // linear.
  if (std::find(members.begin(), members.end(), id) == members.end()) members.push_back(id);
}

Group* GroupTable::add(std::string_view name) {
  // A duplicate name returns null and leaves the existing group untouched.
  if (groups.find(name) != groups.end()) return nullptr;
  auto group = std::make_unique<Group>();
  group->name = std::string(name);
  Group* added = group.get();
  groups.emplace(std::string(name), std::move(group));
  return added;
}

const Group* GroupTable::find(std::string_view name) const noexcept {
  const auto found = groups.find(name);
  return found == groups.end() ? nullptr : found->second.get();
}

namespace {
void collectEntityHandles(const std::vector<std::unique_ptr<Entity>>& entities,
                          std::unordered_map<std::uint64_t, std::uint64_t>& ids) {
  // Entities with handle 0 are skipped. A later entity with the same handle overwrites an earlier
  // one in ids.
  for (const auto& entity : entities)
    if (entity->handle != 0) ids[entity->handle] = entity->id;
}
}  // namespace

void Drawing::collectHandles(std::unordered_map<std::uint64_t, std::uint64_t>& ids) const {
  collectEntityHandles(entities(), ids);
}

void LayoutTable::collectHandles(std::unordered_map<std::uint64_t, std::uint64_t>& ids) const {
  for (const auto& [name, layout] : records) collectEntityHandles(layout->entities(), ids);
}

Entity* findLayoutEntity(const LayoutTable& layouts, std::uint64_t id) {
  // Layouts are searched in the table's iteration order, and the first one holding the id wins.
  for (const auto& [name, layout] : layouts.records)
    if (Entity* entity = layout->entityById(id)) return entity;
  return nullptr;
}

}  // namespace torv::engine
