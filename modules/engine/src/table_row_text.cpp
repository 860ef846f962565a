/*
 * A row's own text height is used when it is set and positive; otherwise the table's text height
 * applies.
 */
#include "torv/engine/table_entity.hpp"

namespace torv::engine {

double TableEntity::rowTextHeight(std::int32_t row) const noexcept {
  if (row >= 0 && static_cast<std::size_t>(row) < rowTextHeights.size() && rowTextHeights[row] > 0) {
    return rowTextHeights[row];
  }
  return textHeight;
}

}  // namespace torv::engine
