#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

#include "torv/core/result.hpp"
#include "torv/mcp/mcp_server.hpp"
#include "torv/mcp/tool_result.hpp"

// new_design, open_design and save_design (the open design as a file), and
// the readers of paths and results that every tool touching files shares.
namespace torv::kest::headless {

// The text argument `name` as a path. The system would cut it at a NUL byte
// and reach another file, so that is refused.
[[nodiscard]] std::string pathArgument(const nlohmann::ordered_json& args, std::string_view name = "path");
// Narrow text is UTF-8 here, which is what the request carries.
[[nodiscard]] std::filesystem::path requestPath(const std::string& text);

template <class T>
T orToolError(core::Result<T> result) {
  if (core::isError(result)) throw ToolError(core::errorOf(result).message);
  return std::move(core::valueOf(result));
}

[[nodiscard]] nlohmann::ordered_json newDesignTool(McpSession& session, const nlohmann::ordered_json& args);
// A failed open leaves the session exactly as it was.
[[nodiscard]] nlohmann::ordered_json openDesignTool(McpSession& session, const nlohmann::ordered_json& args);
// A failed save leaves the file and the saved text as they were.
[[nodiscard]] nlohmann::ordered_json saveDesignTool(McpSession& session, const nlohmann::ordered_json& args);

}  // namespace torv::kest::headless
