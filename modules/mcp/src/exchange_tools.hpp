#pragma once

#include <nlohmann/json.hpp>

#include "torv/mcp/mcp_server.hpp"

// The tools that bring exchange files into the open design and write it out
// as one. Importers and exporters refuse in their own words; those words
// reach the client unchanged.
namespace torv::kest::headless {

// As a new design (as_new, the default) or into the root component.
[[nodiscard]] nlohmann::ordered_json importStlTool(McpSession& session, const nlohmann::ordered_json& args);
// STEP, or IGES when the extension says so.
[[nodiscard]] nlohmann::ordered_json importStepTool(McpSession& session, const nlohmann::ordered_json& args);
// Drawings: refused until the drawing exchange is built.
[[nodiscard]] nlohmann::ordered_json importDxfTool(McpSession& session, const nlohmann::ordered_json& args);
[[nodiscard]] nlohmann::ordered_json importSolidsTool(McpSession& session, const nlohmann::ordered_json& args);
// The kind of file follows from the extension and the flags; the design is
// only read.
[[nodiscard]] nlohmann::ordered_json exportDesignTool(McpSession& session, const nlohmann::ordered_json& args);

}  // namespace torv::kest::headless
