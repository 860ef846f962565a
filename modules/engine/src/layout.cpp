/*
 * Holds a layout's entities in draw order together with an index by id and a map of positions
 * recorded for removed ids. Both maps are handed to the draw-order helpers. add, remove and
 * replace keep entityById_ and the draw order in step. setPageSetup turns a page setup into paper
 * size and margins in one unit, turning them when orientation and paper shape disagree.
 */
#include "torv/engine/layout.hpp"

#include <algorithm>

#include "draw_order.hpp"
#include "named_table_impl.hpp"

namespace torv::engine {

template class NamedTable<Layout>;

Layout::Layout() = default;
Layout::~Layout() = default;

Entity* Layout::add(std::unique_ptr<Entity> entity) {
  if (!entity) return nullptr;
  entityById_[entity->id] = entity.get();
  return placeInDrawOrder(entities_, removedPositions_, std::move(entity));
}

// The id is dropped from the index first, and the entity is then passed to takeFromDrawOrder by
// pointer; an unknown id gives null.
std::unique_ptr<Entity> Layout::remove(std::uint64_t id) {
  const auto found = entityById_.find(id);
  if (found == entityById_.end()) return nullptr;
  const Entity* entity = found->second;
  entityById_.erase(found);
  return takeFromDrawOrder(entities_, removedPositions_, entity);
}

// Null, with nothing changed, for a null replacement or an unknown id. Any position recorded for
// the old id is moved to the replacement's id before add, and the old handle is carried over; the
// old entity is destroyed on return.
Entity* Layout::replace(std::uint64_t id, std::unique_ptr<Entity> replacement) {
  if (!replacement) return nullptr;
  const std::unique_ptr<Entity> replaced = remove(id);
  if (!replaced) return nullptr;
  if (const auto at = removedPositions_.find(id); at != removedPositions_.end()) {
    removedPositions_[replacement->id] = at->second;
    removedPositions_.erase(at);
  }
  replacement->handle = replaced->handle;
  return add(std::move(replacement));
}

// One pass over the draw order drops each matching entity with its index entry and recorded
// position. Ids not present are ignored, and the count actually removed is returned.
std::size_t Layout::destroy(const std::unordered_set<std::uint64_t>& ids) {
  if (ids.empty()) return 0;
  const std::size_t before = entities_.size();
  std::erase_if(entities_, [&](const std::unique_ptr<Entity>& entity) {
    if (!ids.contains(entity->id)) return false;
    entityById_.erase(entity->id);
    removedPositions_.erase(entity->id);
    return true;
  });
  return before - entities_.size();
}

Entity* Layout::entityById(std::uint64_t id) const {
  const auto found = entityById_.find(id);
  return found == entityById_.end() ? nullptr : found->second;
}

void Layout::setPageSetup(const PageSetup& setup) {
  pageSetup = setup;
  // Setup values are scaled by 1/25.4 when paperInches is set, so a 297 x 210 sheet becomes about
  // 11.69 x 8.27.
  const double unit = setup.paperInches ? 1.0 / 25.4 : 1.0;
  const double longer = std::max(setup.paperWidth, setup.paperHeight);
  const double shorter = std::min(setup.paperWidth, setup.paperHeight);
  paperWidth = unit * (setup.landscape ? longer : shorter);
  paperHeight = unit * (setup.landscape ? shorter : longer);
  landscape = setup.landscape;
  // A sheet whose orientation disagrees with its paper's shape is turned,
  // and its margins with it.
  const bool paperIsWide = setup.paperWidth >= setup.paperHeight;
  // For example, a 210 x 297 sheet set landscape is not wide, so its bottom margin becomes the
  // left and its left becomes the top.
  if (setup.landscape == paperIsWide) {
    marginLeft = setup.marginLeft, marginRight = setup.marginRight;
    marginTop = setup.marginTop, marginBottom = setup.marginBottom;
  } else {
    marginLeft = setup.marginBottom, marginRight = setup.marginTop;
    marginTop = setup.marginLeft, marginBottom = setup.marginRight;
  }
  marginLeft *= unit, marginRight *= unit, marginTop *= unit, marginBottom *= unit;
  plotDevice = setup.plotDevice;
  plotStyleTable = setup.plotStyleTable;
  plotWithLineweights = setup.plotWithLineweights;
}

}  // namespace torv::engine
