#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/engine/named_table.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// A named, reusable group of entities. The record so far holds what the
// block table needs; references and dynamic data come with block references.
struct Block {
  std::string name;
  std::string description;
  math::Vector2 basePoint;  // the block-space point placed on an insertion point
  std::int32_t insertUnits = 0;  // 0: unset
  bool explodable = true;
  bool scaleUniform = false;
  std::vector<std::unique_ptr<Entity>> entities;  // owned, in order
};

extern template class NamedTable<Block>;

// Blocks by name, letter case ignored. The table has no current block.
class BlockTable : public NamedTable<Block> {};

}  // namespace torv::engine
