#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "torv/mcp/mcp_server.hpp"

// tools/call: finds the tool by its exact name and runs it on the session.
namespace torv::kest::headless {

// Failures leave as ToolError or another standard exception.
[[nodiscard]] nlohmann::ordered_json callTool(McpSession& session, const std::string& name,
                                              const nlohmann::ordered_json& args);
// Re-solves the assembly after a change when the design has joints or
// component patterns; conflicts do not fail the caller.
void settleAssembly(model::Design& design);
// {"feature", "id", "message"} per feature in error, in timeline order.
[[nodiscard]] nlohmann::ordered_json featureErrorsJson(const model::Design& design);
// The file name's extension from its last dot, lower-cased (ASCII only);
// empty when there is none.
[[nodiscard]] std::string lowerExtension(const std::string& path);
// Indent 2, UTF-8 as it is; bytes that are not UTF-8 become U+FFFD.
[[nodiscard]] std::string jsonText(const nlohmann::ordered_json& value);
// Regenerates when the design needs it; the report is dropped.
void regenerateIfNeeded(model::Design& design);
// Regenerates whatever it says; the report is dropped.
void regenerateAlways(model::Design& design);

}  // namespace torv::kest::headless
