/*
 * `cellOwners` assigns each cell, in row-major order, the index of the anchor cell whose merge
 * block covers it. `gridLines` then draws a line between two adjacent cells only when their owners
 * differ, and always draws the outer border. Horizontal lines come first, then vertical ones, and
 * each line is emitted as maximal runs of drawn pieces. Line positions come from the insertion
 * point and running sums of the sizes.
 */
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "torv/engine/table_entity.hpp"

namespace torv::engine {
namespace {

// The same cap the table's own size has, so that a table read from a file
// cannot make the owner list exhaust memory.
constexpr std::int64_t kMostGridCells = 1'000'000;

using GridSegment = std::pair<math::Vector2, math::Vector2>;

// Line positions: x0 then each running sum of the widths; y0 then each
// running difference of the heights.
std::vector<double> gridColumnLines(const TableEntity& table) {
  std::vector<double> xs{table.insertion.x};
  for (const double width : table.colWidths) xs.push_back(xs.back() + width);
  return xs;
}

std::vector<double> gridRowLines(const TableEntity& table) {
  std::vector<double> ys{table.insertion.y};
  for (const double height : table.rowHeights) ys.push_back(ys.back() - height);
  return ys;
}

// Spans of 0 or 1, and negative spans, all count as a single cell.
std::int64_t gridSpanOf(std::int32_t span) { return span < 2 ? 1 : span; }

// Calls `drawn(t)` for t in [0, count) and `run(a, b)` for each maximal run
// of drawn indexes a to b - 1.
template <class Drawn, class Run>
void forEachGridRun(std::int64_t count, Drawn drawn, Run run) {
  // A start of -1 means no run is open. The loop continues through `t == count`, which is treated
  // as not drawn, so a run that reaches the end is closed there. For example, with count 3 and
  // drawn states T, F, T, the runs are (0,1) and (2,3).
  std::int64_t start = -1;
  for (std::int64_t t = 0; t <= count; ++t) {
    const bool on = t < count && drawn(t);
    if (on && start < 0) start = t;
    if (!on && start >= 0) {
      run(start, t);
      start = -1;
    }
  }
}

}  // namespace

std::vector<std::int64_t> TableEntity::cellOwners() const {
  const auto rows = static_cast<std::int64_t>(rowHeights.size());
  const auto columns = static_cast<std::int64_t>(colWidths.size());
  // A grid over the cap gets an empty list, which is why `gridLines` checks the cap before
  // indexing.
  if (rows * columns > kMostGridCells) return {};
  std::vector<std::int64_t> owners(static_cast<std::size_t>(rows * columns));
  // Every cell starts as its own owner.
  for (std::int64_t i = 0; i < rows * columns; ++i) owners[static_cast<std::size_t>(i)] = i;
  for (std::int64_t i = 0; i < rows; ++i) {
    for (std::int64_t j = 0; j < columns; ++j) {
      // `cell()` returns a default cell for positions missing from the grid. Such a cell is
      // unmerged and spans 1.
      const TableCell& own = cell(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j));
      if (own.isMerged) continue;
      // A span is cut off at the grid's edge.
      const std::int64_t lastRow = std::min(i + gridSpanOf(own.mergeDown), rows);
      const std::int64_t lastColumn = std::min(j + gridSpanOf(own.mergeRight), columns);
      for (std::int64_t r = i; r < lastRow; ++r) {
        // If blocks overlap, an anchor visited later in row-major order overwrites the owners set
        // earlier.
        for (std::int64_t c = j; c < lastColumn; ++c) owners[static_cast<std::size_t>(r * columns + c)] = i * columns + j;
      }
    }
  }
  return owners;
}

std::vector<GridSegment> TableEntity::gridLines() const {
  const auto rows = static_cast<std::int64_t>(rowHeights.size());
  const auto columns = static_cast<std::int64_t>(colWidths.size());
  if (rows == 0 || columns == 0) return {};
  const std::vector<double> xs = gridColumnLines(*this);
  const std::vector<double> ys = gridRowLines(*this);
  const double left = xs.front();
  const double right = xs.back();
  const double top = ys.front();
  const double bottom = ys.back();
  // Over the cap, only the outline is drawn and no owners are built.
  if (rows * columns > kMostGridCells) {
    return {{{left, top}, {right, top}},
            {{left, bottom}, {right, bottom}},
            {{left, top}, {left, bottom}},
            {{right, top}, {right, bottom}}};
  }
  const std::vector<std::int64_t> owners = cellOwners();
  const auto owner = [&](std::int64_t r, std::int64_t c) { return owners[static_cast<std::size_t>(r * columns + c)]; };
  std::vector<GridSegment> segments;
  for (std::int64_t r = 0; r <= rows; ++r) {
    // Row line r is drawn over column t at the top and bottom border, and between two rows
    // wherever the cells above and below have different owners.
    const auto drawn = [&](std::int64_t t) { return r == 0 || r == rows || owner(r, t) != owner(r - 1, t); };
    const double y = ys[static_cast<std::size_t>(r)];
    forEachGridRun(columns, drawn, [&](std::int64_t a, std::int64_t b) {
      segments.push_back({{xs[static_cast<std::size_t>(a)], y}, {xs[static_cast<std::size_t>(b)], y}});
    });
  }
  for (std::int64_t c = 0; c <= columns; ++c) {
    // Column line c is drawn the same way, comparing the owners on its left and right in each row.
    const auto drawn = [&](std::int64_t t) { return c == 0 || c == columns || owner(t, c) != owner(t, c - 1); };
    const double x = xs[static_cast<std::size_t>(c)];
    forEachGridRun(rows, drawn, [&](std::int64_t a, std::int64_t b) {
      segments.push_back({{x, ys[static_cast<std::size_t>(a)]}, {x, ys[static_cast<std::size_t>(b)]}});
    });
  }
  return segments;
}

}  // namespace torv::engine
