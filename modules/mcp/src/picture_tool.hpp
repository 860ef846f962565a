#pragma once

#include <nlohmann/json.hpp>

#include "torv/mcp/mcp_server.hpp"

namespace torv::kest::headless {

// The open design as a PNG image item, and when asked also written to a
// file; a save that fails is told in a text item, not as an error.
[[nodiscard]] nlohmann::ordered_json renderImageTool(McpSession& session, const nlohmann::ordered_json& args);

}  // namespace torv::kest::headless
