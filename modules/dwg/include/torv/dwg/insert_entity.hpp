#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "torv/dwg/attribute_entities.hpp"
#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"
#include "torv/dwg/spatial_filter.hpp"

namespace kdraw {

// A block reference, or an array of them when it has more than one column
// or row. Its attributes are no entities of their own in any list: the
// reference holds them, and a copy or clone copies them with it.
struct InsertEntity : EntityBase<InsertEntity, entitykind::insert> {
  std::string blockName;
  Point3 insertionPoint;
  Point3 scale{1, 1, 1};
  double rotation = 0.0;  // degrees
  std::vector<AttribEntity> attributes;  // in file order
  Point3 normal{0, 0, 1};
  std::optional<SpatialFilter> clip;
  std::int32_t columnCount = 1;
  std::int32_t rowCount = 1;
  double columnSpacing = 0.0;
  double rowSpacing = 0.0;
};

}  // namespace kdraw
