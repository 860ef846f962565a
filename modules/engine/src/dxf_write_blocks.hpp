#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "dxf_writer_context.hpp"
#include "torv/engine/dimension_geometry.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {
class Block;
class TableEntity;
struct DimStyle;
}  // namespace torv::engine

// The BLOCK_RECORD table and the BLOCKS section: the drawing's blocks and
// the blocks the writer draws itself (layouts, dimensions, tables and
// built-in arrowheads).
namespace torv::io::dxf {

// One BLOCK_RECORD record under the table.
void writeBlockRecord(std::ostream& out, std::string_view tableHandle, std::string_view handle, std::string_view name,
                      std::string_view layoutHandle, std::int32_t explodable, std::int32_t scaleUniformly,
                      std::int32_t insertUnits);
// The table, the last of the TABLES section; the caller closes the section.
void writeBlockRecordTable(std::ostream& out, WriterContext& context);

// BLOCK up to its group 3; the caller writes group 1 (and 4). Both records
// take new handles.
void writeBlockBegin(std::ostream& out, WriterContext& context, std::string_view owner, std::string_view name,
                     std::int32_t flags, math::Vector2 base, bool inPaperSpace);
void writeBlockEnd(std::ostream& out, WriterContext& context, std::string_view owner, bool inPaperSpace);

// 1 for a name starting with "*", plus the external reference bits.
[[nodiscard]] std::int32_t userBlockFlags(const engine::Block& block);
void writeUserBlock(std::ostream& out, WriterContext& context, const engine::Block& block);

// The header of an entity the writer makes inside a block it draws: no 67,
// reactors or extended data.
enum class BlockEntityVariant { table, arrowhead, dimension };
void writeBlockEntityHeader(std::ostream& out, WriterContext& context, std::string_view type,
                            std::string_view subclass, std::string_view blockRecordHandle,
                            BlockEntityVariant variant, std::string_view linetype = {}, std::int32_t colour = 0);

// The pieces of a built-in arrowhead as LINE and SOLID records of its block.
void writeArrowheadLine(std::ostream& out, WriterContext& context, std::string_view blockRecordHandle,
                        math::Vector2 from, math::Vector2 to);
void writeArrowheadSolid(std::ostream& out, WriterContext& context, std::string_view blockRecordHandle,
                         math::Vector2 a, math::Vector2 b, math::Vector2 c);

// The MTEXT content of a dimension text: "\A1;" then the text with its
// underline and overline codes as switches, the stacked tolerance and the
// suffix; empty when all are.
[[nodiscard]] std::string dimensionBlockText(const engine::DimensionGeometry::Text& text);
// An arrowhead triangle (tip first) as the four corners of a SOLID.
[[nodiscard]] std::array<math::Vector2, 4> dimensionSolidCorners(const std::array<math::Vector2, 3>& triangle,
                                                                 bool onArc);
// The arcs of a dimension's picture (style null: none); each arc's end
// angle stays past its start, never reduced to a turn.
void writeDimensionBlockArcs(std::ostream& out, WriterContext& context, const engine::DimensionGeometry& geometry,
                             const engine::DimStyle* style, std::string_view owner);
// Where a cell's text goes, in the table's coordinates.
[[nodiscard]] math::Vector2 tableCellTextPoint(const engine::TableEntity& table, std::int32_t row,
                                               std::int32_t column, double margin);

void writeBlocksSection(std::ostream& out, WriterContext& context);

}  // namespace torv::io::dxf
