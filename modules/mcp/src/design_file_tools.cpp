/*
 * Implements new_design, open_design and save_design. Open loads into a fresh design, then
 * regenerates it, settles it and gathers notes. Only then does the session take the design, so a
 * failure before that point leaves the old design in place. Save regenerates when needed, writes
 * the file with its cache, and then records the target as the session's file and the recipe text
 * as its saved text.
 */
#include "design_file_tools.hpp"

#include <nlohmann/json.hpp>

#include "torv/core/error.hpp"
#include "torv/mcp/tool_dispatch.hpp"
#include "torv/mcp/tool_result.hpp"
#include "torv/model/compat.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/script/design_ref.hpp"

namespace torv::kest::headless {
namespace {

// Results that differ by less than this are the same result.
constexpr double kCompatTolerance = 1e-6;

std::string noteLines(const model::Design& design, const model::LoadReport& report) {
  std::string lines;
  for (const std::string& note : report.notes) lines += "Note: " + note + "\n";
  // Compatibility lines compare results within kCompatTolerance and are reported as notes, so they
  // never fail the open.
  for (const std::string& line : model::compatReport(design, report, kCompatTolerance))
    lines += "Note: " + line + "\n";
  return lines;
}

}  // namespace

std::string pathArgument(const nlohmann::ordered_json& args, std::string_view name) {
  std::string path = textArgument(args, name, "");
  if (path.find('\0') != std::string::npos) throw ToolError(core::quoted(name) + " cannot hold a NUL character.");
  return path;
}

std::filesystem::path requestPath(const std::string& text) { return std::filesystem::path(text); }

nlohmann::ordered_json newDesignTool(McpSession& session, const nlohmann::ordered_json&) {
  session.setDesign(std::make_unique<model::Design>(model::featureRegistry()), {});
  return toolResult("A new design.\n" + jsonText(session.designInfo()), false);
}

nlohmann::ordered_json openDesignTool(McpSession& session, const nlohmann::ordered_json& args) {
  const std::string path = pathArgument(args);
  if (path.empty()) throw ToolError("open_design needs a path.");
  auto design = std::make_unique<model::Design>(model::featureRegistry());
  const model::LoadReport report = orToolError(model::loadDesign(*design, requestPath(path), model::ResolveOptions{}));
  // When the load did not use a stored cache, every feature is regenerated before the design is
  // settled and shown.
  if (!report.cacheUsed) regenerateAlways(*design);
  settleAssembly(*design);
  const std::string notes = noteLines(*design, report);
  session.setDesign(std::move(design), requestPath(path));
  return toolResult("Opened " + path + "\n" + notes + jsonText(session.designInfo()), false);
}

nlohmann::ordered_json saveDesignTool(McpSession& session, const nlohmann::ordered_json& args) {
  const std::string given = pathArgument(args);
  // An empty or absent path saves to the session's current file; a design that has never had a
  // file then needs a path.
  const std::filesystem::path target = given.empty() ? session.file : requestPath(given);
  if (target.empty()) throw ToolError("The design has no file yet: give save_design a path.");
  regenerateIfNeeded(*session.design);
  model::SaveOptions options;
  options.writeCache = true;
  options.application = script::versionText();
  (void)orToolError(model::saveDesign(*session.design, target, options));
  session.file = target;
  session.savedText = model::recipeText(*session.design);
  return toolResult("Saved " + target.string(), false);
}

}  // namespace torv::kest::headless
