/*
 * Shared helpers for the MCP tests: unwrapping a core::Result, calling a tool that should succeed
 * or should refuse, switching a design to inches, and a temporary folder for each test. The two
 * call helpers go through callTool on an McpSession and read either its JSON result or the
 * ToolError it throws.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "torv/core/result.hpp"
#include "torv/mcp/mcp_server.hpp"
#include "torv/mcp/tool_dispatch.hpp"
#include "torv/mcp/tool_result.hpp"
#include "torv/model/design.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::headless::testing {

template <class T>
const T& mcpOk(const core::Result<T>& r) {
  if (core::isError(r)) ADD_FAILURE() << "unexpected error: " << core::errorOf(r).message;
  return std::get<0>(r);
}

// The text of a successful tool call.
inline std::string mcpCall(McpSession& session, const std::string& name,
                           const nlohmann::ordered_json& args = nlohmann::ordered_json::object()) {
  const nlohmann::ordered_json result = callTool(session, name, args);
  // A success carries no isError key, and its text is the first content item's text; at() throws
  // if the result has any other shape.
  EXPECT_FALSE(result.contains("isError"));
  return result.at("content").at(0).at("text").get<std::string>();
}

// The message of a tool call that refuses; empty when it did not.
inline std::string mcpRefusal(McpSession& session, const std::string& name,
                              const nlohmann::ordered_json& args = nlohmann::ordered_json::object()) {
  try {
    (void)callTool(session, name, args);
  } catch (const ToolError& refusal) {
    // Only a ToolError counts as a refusal; any other exception passes through to the test.
    return refusal.what();
  }
  ADD_FAILURE() << name << " did not refuse";
  return {};
}

inline void mcpUseInches(model::Design& design) {
  model::DesignSettings settings = design.settings;
  settings.units.length = params::unitBySymbol("in");
  // ASSERT_NE returns from this void function, so setUnits is skipped when the symbol is unknown.
  ASSERT_NE(settings.units.length, nullptr);
  (void)mcpOk(design.setUnits(settings));
}

// A folder of its own for one test, removed with everything in it.
class McpTempFolder {
 public:
  McpTempFolder() {
    // The process id keeps parallel test processes apart, and the shared serial keeps folders
    // within one process apart.
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("quorvane-mcp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
  }
  // Not copyable, since two copies would both remove the same folder.
  McpTempFolder(const McpTempFolder&) = delete;
  McpTempFolder& operator=(const McpTempFolder&) = delete;
  ~McpTempFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace torv::kest::headless::testing
