#include "torv/model/bom_files.hpp"

#include <cmath>
#include <fstream>

#include "torv/core/number_text.hpp"
#include "torv/core/platform.hpp"
#include "torv/model/design.hpp"
#include "torv/params/literal.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

const params::Unit& massUnitOf(const Design& design) {
  const params::Unit* unit = design.settings.units.mass;
  return unit ? *unit : *params::kilogram();
}

// The shortest text that reads back exactly, of the mass at 15 significant
// digits. A mass that is not finite has no text: a spreadsheet could not
// read one.
std::string massText(double kilograms, const params::Unit& unit) {
  const double value = params::roundTo15Digits(unit.fromBase(kilograms));
  return std::isfinite(value) ? core::numberText(value) : std::string();
}

std::vector<std::string> bomLine(const BomRow& row, const Bom& bom, const params::Unit& unit) {
  std::vector<std::string> cells{row.item,        row.name,     row.partNumber,
                                 row.description, row.material, core::integerText(row.quantity),
                                 row.mass ? massText(*row.mass, unit) : std::string()};
  for (const std::string& name : bom.customNames) {
    auto value = row.custom.find(name);
    cells.push_back(value == row.custom.end() ? std::string() : value->second);
  }
  return cells;
}

std::string csvCell(const std::string& cell) {
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// ".xlsx" in any letter case. A name whose only "." comes first has no
// extension; ":" is an ordinary character of a file name here.
bool isWorkbookPath(const std::filesystem::path& file) {
  std::string extension = core::platform::pathText(file.extension());
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension == ".xlsx";
}

// The bytes go to the ".part" neighbour, which then replaces the target. A
// neighbour that could not be written whole stays for the user to see.
core::Result<bool> writeBomBytes(const std::filesystem::path& file, const std::string& bytes) {
  const std::string target = core::quoted(core::platform::pathText(file));
  const std::filesystem::path neighbour = core::platform::neighbourOf(file, ".part");
  std::ofstream out(neighbour, std::ios::binary | std::ios::trunc);
  if (!out) return refused("the bill of materials cannot be written to " + target);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return refused("the bill of materials could not be written whole to " + target);
  if (core::isError(core::platform::moveOver(neighbour, file)))
    return refused("the bill of materials cannot be put at " + target);
  return true;
}

}  // namespace

BomTable bomTable(const Design& design, const Bom& bom) {
  const params::Unit& unit = massUnitOf(design);
  BomTable table;
  std::vector<std::string> header{"Item",     "Name",     "Part Number", "Description",
                                  "Material", "Quantity", "Mass (" + std::string(unit.symbol) + ")"};
  header.insert(header.end(), bom.customNames.begin(), bom.customNames.end());
  table.push_back(std::move(header));
  for (const BomRow& row : bom.rows) table.push_back(bomLine(row, bom, unit));
  return table;
}

std::string bomCsv(const Design& design, const Bom& bom) {
  std::string out;
  for (const std::vector<std::string>& row : bomTable(design, bom)) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += ',';
      out += csvCell(row[i]);
    }
    out += "\r\n";
  }
  return out;
}

core::Result<bool> writeBom(const Design& design, const Bom& bom, const std::filesystem::path& file) {
  if (!isWorkbookPath(file)) return writeBomBytes(file, bomCsv(design, bom));
  auto workbook = bomXlsx(design, bom);
  if (core::isError(workbook)) return core::errorOf(workbook);
  return writeBomBytes(file, core::valueOf(workbook));
}

}  // namespace torv::kest::model
