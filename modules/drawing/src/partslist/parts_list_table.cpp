/*
 * Draws a parts list as a table entity on its view's sheet. The table is tagged with a "partslist"
 * record holding the id, the view, the JSON spec and the component and item of each row. Lists are
 * read back by joining those records with the table's cell texts. addPartsList builds rows through
 * listed and gives them a new id. refreshPartsLists redraws every list of a view and then
 * refreshes that view's balloon items, which are looked up through partsListOf and itemOf.
 */
#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "../sheet_records.hpp"
#include "listing.hpp"
#include "torv/drawing/balloons.hpp"
#include "torv/core/error.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/parts_list.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/sheet.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::drawing {
namespace {

constexpr const char* kPartsListKind = "partslist";
constexpr const char* kPartsListLayer = "KD_Annotation";
// Also used by tableCorner to reserve the height of the header and every row.
constexpr double kPartsListRowHeight = 7.0;

// A table may be the drawing's only annotation: its layer must exist.
void makePartsListLayer(engine::Drawing& drawing) {
  if (drawing.layers.findByName(kPartsListLayer) == nullptr) drawing.layers.add(kPartsListLayer)->lineweight = 25;
}

// Returns the first view with that name.
std::optional<PlacedView> viewNamed(const DrawingFile& file, const std::string& name) {
  for (PlacedView& view : viewsOf(file)) {
    if (view.name == name) return std::move(view);
  }
  return std::nullopt;
}

model::ComponentId listedComponent(const model::Design& design, const PlacedView& view) {
  // A view component of 0 lists the whole design from its root.
  return view.definition.component != 0 ? model::ComponentId(view.definition.component) : design.root;
}

std::vector<double> columnWidths(const std::vector<std::string>& header, const std::vector<PartsListRow>& rows,
                                 double textHeight) {
  std::vector<double> widths;
  for (std::size_t j = 0; j < header.size(); ++j) {
    std::size_t longest = header[j].size();
    for (const auto& row : rows) {
      if (j < row.cells.size()) longest = std::max(longest, row.cells[j].size());
    }
    // Width grows with the byte count of the longest text. For example, h = 3.5 and 10 bytes give
    // 42.75, while 2 bytes give 13.35 and are raised to 15.
    const double width = 1.05 * textHeight * static_cast<double>(longest) + 6;
    widths.push_back(width <= 15 ? 15 : width);
  }
  return widths;
}

// Kept inside the frame when it fits: too wide starts at the left margin,
// too tall at the top one.
math::Vector2 tableCorner(const DrawingFile& file, const std::string& sheet, math::Vector2 at, double width,
                          std::size_t rows) {
  const FrameMargins m = frameMargins(file.standard());
  for (const SheetInfo& info : file.sheets()) {
    if (info.name != sheet) continue;
    // For example, with left and right margins of 20 and 10, a sheet 420 wide, a table 100 wide
    // and at.x = 350, x becomes min(350, 310) = 310. A table wider than the frame ends at the left
    // margin.
    const double x = std::max(m.left, std::min(at.x, info.width - m.right - width));
    const double y = std::min(info.height - m.top,
                              std::max(at.y, m.bottom + kPartsListRowHeight * static_cast<double>(rows + 1)));
    return {x, y};
  }
  // A sheet name that matches no sheet leaves the requested corner unchanged.
  return at;
}

// Only each row's component and item are stored; the cell texts are read back from the table
// itself.
std::string rowsJson(const std::vector<PartsListRow>& rows) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& row : rows) {
    nlohmann::ordered_json entry;
    entry["component"] = row.component.value;
    entry["item"] = row.item;
    out.push_back(std::move(entry));
  }
  return out.dump();
}

// What a "partslist" record holds; none when it is unreadable.
struct PartsListRecord {
  int id = 0;
  PartsListSpec spec;
  nlohmann::json rows;
};

std::optional<PartsListRecord> readPartsListRecord(const detail::AppRecord& record) {
  if (record.kind != kPartsListKind) return std::nullopt;
  const auto id = boundedRecordId(record, 0);
  if (!id) return std::nullopt;
  const auto specText = record.text("spec").value_or("");
  // A missing "rows" reads as an empty list. A missing "spec" parses to a non-object, which
  // partsListSpecFromJson refuses.
  const auto rowsText = record.text("rows").value_or("[]");
  nlohmann::json rows = nlohmann::json::parse(rowsText, nullptr, false);
  if (!rows.is_array()) return std::nullopt;
  try {
    auto spec = partsListSpecFromJson(nlohmann::json::parse(specText, nullptr, false));
    if (!spec) return std::nullopt;
    return PartsListRecord{*id, std::move(*spec), std::move(rows)};
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// Empty when the entity is not a table or the row is past its end.
std::vector<std::string> tableRowTexts(const engine::Entity& entity, std::size_t row) {
  std::vector<std::string> texts;
  const auto* table = dynamic_cast<const engine::TableEntity*>(&entity);
  if (table == nullptr || row >= table->cells.size()) return texts;
  for (const auto& cell : table->cells[row]) texts.push_back(cell.content);
  return texts;
}

std::optional<PlacedPartsList> placedPartsListOf(const engine::Entity& entity, PartsListRecord record) {
  // The header comes from table row 0, and record row i pairs with table row i + 1.
  PlacedPartsList list{record.id, std::move(record.spec), tableRowTexts(entity, 0), {}};
  try {
    for (std::size_t i = 0; i < record.rows.size(); ++i) {
      const auto& element = record.rows[i];
      PartsListRow row;
      // value() throws for an element that is not an object, so such a row makes the whole list
      // unreadable.
      row.component = model::ComponentId(element.value("component", std::uint64_t{0}));
      row.item = element.value("item", std::string());
      row.cells = tableRowTexts(entity, i + 1);
      list.rows.push_back(std::move(row));
    }
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  return list;
}

}  // namespace

namespace detail {

// The table has one header row plus one row per list row. Cells past the header's column count are
// dropped.
void drawPartsList(DrawingFile& file, int id, const PartsListSpec& spec, const std::vector<std::string>& header,
                   const std::vector<PartsListRow>& rows, engine::Layout& layout,
                   const engine::Entity* replaced) {
  engine::Drawing& drawing = file.drawing();
  const double h = file.standard() == Standard::asme ? 3.0 : 3.5;
  std::vector<double> widths = columnWidths(header, rows, h);
  const double width = std::accumulate(widths.begin(), widths.end(), 0.0);
  const math::Vector2 corner = tableCorner(file, layout.name, spec.at, width, rows.size());

  auto table = std::make_unique<engine::TableEntity>(corner, static_cast<std::int32_t>(rows.size() + 1),
                                                     static_cast<std::int32_t>(header.size()),
                                                     kPartsListRowHeight, 25.0);
  table->setColumnWidths(std::move(widths));
  table->textHeight = h;
  for (std::size_t j = 0; j < header.size(); ++j) table->setCellText(0, static_cast<std::int32_t>(j), header[j]);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].cells.size() && j < header.size(); ++j) {
      table->setCellText(static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j), rows[i].cells[j]);
    }
  }
  makePartsListLayer(drawing);
  table->setLayer(kPartsListLayer);
  table->handle = drawing.nextHandle();
  AppRecord record{kPartsListKind, 1, {}};
  record.fields["id"] = static_cast<double>(id);
  record.fields["view"] = spec.view;
  record.fields["spec"] = partsListSpecToJson(spec);
  record.fields["rows"] = rowsJson(rows);
  // The record is written before the table goes into the layout. The replaced table is destroyed
  // only after its successor is fully built, and the new table is added at the end of the layout.
  writeAppRecord(drawing, *table, record);
  if (replaced != nullptr) layout.destroy({replaced->id});
  layout.add(std::move(table));
}

// partsListsOf is sorted by id, so the lowest-id list of the view wins.
std::optional<PlacedPartsList> partsListOf(const DrawingFile& file, const std::string& viewName) {
  for (PlacedPartsList& list : partsListsOf(file)) {
    if (list.spec.view == viewName) return std::move(list);
  }
  return std::nullopt;
}

// Gives the item of the first row for the component, or none when the view has no list or the list
// omits the component.
std::optional<std::string> itemOf(const DrawingFile& file, const std::string& viewName,
                                  model::ComponentId component) {
  const auto list = partsListOf(file, viewName);
  if (!list) return std::nullopt;
  for (const auto& row : list->rows) {
    if (row.component == component) return row.item;
  }
  return std::nullopt;
}

}  // namespace detail

core::Result<int> addPartsList(DrawingFile& file, const model::Design& design, const PartsListSpec& spec) {
  const auto view = viewNamed(file, spec.view);
  if (!view) return core::refused("the drawing has no view " + core::quoted(spec.view));
  auto made = listed(design, spec, listedComponent(design, *view));
  if (core::isError(made)) return core::errorOf(made);
  engine::Layout* layout = file.drawing().layouts.findByName(view->sheet);
  if (layout == nullptr) return core::refused("the drawing has no sheet " + core::quoted(view->sheet));
  int id = 1;
  // The new id is one above the highest existing id, and at least 1. Ids read back stay below
  // INT_MAX, so the + 1 fits in an int.
  for (const auto& list : partsListsOf(file)) id = std::max(id, list.id + 1);
  const auto& [header, rows] = core::valueOf(made);
  detail::drawPartsList(file, id, spec, header, rows, *layout, nullptr);
  return id;
}

std::vector<PlacedPartsList> partsListsOf(const DrawingFile& file) {
  std::vector<PlacedPartsList> lists;
  const engine::Drawing& drawing = file.drawing();
  (void)detail::anySheetRecord(drawing, [&](const engine::Entity& entity, const detail::AppRecord& record) {
    auto read = readPartsListRecord(record);
    if (!read) return false;
    if (auto list = placedPartsListOf(entity, std::move(*read))) lists.push_back(std::move(*list));
    return false;
  });
  // A stable sort keeps the walk order among lists that share an id.
  std::stable_sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return lists;
}

void refreshPartsLists(DrawingFile& file, const model::Design& design, const std::string& viewName) {
  const auto view = viewNamed(file, viewName);
  // An unknown view changes nothing, neither its tables nor its balloons.
  if (!view) return;
  const model::ComponentId component = listedComponent(design, *view);
  engine::Drawing& drawing = file.drawing();
  // Gathered first: each remade table goes to the end of its layout.
  struct Found {
    engine::Layout* layout;
    std::uint64_t entity;
    PartsListRecord record;
  };
  std::vector<Found> found;
  for (const std::string& sheet : sheetNames(drawing.layouts)) {
    engine::Layout* layout = drawing.layouts.findByName(sheet);
    if (layout == nullptr) continue;
    for (const auto& entity : layout->entities()) {
      const auto record = detail::appRecordOf(*entity);
      if (!record) continue;
      auto read = readPartsListRecord(*record);
      if (read && read->spec.view == viewName) found.push_back({layout, entity->id, std::move(*read)});
    }
  }
  for (const Found& list : found) {
    auto made = listed(design, list.record.spec, component);
    const engine::Entity* old = list.layout->entityById(list.entity);
    // A list that can no longer be built, or whose table is gone, keeps its old table.
    if (core::isError(made) || old == nullptr) continue;
    const auto& [header, rows] = core::valueOf(made);
    detail::drawPartsList(file, list.record.id, list.record.spec, header, rows, *list.layout, old);
  }
  // Runs after every table is redrawn, so balloons read the new item numbers.
  detail::refreshBalloonItems(file, viewName);
}

}  // namespace torv::kest::drawing
