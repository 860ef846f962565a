/*
 * Prints or writes the bill of materials of one design. The design is opened and its bill is taken
 * from the root component. With --output, the model's writer puts the bill in that file and --json
 * is ignored. Otherwise the bill becomes a table whose first row is the header, printed as
 * tab-separated lines or as a JSON array of objects.
 */
#include <nlohmann/json.hpp>
#include <ostream>

#include "command_support.hpp"
#include "torv/headless/design_files.hpp"
#include "torv/headless/failure.hpp"
#include "torv/headless/report_commands.hpp"
#include "torv/model/bom.hpp"
#include "torv/model/bom_files.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::headless {
namespace {

using BomJson = nlohmann::ordered_json;

constexpr const char* kBomUsage =
    "Usage: quorvane-cli bom <design> [--parts-only] [--output <file.csv|file.xlsx>] [--json]";

// One object per line of the bill, keyed by the header's cells in column order.
BomJson bomTableJson(const model::BomTable& table) {
  BomJson rows = BomJson::array();
  // Row 0 is the header, so lines start at 1. An empty table gives an empty array and front() is
  // never reached.
  for (std::size_t r = 1; r < table.size(); ++r) {
    BomJson row = BomJson::object();
    for (std::size_t c = 0; c < table.front().size(); ++c)
      row[table.front()[c]] = c < table[r].size() ? table[r][c] : std::string();
    rows.push_back(std::move(row));
  }
  return rows;
}

void writeBomTable(std::ostream& out, const model::BomTable& table) {
  for (const std::vector<std::string>& row : table) {
    // Cells are joined by tabs with no quoting, so a tab inside a cell shifts the columns. The
    // header row is printed like any other row.
    for (std::size_t c = 0; c < row.size(); ++c) out << (c ? "\t" : "") << row[c];
    out << "\n";
  }
}

}  // namespace

int bomCommand(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& word = designWord(options, kBomUsage);
  model::Design design(model::featureRegistry());
  (void)openDesign(design, word, err);
  const model::Bom bom = model::bomOf(design, design.root, options.partsOnly);
  if (options.output) {
    auto written = model::writeBom(design, bom, filePath(*options.output));
    // A writer's error becomes a refusal (exit 1), worded with the writer's message and a final
    // full stop.
    if (core::isError(written))
      throw Failure("The bill of materials could not be written: " + core::errorOf(written).message + ".");
    // "lines" for every count, 1 included.
    out << "Wrote " << bom.rows.size() << " lines to " << *options.output << "\n";
    // Only the "Wrote" line goes to out on this path.
    return 0;
  }
  const model::BomTable table = model::bomTable(design, bom);
  if (options.json)
    writeJson(out, bomTableJson(table));
  else
    writeBomTable(out, table);
  return 0;
}

}  // namespace torv::kest::headless
