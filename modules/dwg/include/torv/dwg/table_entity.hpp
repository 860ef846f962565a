#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"

namespace kdraw {

// What one cell of a table has beyond its text. Zero and empty values defer
// to the table style.
struct TableCellFormat {
  std::int64_t alignment = 0;  // 0 to 9
  double textHeight = 0.0;
  std::string textStyle;
  bool merged = false;  // covered by a merged cell
  std::int32_t columnSpan = 1;
  std::int32_t rowSpan = 1;
};

struct TableEntity : EntityBase<TableEntity, entitykind::table> {
  Point3 insertionPoint;
  Point3 horizontalDirection{1, 0, 0};
  Point3 normal{0, 0, 1};
  std::int32_t rowCount = 0;
  std::int32_t columnCount = 0;
  std::vector<double> rowHeights;    // one per row
  std::vector<double> columnWidths;  // one per column
  std::vector<std::string> cellTexts;  // row by row
  // One per cell row by row, or none when every cell has the default format.
  std::vector<TableCellFormat> cellFormats;
  std::string style = "Standard";
  std::string block;  // holds the table's graphics
};

}  // namespace kdraw
