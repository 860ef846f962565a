/*
 * Builds hole tables for a drawing view. Each table lists, for every hole feature, each circle of
 * that feature with a letter-number tag, its X and Y from a datum point, and a size text. It also
 * places a matching tag text beside each hole on the view's sheet. A table's settings live as JSON
 * in a "holetable" app record on the table entity, and readHoleTable and holeTableSpec convert
 * between that record and a TableState. addHoleTable builds the first state; redrawHoleTables and
 * refreshHoleTableSizes find existing tables through holeTablesMet and pass each state to
 * drawHoleTable, which recomputes rows with rowsOf, erases the table's old "holetag" texts and
 * replaces the table entity.
 */
#include "torv/drawing/hole_tables.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <memory>

#include <nlohmann/json.hpp>

#include "torv/core/error.hpp"
#include "torv/core/number_text.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/hole_notes.hpp"
#include "torv/drawing/record_ids.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;
using TableJson = nlohmann::ordered_json;

// Layer given to both the table entities and their tag texts.
constexpr const char* kTableLayer = "KD_Annotation";

core::Error refusedTable(std::string message) { return core::refused(std::move(message)); }

// A hole table found in the drawing: the name of the layout holding it, the entity id used to find
// it again, and its settings read from the record.
struct TableMet {
  std::string layout;
  std::uint64_t entity = 0;
  TableState state;
};

// Every table entity whose record reads as a hole table, sheets in layout order.
std::vector<TableMet> holeTablesMet(const engine::Drawing& drawing) {
  std::vector<TableMet> met;
  for (const std::string& name : drawing.layouts.namesInTabOrder()) {
    const engine::Layout* layout = drawing.layouts.findByName(name);
    if (layout == nullptr) continue;
    for (const auto& entity : layout->entities()) {
      if (entity->type() != engine::EntityType::Table) continue;
      // Table entities without a record, or whose record readHoleTable refuses, are skipped rather
      // than reported.
      const auto record = detail::appRecordOf(*entity);
      auto state = record ? readHoleTable(*record) : std::nullopt;
      if (state) met.push_back({layout->name, entity->id, std::move(*state)});
    }
  }
  return met;
}

// Returns null when the id is missing or belongs to another entity type, so the caller draws a
// fresh table without replacing one.
engine::TableEntity* tableById(engine::Layout& layout, std::uint64_t id) {
  for (const auto& entity : layout.entities()) {
    if (entity->id == id && entity->type() == engine::EntityType::Table) {
      return static_cast<engine::TableEntity*>(entity.get());
    }
  }
  return nullptr;
}

// Joins the callout lines of a feature with single spaces, e.g. lines "A" and "B" give "A B"; an
// absent callout gives an empty string.
std::string oneLineSize(const model::Design& design, std::uint64_t feature) {
  const auto lines = calloutLines(design, feature, 1);
  std::string text;
  if (!lines) return text;
  for (const std::string& line : *lines) {
    if (!text.empty()) text += ' ';
    text += line;
  }
  return text;
}

// Each text code ("%%c") counts as one character.
std::size_t shownLength(const std::string& text) {
  std::size_t length = text.size();
  // Each "%%" starts a three-character code shown as one character, so two are subtracted and the
  // next search starts after the code; e.g. "%%c12 THRU" has 10 characters and a shown length of
  // 8.
  for (std::size_t at = text.find("%%"); at != std::string::npos; at = text.find("%%", at + 3)) length -= 2;
  return length;
}

Vector2 pointOfTable(const TableJson& object, const char* key) {
  // A missing key or a value pointFromJson cannot read both give the origin, so one damaged point
  // does not make the table unreadable.
  if (!object.is_object() || !object.contains(key)) return {};
  return pointFromJson(object[key]).value_or(Vector2{});
}

// Plain decimal digits that fit 64 bits unsigned.
std::optional<std::uint64_t> featureKey(const std::string& text) {
  // Only keys made wholly of 0-9 pass, so signs, blanks and the empty key are refused; from_chars
  // then refuses values too large for 64 bits, e.g. "18446744073709551616", by reporting out of
  // range.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  if (read.ec != std::errc() || read.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Leading blanks skipped, trailing text ignored; 0 when no number begins it.
double cellNumber(const std::string& text) {
  // Empty or all-whitespace cells read as 0.
  std::size_t start = text.find_first_not_of(" \t\r\n\f\v");
  if (start == std::string::npos) return 0;
  double value = 0;
  const auto read = std::from_chars(text.data() + start, text.data() + text.size(), value);
  // from_chars takes no leading '+' and does read "inf" and "nan", so "+3" gives 0 and non-finite
  // results become 0 too; "12.5 mm" gives 12.5.
  return read.ec == std::errc() && std::isfinite(value) ? value : 0;
}

// Orders holes bottom to top, and left to right when their y values differ by at most 1e-6; this
// fixes the numbering within one letter.
bool holeBelow(const ViewHole& a, const ViewHole& b) {
  if (std::fabs(a.centre.y - b.centre.y) > 1e-6) return a.centre.y < b.centre.y;
  return a.centre.x < b.centre.x;
}

}  // namespace

namespace detail {

// Spreadsheet-style letters from a zero-based index: 0 gives "A", 25 "Z", 26 "AA"; for 26, n = 27
// writes 'A' since (27 - 1) % 26 = 0, then n = 1 writes another 'A' in front.
std::string tableLetters(std::size_t index) {
  std::string letters;
  for (std::size_t n = index + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters;
}

}  // namespace detail

// Feature ids become decimal string keys because JSON object keys are strings, and featureKey
// reads them back. The datum's role and the rows are not written: readHoleTable sets the role to
// end, and rows are rebuilt on each draw.
std::string holeTableSpec(const TableState& state) {
  TableJson datum = TableJson::object();
  datum["curve"] = state.datum.curve;
  datum["at"] = pointToJson(state.datum.at);
  TableJson sizes = TableJson::object();
  for (const auto& [feature, size] : state.sizes) sizes[std::to_string(feature)] = size;
  TableJson spec = TableJson::object();
  spec["view"] = state.view;
  spec["datum"] = std::move(datum);
  spec["at"] = pointToJson(state.at);
  spec["sizes"] = std::move(sizes);
  return spec.dump();
}

std::optional<TableState> readHoleTable(const detail::AppRecord& record) {
  if (record.kind != "holetable") return std::nullopt;
  // Parsing without exceptions turns bad or missing text into a discarded value, which the object
  // check below refuses.
  const TableJson spec = TableJson::parse(record.text("spec").value_or(std::string()), nullptr, false);
  if (!spec.is_object()) return std::nullopt;
  TableState state;
  // A record without a readable id gives table id 0.
  state.id = detail::recordId(record).value_or(0);
  if (spec.contains("view")) {
    // Absent fields keep their defaults, but a field present with the wrong type makes the whole
    // record unreadable.
    if (!spec["view"].is_string()) return std::nullopt;
    state.view = spec["view"].get<std::string>();
  }
  // The datum is always looked up in the table's own view, as an end point.
  state.datum.view = state.view;
  state.datum.role = Anchor::Role::end;
  // A datum that is not an object is ignored rather than refused, which leaves the default curve
  // name and point.
  if (spec.contains("datum") && spec["datum"].is_object()) {
    const TableJson& datum = spec["datum"];
    if (datum.contains("curve")) {
      if (!datum["curve"].is_string()) return std::nullopt;
      state.datum.curve = datum["curve"].get<std::string>();
    }
    state.datum.at = pointOfTable(datum, "at");
  }
  state.at = pointOfTable(spec, "at");
  if (spec.contains("sizes")) {
    if (!spec["sizes"].is_object()) return std::nullopt;
    for (const auto& [key, value] : spec["sizes"].items()) {
      const auto feature = featureKey(key);
      // One bad key or non-string size refuses the whole table.
      if (!feature || !value.is_string()) return std::nullopt;
      state.sizes[*feature] = value.get<std::string>();
    }
  }
  return state;
}

// Ids are collected first and removed afterwards, so nothing is removed from a layout while its
// entity list is being walked. A tag without a "table" field reads as -1.
void eraseHoleTags(engine::Drawing& drawing, int table) {
  for (const std::string& name : drawing.layouts.namesInTabOrder()) {
    engine::Layout* layout = drawing.layouts.findByName(name);
    if (layout == nullptr) continue;
    std::vector<std::uint64_t> doomed;
    for (const auto& entity : layout->entities()) {
      const auto record = detail::appRecordOf(*entity);
      if (!record || record->kind != "holetag") continue;
      const double number = record->number("table").value_or(-1);
      if (number == static_cast<double>(table)) doomed.push_back(entity->id);
    }
    for (const std::uint64_t id : doomed) (void)layout->remove(id);
  }
}

std::optional<std::pair<std::vector<HoleTableRow>, std::vector<HoleTag>>> rowsOf(
    const detail::ViewCurvesByName& curves, TableState& state) {
  const auto datum = detail::resolve(curves, state.datum);
  // Without a resolvable datum there are no rows, and drawHoleTable then marks the table as out of
  // date.
  if (!datum) return std::nullopt;
  const Vector2 d = datum->point;
  // The resolved point is written back, so the saved spec follows the datum when geometry moves.
  state.datum.at = d;
  // For a curve key, the lookup reports the first of its features that the table lists, so holes
  // of unlisted features are left out.
  const auto holes = holesOf(curves, [&](const std::string& key) -> std::optional<std::uint64_t> {
    for (const std::uint64_t id : detail::featuresOfKey(key)) {
      if (state.sizes.count(id) != 0) return id;
    }
    return std::nullopt;
  });
  const PlacedView& view = curves.view;
  const double scale = view.definition.scale;
  std::pair<std::vector<HoleTableRow>, std::vector<HoleTag>> result;
  std::size_t k = 0;
  // Each listed feature takes the next letters in the iteration order of sizes, even when none of
  // its holes is shown; such a feature uses up its letters and adds no row.
  for (const auto& [feature, size] : state.sizes) {
    const std::string letters = detail::tableLetters(k++);
    std::vector<ViewHole> mine;
    std::copy_if(holes.begin(), holes.end(), std::back_inserter(mine),
                 [&, id = feature](const ViewHole& h) { return h.feature == id; });
    std::stable_sort(mine.begin(), mine.end(), holeBelow);
    for (std::size_t j = 0; j < mine.size(); ++j) {
      const ViewHole& hole = mine[j];
      const std::string tag = letters + std::to_string(j + 1);
      // X and Y are in view units relative to the datum, not scaled to the sheet.
      result.first.push_back({tag, hole.centre.x - d.x, hole.centre.y - d.y, size});
      // Tags sit up and to the right of each hole, just outside it: e.g. radius 4 at scale 0.5
      // gives an offset of 0.5 * 4 + 1.5 = 3.5 sheet units on each axis from the centre on the
      // sheet.
      const double out = scale * hole.radius + 1.5;
      result.second.emplace_back(view.position + hole.centre * scale + Vector2{out, out}, tag);
    }
  }
  return result;
}

void drawHoleTable(DrawingFile& file, TableState state, engine::Layout& layout, engine::TableEntity* existing) {
  engine::Drawing& drawing = file.drawing();
  const auto curves = detail::viewCurves(file, state.view);
  auto rows = curves ? rowsOf(*curves, state) : std::nullopt;
  // Old tags go first, even when the rows cannot be rebuilt, so stale tags never outlive a failed
  // redraw.
  eraseHoleTags(drawing, state.id);
  if (!rows) {
    // On failure the existing table is kept as it was, coloured with index 6.
    if (existing != nullptr) existing->color = engine::Color::fromIndex(6);
    return;
  }
  state.rows = std::move(rows->first);
  const auto n = static_cast<std::int32_t>(state.rows.size());
  // One header row plus one row per hole, in four columns.
  auto table = std::make_unique<engine::TableEntity>(state.at, 1 + n, 4, 7.0, 25.0);
  const double h = file.standard() == Standard::asme ? 3.0 : 3.5;
  // Starts at 4, the length of the "SIZE" header.
  std::size_t longest = 4;
  for (const HoleTableRow& row : state.rows) longest = std::max(longest, shownLength(row.size));
  // The size column grows with the longest shown size text and is never under 40: with h = 3.5 and
  // 20 shown characters it is 1.05 * 3.5 * 20 + 8 = 81.5.
  table->setColumnWidths({15, 25, 25, std::max(40.0, 1.05 * h * static_cast<double>(longest) + 8)});
  table->textHeight = h;
  const char* header[] = {"HOLE", "X", "Y", "SIZE"};
  for (std::int32_t c = 0; c < 4; ++c) table->setCellText(0, c, header[c]);
  for (std::int32_t i = 1; i <= n; ++i) {
    const HoleTableRow& row = state.rows[static_cast<std::size_t>(i - 1)];
    table->setCellText(i, 0, row.tag);
    table->setCellText(i, 1, shortNumber(row.x));
    table->setCellText(i, 2, shortNumber(row.y));
    table->setCellText(i, 3, row.size);
  }
  table->setLayer(kTableLayer);
  table->handle = drawing.nextHandle();
  detail::AppRecord record;
  record.kind = "holetable";
  record.fields["id"] = static_cast<double>(state.id);
  record.fields["view"] = state.view;
  // Written after rowsOf, so the spec stores the datum point just resolved.
  record.fields["spec"] = holeTableSpec(state);
  detail::writeAppRecord(drawing, *table, record);
  // The old table is removed only once the new one is built; existing must not be used after this
  // line.
  if (existing != nullptr) (void)layout.remove(existing->id);
  // curves is set whenever rows exist. Tags go on the view's own sheet, which may differ from the
  // table's layout, and are dropped when that sheet is missing.
  engine::Layout* sheet = drawing.layouts.findByName(curves->view.sheet);
  for (const HoleTag& tag : rows->second) {
    if (sheet == nullptr) break;
    auto text = std::make_unique<engine::TextEntity>(tag.first, 3.0, 0.0, tag.second);
    text->setLayer(kTableLayer);
    text->handle = drawing.nextHandle();
    detail::AppRecord tagRecord;
    tagRecord.kind = "holetag";
    tagRecord.fields["table"] = static_cast<double>(state.id);
    tagRecord.fields["view"] = state.view;
    detail::writeAppRecord(drawing, *text, tagRecord);
    sheet->add(std::move(text));
  }
  layout.add(std::move(table));
}

core::Result<int> addHoleTable(DrawingFile& file, const model::Design& design, const std::string& view,
                               Vector2 datum, Vector2 at) {
  // The datum must be an end point within 3.0 of the picked point, or the anchor's error is
  // returned.
  auto anchor = anchorNear(file, view, datum, Anchor::Role::end, 3.0);
  if (core::isError(anchor)) return core::errorOf(anchor);
  const auto curves = detail::viewCurves(file, view);
  if (!curves) return refusedTable("the drawing has no view " + core::quoted(view));
  TableState state;
  // state.id is passed to nextRecordId, whose error stops the add; the table takes whatever id
  // state.id then holds.
  state.id = 1;
  if (auto next = nextRecordId(file.drawing(), "holetable", state.id); core::isError(next)) return core::errorOf(next);
  state.view = view;
  state.datum = core::valueOf(anchor);
  state.at = at;
  // Only circles count as holes, and the first circle seen for a feature supplies its size text,
  // which may be empty.
  for (const auto& [key, curve] : curves->curves) {
    if (curve->type() != engine::EntityType::Circle) continue;
    const auto feature = holeFeatureOf(design, key);
    if (!feature || state.sizes.count(*feature) != 0) continue;
    state.sizes[*feature] = oneLineSize(design, *feature);
  }
  if (state.sizes.empty()) return refusedTable("the view " + core::quoted(view) + " shows no holes");
  engine::Layout* layout = file.drawing().layouts.findByName(curves->view.sheet);
  if (layout == nullptr) return refusedTable("the drawing has no sheet " + core::quoted(curves->view.sheet));
  // Read before state is moved into drawHoleTable.
  const int id = state.id;
  drawHoleTable(file, std::move(state), *layout, nullptr);
  return id;
}

std::vector<HoleTable> holeTablesOf(const DrawingFile& file) {
  std::vector<HoleTable> tables;
  const engine::Drawing& drawing = file.drawing();
  // holeTablesMet only reports entities found on layouts listed by name, so the lookups below find
  // them again.
  for (TableMet& met : holeTablesMet(drawing)) {
    const engine::Layout* layout = drawing.layouts.findByName(met.layout);
    const engine::Entity* entity = nullptr;
    for (const auto& e : layout->entities()) {
      if (e->id == met.entity) entity = e.get();
    }
    const auto& table = static_cast<const engine::TableEntity&>(*entity);
    // Rows come from the drawn cells rather than from rowsOf, so the list shows what the sheet
    // shows; row 0 is the header and is skipped.
    HoleTable listed = static_cast<HoleTable&>(met.state);
    const auto rows = static_cast<std::int32_t>(table.cells.size());
    for (std::int32_t r = 1; r < rows; ++r) {
      listed.rows.push_back({table.cell(r, 0).content, cellNumber(table.cell(r, 1).content),
                             cellNumber(table.cell(r, 2).content), table.cell(r, 3).content});
    }
    tables.push_back(std::move(listed));
  }
  // Stable, so tables with equal ids keep their sheet order.
  std::stable_sort(tables.begin(), tables.end(), [](const HoleTable& a, const HoleTable& b) { return a.id < b.id; });
  return tables;
}

void redrawHoleTables(DrawingFile& file, const std::string& view) {
  // All tables are collected before any is redrawn, so tables and tags drawn in this loop are not
  // visited again.
  for (TableMet& met : holeTablesMet(file.drawing())) {
    if (met.state.view != view) continue;
    engine::Layout* layout = file.drawing().layouts.findByName(met.layout);
    if (layout == nullptr) continue;
    // When the entity is gone, tableById gives null and a new table is added without removing one.
    drawHoleTable(file, std::move(met.state), *layout, tableById(*layout, met.entity));
  }
}

void refreshHoleTableSizes(DrawingFile& file, const model::Design& design, const std::string& view) {
  for (TableMet& met : holeTablesMet(file.drawing())) {
    if (met.state.view != view) continue;
    for (auto& [feature, size] : met.state.sizes) {
      std::string text = oneLineSize(design, feature);
      // An empty callout keeps the size text already stored.
      if (!text.empty()) size = std::move(text);
    }
    engine::Layout* layout = file.drawing().layouts.findByName(met.layout);
    if (layout == nullptr) continue;
    drawHoleTable(file, std::move(met.state), *layout, tableById(*layout, met.entity));
  }
}

}  // namespace torv::kest::drawing
