#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

struct TableCell {
  std::string content;
  std::int32_t alignment = 4;
  std::int32_t mergeRight = 1;  // columns the cell spans
  std::int32_t mergeDown = 1;  // rows it spans
  bool isMerged = false;  // covered by another cell's span
  std::string textStyle;  // owned by the table operations; empty until set
};

// A table record: rows of cells at an insertion point. Its geometry slots act
// on the insertion point until the table's own rules come.
class TableEntity : public Entity {
 public:
  math::Vector2 insertion;
  std::vector<double> rowHeights;
  std::vector<double> colWidths;
  std::vector<std::vector<TableCell>> cells;  // rows x columns
  std::vector<double> rowTextHeights;
  double textHeight = 2.5;
  std::string styleName = "Standard";

  // Rows x columns default cells. Throws std::length_error for a negative
  // count or more than 1,000,000 cells; readers catch it.
  TableEntity(math::Vector2 insertion, std::int32_t rows, std::int32_t columns, double rowHeight, double columnWidth);

  // The cell, or one shared empty cell for a place outside the table.
  [[nodiscard]] const TableCell& cell(std::int32_t row, std::int32_t column) const noexcept;
  // The row's own text height when it is above 0, else the table's.
  [[nodiscard]] double rowTextHeight(std::int32_t row) const noexcept;
  // Sets a cell's text; a place outside the size lists or the cell grid is
  // left alone.
  void setCellText(std::int32_t row, std::int32_t column, std::string text);
  // The cell grid keeps its size.
  void setColumnWidths(std::vector<double> widths) { colWidths = std::move(widths); }

  [[nodiscard]] EntityType type() const override { return EntityType::Table; }
  // The table covers x from the insertion rightwards by the column widths
  // and y from the insertion downwards by the row heights.
  [[nodiscard]] math::Bounds2 bounds() const override;
  // Scales the columns by the x factor, rows and text heights by the y one.
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  // 0 inside the rectangle.
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // Top-left, top-right, bottom-left, bottom-right.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  void moveGrip(std::size_t index, math::Vector2 target) override;

  // A place outside the table's rows and columns changes nothing.
  void setCellAlignment(std::int32_t row, std::int32_t column, std::int32_t alignment);
  void setCellTextStyle(std::int32_t row, std::int32_t column, std::string name);
  // The lists are taken over and left empty.
  void setRowHeights(std::vector<double>&& heights) { rowHeights = std::move(heights); }
  void setRowTextHeights(std::vector<double>&& heights) { rowTextHeights = std::move(heights); }
  void setStyleName(std::string name) { styleName = std::move(name); }
  // A row outside the table is left alone.
  void setRowHeight(std::int32_t row, double height);
  // A column outside the table is left alone.
  void setColumnWidth(std::int32_t column, double width);
  // Whether the place lies below the row and column counts of both the size
  // lists and the cell grid: after a list is replaced the two may differ.
  [[nodiscard]] bool holdsCell(std::int32_t row, std::int32_t column) const noexcept;
  // Makes the cell the anchor of a block of `rows` by `columns` cells and
  // marks the others merged. A block reaching outside the table, or a
  // negative place, changes nothing.
  void mergeCells(std::int32_t row, std::int32_t column, std::int32_t rows, std::int32_t columns);

  // Per cell, row by row, the index (row x columns + column) of the cell
  // whose span covers it; empty beyond 1,000,000 cells.
  [[nodiscard]] std::vector<std::int64_t> cellOwners() const;
  // The drawn borders as (from, to) segments: horizontal runs top to bottom,
  // then vertical runs left to right, borders inside merged cells left out.
  // Beyond 1,000,000 cells only the outer border.
  [[nodiscard]] std::vector<std::pair<math::Vector2, math::Vector2>> gridLines() const;

 private:
  struct Rectangle {
    double left, right, top, bottom;
  };
  [[nodiscard]] Rectangle rectangle() const;
};

}  // namespace torv::engine
