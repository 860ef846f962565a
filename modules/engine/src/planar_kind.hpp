#pragma once

#include "torv/engine/entity_type.hpp"

namespace torv::engine {

// The kinds whose geometry lies in an object coordinate system of their own.
[[nodiscard]] constexpr bool isPlanarKind(EntityType kind) noexcept {
  switch (kind) {
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::Polyline:
    case EntityType::Text:
    case EntityType::Hatch:
    case EntityType::BlockReference:
    case EntityType::Region:
    case EntityType::AttributeDefinition:
    case EntityType::Solid2D:
    case EntityType::Shape:
      return true;
    default:
      return false;
  }
}

}  // namespace torv::engine
