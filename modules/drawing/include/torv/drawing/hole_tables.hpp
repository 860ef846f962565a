#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/dimension_definition.hpp"
#include "torv/drawing/view_anchors.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {
class Drawing;
class Layout;
class TableEntity;
}  // namespace torv::engine

namespace torv::kest::model {
class Design;
}

// Hole tables: every hole of a view tagged on the view and listed with its
// position from a datum corner and the size of its Hole feature.
namespace torv::kest::drawing {

class DrawingFile;

struct HoleTableRow {
  std::string tag;  // "A1"
  double x = 0;     // from the datum, view units
  double y = 0;
  std::string size;
};

struct HoleTable {
  int id = 0;
  std::string view;
  Anchor datum;      // role end; `at` the corner, view coordinates
  math::Vector2 at;  // the table's top-left corner on the sheet
  std::vector<HoleTableRow> rows;
};

struct TableState : HoleTable {
  // The Hole features listed and their size texts, fixed when the table is made.
  std::map<std::uint64_t, std::string> sizes;
};

using HoleTag = std::pair<math::Vector2, std::string>;  // sheet point, tag text

// The table of the view's holes, datum at the curve end nearest `datum`,
// top-left corner at `at`; the table's id.
[[nodiscard]] core::Result<int> addHoleTable(DrawingFile& file, const model::Design& design, const std::string& view,
                                             math::Vector2 datum, math::Vector2 at);
// Rows read back from the cells; sorted by id.
[[nodiscard]] std::vector<HoleTable> holeTablesOf(const DrawingFile& file);
// Draws the table anew from its state, replacing `existing` when given.
void drawHoleTable(DrawingFile& file, TableState state, engine::Layout& layout, engine::TableEntity* existing);
// None when the datum does not resolve.
[[nodiscard]] std::optional<std::pair<std::vector<HoleTableRow>, std::vector<HoleTag>>> rowsOf(
    const detail::ViewCurvesByName& curves, TableState& state);
void eraseHoleTags(engine::Drawing& drawing, int table);
// Empty for another kind or a description that does not read.
[[nodiscard]] std::optional<TableState> readHoleTable(const detail::AppRecord& record);
[[nodiscard]] std::string holeTableSpec(const TableState& state);

// The tables steps of redrawing and refreshing a view's hole annotations.
void redrawHoleTables(DrawingFile& file, const std::string& view);
void refreshHoleTableSizes(DrawingFile& file, const model::Design& design, const std::string& view);

namespace detail {
// A, B ... Z, then AA, AB ...: always plain letters.
[[nodiscard]] std::string tableLetters(std::size_t index);
}  // namespace detail

}  // namespace torv::kest::drawing
