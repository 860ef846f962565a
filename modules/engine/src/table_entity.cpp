#include "torv/engine/table_entity.hpp"

#include <stdexcept>

#include "plane_math.hpp"

namespace torv::engine {
namespace {

// A table this large is no drawing's; the cap keeps a hostile count from
// asking for the memory of billions of cells.
constexpr std::int64_t kMostTableCells = 1'000'000;

}  // namespace

TableEntity::TableEntity(math::Vector2 insertion, std::int32_t rows, std::int32_t columns, double rowHeight,
                         double columnWidth)
    : insertion(insertion) {
  if (rows < 0 || columns < 0) throw std::length_error("vector too long");
  if (static_cast<std::int64_t>(rows) * columns > kMostTableCells)
    throw std::length_error("a table holds at most 1000000 cells");
  rowHeights.assign(static_cast<std::size_t>(rows), rowHeight);
  colWidths.assign(static_cast<std::size_t>(columns), columnWidth);
  cells.assign(static_cast<std::size_t>(rows), std::vector<TableCell>(static_cast<std::size_t>(columns)));
  rowTextHeights.assign(static_cast<std::size_t>(rows), 0.0);
}

const TableCell& TableEntity::cell(std::int32_t row, std::int32_t column) const noexcept {
  static const TableCell empty;
  if (row < 0 || column < 0) return empty;
  const auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(column);
  // The grid may be smaller than the size lists after a reader set them.
  if (r >= rowHeights.size() || c >= colWidths.size() || r >= cells.size() || c >= cells[r].size()) return empty;
  return cells[r][c];
}

void TableEntity::setCellText(std::int32_t row, std::int32_t column, std::string text) {
  if (row < 0 || column < 0) return;
  const auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(column);
  if (r >= rowHeights.size() || c >= colWidths.size() || r >= cells.size() || c >= cells[r].size()) return;
  cells[r][c].content = std::move(text);
}

void TableEntity::transform(const math::Matrix4& m) { insertion = mapPoint(m, insertion); }

std::unique_ptr<Entity> TableEntity::clone() const {
  auto copy = std::make_unique<TableEntity>(insertion, 0, 0, 0.0, 0.0);
  copy->rowHeights = rowHeights;
  copy->colWidths = colWidths;
  copy->cells = cells;
  copy->rowTextHeights = rowTextHeights;
  copy->textHeight = textHeight;
  copy->styleName = styleName;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double TableEntity::distanceTo(math::Vector2 p) const { return math::distance(p, insertion); }

void TableEntity::moveGrip(std::size_t index, math::Vector2 target) {
  if (index == 0) insertion = target;
}

}  // namespace torv::engine
