#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/id.hpp"

namespace torv::engine {
class Entity;
class Layout;
}  // namespace torv::engine

namespace torv::kest::model {
class Design;
}

// Parts lists: a table on a view's sheet listing the bill of materials of
// the component the view shows. The table carries a "partslist" record with
// the list's id, its settings and the component and item of every row, so it
// can be made again from the design whenever its view is brought up to date.
namespace torv::kest::drawing {

class DrawingFile;

struct PartsListSpec {
  std::string view;
  bool partsOnly = false;
  std::vector<std::string> columns;  // empty: item, part_number, name, material, quantity
  std::string sortBy;                // empty: the bill of materials' order
  bool descending = false;
  bool renumber = false;
  math::Vector2 at;  // wanted top-left corner on the sheet
  [[nodiscard]] bool operator==(const PartsListSpec&) const = default;
};

struct PartsListRow {
  model::ComponentId component;
  std::string item;
  std::vector<std::string> cells;  // one per shown column
  [[nodiscard]] bool operator==(const PartsListRow&) const = default;
};

// One parts list as found in a drawing.
struct PlacedPartsList {
  int id = 0;
  PartsListSpec spec;
  std::vector<std::string> header;
  std::vector<PartsListRow> rows;  // component and item from the record, cells from the table
};

// Compact JSON text.
[[nodiscard]] std::string partsListSpecToJson(const PartsListSpec& spec);
// None for a value that is no object. A key of the wrong JSON type throws
// the library's type error; readers of drawings catch it.
[[nodiscard]] std::optional<PartsListSpec> partsListSpecFromJson(const nlohmann::json& value);

// The new list's id. A refusal changes nothing.
[[nodiscard]] core::Result<int> addPartsList(DrawingFile& file, const model::Design& design,
                                             const PartsListSpec& spec);
// Sorted by id; unreadable records are passed over.
[[nodiscard]] std::vector<PlacedPartsList> partsListsOf(const DrawingFile& file);
// Makes every parts list of the view again from the design, then brings the
// view's balloons to the new item numbers. A list the design refuses stays
// as it was.
void refreshPartsLists(DrawingFile& file, const model::Design& design, const std::string& viewName);

namespace detail {

// Header texts and rows of the listed component's bill of materials.
using ListedRows = std::pair<std::vector<std::string>, std::vector<PartsListRow>>;

// Puts the table on the layout, replacing `replaced` when given.
void drawPartsList(DrawingFile& file, int id, const PartsListSpec& spec, const std::vector<std::string>& header,
                   const std::vector<PartsListRow>& rows, engine::Layout& layout,
                   const engine::Entity* replaced);
// Position of the key's column in the bill of materials' header row.
[[nodiscard]] std::optional<std::size_t> columnOf(const std::vector<std::string>& header, const std::string& key);
// The lowest-id parts list of the view.
[[nodiscard]] std::optional<PlacedPartsList> partsListOf(const DrawingFile& file, const std::string& viewName);
// The component's item text in the view's parts list.
[[nodiscard]] std::optional<std::string> itemOf(const DrawingFile& file, const std::string& viewName,
                                                model::ComponentId component);

// Stable order of the cells, asking only whether one goes before another;
// gives one fixed result even where that test is not a strict weak order.
void sortRowsByCell(std::vector<PartsListRow>& rows, std::size_t column, bool descending);

}  // namespace detail
}  // namespace torv::kest::drawing
