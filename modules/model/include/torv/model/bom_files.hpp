#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/model/bom.hpp"

// A bill of materials laid out as a table of texts, and written as CSV or as
// a workbook of one sheet. Every error here has code 1.
namespace torv::kest::model {

// Rows of UTF-8 cells: the header, then one per BOM row. Columns: Item,
// Name, Part Number, Description, Material, Quantity, "Mass (" + the
// design's mass unit + ")", then one per custom name.
using BomTable = std::vector<std::vector<std::string>>;

[[nodiscard]] BomTable bomTable(const Design& design, const Bom& bom);
// Cells joined by ",", every row ending in CR LF; a cell holding a comma,
// quote, CR or LF is quoted. No byte-order mark.
[[nodiscard]] std::string bomCsv(const Design& design, const Bom& bom);
// The bytes of an XLSX package with the table on its one sheet "BOM".
[[nodiscard]] core::Result<std::string> bomXlsx(const Design& design, const Bom& bom);
// XLSX for a name ending in ".xlsx" in any letter case, else CSV; written
// whole through the ".part" neighbour or not at all.
[[nodiscard]] core::Result<bool> writeBom(const Design& design, const Bom& bom, const std::filesystem::path& file);

}  // namespace torv::kest::model
