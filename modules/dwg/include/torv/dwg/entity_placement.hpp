#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "torv/dwg/entity.hpp"
#include "torv/dwg/entity_references.hpp"

// The steps of the object pass that order the entities of a block or space,
// number its viewports and name their visual styles, and read a layout's
// plot transparency.
namespace kdraw {

namespace dwg {
struct DwgEed;
}

// Block-record handle to the handles of the entities it owns, in stored order.
using OwnedOrders = std::map<std::uint64_t, std::vector<std::uint64_t>>;

// Stable-sorts the entities by where the block's owned order lists their
// handles; unlisted entities follow the listed ones in their own order.
// Nothing happens when the block has no order or an empty one.
void sortEntitiesByOwnedOrder(const OwnedOrders& orders, std::uint64_t block,
                              std::vector<std::unique_ptr<Entity>>& entities);

// Gives the viewports of the list the ids 1, 2, 3... in list order.
void numberViewports(std::vector<std::unique_ptr<Entity>>& entities);

// Each viewport whose handle has a visual-style handle gets that style's
// name, or the empty text when `styleNames` has none.
void nameViewportVisualStyles(const std::map<std::uint64_t, std::uint64_t>& viewportStyles,
                              const HandleNames& styleNames, std::vector<std::unique_ptr<Entity>>& entities);

// Whether a layout plots transparency: the first 1071 item of the first
// "PLOTTRANSPARENCY" application's block that has one (non-zero: true);
// false without such an item. `unicode` for R2007 and later texts.
[[nodiscard]] bool plotTransparencyFromEed(const std::vector<dwg::DwgEed>& eed, const HandleNames& appNames,
                                           bool unicode);

}  // namespace kdraw
