/*
 * Runs the export command. It checks that there is one design word and an --output, settles a
 * format word from the options and the output's extension, and refuses drawing formats, all before
 * the design is read. It then opens the design and hands it to one writer per format. Each writer
 * builds its exporter options from the parsed Options, passes the interop result through orFailure
 * before reading the report, and prints one summary line. The exit code comes from
 * reportFeatureErrors after writing, so a file can be written and the command still end with 2.
 */
#include <filesystem>
#include <ostream>

#include "command_support.hpp"
#include "option_numbers.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/headless/design_files.hpp"
#include "torv/headless/dispatch.hpp"
#include "torv/headless/exchange_commands.hpp"
#include "torv/headless/failure.hpp"
#include "torv/headless/text_forms.hpp"
#include "torv/interop/mesh_export.hpp"
#include "torv/interop/step_export.hpp"
#include "torv/interop/threemf_export.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::headless {
namespace {

constexpr const char* kExportUsage =
    "Usage: quorvane-cli export <design> --output <file> [--format step|iges|stl|3mf|png|jpg|dxf|dwg]";

// --format, then --per-component (STEP), then the output's extension, then
// --per-body (STL). Refused before the design is opened.
std::string exportFormat(const Options& options) {
  // Example: --format STEP gives "STEP", which is lowered to "step" below. No --format with
  // --per-component gives "step". With neither, the word stays empty and the extension decides.
  std::string format = options.format ? *options.format : options.perComponent ? "step" : "";
  if (format.empty()) {
    // For output "part.STL" the extension is ".STL". The erase drops the dot, leaving "STL", which
    // the lowering below turns into "stl".
    format = filePath(*options.output).extension().string();
    if (!format.empty()) format.erase(0, 1);
  }
  format = core::asciiLower(format);
  // Reached with an empty word only when there was no --format, no --per-component and no
  // extension. So --per-body picks STL only when nothing else chose a format.
  if (format.empty() && options.perBody) format = "stl";
  // Aliases are folded to one word each so the dispatch compares fewer names. "stp" is kept as it
  // is and reaches the STEP branch in exportCommand.
  if (format == "jpeg") format = "jpg";
  if (format == "igs") format = "iges";
  for (const char* known : {"step", "stp", "iges", "png", "jpg", "stl", "3mf", "dxf", "dwg"})
    if (format == known) return format;
  // An empty word here means that none of --format, --per-component, an extension or --per-body
  // named a format.
  if (format.empty())
    throw Failure("Say which format: --format step, iges, stl, 3mf, png, jpg, dxf or dwg, or name the output so.");
  throw Failure("\"" + format + "\" cannot be exported yet. Formats: step, iges, stl, 3mf, png, jpg, dxf, dwg.");
}

// Drawings of a design's bodies or sketches are not written by this build;
// refused before the design is opened, like an unknown format.
void refuseDrawingExport(const std::string& format) {
  if (format != "dxf" && format != "dwg") return;
  throw Failure("Exporting a design to " + std::string(format == "dxf" ? "DXF" : "DWG") +
                " is not available yet. Formats: step, iges, stl, 3mf, png, jpg.");
}

// Millimetres unless --units is given. The text is passed on as given to each exporter.
std::string unitOption(const Options& options) { return options.units ? *options.units : "mm"; }

// Deviation and angle as given; their ranges are the exporter's to check.
template <class MeshSettings>
void readMeshNumbers(MeshSettings& mesh, const Options& options) {
  // Any text that leadingNumber cannot read fails the whole command. Both mesh writers call this
  // before exporting, so nothing is written first.
  const auto number = [](const std::string& text) {
    const auto value = leadingNumber(text);
    if (!value) throw Failure("--deviation and --angle take numbers (millimetres, degrees).");
    return *value;
  };
  if (options.deviation) mesh.deviation = number(*options.deviation);
  if (options.angle) mesh.angle = number(*options.angle);
  // The unit is set even when neither number is given, so the mesh exporters always see the
  // --units choice.
  mesh.unit = unitOption(options);
}

void exportIgesFile(const model::Design& design, const Options& options, std::ostream& out) {
  interop::IgesExportOptions iges;
  iges.unit = unitOption(options);
  // --faces switches IGES from B-rep solids to trimmed surfaces, and the summary line names
  // whichever was used.
  iges.brep = !options.faces;
  const auto report = orFailure(interop::exportIges(design, filePath(*options.output), iges));
  out << "Wrote " << *options.output << " (" << counted(report.bodies, "body", "bodies") << ", "
      << (iges.brep ? "B-rep solids" : "trimmed surfaces") << ", in " << iges.unit << ")\n";
}

void export3mfFile(const model::Design& design, const Options& options, std::ostream& out) {
  interop::MeshOptions mesh;
  readMeshNumbers(mesh, options);
  const auto report = orFailure(interop::export3mf(design, filePath(*options.output), mesh));
  out << "Wrote " << *options.output << " (" << counted(report.bodies, "body", "bodies") << ", "
      << counted(report.triangles, "triangle", "triangles") << ")\n";
}

void exportStlFile(const model::Design& design, const Options& options, std::ostream& out) {
  interop::StlExportOptions stl;
  readMeshNumbers(stl, options);
  // Binary unless --ascii. For scope, --per-body outranks --per-component, and with neither the
  // whole design is the scope.
  stl.binary = !options.ascii;
  stl.scope = options.perBody        ? interop::StlScope::body
              : options.perComponent ? interop::StlScope::component
                                     : interop::StlScope::whole;
  const auto report = orFailure(interop::exportStl(design, filePath(*options.output), stl));
  // A single written file is reported by the output name itself. Several files, per body or per
  // component, are reported as a file count followed by the output word.
  const std::string subject = report.files.size() == 1
                                  ? *options.output
                                  : counted(report.files.size(), "file", "files") + " to " + *options.output;
  out << "Wrote " << subject << " (" << counted(report.triangles, "triangle", "triangles") << ")\n";
}

interop::StepSchema stepSchema(const std::string& text) {
  // Matching ignores ASCII case, so "AP242" is accepted. The error quotes the text as it was
  // typed.
  const std::string schema = core::asciiLower(text);
  if (schema == "ap203") return interop::StepSchema::ap203;
  if (schema == "ap214") return interop::StepSchema::ap214;
  if (schema == "ap242") return interop::StepSchema::ap242;
  throw Failure("\"" + text + "\" is not a STEP schema: ap203, ap214 or ap242.");
}

void exportStepFile(const model::Design& design, const Options& options, std::ostream& out) {
  interop::StepExportOptions step;
  // Without --schema, the schema keeps whatever default StepExportOptions holds.
  if (options.schema) step.schema = stepSchema(*options.schema);
  step.unit = unitOption(options);
  step.per_component = options.perComponent;
  const auto report = orFailure(interop::exportStep(design, filePath(*options.output), step));
  const std::string bodies = " (" + counted(report.bodies, "body", "bodies") + ")\n";
  // Per-component export reports how many files were written under the output name, not the output
  // as a single file.
  if (step.per_component)
    out << "Wrote " << counted(report.files.size(), "file", "files") << " to " << *options.output << bodies;
  else
    out << "Wrote " << *options.output << bodies;
}

}  // namespace

int exportCommand(const Options& options, std::ostream& out, std::ostream& err) {
  // Anything other than exactly one design word plus --output fails with the usage text as the
  // message.
  if (options.positional.size() != 1 || !options.output) throw Failure(kExportUsage);
  const std::string format = exportFormat(options);
  // Both format checks run before the design is constructed or opened, so a bad format costs no
  // load.
  refuseDrawingExport(format);
  model::Design design(model::featureRegistry());
  (void)openDesign(design, options.positional.front(), err);
  if (format == "iges") {
    exportIgesFile(design, options, out);
  } else if (format == "3mf") {
    export3mfFile(design, options, out);
  } else if (format == "png" || format == "jpg") {
    // The picture's type follows the output's extension, not the format word.
    renderDesign(design, options);
    out << "Wrote " << *options.output << "\n";
  } else if (format == "stl") {
    exportStlFile(design, options, out);
  } else {
    // Both "step" and "stp" arrive here, since every other accepted word is matched above.
    exportStepFile(design, options, out);
  }
  // Features left in error turn the result into 2 even though the file was written.
  return reportFeatureErrors(design, err);
}

}  // namespace torv::kest::headless
