#include "torv/engine/table_entity.hpp"

#include <algorithm>
#include <cmath>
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

namespace {

double sumOf(const std::vector<double>& sizes) {
  double total = 0;
  for (const double size : sizes) total += size;
  return total;
}

}  // namespace

TableEntity::Rectangle TableEntity::rectangle() const {
  return {insertion.x, insertion.x + sumOf(colWidths), insertion.y, insertion.y - sumOf(rowHeights)};
}

math::Bounds2 TableEntity::bounds() const {
  const Rectangle r = rectangle();
  return {{std::min(r.left, r.right), std::min(r.top, r.bottom)}, {std::max(r.left, r.right), std::max(r.top, r.bottom)}};
}

// The table stays axis-aligned: a turn moves its corner only.
void TableEntity::transform(const math::Matrix4& m) {
  insertion = mapPoint(m, insertion);
  const double sx = std::hypot(m.m[0], m.m[1]), sy = std::hypot(m.m[4], m.m[5]);
  for (double& w : colWidths) w *= sx;
  for (double& h : rowHeights) h *= sy;
  for (double& h : rowTextHeights) h *= sy;
  textHeight *= sy;
}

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

double TableEntity::distanceTo(math::Vector2 p) const {
  const Rectangle r = rectangle();
  if (r.left <= p.x && p.x <= r.right && r.bottom <= p.y && p.y <= r.top) return 0;
  return math::distance(p, closestPoint(p));
}

math::Vector2 TableEntity::closestPoint(math::Vector2 p) const {
  const Rectangle r = rectangle();
  const math::Vector2 clamped{std::clamp(p.x, std::min(r.left, r.right), std::max(r.left, r.right)),
                              std::clamp(p.y, std::min(r.bottom, r.top), std::max(r.bottom, r.top))};
  if (clamped.x != p.x || clamped.y != p.y) return clamped;
  // Inside: onto the nearest edge, the first of left, right, top, bottom on a tie.
  const double distances[4] = {std::fabs(p.x - r.left), std::fabs(r.right - p.x), std::fabs(r.top - p.y),
                               std::fabs(p.y - r.bottom)};
  const std::size_t edge = static_cast<std::size_t>(std::min_element(distances, distances + 4) - distances);
  switch (edge) {
    case 0: return {r.left, p.y};
    case 1: return {r.right, p.y};
    case 2: return {p.x, r.top};
    default: return {p.x, r.bottom};
  }
}

std::vector<math::Vector2> TableEntity::gripPoints() const {
  const Rectangle r = rectangle();
  return {{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}};
}

// A grip never resizes the table: a corner grip carries the whole table so
// that the corner lands on the target. Grips past the fourth change nothing.
void TableEntity::moveGrip(std::size_t index, math::Vector2 target) {
  if (index == 0) {
    insertion = target;
  } else if (index < 4) {
    insertion = insertion + (target - gripPoints()[index]);
  }
}

}  // namespace torv::engine
