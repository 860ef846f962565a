#pragma once

// The drawing file's "blocks": one record per block definition with its
// dynamic data and entities.

#include <memory>

#include "native_members.hpp"
#include "torv/engine/block.hpp"

namespace torv::engine {

// Appends the block's record to `blocks`; entities of no record kind are
// left out.
void blockToJson(const Block& block, Json& blocks);
// Null for a record without a name. Out-of-range parameter types, grip
// shapes and action types read as their defaults.
[[nodiscard]] std::unique_ptr<Block> blockFromJson(const Json& object);

}  // namespace torv::engine

namespace torv::io::native {

// The first block of a name wins, letter case ignored.
void readBlocks(const Json& value, LoadContext& context);
void writeBlocks(const engine::Drawing& drawing, Json& root);

}  // namespace torv::io::native
