/*
 * `holdsCell` checks a cell position against both size lists and the cell grid, which can differ
 * in size. `mergeCells` uses it to check a whole block before flagging the block's cells as merged
 * into their top-left anchor.
 */
#include <cstddef>
#include <cstdint>

#include "torv/engine/table_entity.hpp"

namespace torv::engine {

bool TableEntity::holdsCell(std::int32_t row, std::int32_t column) const noexcept {
  if (row < 0 || column < 0) return false;
  const auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(column);
  // A position counts as held only when all four extents contain it.
  return r < rowHeights.size() && c < colWidths.size() && r < cells.size() && c < cells[r].size();
}

// Counts are taken in 64 bits so that a block past the largest index is
// outside, not wrapped.
void TableEntity::mergeCells(std::int32_t row, std::int32_t column, std::int32_t rows, std::int32_t columns) {
  // Every row of the block is checked before anything is changed, so a block that crosses the grid
  // edge merges nothing.
  if (rows < 1 || columns < 1) return;
  const std::int64_t lastRow = std::int64_t{row} + rows - 1, lastColumn = std::int64_t{column} + columns - 1;
  // A row that holds the last column also holds every column before it, so checking the first and
  // last column of each row covers the whole block.
  for (std::int64_t r = row; r <= lastRow; ++r)
    if (lastRow > INT32_MAX || lastColumn > INT32_MAX || !holdsCell(static_cast<std::int32_t>(r), column) ||
        !holdsCell(static_cast<std::int32_t>(r), static_cast<std::int32_t>(lastColumn)))
      return;
  for (std::int64_t r = row; r <= lastRow; ++r)
    for (std::int64_t c = column; c <= lastColumn; ++c)
      if (r != row || c != column) cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].isMerged = true;
  TableCell& anchor = cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  anchor.mergeRight = columns;
  anchor.mergeDown = rows;
}

}  // namespace torv::engine
