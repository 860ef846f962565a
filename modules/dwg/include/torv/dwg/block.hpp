#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"

namespace kdraw {

// A block definition. It owns its entities alone, so it is moved, never
// copied, when it changes hands (into a database's table, for one).
struct Block {
  // "*Model_Space", "*Paper_Space", an anonymous name starting with "*", or a user's name.
  std::string name;
  Point3 basePoint;
  std::vector<std::unique_ptr<Entity>> entities;  // in drawing order
  std::int32_t insertUnits = 0;                   // the block record's insertion units code; 0 unitless

  Block() = default;
  Block(Block&&) noexcept = default;
  Block& operator=(Block&&) noexcept = default;
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() = default;

  // Appends the entity; the pointer stays valid while the block holds it.
  Entity* addEntity(std::unique_ptr<Entity> entity);
};

}  // namespace kdraw
