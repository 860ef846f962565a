#pragma once

#include <nlohmann/json.hpp>

#include "torv/mcp/mcp_server.hpp"

// set_parameters and mass_properties.
namespace torv::kest::headless {

// Every name and value is checked before anything changes; the change,
// its regeneration and the settled assembly are one undo step.
[[nodiscard]] nlohmann::ordered_json setParametersTool(McpSession& session, const nlohmann::ordered_json& args);
// Measures the bodies as they are: nothing is regenerated.
[[nodiscard]] nlohmann::ordered_json massPropertiesTool(McpSession& session, const nlohmann::ordered_json& args);

}  // namespace torv::kest::headless
