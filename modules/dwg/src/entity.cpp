#include "torv/dwg/entity.hpp"

namespace kdraw {

// Defined here so that the base's virtual table is emitted once.
Entity::~Entity() = default;

}  // namespace kdraw
