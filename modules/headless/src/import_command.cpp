/*
 * Runs the import command. The input's lowercased extension chooses between the STL reader and the
 * STEP/IGES reader, and DXF and DWG are refused before anything is read. The chosen reader fills a
 * fresh design. finishImport then regenerates it and saves it when --output is given. reportImport
 * prints either a JSON document of counts, warnings and the written path, or the warnings on err
 * and one summary line on out. Any warning from the reader makes the exit code 2.
 */
#include <nlohmann/json.hpp>
#include <ostream>

#include "command_support.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/headless/design_files.hpp"
#include "torv/headless/exchange_commands.hpp"
#include "torv/headless/failure.hpp"
#include "torv/headless/text_forms.hpp"
#include "torv/interop/step_import.hpp"
#include "torv/interop/stl_import.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regeneration.hpp"

namespace torv::kest::headless {
namespace {

using ImportJson = nlohmann::ordered_json;

constexpr const char* kImportUsage =
    "Usage: quorvane-cli import <file.step|file.igs|file.stl|file.dxf|file.dwg> [--output <design.kxdesign>] "
    "[--units <unit>] [--json]";

std::string importKind(const std::string& word) {
  // Example: "Part.STEP" gives ".step". A name with no extension gives an empty string, which
  // falls through to the STEP reader.
  return core::asciiLower(filePath(word).extension().string());
}

// Regenerates, saves to --output when given (before anything is printed, so
// a failed save leaves `out` empty), and gives the line's subject.
std::string finishImport(model::Design& design, const Options& options) {
  (void)model::regenerate(design, model::RegenOptions{});
  // Without --output the design is only read and regenerated, and nothing is written.
  if (!options.output) return "Read " + options.positional.front();
  saveDesignFile(design, *options.output);
  return "Wrote " + *options.output;
}

int reportImport(const Options& options, const std::vector<std::string>& warnings, const ImportJson& counts,
                 const std::string& line, std::ostream& out, std::ostream& err) {
  if (options.json) {
    // Copies the counts so that warnings and written can be appended after them, in the order
    // ordered_json keeps.
    ImportJson doc = counts;
    doc["warnings"] = warnings;
    // An empty string, not null, marks that nothing was written.
    doc["written"] = options.output ? *options.output : std::string();
    writeJson(out, doc);
  } else {
    for (const std::string& warning : warnings) err << "Warning: " << warning << "\n";
    out << line;
  }
  // Warnings make the result 2 in both forms, even though the import succeeded.
  return warnings.empty() ? 0 : 2;
}

int importStlFile(model::Design& design, const Options& options, std::ostream& out, std::ostream& err) {
  interop::StlImportOptions stl;
  // Without --units the reader's own default unit applies.
  if (options.units) stl.unit = *options.units;
  const auto report = orFailure(interop::importStl(design, filePath(options.positional.front()), stl));
  const std::string subject = finishImport(design, options);
  const ImportJson counts{{"triangles", report.triangles}, {"skipped", report.skipped}, {"solid", report.solid}};
  const std::string line = subject + " (" + counted(report.triangles, "triangle", "triangles") +
                           (report.solid ? ", a solid" : ", a surface") + ")\n";
  return reportImport(options, report.warnings, counts, line, out, err);
}

int importStepFile(model::Design& design, const Options& options, bool iges, std::ostream& out,
                   std::ostream& err) {
  // The STEP and IGES readers get default options; no command-line flag reaches them.
  const interop::StepImportOptions step;
  const std::filesystem::path file = filePath(options.positional.front());
  // The reader runs before finishImport, so a read failure throws before any output file is saved.
  const auto report = orFailure(iges ? interop::importIges(design, file, step) : interop::importStep(design, file, step));
  const std::string subject = finishImport(design, options);
  const ImportJson counts{{"bodies", report.bodies},
                          {"solids", report.solids},
                          {"components", report.components},
                          {"occurrences", report.occurrences},
                          {"colored_faces", report.colored_faces}};
  const std::string line = subject + " (" + counted(report.bodies, "body", "bodies") + ", " +
                           counted(report.components, "component", "components") + ")\n";
  return reportImport(options, report.warnings, counts, line, out, err);
}

}  // namespace

int importCommand(const Options& options, std::ostream& out, std::ostream& err) {
  // Exactly one input word is required; --output stays optional.
  if (options.positional.size() != 1) throw Failure(kImportUsage);
  const std::string kind = importKind(options.positional.front());
  // Reading drawings into a design is not part of this build; refused
  // before anything is read.
  if (kind == ".dxf" || kind == ".dwg")
    throw Failure("Importing a " + std::string(kind == ".dxf" ? "DXF" : "DWG") +
                  " drawing is not available yet. Files: step, iges, stl.");
  model::Design design(model::featureRegistry());
  if (kind == ".stl") return importStlFile(design, options, out, err);
  // Both ".igs" and ".iges" pick IGES. Every other extension, including an unknown one, goes to
  // the STEP reader.
  return importStepFile(design, options, kind == ".igs" || kind == ".iges", out, err);
}

}  // namespace torv::kest::headless
