/*
 * Turns the raw pairs of an ACAD_TABLE entity into a TableEntity. readTable first picks the full
 * form (any group 342 or 343) or the compact one. Pairs before the first 171 fill the head; each
 * 171 opens a cell record. It then builds the grid and fills cells row by row. buildTableKind
 * applies the common properties and, when a style handle was read, queues the table's id, handle
 * and missing-height flag in the per-thread reader state. applyTableStyleTextHeights later sets
 * heights from a style.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "dxf_table_entities.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_read_state.hpp"

namespace torv::io::dxf {
namespace {

// A grid whose rows times columns exceeds this rejects the whole load.
constexpr std::int64_t kMaxTableCells = 1000000;

// The values read before the first 171.
struct TableHead {
  math::Vector2 insertion;
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::vector<double> rowHeights;
  std::vector<double> columnWidths;
  std::string styleHandle;
  std::string styleName;
  double textHeight = 0;
};

// In the full form, groups 7 and 40 are left to the cells, so only the compact form takes a style
// name and a text height here.
void readTableHead(TableHead& head, const GroupCodePair& pair, bool full) {
  const std::string& v = pair.value;
  switch (pair.code) {
    case 10: head.insertion.x = toReal(v); break;
    case 20: head.insertion.y = toReal(v); break;
    case 91: head.rows = toInt(v); break;
    case 92: head.columns = toInt(v); break;
    case 141: head.rowHeights.push_back(toReal(v)); break;
    case 142: head.columnWidths.push_back(toReal(v)); break;
    case 342: head.styleHandle = v; break;
    case 7:
      if (!full) head.styleName = v;
      break;
    case 40:
      if (!full) head.textHeight = toReal(v);
      break;
    default: break;
  }
}

// Text groups 1 to 3 and value groups 302/303 are appended, not replaced. Group 170 shifts 1..9 to
// 0..8, so 5 gives 4, the record's default. Spans never drop below 1.
void readFullCellPair(TableCellRecord& cell, const GroupCodePair& pair) {
  const std::string& v = pair.value;
  switch (pair.code) {
    case 1:
    case 2:
    case 3: cell.text += v; break;
    case 302:
    case 303: cell.valueText += v; break;
    case 7: cell.textStyle = v; break;
    case 140: cell.textHeight = toReal(v); break;
    case 170: cell.alignment = std::clamp(toInt(v) - 1, 0, 8); break;
    case 173: cell.merged = toInt(v) != 0; break;
    case 175: cell.columnSpan = std::max(toInt(v), 1); break;
    case 176: cell.rowSpan = std::max(toInt(v), 1); break;
    default: break;
  }
}

// The full form's cells and per-row text heights; true when some row gave one.
bool fillFullCells(engine::TableEntity& table, const std::vector<TableCellRecord>& records, std::int32_t columns) {
  const std::size_t rows = table.cells.size();
  std::vector<double> rowHeights(rows, 0);
  std::size_t next = 0;
  // Records are consumed row-major, `columns` per row. A record past the row's cell count is
  // skipped but still consumed, so later records keep their grid position.
  for (std::size_t r = 0; r < rows && next < records.size(); ++r) {
    for (std::size_t c = 0; c < static_cast<std::size_t>(columns) && next < records.size(); ++c, ++next) {
      const TableCellRecord& record = records[next];
      if (c >= table.cells[r].size()) continue;
      engine::TableCell& cell = table.cells[r][c];
      cell.content = record.valueText.empty() ? record.text : record.valueText;
      cell.alignment = record.alignment;
      cell.textStyle = record.textStyle;
      cell.isMerged = record.merged;
      // A cell merged into another spans only itself.
      cell.mergeRight = record.merged ? 1 : record.columnSpan;
      cell.mergeDown = record.merged ? 1 : record.rowSpan;
      // The first positive height among a row's unmerged cells becomes that row's height.
      if (!record.merged && record.textHeight > 0 && rowHeights[r] == 0) rowHeights[r] = record.textHeight;
    }
  }
  // The last row with a height sets the table height. For row heights {0, 2.5, 0, 3.5}, the table
  // gets 3.5 and the own heights are {0, 2.5, 0, 0}.
  double last = 0;
  for (const double h : rowHeights) {
    if (h > 0) last = h;
  }
  // False when no row gave a height; readTable stores this as noCellTextHeight.
  if (last <= 0) return false;
  table.textHeight = last;
  std::vector<double> ownHeights(rows, 0);
  for (std::size_t r = 0; r < rows; ++r) {
    // Rows within 1e-9 of the table height keep 0, marking that they have no height of their own.
    if (rowHeights[r] > 0 && std::fabs(rowHeights[r] - last) > 1e-9) ownHeights[r] = rowHeights[r];
  }
  table.setRowTextHeights(std::move(ownHeights));
  return true;
}

// The compact form gives only text and an alignment, which is the 171 value as written. It is
// taken only when it lies in 0..8; otherwise the cell's alignment is left as it was.
void fillCompactCells(engine::TableEntity& table, const std::vector<TableCellRecord>& records, std::int32_t columns) {
  std::size_t next = 0;
  for (std::size_t r = 0; r < table.cells.size() && next < records.size(); ++r) {
    for (std::size_t c = 0; c < static_cast<std::size_t>(columns) && next < records.size(); ++c, ++next) {
      if (c >= table.cells[r].size()) continue;
      engine::TableCell& cell = table.cells[r][c];
      cell.content = records[next].text;
      if (records[next].alignment >= 0 && records[next].alignment <= 8) cell.alignment = records[next].alignment;
    }
  }
}

}  // namespace

TableRead readTable(const std::vector<GroupCodePair>& pairs) {
  // The whole entity is scanned first, because the form decides how every pair that follows is
  // read.
  const bool full = std::any_of(pairs.begin(), pairs.end(),
                                [](const GroupCodePair& p) { return p.code == 342 || p.code == 343; });
  TableHead head;
  std::vector<TableCellRecord> records;
  for (const GroupCodePair& pair : pairs) {
    if (pair.code == 171) {
      records.emplace_back();
      // In the compact form, the 171 value itself is the alignment; the full form uses group 170
      // instead.
      if (!full) records.back().alignment = toInt(pair.value);
      continue;
    }
    if (records.empty()) {
      readTableHead(head, pair, full);
    } else if (full) {
      readFullCellPair(records.back(), pair);
    } else if (pair.code == 1) {
      records.back().text = pair.value;
    }
  }
  // Without a usable group 91, the count of 141 heights gives the rows: three 141 pairs make 3
  // rows. Columns work the same way with 92 and 142.
  const std::int32_t rows = head.rows >= 1 ? head.rows : static_cast<std::int32_t>(head.rowHeights.size());
  const std::int32_t columns =
      head.columns >= 1 ? head.columns : static_cast<std::int32_t>(head.columnWidths.size());
  // The product is formed in 64 bits so it cannot overflow; 2000 by 1000 gives 2,000,000 and is
  // rejected.
  if (static_cast<std::int64_t>(rows) * columns > kMaxTableCells) {
    throw DxfRejection("a table of " + std::to_string(rows) + " rows and " + std::to_string(columns) +
                       " columns is too large");
  }
  TableRead read;
  read.styleHandle = head.styleHandle;
  read.entity = std::make_unique<engine::TableEntity>(head.insertion, rows, columns, 5.0, 25.0);
  engine::TableEntity& table = *read.entity;
  // Heights or widths beyond the grid are ignored.
  for (std::size_t r = 0; r < head.rowHeights.size() && r < static_cast<std::size_t>(rows); ++r) {
    table.setRowHeight(static_cast<std::int32_t>(r), head.rowHeights[r]);
  }
  for (std::size_t c = 0; c < head.columnWidths.size() && c < static_cast<std::size_t>(columns); ++c) {
    table.setColumnWidth(static_cast<std::int32_t>(c), head.columnWidths[c]);
  }
  // The full form takes its text heights from the cells; the compact one from the head's group 40
  // and style name.
  if (full) {
    read.noCellTextHeight = !fillFullCells(table, records, columns);
  } else {
    if (head.textHeight > 0) table.textHeight = head.textHeight;
    if (!head.styleName.empty()) table.setStyleName(head.styleName);
    fillCompactCells(table, records, columns);
  }
  return read;
}

// The title, when present, is row 0, which moves the header to row 1. With both and four rows, the
// heights are {title, header, 0, 0}. A grid with no rows gets neither.
void applyTableStyleTextHeights(engine::TableEntity& table, const engine::TableStyle& style) {
  table.textHeight = style.textHeight;
  std::vector<double> heights(table.cells.size(), 0);
  std::size_t headerRow = 0;
  if (style.hasTitle) {
    if (!heights.empty()) heights[0] = style.titleTextHeight;
    headerRow = 1;
  }
  if (style.hasHeader && headerRow < heights.size()) heights[headerRow] = style.headerTextHeight;
  table.setRowTextHeights(std::move(heights));
}

// Tables without a style handle are not queued for style resolution.
std::unique_ptr<engine::Entity> buildTableKind(PendingEntity& r, bool) {
  TableRead read = readTable(r.rawPairs);
  applyCommonProperties(*read.entity, r, entityElevation(r.kind, r.elevation38, r.z30));
  if (!read.styleHandle.empty()) {
    // The id is read before read.entity is moved out below.
    readState().pendingTables.push_back({read.entity->id, read.styleHandle, read.noCellTextHeight});
  }
  return std::move(read.entity);
}

}  // namespace torv::io::dxf
