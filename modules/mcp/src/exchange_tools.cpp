/*
 * Implements the import and export tools. An import reads STL, STEP or IGES into a fresh design
 * that replaces the session's design, or into the root component of the open design. A fresh
 * design is handed to the session only after its import and regeneration have returned. An export
 * picks its writer from the path's lower-cased extension and a few flags. The DXF import,
 * import_solids and drawing exports check what arguments they can and then refuse. Every answer is
 * one text that sums up counts and warnings, and an import also appends the design info.
 */
#include "exchange_tools.hpp"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "design_file_tools.hpp"
#include "torv/core/error.hpp"
#include "torv/interop/mesh_export.hpp"
#include "torv/interop/step_export.hpp"
#include "torv/interop/step_import.hpp"
#include "torv/interop/stl_import.hpp"
#include "torv/interop/threemf_export.hpp"
#include "torv/mcp/tool_dispatch.hpp"
#include "torv/mcp/tool_result.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/view/picture.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;

// Every import starts here: the path, which none of them can do without.
std::string importPath(const Json& args, const std::string& tool) {
  std::string path = pathArgument(args);
  if (path.empty()) throw ToolError(tool + " needs a path.");
  return path;
}

std::string warningLines(const std::vector<std::string>& warnings) {
  std::string lines;
  for (const std::string& warning : warnings) lines += "Warning: " + warning + "\n";
  return lines;
}

// Flags and numbers are read with the JSON library's own lookup: a value of
// another kind leaves as its type error, which the server reports as an
// unexpected failure.
bool flagArgument(const Json& args, const char* name, bool fallback) { return args.value(name, fallback); }
// A missing key gives the fallback.
double numberArgument(const Json& args, const char* name, double fallback) { return args.value(name, fallback); }

// The last feature of the timeline under that name that holds a sketch.
model::FeatureId sketchNamed(const model::Design& design, const std::string& name) {
  // All features are scanned, so when names repeat the last sketch of that name in the timeline is
  // the one found.
  model::FeatureId found;
  for (const model::Feature& feature : design.features)
    if (feature.name == name && design.findSketch(feature.id)) found = feature.id;
  if (!found) throw ToolError("There is no sketch " + core::quoted(name) + ".");
  return found;
}

std::string importedComponentName(const model::Design& design, model::ComponentId id) {
  const model::Component* component = design.findComponent(id);
  return component ? component->name : std::string();
}

// The count, then the noun in the singular when the count is one.
template <class Count>
std::string counted(Count n, const char* one, const char* many) {
  // Example: counted(1, " body)", " bodies)") gives "1 body)", and counted(3, ...) gives "3
  // bodies)".
  return std::to_string(n) + (n == 1 ? one : many);
}

std::string unitArgument(const Json& args) {
  const std::string units = textArgument(args, "units", "");
  // An absent or empty units argument means millimetres, for every import and export that reads
  // it.
  return units.empty() ? std::string("mm") : units;
}

Json stepExport(const model::Design& design, const std::string& path, const Json& args, bool perComponent) {
  interop::StepExportOptions options;
  const std::string schema = textArgument(args, "schema", "");
  // An empty schema or "ap214" leaves the schema as StepExportOptions sets it; any other text is
  // refused.
  if (schema == "ap203")
    options.schema = interop::StepSchema::ap203;
  else if (schema == "ap242")
    options.schema = interop::StepSchema::ap242;
  else if (!schema.empty() && schema != "ap214")
    throw ToolError(core::quoted(schema) + " is not a STEP schema: ap203, ap214 or ap242.");
  options.unit = unitArgument(args);
  options.per_component = perComponent;
  const interop::StepExportReport report = orToolError(interop::exportStep(design, requestPath(path), options));
  return toolResult("Wrote " + path + " (" + counted(report.bodies, " body)", " bodies)"), false);
}

Json igesExport(const model::Design& design, const std::string& path, const Json& args) {
  interop::IgesExportOptions options;
  options.unit = unitArgument(args);
  // With faces set true, brep is false; by default brep is true.
  options.brep = !flagArgument(args, "faces", false);
  const interop::StepExportReport report = orToolError(interop::exportIges(design, requestPath(path), options));
  // This answer always says "bodies", even for one body.
  return toolResult("Wrote " + path + " (" + std::to_string(report.bodies) + " bodies, in " + options.unit + ")",
                    false);
}

interop::MeshOptions meshOptions(const Json& args) {
  interop::MeshOptions options;
  options.unit = unitArgument(args);
  // Deviation defaults to 0 and angle to 20 when the arguments are not given.
  options.deviation = numberArgument(args, "deviation", 0.0);
  options.angle = numberArgument(args, "angle", 20.0);
  return options;
}

Json threeMfExport(const model::Design& design, const std::string& path, const Json& args) {
  const interop::MeshExportReport report = orToolError(interop::export3mf(design, requestPath(path), meshOptions(args)));
  return toolResult("Wrote " + path + " (" + std::to_string(report.bodies) + " bodies, " +
                        std::to_string(report.triangles) + " triangles)",
                    false);
}

Json stlExport(const model::Design& design, const std::string& path, const Json& args, bool perBody) {
  const interop::MeshOptions mesh = meshOptions(args);
  interop::StlExportOptions options;
  options.unit = mesh.unit;
  options.deviation = mesh.deviation;
  options.angle = mesh.angle;
  // The file is binary unless ascii is true. With per_body the scope is each body; otherwise it is
  // the whole design.
  options.binary = !flagArgument(args, "ascii", false);
  options.scope = perBody ? interop::StlScope::body : interop::StlScope::whole;
  const interop::MeshExportReport report = orToolError(interop::exportStl(design, requestPath(path), options));
  return toolResult("Wrote " + path + " (" + std::to_string(report.triangles) + " triangles)", false);
}

bool isOneOf(const std::string& text, std::initializer_list<const char*> choices) {
  for (const char* choice : choices)
    if (text == choice) return true;
  return false;
}

}  // namespace

Json importStlTool(McpSession& session, const Json& args) {
  const std::string path = importPath(args, "import_stl");
  interop::StlImportOptions options;
  options.unit = unitArgument(args);
  // Each STL import passes a limit of 200000 triangles to the reader.
  options.maxTriangles = 200000;
  // With as_new absent the import replaces the open design; only as_new false merges into it.
  const bool asNew = flagArgument(args, "as_new", true);
  interop::StlImportReport report;
  std::string head = "Imported " + path;
  if (asNew) {
    auto design = std::make_unique<model::Design>(model::featureRegistry());
    report = orToolError(interop::importStl(*design, requestPath(path), options));
    // A fresh design always regenerates in full; a merge regenerates only when the design needs
    // it.
    regenerateAlways(*design);
    // The new design gets an empty file path, so a later save_design must be given a path.
    session.setDesign(std::move(design), {});
    head += " as a new design";
  } else {
    model::Design& design = *session.design;
    report = orToolError(interop::importStlInto(design, design.root, requestPath(path), options));
    regenerateIfNeeded(design);
    head += " into the design";
  }
  return toolResult(head + " (" + std::to_string(report.triangles) + " triangles, " +
                        (report.solid ? "a solid" : "a surface") + ")\n" + warningLines(report.warnings) +
                        jsonText(session.designInfo()),
                    false);
}

Json importStepTool(McpSession& session, const Json& args) {
  const std::string path = importPath(args, "import_step");
  const std::string extension = lowerExtension(path);
  // Only .igs and .iges are read as IGES; every other extension, including none, is read as STEP.
  const bool iges = extension == ".igs" || extension == ".iges";
  const bool asNew = flagArgument(args, "as_new", true);
  interop::StepImportOptions options;
  options.heal = true;
  interop::StepImportReport report;
  std::string head = "Imported " + path;
  if (asNew) {
    auto design = std::make_unique<model::Design>(model::featureRegistry());
    report = orToolError(iges ? interop::importIges(*design, requestPath(path), options)
                              : interop::importStep(*design, requestPath(path), options));
    regenerateAlways(*design);
    session.setDesign(std::move(design), {});
    head += " as a new design";
  } else {
    model::Design& design = *session.design;
    report = orToolError(iges ? interop::importIgesInto(design, design.root, requestPath(path), options)
                              : interop::importStepInto(design, design.root, requestPath(path), options));
    regenerateIfNeeded(design);
    // Only a merge names the component the import made; a fresh design reports just its counts.
    head += " into the design as " + core::quoted(importedComponentName(design, report.component));
  }
  return toolResult(head + " (" + counted(report.bodies, " body, ", " bodies, ") +
                        counted(report.components, " component)\n", " components)\n") + warningLines(report.warnings) +
                        jsonText(session.designInfo()),
                    false);
}

// Reading drawings belongs to the drawing exchange, which this build does not
// have yet. The arguments that can be checked without it are checked, so a
// client learns of its own mistakes first.
Json importDxfTool(McpSession& session, const Json& args) {
  (void)importPath(args, "import_dxf");
  (void)textArgument(args, "units", "");
  // A named sketch is checked against the open design before the refusal.
  const std::string sketch = textArgument(args, "sketch", "");
  if (!sketch.empty()) (void)sketchNamed(*session.design, sketch);
  throw ToolError("import_dxf is not available yet.");
}

Json importSolidsTool(McpSession&, const Json& args) {
  (void)importPath(args, "import_solids");
  (void)textArgument(args, "units", "");
  throw ToolError("import_solids is not available yet.");
}

Json exportDesignTool(McpSession& session, const Json& args) {
  const model::Design& design = *session.design;
  const std::string path = pathArgument(args);
  const std::string extension = lowerExtension(path);
  // Drawing extensions are noted first, because three of the rules below depend on them.
  const bool drawing = isOneOf(extension, {".dxf", ".dwg"});
  // The rules are tried in this order and each flag is read only when its
  // rule is reached.
  if (isOneOf(extension, {".step", ".stp"}))
    return stepExport(design, path, args, flagArgument(args, "per_component", false));
  // Example: "part.stl" with per_component true is written as STEP per component, because this
  // rule comes before the STL one; the same happens to "view.png".
  if (flagArgument(args, "per_component", false)) return stepExport(design, path, args, true);
  if (isOneOf(extension, {".png", ".jpg", ".jpeg"})) {
    (void)orToolError(view::writeImage(design, requestPath(path), view::ImageOptions{}));
    return toolResult("Wrote " + path, false);
  }
  // The sketch argument is read only for .dxf and .dwg, so any other export ignores it.
  const std::string sketch = drawing ? textArgument(args, "sketch", "") : std::string();
  if (drawing && sketch.empty()) throw ToolError("Writing the bodies as a .dxf or .dwg drawing is not available yet.");
  if (isOneOf(extension, {".igs", ".iges"})) return igesExport(design, path, args);
  if (drawing) {
    (void)sketchNamed(design, sketch);
    throw ToolError("Writing a sketch as a .dxf or .dwg drawing is not available yet.");
  }
  // Example: "part.obj" with per_body true is still written by the STL writer, one body at a time,
  // because per_body alone selects it.
  if (extension == ".3mf") return threeMfExport(design, path, args);
  const bool perBody = flagArgument(args, "per_body", false);
  if (extension == ".stl" || perBody) return stlExport(design, path, args, perBody);
  // Any other extension, including none, ends here unless per_body was set.
  throw ToolError("A design is exported as .step, .stp, .igs, .iges, .stl, .3mf, .png, .jpg, .dxf or .dwg; " +
                  core::quoted(path) + " is none of them.");
}

}  // namespace torv::kest::headless
