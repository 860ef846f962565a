#pragma once

#include <nlohmann/json.hpp>

#include "torv/mcp/mcp_server.hpp"

// new_design, open_design and save_design: the open design as a file.
namespace torv::kest::headless {

[[nodiscard]] nlohmann::ordered_json newDesignTool(McpSession& session, const nlohmann::ordered_json& args);
// A failed open leaves the session exactly as it was.
[[nodiscard]] nlohmann::ordered_json openDesignTool(McpSession& session, const nlohmann::ordered_json& args);
// A failed save leaves the file and the saved text as they were.
[[nodiscard]] nlohmann::ordered_json saveDesignTool(McpSession& session, const nlohmann::ordered_json& args);

}  // namespace torv::kest::headless
