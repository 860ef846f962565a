#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "torv/engine/entity.hpp"

namespace torv::engine {

// Entities in draw order with the index each had when it was last taken
// out, so that putting it back (undo) restores its place. Shared by the
// drawing's model space and each layout.
using DrawOrder = std::vector<std::unique_ptr<Entity>>;
using RemovedPositions = std::unordered_map<std::uint64_t, std::size_t>;

// At the remembered index (the end when beyond it), else appended.
Entity* placeInDrawOrder(DrawOrder& order, RemovedPositions& removed, std::unique_ptr<Entity> entity);
// Takes the entity out, remembering its index; null when not in the order.
std::unique_ptr<Entity> takeFromDrawOrder(DrawOrder& order, RemovedPositions& removed, const Entity* entity);

}  // namespace torv::engine
