/*
 * Routes a tool call by name to the code that runs it. It also holds helpers the tools share: JSON
 * text output, regeneration, assembly settling, error listing and extension parsing. callTool
 * walks a fixed table of names and function pointers. Capture-less lambdas fit session methods and
 * listings to that common signature. Undo and redo share one path that checks the history, steps
 * and then regenerates.
 */
#include "torv/mcp/tool_dispatch.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

#include "design_file_tools.hpp"
#include "exchange_tools.hpp"
#include "picture_tool.hpp"
#include "python_tool.hpp"
#include "parameter_tools.hpp"
#include "torv/assembly/solve.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/core/error.hpp"
#include "torv/mcp/component_listing.hpp"
#include "torv/mcp/design_listings.hpp"
#include "torv/mcp/tool_result.hpp"
#include "torv/model/feature_types_json.hpp"
#include "torv/model/regeneration.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;
using ToolFunction = Json (*)(McpSession&, const Json&);

// The false flag marks the result as no error.
Json textResult(const std::string& text) { return toolResult(text, false); }

Json stepThroughHistory(McpSession& session, bool forward) {
  model::Design& design = *session.design;
  // The history names are read before stepping, because the step changes them; front() names the
  // step about to be taken.
  const std::vector<std::string> names = forward ? design.redoNames() : design.undoNames();
  if (names.empty()) throw ToolError(forward ? "There is nothing to redo." : "There is nothing to undo.");
  // False while a transaction is open.
  if (!(forward ? design.redo() : design.undo()))
    throw ToolError(forward ? "It cannot be redone now." : "It cannot be undone now.");
  // The restored state may need regenerating before anything reads it.
  regenerateIfNeeded(design);
  return textResult((forward ? "Redone: " : "Undone: ") + names.front());
}

// One table row: the exact tool name and the function that runs it.
struct Tool {
  std::string_view name;
  ToolFunction run;
};

// Compared in this order, exactly and case-sensitively. The catalogue's
// other tools join the table, in the catalogue's dispatch order, as they
// are built.
const std::array<Tool, 22> kTools{{
    {"design_info", [](McpSession& s, const Json&) { return textResult(jsonText(s.designInfo())); }},
    {"new_design", newDesignTool},
    {"open_design", openDesignTool},
    {"save_design", saveDesignTool},
    {"list_parameters",
     [](McpSession& s, const Json&) {
       // Parameter values are reported together with the design's units they are given in.
       return textResult(jsonText(Json{{"units", unitsJson(*s.design)}, {"parameters", listParameters(*s.design)}}));
     }},
    {"set_parameters", setParametersTool},
    {"list_features",
     [](McpSession& s, const Json&) { return textResult(jsonText(Json{{"features", listFeatures(*s.design)}})); }},
    {"list_components",
     [](McpSession& s, const Json&) { return textResult(jsonText(componentsJson(*s.design))); }},
    {"feature_types",
     [](McpSession& s, const Json&) { return textResult(jsonText(model::featureTypesJson(*s.design->registry))); }},
    {"query_subshapes", [](McpSession& s, const Json& args) { return s.querySubshapes(*s.design, args); }},
    {"measure", [](McpSession& s, const Json& args) { return s.measure(*s.design, args); }},
    {"mass_properties", massPropertiesTool},
    // Settles the assembly itself, inside the command's undo step.
    {"run_command",
     [](McpSession& s, const Json& args) { return s.runCommand(*s.design, textArgument(args, "line", "")); }},
    {"undo", [](McpSession& s, const Json&) { return stepThroughHistory(s, false); }},
    {"redo", [](McpSession& s, const Json&) { return stepThroughHistory(s, true); }},
    {"export_design", exportDesignTool},
    {"import_stl", importStlTool},
    {"import_dxf", importDxfTool},
    {"import_solids", importSolidsTool},
    {"import_step", importStepTool},
    {"run_python", runPythonTool},
    {"render_image", renderImageTool},
}};

}  // namespace

nlohmann::ordered_json callTool(McpSession& session, const std::string& name, const nlohmann::ordered_json& args) {
  // Linear scan; the first exact, case-sensitive match runs.
  for (const Tool& tool : kTools)
    if (tool.name == name) return tool.run(session, args);
  // An unknown name is refused rather than ignored.
  throw ToolError("There is no tool " + core::quoted(name) + ".");
}

std::string jsonText(const nlohmann::ordered_json& value) {
  // Indents by two spaces, does not escape non-ASCII, and replaces invalid UTF-8 instead of
  // throwing while dumping.
  return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void regenerateIfNeeded(model::Design& design) {
  // Regenerates only when the design flags that it needs it.
  if (design.needsRegen()) regenerateAlways(design);
}

// The regeneration's return value is discarded here; errors are read later from feature health, as
// featureErrorsJson does.
void regenerateAlways(model::Design& design) { (void)model::regenerate(design, model::RegenOptions{}); }

void settleAssembly(model::Design& design) {
  // Without joints or component patterns there is nothing to solve.
  if (design.joints.empty() && design.componentPatterns.empty()) return;
  const assembly::PlaceReport report = assembly::solve(design, assembly::SolveOptions{.outward = true});
  // Regenerates only when the solve moved something and the design flags that it needs it.
  if (!report.moved.empty() && design.needsRegen()) regenerateAlways(design);
}

nlohmann::ordered_json featureErrorsJson(const model::Design& design) {
  Json errors = Json::array();
  // Only features in error are listed; warnings and suppressed features are left out.
  for (const model::Feature& f : design.features)
    if (f.health == model::FeatureHealth::error)
      errors.push_back(Json{{"feature", f.name}, {"id", f.id.value}, {"message", f.message}});
  return errors;
}

std::string lowerExtension(const std::string& path) {
  // Both forward and back slashes end a folder.
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // What follows a colon names a stream of the file, not part of its name.
  name = name.substr(0, name.find(':'));
  const std::size_t dot = name.rfind('.');
  // No dot, a leading dot only (".step"), "." and ".." all give no extension.
  if (dot == std::string::npos || dot == 0 || name == "." || name == "..") return {};
  // The extension keeps its dot and is lowercased: "Bracket.STEP" gives ".step".
  return core::asciiLower(std::string_view(name).substr(dot));
}

}  // namespace torv::kest::headless
