/*
 * Reads and writes the JSON records of annotation entities: leaders, multilines, multileaders,
 * tables and tolerance frames. Each kind has a read function that builds a new entity from a
 * record, using defaults for missing members and clamping out-of-range codes. Its paired write
 * function casts the entity to its kind and fills the record. Several writers leave out members
 * that hold their default or are switched off, and the matching readers fill those back. Table
 * cells and tolerance rows are converted by helpers in the unnamed namespace.
 */
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "native_entity_kinds.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/mline.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/tolerance.hpp"

namespace torv::engine::records {
namespace {

// More cells than this would only exhaust memory; such a file is refused
// with the same words as a negative count.
constexpr std::int64_t kMostRecordCells = 1'000'000;

// An absent member gives no points.
std::vector<math::Vector2> memberPoints(const Json& record, std::string_view key) {
  // Only the member's presence is checked here; its shape is left to pointObjects.
  const auto found = record.find(key);
  return found == record.end() ? std::vector<math::Vector2>{} : pointObjects(*found);
}

// The member name is passed on so that realList can name it in its own messages.
std::vector<double> numberArrayOf(const Json& value, std::string_view member) {
  // A non-array value is reported as a type error before realList sees it.
  if (!value.is_array()) failJsonType(value, "array");
  return realList(value, member);
}

// Positions come from counting through the nested arrays, starting at row 0, column 0. Each inner
// array is one row of cells, in column order.
void readTableCells(TableEntity& table, const Json& rows) {
  std::int32_t i = 0;
  for (const Json& row : rows) {
    std::int32_t j = 0;
    for (const Json& cell : row) {
      table.setCellText(i, j, memberOr<std::string>(cell, "content", ""));
      // Read as a 64-bit integer, then kept only within 0 to 8; for example, 12 or -1 become 4,
      // the same as a missing member.
      table.setCellAlignment(i, j, withinOr<std::int32_t>(memberOr<std::int64_t>(cell, "alignment", 4), 0, 8, 4));
      table.setCellTextStyle(i, j, memberOr<std::string>(cell, "textStyle", ""));
      const auto right = memberOr<std::int32_t>(cell, "mergeRight", 1);
      const auto down = memberOr<std::int32_t>(cell, "mergeDown", 1);
      // Both spans default to 1, meaning a single cell, so mergeCells is called only for a real
      // span. Note the argument order: down before right. For example, mergeRight 3 with mergeDown
      // 1 merges one row across three columns from (i, j).
      if (right > 1 || down > 1) table.mergeCells(i, j, down, right);
      ++j;
    }
    ++i;
  }
}

// The record carries all cell members. "isMerged" is written but readTable ignores it.
Json tableCellToJson(const TableCell& cell) {
  Json object = {{"content", cell.content},
                 {"alignment", cell.alignment},
                 {"mergeRight", cell.mergeRight},
                 {"mergeDown", cell.mergeDown},
                 {"isMerged", cell.isMerged}};
  // An empty text style is left out and reads back as "".
  if (!cell.textStyle.empty()) object["textStyle"] = cell.textStyle;
  return object;
}

// Any code outside 0 to 3 (for example 7) reads as 0, as does a missing member.
std::uint8_t materialCondition(const Json& row, std::string_view key) {
  return withinOr<std::uint8_t>(memberOr<std::int64_t>(row, key, 0), 0, 3, 0);
}

ToleranceRow toleranceRowFromJson(const Json& row) {
  ToleranceRow r;
  // Symbols outside 0 to 13 read as 0; for example, 14 becomes 0.
  r.symbol = withinOr<std::uint8_t>(memberOr<std::int64_t>(row, "symbol", 0), 0, 13, 0);
  r.toleranceValue = memberOr<std::string>(row, "toleranceValue", "");
  r.toleranceMC = materialCondition(row, "toleranceMC");
  r.datum1 = memberOr<std::string>(row, "datum1", "");
  r.datum1MC = materialCondition(row, "datum1MC");
  r.datum2 = memberOr<std::string>(row, "datum2", "");
  r.datum2MC = materialCondition(row, "datum2MC");
  r.datum3 = memberOr<std::string>(row, "datum3", "");
  r.datum3MC = materialCondition(row, "datum3MC");
  return r;
}

// Writes every member of the row, including empty datums, under the keys toleranceRowFromJson
// reads.
Json toleranceRowToJson(const ToleranceRow& r) {
  return {{"symbol", r.symbol},   {"toleranceValue", r.toleranceValue}, {"toleranceMC", r.toleranceMC},
          {"datum1", r.datum1},   {"datum1MC", r.datum1MC},             {"datum2", r.datum2},
          {"datum2MC", r.datum2MC}, {"datum3", r.datum3},               {"datum3MC", r.datum3MC}};
}

}  // namespace

// A "hookDir" of any other shape than two entries is passed over.
std::unique_ptr<Entity> readLeader(const Json& record) {
  // Vertices and annotation text go to the constructor. Every other member is assigned afterwards,
  // each with its own default.
  auto leader =
      std::make_unique<LeaderEntity>(memberPoints(record, "vertices"), memberOr<std::string>(record, "annotation", ""));
  leader->arrowSize = real(record, "arrowSize", 2.0);
  leader->textHeight = real(record, "textHeight", 2.5);
  leader->hasArrow = memberOr<bool>(record, "hasArrow", true);
  leader->splined = memberOr<bool>(record, "splined", false);
  leader->hookLine = memberOr<bool>(record, "hookLine", false);
  readPointMember(record, "hookDir", leader->hookDir);
  leader->arrowBlock = memberOr<std::string>(record, "arrowBlock", "");
  // A handle of 0 stands for "no handle"; the writer leaves it out, and the reader restores it as
  // 0.
  leader->annotationHandle = memberOr<std::uint64_t>(record, "annotationHandle", 0);
  leader->annotationWidth = real(record, "annotationWidth");
  return leader;
}

void writeLeader(const Entity& entity, Json& record) {
  const auto& leader = static_cast<const LeaderEntity&>(entity);
  record["vertices"] = pointObjectList(leader.vertices);
  record["annotation"] = leader.annotation;
  record["arrowSize"] = leader.arrowSize;
  record["textHeight"] = leader.textHeight;
  record["hasArrow"] = leader.hasArrow;
  if (leader.splined) record["splined"] = true;
  // The hook direction is written only with a hook line, so a leader without one saves no
  // direction and readPointMember finds nothing to read.
  if (leader.hookLine) {
    record["hookLine"] = true;
    record["hookDir"] = Json::array({leader.hookDir.x, leader.hookDir.y});
  }
  if (!leader.arrowBlock.empty()) record["arrowBlock"] = leader.arrowBlock;
  if (leader.annotationHandle != 0) record["annotationHandle"] = leader.annotationHandle;
  // Written only when positive.
  if (leader.annotationWidth > 0) record["annotationWidth"] = leader.annotationWidth;
}

// Older files name the justification the other way round: their 0 is
// today's 2 and back.
std::unique_ptr<Entity> readMLine(const Json& record) {
  // Scale defaults to 20 and element count to 2 when missing.
  auto mline = std::make_unique<MLineEntity>(memberPoints(record, "vertices"), real(record, "scale", 20.0),
                                             memberOr<std::int32_t>(record, "elements", 2));
  if (hasMember(record, "justificationAcad")) {
    // Values outside 0 to 2 become 1, as does a missing member.
    mline->justification = withinOr<std::uint8_t>(memberOr<std::int64_t>(record, "justificationAcad", 1), 0, 2, 1);
  } else {
    const std::int64_t older = memberOr<std::int64_t>(record, "justification", 1);
    // Any older value other than 0 or 2 becomes 1; for example, 5 reads as 1.
    mline->justification = older == 0 ? 2 : older == 2 ? 0 : 1;
  }
  mline->closed = memberOr<bool>(record, "closed", false);
  return mline;
}

// Only the newer key is written, so files saved here always take the first branch in readMLine.
void writeMLine(const Entity& entity, Json& record) {
  const auto& mline = static_cast<const MLineEntity&>(entity);
  record["vertices"] = pointObjectList(mline.vertices);
  record["scale"] = mline.scale;
  record["elements"] = mline.elements;
  record["justificationAcad"] = mline.justification;
  record["closed"] = mline.closed;
}

// The content type as given, then text and block name, each of which can
// still change it: a named block always wins.
std::unique_ptr<Entity> readMLeader(const Json& record) {
  // Members are applied in a fixed order: lines, then content type, then text, then block name.
  auto mleader = std::make_unique<MLeaderEntity>();
  const auto heads = record.find("heads");
  if (heads != record.end()) {
    std::vector<std::vector<math::Vector2>> lines;
    for (const Json& head : *heads)
      lines.push_back(head.is_object() ? memberPoints(head, "vertices") : std::vector<math::Vector2>{});
    mleader->setLeaderLines(std::move(lines));
  }
  // Types outside 0 to 2 read as 0.
  mleader->contentType = withinOr<std::uint8_t>(memberOr<std::int64_t>(record, "contentType", 0), 0, 2, 0);
  mleader->setMTextContent(memberOr<std::string>(record, "textContent", ""));
  mleader->setBlockName(memberOr<std::string>(record, "blockName", ""));
  mleader->contentPosX = real(record, "contentPosX");
  mleader->contentPosY = real(record, "contentPosY");
  mleader->landingGap = real(record, "landingGap", 2.0);
  mleader->landingDistance = real(record, "landingDistance", 8.0);
  mleader->hasLanding = memberOr<bool>(record, "hasLanding", true);
  mleader->hasDogleg = memberOr<bool>(record, "hasDogleg", true);
  mleader->arrowSize = real(record, "arrowSize", 2.0);
  mleader->textHeight = real(record, "textHeight", 2.5);
  mleader->setStyleName(memberOr<std::string>(record, "styleName", "Standard"));
  return mleader;
}

// Writes every member, including empty text and block names. On reading, these go back through the
// same setters in the same order.
void writeMLeader(const Entity& entity, Json& record) {
  const auto& mleader = static_cast<const MLeaderEntity&>(entity);
  Json heads = Json::array();
  for (const auto& line : mleader.leaderLines) heads.push_back({{"vertices", pointObjectList(line)}});
  record["heads"] = std::move(heads);
  record["contentType"] = mleader.contentType;
  record["textContent"] = mleader.textContent;
  record["blockName"] = mleader.blockName;
  record["contentPosX"] = mleader.contentPosX;
  record["contentPosY"] = mleader.contentPosY;
  record["landingGap"] = mleader.landingGap;
  record["landingDistance"] = mleader.landingDistance;
  record["hasLanding"] = mleader.hasLanding;
  record["hasDogleg"] = mleader.hasDogleg;
  record["arrowSize"] = mleader.arrowSize;
  record["textHeight"] = mleader.textHeight;
  record["styleName"] = mleader.styleName;
}

// The size lists are taken as written; the cell grid keeps the size it was
// built with, and every cell access checks both. "isMerged" is not read:
// merge marks are rebuilt from the anchors.
std::unique_ptr<Entity> readTable(const Json& record) {
  // Both counts default to 2.
  const auto rows = memberOr<std::int32_t>(record, "rows", 2);
  const auto cols = memberOr<std::int32_t>(record, "cols", 2);
  // The product is taken in 64 bits, so large counts cannot overflow before the check. For
  // example, 70000 by 70000 gives 4,900,000,000 and is refused, where an int32 product would wrap.
  if (rows < 0 || cols < 0 || std::int64_t{rows} * cols > kMostRecordCells) throw std::length_error("vector too long");
  // Grid size comes from rows and cols alone. The size lists read afterwards replace the built-in
  // sizes only when present.
  auto table = std::make_unique<TableEntity>(xyOf(record, "insertionX", "insertionY"), rows, cols, 5.0, 25.0);
  if (hasMember(record, "rowHeights")) table->setRowHeights(numberArrayOf(record["rowHeights"], "rowHeights"));
  if (hasMember(record, "colWidths")) table->setColumnWidths(numberArrayOf(record["colWidths"], "colWidths"));
  table->textHeight = real(record, "textHeight", 2.5);
  if (hasMember(record, "rowTextHeights"))
    table->setRowTextHeights(numberArrayOf(record["rowTextHeights"], "rowTextHeights"));
  table->setStyleName(memberOr<std::string>(record, "styleName", "Standard"));
  // Cells are read last, so they land in the already sized grid and use the style already set.
  if (hasMember(record, "cells")) readTableCells(*table, record["cells"]);
  return table;
}

void writeTable(const Entity& entity, Json& record) {
  const auto& table = static_cast<const TableEntity&>(entity);
  // Row and column counts come from the size lists, not from the cell grid, and the cell loop
  // below uses the same counts.
  const auto rows = static_cast<std::int32_t>(table.rowHeights.size());
  const auto cols = static_cast<std::int32_t>(table.colWidths.size());
  record["insertionX"] = table.insertion.x;
  record["insertionY"] = table.insertion.y;
  record["rows"] = rows;
  record["cols"] = cols;
  record["rowHeights"] = table.rowHeights;
  record["colWidths"] = table.colWidths;
  record["textHeight"] = table.textHeight;
  // The whole list is written only if at least one height is positive. A list of all zeros is left
  // out.
  for (double height : table.rowTextHeights)
    if (height > 0) {
      record["rowTextHeights"] = table.rowTextHeights;
      break;
    }
  record["styleName"] = table.styleName;
  Json cells = Json::array();
  for (std::int32_t r = 0; r < rows; ++r) {
    Json row = Json::array();
    for (std::int32_t c = 0; c < cols; ++c) row.push_back(tableCellToJson(table.cell(r, c)));
    cells.push_back(std::move(row));
  }
  record["cells"] = std::move(cells);
}

std::unique_ptr<Entity> readTolerance(const Json& record) {
  auto frame = std::make_unique<ToleranceEntity>(xyOf(record, "insertionX", "insertionY"));
  frame->textHeight = real(record, "textHeight", 2.5);
  frame->setDimStyle(memberOr<std::string>(record, "styleName", "Standard"));
  frame->rotation = real(record, "rotation");
  // Rows are replaced only when the member is present. Each element goes through
  // toleranceRowFromJson, which clamps its codes.
  if (hasMember(record, "rows")) {
    std::vector<ToleranceRow> rows;
    for (const Json& row : record["rows"]) rows.push_back(toleranceRowFromJson(row));
    frame->setRows(std::move(rows));
  }
  return frame;
}

void writeTolerance(const Entity& entity, Json& record) {
  const auto& frame = static_cast<const ToleranceEntity&>(entity);
  record["insertionX"] = frame.insertion.x;
  record["insertionY"] = frame.insertion.y;
  record["textHeight"] = frame.textHeight;
  record["styleName"] = frame.dimStyle;
  // A zero rotation is left out.
  if (frame.rotation != 0) record["rotation"] = frame.rotation;
  Json rows = Json::array();
  for (const ToleranceRow& row : frame.rows) rows.push_back(toleranceRowToJson(row));
  record["rows"] = std::move(rows);
}

}  // namespace torv::engine::records
