#pragma once

#include <nlohmann/json.hpp>

#include "torv/mcp/mcp_server.hpp"

namespace torv::kest::headless {

// Python source run against the open design: what it printed, or its error
// with the error flag, then the features in error when there are any.
[[nodiscard]] nlohmann::ordered_json runPythonTool(McpSession& session, const nlohmann::ordered_json& args);

}  // namespace torv::kest::headless
