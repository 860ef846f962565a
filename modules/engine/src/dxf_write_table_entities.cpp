/*
 * Writes an ACAD_TABLE entity record: a block-reference header, the row heights and column widths,
 * one group run per cell in row-major order, then extended data. The handles of the table's own
 * block and of its table style are looked up in the current writer context. Each cell's text style
 * comes from the cell, or else from the table style's title, header or data row.
 */
#include <algorithm>
#include <ostream>

#include "dxf_write_entity_records.hpp"
#include "dxf_write_sections.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/table_style.hpp"

// ACAD_TABLE: the table's grid and cell texts; its drawn form lives in an
// anonymous block of its own.
namespace torv::io::dxf {
namespace {

// Cell text is written in pieces of at most this many bytes by writeCellChunks.
constexpr std::size_t kCellChunkBytes = 250;
constexpr std::size_t kTableTitleStyle = 0;
constexpr std::size_t kTableHeaderStyle = 1;
constexpr std::size_t kTableDataStyle = 2;

// Both handles stay "0" when no match is found, and that value is written as is.
struct TableReferences {
  std::string blockName;  // empty when not known
  std::string blockRecordHandle = "0";
  std::string styleHandle = "0";
};

// Keeps the last planned table block whose table pointer is this entity. With no current writer,
// the defaults come back unchanged.
TableReferences tableReferencesOf(const engine::TableEntity& table) {
  TableReferences found;
  const WriterContext* c = currentWriter();
  if (c == nullptr) return found;
  for (const WriterContext::TableBlock& block : c->tableBlocks) {
    if (block.table != &table) continue;
    found.blockName = block.name;
    found.blockRecordHandle = block.blockRecordHandle;
  }
  // Each style-map key is resolved through the drawing and compared case-free with the table's
  // style name, so the last matching entry wins.
  for (const auto& [name, handle] : c->tableStyleHandles) {
    const engine::TableStyle* style = c->drawing.tableStyles.findByName(name);
    if (style != nullptr && engine::equalsCaseFree(style->name, table.styleName)) found.styleHandle = handle;
  }
  // The block record and the style are written by later sections.
  if (!laterSectionRecordsWritten()) {
    // Only the two handles are reset; the block name is kept, so group 2 can still be written.
    found.blockRecordHandle = "0";
    found.styleHandle = "0";
  }
  return found;
}

// The cell's own style, else that of its row's cell style in the table
// style: title, header, then data rows.
std::string cellTextStyle(const engine::TableEntity& table, const engine::TableCell& cell, std::size_t row) {
  // A style set on the cell wins, though textStyleNameFor still maps it to the drawing's name or
  // "Standard".
  if (!cell.textStyle.empty()) return textStyleNameFor(cell.textStyle);
  const WriterContext* c = currentWriter();
  const engine::TableStyle* style = c != nullptr ? c->drawing.tableStyles.findByName(table.styleName) : nullptr;
  if (style == nullptr) return textStyleNameFor("Standard");
  // With a title, the header is the second row. Example: title and header both on give row 0
  // title, row 1 header and rows 2 onward data; with no title, row 0 is the header.
  const std::size_t headerRow = style->hasTitle ? 1 : 0;
  std::size_t kind = kTableDataStyle;
  if (style->hasTitle && row == 0) kind = kTableTitleStyle;
  else if (style->hasHeader && row == headerRow) kind = kTableHeaderStyle;
  return textStyleNameFor(style->rows[kind].textStyle);
}

// Full chunks go under chunkCode and the rest under lastCode. Example: 600 bytes give two 250-byte
// chunkCode groups and 100 bytes under lastCode; exactly 250 bytes, or empty text, give only the
// lastCode group.
void writeCellChunks(std::ostream& out, std::string_view text, std::int32_t chunkCode, std::int32_t lastCode) {
  while (text.size() > kCellChunkBytes) {
    writeString(out, chunkCode, text.substr(0, kCellChunkBytes));
    text.remove_prefix(kCellChunkBytes);
  }
  writeString(out, lastCode, text);
}

void writeCell(std::ostream& out, const engine::TableEntity& table, std::size_t row, std::size_t column) {
  const engine::TableCell& cell = table.cell(static_cast<std::int32_t>(row), static_cast<std::int32_t>(column));
  writeInt(out, 171, 1);
  writeInt(out, 172, 0);
  writeInt(out, 173, cell.isMerged ? 1 : 0);
  writeInt(out, 174, 0);
  // A merged cell writes zero spans. Any other cell writes its spans raised to at least 1, so an
  // unset 0 still counts as one cell.
  writeInt(out, 175, cell.isMerged ? 0 : std::max(cell.mergeRight, 1));
  writeInt(out, 176, cell.isMerged ? 0 : std::max(cell.mergeDown, 1));
  writeInt(out, 91, 49);
  writeInt(out, 178, 0);
  writeInt(out, 145, 0);
  writeInt(out, 170, cell.alignment + 1);
  writeString(out, 7, cellTextStyle(table, cell, row));
  // A positive per-row height overrides table.textHeight. Rows past the end of rowTextHeights, or
  // with a height of 0 or less, use the table height.
  const bool ownHeight = row < table.rowTextHeights.size() && table.rowTextHeights[row] > 0;
  writeDouble(out, 140, ownHeight ? table.rowTextHeights[row] : table.textHeight);
  writeInt(out, 92, 0);
  writeString(out, 301, "CELL_VALUE");
  writeInt(out, 93, 6);
  writeInt(out, 90, 512);
  writeCellChunks(out, cell.content, 2, 1);
  writeInt(out, 94, 0);
  writeString(out, 300, "");
  // The same content is written a second time under a different pair of codes.
  writeCellChunks(out, cell.content, 303, 302);
  writeString(out, 304, "ACVALUE_END");
}

}  // namespace

void writeTableRecord(std::ostream& out, const engine::TableEntity& table) {
  const TableReferences references = tableReferencesOf(table);
  writeString(out, 0, "ACAD_TABLE");
  writeEntityHeader(out, table, "AcDbBlockReference");
  if (!references.blockName.empty()) writeString(out, 2, references.blockName);
  writePlanePoint(out, 10, table.insertion, table.elevation);
  writeString(out, 100, "AcDbTable");
  writeInt(out, 280, 0);
  writeString(out, 342, references.styleHandle);
  writeString(out, 343, references.blockRecordHandle);
  writePlanePoint(out, 11, {1, 0}, 0);
  writeInt(out, 90, 22);
  // The row and column counts are the same sizes the cell loops below use, so the counts match the
  // cell groups that follow.
  writeInt(out, 91, static_cast<std::int32_t>(table.rowHeights.size()));
  writeInt(out, 92, static_cast<std::int32_t>(table.colWidths.size()));
  for (const int code : {93, 94, 95, 96}) writeInt(out, code, 0);
  for (const double height : table.rowHeights) writeDouble(out, 141, height);
  for (const double width : table.colWidths) writeDouble(out, 142, width);
  for (std::size_t row = 0; row < table.rowHeights.size(); ++row) {
    for (std::size_t column = 0; column < table.colWidths.size(); ++column) writeCell(out, table, row, column);
  }
  writeXdata(out, table);
}

}  // namespace torv::io::dxf
