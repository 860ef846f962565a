// The revision history, kept in the record of the table that shows it.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "title_block_layout.hpp"
#include "torv/core/error.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/sheet.hpp"
#include "torv/drawing/title_blocks.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::kest::drawing {
namespace {

// Kind written into the revision table's app record. revisionTable finds the table by this kind
// alone, so a table written under any other kind is no longer found.
constexpr const char* kRevisionsKind = "revisions";
// Kind recorded on both parts of each tag that addRevisionTag places, next to the letter the tag
// stands for.
constexpr const char* kRevisionTagKind = "revtag";
// Capitals that cannot be taken for digits or for each other.
constexpr std::string_view kRevisionLetters = "ABCDEFGHJKLMNPRTUVWY";
// Sizes are in drawing units. The column widths set in revisionTableFor (12 + 80 + 34 + 34) add up
// to this width, and the table's right edge lands on the frame's right margin.
constexpr double kTableWidth = 160;
constexpr double kRowHeight = 7;
// Side of the equilateral tag triangle; addRevisionTag derives the triangle's height from it.
constexpr double kTagSide = 8;

// Yields the member only when the row is an object and the member is a string. Anything else gives
// an empty string, so a malformed row still becomes a Revision with blank fields instead of
// throwing.
std::string textMember(const nlohmann::json& row, const char* key) {
  if (!row.is_object()) return {};
  const auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The "rows" text of the table's record; none without a table or a field.
std::optional<std::string> rowsText(const engine::Drawing& drawing) {
  const engine::TableEntity* table = detail::revisionTable(drawing);
  const auto record = table ? detail::appRecordOf(*table) : std::nullopt;
  return record ? record->text("rows") : std::nullopt;
}

// ordered_json keeps the keys in the order letter, description, date, approved. revisionsOf reads
// the same four keys back, row by row in this order.
std::string rowsJson(const std::vector<Revision>& revisions) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const Revision& r : revisions) {
    nlohmann::ordered_json row;
    row["letter"] = r.letter;
    row["description"] = r.description;
    row["date"] = r.date;
    row["approved"] = r.approved;
    rows.push_back(std::move(row));
  }
  return rows.dump();
}

// Builds one header row plus one row per revision, anchored at the sheet's top right inside the
// frame. For example, on a sheet 420 wide with a right margin of 10, the corner x is 420 − 10 −
// 160 = 250.
std::unique_ptr<engine::TableEntity> revisionTableFor(const SheetInfo& first, Standard standard,
                                                      const std::vector<Revision>& revisions) {
  const FrameMargins margins = frameMargins(standard);
  const math::Vector2 corner{first.width - margins.right - kTableWidth, first.height - margins.top};
  // Each column starts at a quarter of the table width; setColumnWidths then overrides those
  // widths.
  auto table = std::make_unique<engine::TableEntity>(corner, static_cast<std::int32_t>(revisions.size() + 1), 4,
                                                     kRowHeight, kTableWidth / 4);
  table->setColumnWidths({12, 80, 34, 34});
  table->textHeight = standard == Standard::asme ? 3.0 : 3.5;
  const char* header[] = {"REV", "DESCRIPTION", "DATE", "APPROVED"};
  for (std::int32_t j = 0; j < 4; ++j) table->setCellText(0, j, header[j]);
  for (std::size_t i = 0; i < revisions.size(); ++i) {
    const auto row = static_cast<std::int32_t>(i + 1);
    table->setCellText(row, 0, revisions[i].letter);
    table->setCellText(row, 1, revisions[i].description);
    table->setCellText(row, 2, revisions[i].date);
    table->setCellText(row, 3, revisions[i].approved);
  }
  return table;
}

// Puts one part of a revision tag on the annotation layer with a fresh handle and a revtag record
// naming its letter. The record is written before add takes ownership of the entity.
void addTagEntity(engine::Drawing& drawing, engine::Layout& layout, std::unique_ptr<engine::Entity> entity,
                  const std::string& letter) {
  entity->setLayer(kAnnotationLayer);
  entity->handle = drawing.nextHandle();
  detail::AppRecord record{kRevisionTagKind, 1, {}};
  record.fields["letter"] = letter;
  detail::writeAppRecord(drawing, *entity, record);
  layout.add(std::move(entity));
}

}  // namespace

// Parsing with exceptions off turns bad JSON into a discarded value, which is not an array. So a
// missing or unreadable history comes back as an empty list, and each array element becomes one
// Revision in stored order.
std::vector<Revision> revisionsOf(const DrawingFile& file) {
  const auto parsed = nlohmann::json::parse(rowsText(file.drawing()).value_or("[]"), nullptr, false);
  std::vector<Revision> revisions;
  if (!parsed.is_array()) return revisions;
  for (const auto& row : parsed) {
    revisions.push_back({textMember(row, "letter"), textMember(row, "description"), textMember(row, "date"),
                         textMember(row, "approved")});
  }
  return revisions;
}

core::Result<std::string> addRevision(DrawingFile& file, const std::string& description, const std::string& date,
                                      const std::string& approved) {
  if (description.empty()) return core::refused("a revision says what changed");
  engine::Drawing& drawing = file.drawing();
  // A history that cannot be read would read as none, and the new table
  // would be written over it.
  if (const auto rows = rowsText(drawing); rows && !nlohmann::json::parse(*rows, nullptr, false).is_array()) {
    return core::refused("the revision table cannot be read: a new revision would lose its history");
  }
  // The table and its placement belong to the first sheet only.
  const std::vector<SheetInfo> sheets = file.sheets();
  if (sheets.empty()) return core::refused("the drawing has no sheet");
  engine::Layout* first = drawing.layouts.findByName(sheets.front().name);
  if (first == nullptr) return core::refused("the drawing has no sheet");

  // The next letter follows the last stored row, not the highest letter; with no rows it is A.
  std::vector<Revision> revisions = revisionsOf(file);
  const std::string letter = detail::nextRevisionLetter(revisions.empty() ? std::string() : revisions.back().letter);
  revisions.push_back({letter, description, date, approved});

  engine::Layout* oldLayout = nullptr;
  // The old table is removed before the rebuilt one is added, so only one table carries the
  // revisions kind. The whole history is written again with the new row appended.
  if (const engine::TableEntity* old = detail::revisionTable(drawing, &oldLayout)) (void)oldLayout->remove(old->id);

  makeAnnotationLayer(drawing);
  // A sheet's own standard wins over the file's; it sets the frame margins and the table's text
  // height.
  const Standard standard = sheets.front().standard.value_or(file.standard());
  auto table = revisionTableFor(sheets.front(), standard, revisions);
  table->setLayer(kAnnotationLayer);
  table->handle = drawing.nextHandle();
  detail::AppRecord record{kRevisionsKind, 1, {}};
  record.fields["rows"] = rowsJson(revisions);
  detail::writeAppRecord(drawing, *table, record);
  first->add(std::move(table));

  // Every sheet's title block shows the new letter in REV unless REV is fixed, which setTitleField
  // does when it is given a non-empty value for that field.
  for (const SheetInfo& sheet : sheets) {
    const engine::Layout* layout = drawing.layouts.findByName(sheet.name);
    engine::BlockReferenceEntity* block = layout ? detail::titleBlockOf(*layout) : nullptr;
    if (block == nullptr) continue;
    const auto fixed = detail::fixedTitleFields(*block);
    if (std::find(fixed.begin(), fixed.end(), "REV") == fixed.end()) detail::setAttributeValue(*block, "REV", letter);
  }
  return letter;
}

// Refuses a letter that is not in the history. Otherwise it draws an equilateral triangle with the
// letter at its centre, and both entities are recorded with that letter.
core::Result<bool> addRevisionTag(DrawingFile& file, const std::string& sheet, math::Vector2 point,
                                  const std::string& letter) {
  bool known = false;
  for (const Revision& revision : revisionsOf(file)) known = known || revision.letter == letter;
  if (!known) return core::refused("the drawing has no revision " + letter);
  engine::Drawing& drawing = file.drawing();
  engine::Layout* layout = drawing.layouts.findByName(sheet);
  if (layout == nullptr) return core::refused("the drawing has no sheet " + core::quoted(sheet));
  makeAnnotationLayer(drawing);
  // h is the triangle's height. The base sits h/3 below point and the apex 2h/3 above it, making
  // point the centroid. With side 8, h ≈ 6.93, so the base is at y − 2.31 and the apex at y +
  // 4.62.
  const double h = kTagSide * std::sqrt(3.0) / 2;
  const double x = point.x;
  const double y = point.y;
  addTagEntity(drawing, *layout,
               polylineOf({{x - kTagSide / 2, y - h / 3}, {x + kTagSide / 2, y - h / 3}, {x, y + 2 * h / 3}}, true),
               letter);
  auto text = std::make_unique<engine::TextEntity>(point, 3.0, 0.0, letter);
  text->hAlign = 1;
  text->vAlign = 2;
  addTagEntity(drawing, *layout, std::move(text), letter);
  return true;
}

namespace detail {

// Scans layouts in sheetNames order and returns the first table whose record kind is revisions.
// When asked, it also reports the holding layout; the const_cast lets addRevision remove the table
// from that layout.
engine::TableEntity* revisionTable(const engine::Drawing& drawing, engine::Layout** layout) {
  for (const std::string& name : sheetNames(drawing.layouts)) {
    const engine::Layout* each = drawing.layouts.findByName(name);
    if (each == nullptr) continue;
    for (const auto& entity : each->entities()) {
      auto* table = dynamic_cast<engine::TableEntity*>(entity.get());
      if (table == nullptr) continue;
      const auto record = appRecordOf(*table);
      if (!record || record->kind != kRevisionsKind) continue;
      if (layout != nullptr) *layout = const_cast<engine::Layout*>(each);
      return table;
    }
  }
  return nullptr;
}

// Counts like an odometer over the twenty allowed letters, carrying from the rightmost place. For
// example, H → J, Y → AA (Y wraps to A, the loop ends, and "A" is prefixed), and AY → BA. A
// previous value with any letter outside the set just gets A appended, so I → IA.
std::string nextRevisionLetter(const std::string& previous) {
  if (previous.empty()) return "A";
  std::string s = previous;
  for (std::size_t k = s.size(); k-- > 0;) {
    const std::size_t at = kRevisionLetters.find(s[k]);
    if (at == std::string_view::npos) return previous + "A";
    if (at + 1 < kRevisionLetters.size()) {
      s[k] = kRevisionLetters[at + 1];
      return s;
    }
    s[k] = kRevisionLetters.front();
  }
  return "A" + s;
}

}  // namespace detail
}  // namespace torv::kest::drawing
