/*
 * Turns a component's bill of materials into the header and rows of a parts list. Columns are
 * chosen by key, headers are upper-cased, rows are optionally sorted by a shown column and
 * optionally renumbered from 1. Also bounds record ids so that the next id still fits in an int.
 */
#include "listing.hpp"

#include <array>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "torv/core/error.hpp"
#include "torv/drawing/record_ids.hpp"
#include "torv/model/bom.hpp"
#include "torv/model/bom_files.hpp"

namespace torv::kest::drawing {
namespace {

// Positions 0 to 6 of the bill of materials' table; custom properties follow.
constexpr std::array<const char*, 7> kFixedKeys{"item", "name", "part_number", "description",
                                                "material", "quantity", "mass"};
// Custom property columns are searched from this position onward.
constexpr std::size_t kFirstCustom = kFixedKeys.size();

const std::vector<std::string>& defaultKeys() {
  // The columns, in order, that a list shows when its spec names none.
  static const std::vector<std::string> keys{"item", "part_number", "name", "material", "quantity"};
  return keys;
}

std::string upperAscii(std::string text) {
  for (char& c : text) {
    // Only the bytes 'a' to 'z' change; every other byte, including those of multibyte characters,
    // is kept as is.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

namespace detail {

// A fixed key maps to its fixed position when the header is that long. Any other key is matched
// against header texts from position 7 on. A custom property named like a fixed key therefore
// resolves to the fixed column, and an empty header resolves nothing.
std::optional<std::size_t> columnOf(const std::vector<std::string>& header, const std::string& key) {
  for (std::size_t k = 0; k < kFixedKeys.size(); ++k) {
    if (key == kFixedKeys[k]) return k < header.size() ? std::optional<std::size_t>(k) : std::nullopt;
  }
  for (std::size_t k = kFirstCustom; k < header.size(); ++k) {
    if (header[k] == key) return k;
  }
  return std::nullopt;
}

}  // namespace detail

// Balloons pass -1 as `missing` while walking their entities, and readers of whole records pass 0.
std::optional<int> boundedRecordId(const detail::AppRecord& record, int missing) {
  if (!record.number("id")) return missing;
  const auto id = detail::recordId(record);
  if (!id || *id < 0 || *id == INT_MAX) return std::nullopt;
  return id;
}

core::Result<detail::ListedRows> listed(const model::Design& design, const PartsListSpec& spec,
                                        model::ComponentId component) {
  const model::Bom bom = model::bomOf(design, component, spec.partsOnly);
  const model::BomTable table = model::bomTable(design, bom);
  static const std::vector<std::string> kNoHeader;
  // Table row 0 is the header. An empty table has no header, so every key is refused below.
  const std::vector<std::string>& bomHeader = table.empty() ? kNoHeader : table.front();
  const std::vector<std::string>& keys = spec.columns.empty() ? defaultKeys() : spec.columns;

  std::vector<std::size_t> positions;
  std::vector<std::string> header;
  for (const std::string& key : keys) {
    const auto position = detail::columnOf(bomHeader, key);
    if (!position) {
      return core::refused(core::quoted(key) +
                           " is not a column of the bill of materials (item, name, part_number, description, "
                           "material, quantity, mass, or a custom property)");
    }
    positions.push_back(*position);
    header.push_back(upperAscii(bomHeader[*position]));
  }

  std::vector<PartsListRow> rows;
  // Table row k belongs to bill-of-materials row k - 1, and the loop stops at the shorter of the
  // two. A row's item is the text in column 0, whether or not that column is shown.
  for (std::size_t k = 1; k < table.size() && k - 1 < bom.rows.size(); ++k) {
    const auto& texts = table[k];
    const auto textAt = [&texts](std::size_t at) { return at < texts.size() ? texts[at] : std::string(); };
    PartsListRow row{bom.rows[k - 1].component, textAt(0), {}};
    for (const std::size_t at : positions) row.cells.push_back(textAt(at));
    rows.push_back(std::move(row));
  }

  if (!spec.sortBy.empty()) {
    std::optional<std::size_t> sortColumn;
    // The sort column is the position of the first shown key equal to sortBy, which indexes the
    // row's cells.
    for (std::size_t j = 0; j < keys.size() && !sortColumn; ++j) {
      if (keys[j] == spec.sortBy) sortColumn = j;
    }
    if (!sortColumn) {
      return core::refused("a parts list is sorted by a column it shows: " + core::quoted(spec.sortBy) +
                           " is not one");
    }
    detail::sortRowsByCell(rows, *sortColumn, spec.descending);
  }

  if (spec.renumber) {
    std::optional<std::size_t> itemColumn;
    for (std::size_t j = 0; j < keys.size() && !itemColumn; ++j) {
      if (keys[j] == "item") itemColumn = j;
    }
    // Numbers follow the order after sorting, 1 to n. row.item, which balloons show, always
    // changes; the cell changes only when "item" is shown.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i].item = std::to_string(i + 1);
      if (itemColumn) rows[i].cells[*itemColumn] = rows[i].item;
    }
  }
  return detail::ListedRows{std::move(header), std::move(rows)};
}

}  // namespace torv::kest::drawing
