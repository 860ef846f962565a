/*
 * Writes the BLOCK_RECORD table and the BLOCKS section. Together they cover model space and layout
 * blocks, the drawing's own blocks, and blocks generated for tables, arrowheads and dimensions.
 * Generated blocks turn engine geometry into LINE, ARC, SOLID and MTEXT records, all opened by
 * writeBlockEntityHeader: table grid lines and cell texts, arrowhead lines and triangles, and
 * dimension lines, arcs, solids and texts. Block record handles come planned in the WriterContext,
 * while each BLOCK, ENDBLK and block entity draws a new handle through nextFreeHandle. Entity
 * writing inside blocks reads the context's ownerHandle and inPaperSpace, which the layout and
 * user block writers set first.
 */
#include "dxf_write_blocks.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "dxf_write_entity_records.hpp"
#include "dxf_write_sections.hpp"
#include "torv/core/number_text.hpp"
#include "torv/engine/arrowheads.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/dimension_text_measure.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/ocs.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/table_style.hpp"
#include "torv/math/matrix.hpp"

namespace torv::io::dxf {
namespace {

// Pairs a dimension with the name and block record handle planned for its generated block.
struct DimensionBlock {
  const engine::DimensionEntity* dimension = nullptr;
  std::string name;
  std::string blockRecordHandle;
};

// Each call draws a new handle from the context, so the order of calls decides which record gets
// which handle.
std::string newBlockHandle(WriterContext& c) { return handleToHex(nextFreeHandle(c)); }

// Planned under the table's key, whose spelling may differ from the name's.
const std::string& userBlockRecordHandle(const WriterContext& c, const engine::Block& block) {
  // Tries an exact lookup first, then a case-free scan for keys spelled differently; at() throws
  // std::out_of_range when neither finds the block. The returned reference points into
  // blockRecordHandles.
  const auto exact = c.blockRecordHandles.find(block.name);
  if (exact != c.blockRecordHandles.end()) return exact->second;
  for (const auto& [name, handle] : c.blockRecordHandles) {
    if (engine::equalsCaseFree(name, block.name)) return handle;
  }
  return c.blockRecordHandles.at(block.name);
}

// The LAYOUT objects live in OBJECTS; until that section is written the
// records point at none.
std::string layoutPointer(std::string_view handle) {
  return laterSectionRecordsWritten() ? std::string(handle) : std::string("0");
}

// In the order the planner numbered them: model space, layouts, blocks.
std::vector<DimensionBlock> dimensionBlocksInOrder(const WriterContext& c) {
  std::vector<DimensionBlock> blocks;
  // Keeps only entities that have a planned block name whose record handle also exists; the
  // static_cast needs dimensionBlockNames to hold dimensions only.
  const auto take = [&](const engine::Entity& entity) {
    const auto found = c.dimensionBlockNames.find(&entity);
    if (found == c.dimensionBlockNames.end()) return;
    const auto handle = c.blockRecordHandles.find(found->second);
    if (handle == c.blockRecordHandles.end()) return;
    blocks.push_back({static_cast<const engine::DimensionEntity*>(&entity), found->second, handle->second});
  };
  // Both the BLOCK_RECORD table and the BLOCKS section call this, so both list the same dimension
  // blocks in the same relative order.
  for (const auto& entity : c.drawing.entities()) take(*entity);
  for (const auto& [name, layout] : c.drawing.layouts.records) {
    for (const auto& entity : layout->entities()) take(*entity);
  }
  for (const auto& [name, block] : c.drawing.blocks.records) {
    for (const auto& entity : block->entities) take(*entity);
  }
  return blocks;
}

// Block geometry is planar, so z is always 0.
void writeBlockPoint(std::ostream& out, int code, math::Vector2 point) {
  writeDouble(out, code, point.x);
  writeDouble(out, code + 10, point.y);
  writeDouble(out, code + 20, 0.0);
}

// Backslash and braces are MTEXT control characters, so each gets a leading backslash: a{b becomes
// a\{b.
std::string escapedBlockText(std::string_view text) {
  std::string escaped;
  for (const char ch : text) {
    if (ch == '\\' || ch == '{' || ch == '}') escaped += '\\';
    escaped += ch;
  }
  return escaped;
}

// ---- table blocks ----

std::string tableBlockRowTextStyle(const engine::TableStyle* style, std::int32_t row) {
  // Style rows are indexed 0 for data, 1 for header and 2 for title, and the header is row 1 when
  // a title takes row 0. With no style, Standard is used.
  if (style == nullptr) return "Standard";
  if (style->hasTitle && row == 0) return style->rows[2].textStyle;
  if (style->hasHeader && row == (style->hasTitle ? 1 : 0)) return style->rows[1].textStyle;
  return style->rows[0].textStyle;
}

// Writes one MTEXT per unmerged, non-empty cell, placed relative to the table insertion because
// the block's base point is the origin.
void writeTableBlockTexts(std::ostream& out, WriterContext& c, const engine::TableEntity& table,
                          std::string_view owner) {
  const engine::TableStyle* style = c.drawing.tableStyles.findByName(table.styleName);
  // Without a style the margin is a fifth of the text height.
  const double margin = style != nullptr ? style->cellMargin : 0.2 * table.textHeight;
  // Rows and columns are bounded by both the size arrays and the cell grid, so a ragged table
  // writes only the cells it can place.
  const auto rows = static_cast<std::int32_t>(std::min(table.rowHeights.size(), table.cells.size()));
  for (std::int32_t r = 0; r < rows; ++r) {
    const auto& cellRow = table.cells[static_cast<std::size_t>(r)];
    const auto columns = static_cast<std::int32_t>(std::min(table.colWidths.size(), cellRow.size()));
    for (std::int32_t col = 0; col < columns; ++col) {
      const engine::TableCell& cell = cellRow[static_cast<std::size_t>(col)];
      // Merged cells are covered by their anchor cell, whose text point spans the whole merge.
      if (cell.isMerged || cell.content.empty()) continue;
      const math::Vector2 point = tableCellTextPoint(table, r, col, margin);
      writeBlockEntityHeader(out, c, "MTEXT", "AcDbMText", owner, BlockEntityVariant::table);
      writeBlockPoint(out, 10, {point.x - table.insertion.x, point.y - table.insertion.y});
      writeDouble(out, 40, table.rowTextHeight(r));
      writeDouble(out, 41, 0.0);
      // Cell alignment runs from 0 to 8, while MTEXT attachment runs from 1 to 9.
      writeInt(out, 71, cell.alignment + 1);
      writeInt(out, 72, 1);
      writeString(out, 1, escapedBlockText(cell.content));
      const std::string cellStyle = cell.textStyle.empty() ? tableBlockRowTextStyle(style, r) : cell.textStyle;
      writeString(out, 7, textStyleNameFor(cellStyle));
    }
  }
}

// The table's block holds its grid lines and cell texts, both shifted by the insertion so the
// block is drawn around the origin; flag 1 marks it anonymous.
void writeTableBlock(std::ostream& out, WriterContext& c, const WriterContext::TableBlock& block) {
  const auto& table = static_cast<const engine::TableEntity&>(*block.table);
  const std::string& owner = block.blockRecordHandle;
  writeBlockBegin(out, c, owner, block.name, 1, {0, 0}, false);
  writeString(out, 1, "");
  for (const auto& [from, to] : table.gridLines()) {
    writeBlockEntityHeader(out, c, "LINE", "AcDbLine", owner, BlockEntityVariant::table);
    writeBlockPoint(out, 10, {from.x - table.insertion.x, from.y - table.insertion.y});
    writeBlockPoint(out, 11, {to.x - table.insertion.x, to.y - table.insertion.y});
  }
  writeTableBlockTexts(out, c, table, owner);
  writeBlockEnd(out, c, owner, false);
}

// ---- arrowhead blocks ----

void writeArrowheadBlock(std::ostream& out, WriterContext& c, const std::string& name, const std::string& owner) {
  // Flag 0 makes the arrowhead block a named, non-anonymous block.
  writeBlockBegin(out, c, owner, name, 0, {0, 0}, false);
  writeString(out, 1, "");
  engine::ArrowheadSink sink;
  sink.line = [&](math::Vector2 from, math::Vector2 to) { writeArrowheadLine(out, c, owner, from, to); };
  sink.triangle = [&](math::Vector2 a, math::Vector2 b, math::Vector2 p) {
    writeArrowheadSolid(out, c, owner, a, b, p);
  };
  // drawArrowhead is called with the origin, the vector (-1, 0) and 1. The sink turns each line it
  // reports into a LINE and each triangle into a SOLID of this block.
  engine::drawArrowhead(name, {0, 0}, {-1, 0}, 1, nullptr, sink);
  writeBlockEnd(out, c, owner, false);
}

// ---- dimension blocks ----

// DIMCLRD and the others: 0 (by block) out of the colour range.
std::int32_t dimensionBlockColour(const engine::DimStyle* style, std::int32_t engine::DimStyle::*member) {
  // A null style gives 0, and any value outside 0 to 256 also becomes 0, so both 300 and -1 give
  // 0.
  if (style == nullptr) return 0;
  const std::int32_t colour = style->*member;
  return colour < 0 || colour > 256 ? 0 : colour;
}

// The linetype as the file's LTYPE table names it; "ByBlock" when empty or
// not there.
std::string dimensionBlockLinetype(const WriterContext& c, const std::string& name) {
  // Returns the key stored in linetypeHandles rather than the argument, so the spelling matches
  // the table entry.
  if (name.empty()) return "ByBlock";
  const auto found = c.linetypeHandles.find(name);
  return found == c.linetypeHandles.end() ? std::string("ByBlock") : found->first;
}

void writeDimensionBlockLines(std::ostream& out, WriterContext& c, const engine::DimensionGeometry& geometry,
                              const engine::DimStyle* style, std::string_view owner) {
  // Kind 1 is a dimension line and kind 0 an extension line, where an extensionLine value of 2
  // picks the second linetype. Other kinds keep an empty name and so get ByBlock.
  for (const auto& line : geometry.lines) {
    std::string linetype;
    if (style != nullptr) {
      if (line.kind == 1) linetype = style->dimLineLinetype;
      if (line.kind == 0) linetype = line.extensionLine == 2 ? style->extLine2Linetype : style->extLine1Linetype;
    }
    // Extension lines take the extension line colour, and every other kind takes the dimension
    // line colour.
    const std::int32_t colour = dimensionBlockColour(
        style, line.kind == 0 ? &engine::DimStyle::extLineColor : &engine::DimStyle::dimLineColor);
    writeBlockEntityHeader(out, c, "LINE", "AcDbLine", owner, BlockEntityVariant::dimension,
                           dimensionBlockLinetype(c, linetype), colour);
    writeBlockPoint(out, 10, line.start);
    writeBlockPoint(out, 11, line.end);
  }
}

void writeDimensionBlockSolids(std::ostream& out, WriterContext& c, const engine::DimensionGeometry& geometry,
                               const engine::DimStyle* style, std::string_view owner) {
  const std::int32_t colour = dimensionBlockColour(style, &engine::DimStyle::dimLineColor);
  for (std::size_t k = 0; k < geometry.triangles.size(); ++k) {
    // A missing entry in trianglesOnArc counts as not on an arc.
    const bool onArc = k < geometry.trianglesOnArc.size() && geometry.trianglesOnArc[k];
    const auto corners = dimensionSolidCorners(geometry.triangles[k], onArc);
    writeBlockEntityHeader(out, c, "SOLID", "AcDbTrace", owner, BlockEntityVariant::dimension, "ByBlock", colour);
    for (int i = 0; i < 4; ++i) writeBlockPoint(out, 10 + i, corners[static_cast<std::size_t>(i)]);
  }
}

void writeDimensionBlockTexts(std::ostream& out, WriterContext& c, const engine::DimensionGeometry& geometry,
                              const engine::DimStyle* style, std::string_view owner) {
  const std::int32_t colour = dimensionBlockColour(style, &engine::DimStyle::textColor);
  const std::string textStyle = textStyleNameFor(style != nullptr ? style->textStyle : std::string("Standard"));
  for (const auto& text : geometry.texts) {
    writeBlockEntityHeader(out, c, "MTEXT", "AcDbMText", owner, BlockEntityVariant::dimension, "ByBlock", colour);
    writeBlockPoint(out, 10, text.position);
    writeDouble(out, 40, text.height);
    writeDouble(out, 41, 0.0);
    // Uncentred text attaches at 7; centred text attaches at 5 when middle is 1 and at 8
    // otherwise.
    const std::int32_t attachment = text.centred == 0 ? 7 : (text.middle == 1 ? 5 : 8);
    writeInt(out, 71, attachment);
    writeInt(out, 72, 1);
    writeString(out, 1, dimensionBlockText(text));
    writeString(out, 7, textStyle);
    // Codes 11, 21 and 31 hold the text direction as a unit vector taken from rotation.
    writeDouble(out, 11, std::cos(text.rotation));
    writeDouble(out, 21, std::sin(text.rotation));
    writeDouble(out, 31, 0.0);
  }
}

// A dimension seen from below is drawn from its mirror image, as the
// DIMENSION record itself is written.
const engine::DimensionEntity& dimensionAsDrawn(WriterContext& c, const engine::DimensionEntity& dimension) {
  // Because the test is !(z < 0), a NaN normal also keeps the original.
  if (!(dimension.normal.z < 0)) return dimension;
  std::shared_ptr<engine::Entity> copy = dimension.clone();
  engine::transformEntity(*copy, math::Matrix4::scaling(math::Vector3{-1, 1, 1}));
  copy->normal = {0, 0, 1};
  // The mirrored clone is kept in keptEntities so the returned reference stays valid after this
  // function returns.
  c.keptEntities.push_back(copy);
  return static_cast<const engine::DimensionEntity&>(*copy);
}

// style may point into storage, so storage must outlive every use of style.
void writeDimensionBlock(std::ostream& out, WriterContext& c, const DimensionBlock& block) {
  engine::DimStyle storage;
  const engine::DimStyle* style = block.dimension->effectiveStyle(c.drawing.dimStyles, storage);
  // A missing style or a non-positive scale factor falls back to 1.
  const double scale = style != nullptr && style->scaleFactor > 0 ? style->scaleFactor : 1.0;
  const engine::DimensionEntity& used = dimensionAsDrawn(c, *block.dimension);
  const engine::DimTextMeasure measure =
      engine::measuredDimTextWidth(c.drawing.textFontSpec(style != nullptr ? style->textStyle : "Standard"));
  const engine::DimensionGeometry geometry =
      engine::buildDimensionGeometry(used, &c.drawing.dimStyles, scale, measure, &c.drawing.blocks);
  const std::string& owner = block.blockRecordHandle;
  writeBlockBegin(out, c, owner, block.name, 1, {0, 0}, false);
  writeString(out, 1, "");
  // Lines, arcs, solids and texts are written in this order, each drawing new handles.
  writeDimensionBlockLines(out, c, geometry, style, owner);
  writeDimensionBlockArcs(out, c, geometry, style, owner);
  writeDimensionBlockSolids(out, c, geometry, style, owner);
  writeDimensionBlockTexts(out, c, geometry, style, owner);
  writeBlockEnd(out, c, owner, false);
}

// The underline and overline codes as switches, each starting off.
std::string withDecorationSwitches(std::string_view text) {
  std::string result;
  bool underline = false;
  bool overline = false;
  // Example: %%uAB%%u becomes \LAB\l. The letter may be either case, while other %% codes and a
  // trailing %% pass through unchanged.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '%') {
      const char code = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
      if (code == 'u' || code == 'o') {
        bool& on = code == 'u' ? underline : overline;
        // The switch written depends on the state before toggling, so text that is off gets the
        // uppercase opener.
        result += code == 'u' ? (on ? "\\l" : "\\L") : (on ? "\\o" : "\\O");
        on = !on;
        i += 2;
        continue;
      }
    }
    result += text[i];
  }
  return result;
}

// ---- layouts and model space ----

void writeLayoutBlocks(std::ostream& out, WriterContext& c) {
  // Model space gets an empty block, since its entities belong to ENTITIES.
  const std::string& model = c.blockRecordHandles.at("*Model_Space");
  writeBlockBegin(out, c, model, "*Model_Space", 0, {0, 0}, false);
  writeString(out, 1, "");
  writeBlockEnd(out, c, model, false);
  for (const LayoutEntry& entry : c.layouts) {
    writeBlockBegin(out, c, entry.blockRecordHandle, entry.blockName, 0, {0, 0}, true);
    writeString(out, 1, "");
    // The active layout's entities are written with ENTITIES.
    if (entry.layout != nullptr && entry.blockName != "*Paper_Space") {
      // writeEntityRecord reads ownerHandle and inPaperSpace from the context, so both are set
      // before the loop. inPaperSpace is reset afterwards, while ownerHandle keeps its value until
      // writeBlocksSection clears it.
      c.ownerHandle = entry.blockRecordHandle;
      c.inPaperSpace = true;
      for (const auto& entity : entry.layout->entities()) writeEntityRecord(out, c, *entity);
      c.inPaperSpace = false;
    }
    writeBlockEnd(out, c, entry.blockRecordHandle, true);
  }
}

}  // namespace

// Fields go under their DXF codes: layout pointer 340, insert units 70, explodability 280 and
// uniform scaling 281.
void writeBlockRecord(std::ostream& out, std::string_view tableHandle, std::string_view handle, std::string_view name,
                      std::string_view layoutHandle, std::int32_t explodable, std::int32_t scaleUniformly,
                      std::int32_t insertUnits) {
  writeTableRecordHeader(out, "BLOCK_RECORD", tableHandle, "AcDbBlockTableRecord", 5, handle);
  writeString(out, 2, name);
  writeString(out, 340, layoutHandle);
  writeInt(out, 70, insertUnits);
  writeInt(out, 280, explodable);
  writeInt(out, 281, scaleUniformly);
}

void writeBlockRecordTable(std::ostream& out, WriterContext& context) {
  WriterContext& c = context;
  const std::vector<DimensionBlock> dimensions = dimensionBlocksInOrder(c);
  // The count is one for model space plus one per layout, user block, dimension block, table block
  // and arrowhead block, matching the loops below record for record.
  const std::size_t count = 1 + c.layouts.size() + c.drawing.blocks.records.size() + dimensions.size() +
                            c.tableBlocks.size() + c.arrowheadBlocks.size();
  const std::string table = writeTableHeader(out, "BLOCK_RECORD", static_cast<std::int32_t>(count), {}, {});
  writeBlockRecord(out, table, c.blockRecordHandles.at("*Model_Space"), "*Model_Space", layoutPointer(c.modelLayout),
                   1, 0, 0);
  for (const LayoutEntry& entry : c.layouts) {
    writeBlockRecord(out, table, entry.blockRecordHandle, entry.blockName, layoutPointer(entry.layoutHandle), 1, 0, 0);
  }
  for (const auto& [key, block] : c.drawing.blocks.records) {
    // User blocks have no layout, so their layout pointer is 0.
    writeBlockRecord(out, table, userBlockRecordHandle(c, *block), block->name, "0", block->explodable ? 1 : 0,
                     block->scaleUniform ? 1 : 0, block->insertUnits);
  }
  for (const DimensionBlock& block : dimensions) {
    writeBlockRecord(out, table, block.blockRecordHandle, block.name, "0", 1, 0, 0);
  }
  for (const auto& block : c.tableBlocks) writeBlockRecord(out, table, block.blockRecordHandle, block.name, "0", 1, 0, 0);
  for (const auto& [name, handle] : c.arrowheadBlocks) writeBlockRecord(out, table, handle, name, "0", 1, 0, 0);
  writeString(out, 0, "ENDTAB");
}

// Each BLOCK record gets a new handle, is owned by its block record, sits on layer 0 and repeats
// its name under codes 2 and 3. Code 67 is written only for paper-space layouts.
void writeBlockBegin(std::ostream& out, WriterContext& context, std::string_view owner, std::string_view name,
                     std::int32_t flags, math::Vector2 base, bool inPaperSpace) {
  writeString(out, 0, "BLOCK");
  writeString(out, 5, newBlockHandle(context));
  writeString(out, 330, owner);
  writeString(out, 100, "AcDbEntity");
  if (inPaperSpace) writeInt(out, 67, 1);
  writeString(out, 8, "0");
  writeString(out, 100, "AcDbBlockBegin");
  writeString(out, 2, name);
  writeInt(out, 70, flags);
  writeDouble(out, 10, base.x);
  writeDouble(out, 20, base.y);
  writeDouble(out, 30, 0.0);
  writeString(out, 3, name);
}

// Closes a block opened by writeBlockBegin and should get the same owner and paper-space flag.
void writeBlockEnd(std::ostream& out, WriterContext& context, std::string_view owner, bool inPaperSpace) {
  writeString(out, 0, "ENDBLK");
  writeString(out, 5, newBlockHandle(context));
  writeString(out, 330, owner);
  writeString(out, 100, "AcDbEntity");
  if (inPaperSpace) writeInt(out, 67, 1);
  writeString(out, 8, "0");
  writeString(out, 100, "AcDbBlockEnd");
}

// Builds the BLOCK flags: a leading * adds 1, reference type 1 adds 4, type 2 adds 12, and a
// reference with status 0 adds 32. Example: a type 2 reference with status 0 gives 44, and *U3
// with no reference gives 1.
std::int32_t userBlockFlags(const engine::Block& block) {
  std::int32_t flags = block.name.starts_with('*') ? 1 : 0;
  const bool resolved = block.xrefStatus == 0;
  if (block.xrefType == 1) flags += 4;
  if (block.xrefType == 2) flags += 12;
  if (block.xrefType != 0 && resolved) flags += 32;
  return flags;
}

void writeUserBlock(std::ostream& out, WriterContext& context, const engine::Block& block) {
  WriterContext& c = context;
  const std::string& owner = userBlockRecordHandle(c, block);
  writeBlockBegin(out, c, owner, block.name, userBlockFlags(block), block.basePoint, false);
  // Code 1 holds the reference path, or an empty string for an ordinary block.
  writeString(out, 1, block.xrefType != 0 ? block.xrefPath : std::string());
  if (!block.description.empty()) writeString(out, 4, block.description);
  // A reference that is not loaded has no entities of its own to write.
  if (block.xrefType == 0 || block.xrefStatus == 0) {
    // Entities written inside the block take it as their owner and are never in paper space.
    c.ownerHandle = owner;
    c.inPaperSpace = false;
    for (const auto& entity : block.entities) writeEntityRecord(out, c, *entity);
  }
  writeBlockEnd(out, c, owner, false);
}

// Common header for generated block entities: a new handle, the owning block record and layer 0.
// Table entities then add colour 0 only. Arrowhead entities add ByBlock linetype, colour 0 and
// lineweight -2. Dimension entities add the linetype and colour passed in, with lineweight -2.
void writeBlockEntityHeader(std::ostream& out, WriterContext& context, std::string_view type,
                            std::string_view subclass, std::string_view blockRecordHandle,
                            BlockEntityVariant variant, std::string_view linetype, std::int32_t colour) {
  writeString(out, 0, type);
  writeString(out, 5, newBlockHandle(context));
  writeString(out, 330, blockRecordHandle);
  writeString(out, 100, "AcDbEntity");
  writeString(out, 8, "0");
  switch (variant) {
    case BlockEntityVariant::table: writeInt(out, 62, 0); break;
    case BlockEntityVariant::arrowhead:
      writeString(out, 6, "ByBlock");
      writeInt(out, 62, 0);
      writeInt(out, 370, -2);
      break;
    case BlockEntityVariant::dimension:
      writeString(out, 6, linetype);
      writeInt(out, 62, colour);
      writeInt(out, 370, -2);
      break;
  }
  writeString(out, 100, subclass);
}

void writeArrowheadLine(std::ostream& out, WriterContext& context, std::string_view blockRecordHandle,
                        math::Vector2 from, math::Vector2 to) {
  writeBlockEntityHeader(out, context, "LINE", "AcDbLine", blockRecordHandle, BlockEntityVariant::arrowhead);
  writeBlockPoint(out, 10, from);
  writeBlockPoint(out, 11, to);
}

void writeArrowheadSolid(std::ostream& out, WriterContext& context, std::string_view blockRecordHandle,
                         math::Vector2 a, math::Vector2 b, math::Vector2 c) {
  writeBlockEntityHeader(out, context, "SOLID", "AcDbTrace", blockRecordHandle, BlockEntityVariant::arrowhead);
  writeBlockPoint(out, 10, a);
  writeBlockPoint(out, 11, b);
  writeBlockPoint(out, 12, c);
  // Repeating the third point gives the four-corner SOLID a triangle shape.
  writeBlockPoint(out, 13, c);
}

// Builds the MTEXT string from the main text with decoration switches, then any tolerance stack,
// then the suffix, and adds a \A1; prefix when anything was produced. Example: upper +0.1, lower
// -0.1, stack ^ and scale 1 add \S+0.1^-0.1; with no wrapping group.
std::string dimensionBlockText(const engine::DimensionGeometry::Text& text) {
  std::string content = withDecorationSwitches(text.text);
  if (!text.upper.empty() || !text.lower.empty()) {
    std::string stack = "\\S" + escapedBlockText(text.upper) + text.stack + escapedBlockText(text.lower) + ";";
    // Any other scale or stack character wraps the stack in a height group, with the scale
    // formatted by core::generalText(scale, 6).
    if (!(text.toleranceScale == 1) || text.stack != '^') {
      stack = "{\\H" + core::generalText(text.toleranceScale, 6) + "x;" + stack + "}";
    }
    content += stack;
  }
  content += withDecorationSwitches(text.suffix);
  return content.empty() ? content : "\\A1;" + content;
}

// Orders a triangle's points as SOLID corners, with the two base points first and the tip repeated
// as the last two. side is the cross product of a, the vector from the tip to the base midpoint,
// with p's offset from that midpoint, and it decides which base point is left and which is right.
// Example: tip (0,0), p (1,1) and q (1,-1) give a = (1,0) and side 1, so off an arc the result is
// (1,1), (1,-1), tip, tip. Triangles on an arc, and arrows pointing left or straight down, swap
// the two base points.
std::array<math::Vector2, 4> dimensionSolidCorners(const std::array<math::Vector2, 3>& triangle, bool onArc) {
  const math::Vector2 tip = triangle[0];
  const math::Vector2 p = triangle[1];
  const math::Vector2 q = triangle[2];
  const math::Vector2 m{(p.x + q.x) / 2, (p.y + q.y) / 2};
  const math::Vector2 a{m.x - tip.x, m.y - tip.y};
  const double side = a.x * (p.y - m.y) - a.y * (p.x - m.x);
  const math::Vector2 left = side >= 0 ? p : q;
  const math::Vector2 right = side >= 0 ? q : p;
  const bool pointsRight = a.x > 1e-12 || (std::abs(a.x) <= 1e-12 && a.y > 0);
  if (!onArc && pointsRight) return {left, right, tip, tip};
  return {right, left, tip, tip};
}

// Builds the cell's box from the insertion, adding widths to the right and heights downward,
// extended over merged cells and clamped to the table size. alignment % 3 picks left, centre or
// right, and alignment / 3 picks top, middle or bottom, with the margin inset on the outer cases.
// Example: widths 10 and 20, column 1, no merge and insertion x 0 give left 10 and right 30, and
// alignment 4 puts x at 20.
math::Vector2 tableCellTextPoint(const engine::TableEntity& table, std::int32_t row, std::int32_t column,
                                 double margin) {
  const engine::TableCell& cell = table.cell(row, column);
  const auto columns = static_cast<std::int64_t>(table.colWidths.size());
  const auto rows = static_cast<std::int64_t>(table.rowHeights.size());
  // A merge count of 0 still spans the cell itself.
  const std::int64_t lastColumn = std::min<std::int64_t>(column + std::max(cell.mergeRight, 1), columns);
  const std::int64_t lastRow = std::min<std::int64_t>(row + std::max(cell.mergeDown, 1), rows);
  double left = table.insertion.x;
  double right = table.insertion.x;
  for (std::int64_t i = 0; i < lastColumn; ++i) {
    if (i < column) left += table.colWidths[static_cast<std::size_t>(i)];
    right += table.colWidths[static_cast<std::size_t>(i)];
  }
  double top = table.insertion.y;
  double bottom = table.insertion.y;
  for (std::int64_t i = 0; i < lastRow; ++i) {
    if (i < row) top -= table.rowHeights[static_cast<std::size_t>(i)];
    bottom -= table.rowHeights[static_cast<std::size_t>(i)];
  }
  const std::int32_t across = cell.alignment % 3;
  const std::int32_t down = cell.alignment / 3;
  const double x = across == 0 ? left + margin : (across == 1 ? (left + right) / 2 : right - margin);
  const double y = down == 0 ? top - margin : (down == 2 ? bottom + margin : (top + bottom) / 2);
  return {x, y};
}

void writeDimensionBlockArcs(std::ostream& out, WriterContext& c, const engine::DimensionGeometry& geometry,
                             const engine::DimStyle* style, std::string_view owner) {
  const std::string linetype = dimensionBlockLinetype(c, style != nullptr ? style->dimLineLinetype : std::string());
  const std::int32_t colour = dimensionBlockColour(style, &engine::DimStyle::dimLineColor);
  for (const auto& arc : geometry.arcs) {
    writeBlockEntityHeader(out, c, "ARC", "AcDbCircle", owner, BlockEntityVariant::dimension, linetype, colour);
    writeBlockPoint(out, 10, arc.centre);
    writeDouble(out, 40, arc.radius);
    writeString(out, 100, "AcDbArc");
    writeDouble(out, 50, arc.startAngle * kDegreesPerRadian);
    // The end angle is start plus sweep, with both converted to degrees.
    writeDouble(out, 51, (arc.startAngle + arc.sweep) * kDegreesPerRadian);
  }
}

// Writes layout and model blocks first, then user blocks, table blocks, arrowhead blocks and
// finally dimension blocks; the handles drawn while writing follow this order.
void writeBlocksSection(std::ostream& out, WriterContext& context) {
  WriterContext& c = context;
  writeString(out, 0, "SECTION");
  writeString(out, 2, "BLOCKS");
  writeLayoutBlocks(out, c);
  for (const auto& [key, block] : c.drawing.blocks.records) writeUserBlock(out, c, *block);
  for (const auto& block : c.tableBlocks) writeTableBlock(out, c, block);
  for (const auto& [name, handle] : c.arrowheadBlocks) writeArrowheadBlock(out, c, name, handle);
  for (const DimensionBlock& block : dimensionBlocksInOrder(c)) writeDimensionBlock(out, c, block);
  // Resets the owner so later writers do not attach records to the last block written.
  c.ownerHandle = "0";
  writeString(out, 0, "ENDSEC");
}

}  // namespace torv::io::dxf
