#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "torv/engine/color.hpp"
#include "torv/engine/named_table.hpp"

namespace torv::engine {

struct TableCellStyle {
  std::string textStyle = "Standard";
  std::int32_t alignment = 5;
  Color textColor = Color::byBlock();
  Color fillColor = Color::fromIndex(7);
  bool fillEnabled = false;
};

// The look of tables. Its own text style is that of rows[0].
struct TableStyle {
  std::string name;
  double textHeight = 2.5;
  double headerTextHeight = 2.5;
  double titleTextHeight = 3.5;
  std::array<TableCellStyle, 3> rows;
  bool flowUp = false;
  double cellMargin = 0.5;
  double verticalMargin = 0.5;
  double defaultRowHeight = 5.0;
  double defaultColWidth = 25.0;
  std::int32_t borderLineweight = 35;
  std::int32_t gridLineweight = 18;
  bool hasTitle = false;
  bool hasHeader = true;

  // The title, header and data cell styles take the same text style.
  void setCellTextStyles(const std::string& name);
};

extern template class NamedTable<TableStyle>;

// Starts with "Standard", current.
class TableStyleTable : public NamedTable<TableStyle> {
 public:
  TableStyleTable();
};

}  // namespace torv::engine
