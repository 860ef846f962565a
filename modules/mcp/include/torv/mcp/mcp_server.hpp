#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "torv/model/design.hpp"
#include "torv/model/measure.hpp"
#include "torv/script/script_host.hpp"

// The Model Context Protocol server behind `quorvane-cli mcp`: one JSON-RPC
// request per line in, one answer line (or none) out, every tool working on
// the one design the session holds.
namespace torv::kest::headless {

using script::scriptHost;

// What every tool works on. The design is never null.
struct McpSession {
  explicit McpSession(script::ScriptHost* host);

  script::ScriptHost* host = nullptr;  // not owned; null: run_python refuses
  std::unique_ptr<model::Design> design;
  std::filesystem::path file;  // empty until the design is saved or opened
  std::string savedText;       // the recipe text as last created, opened or saved
  std::map<std::string, model::SubshapeName> handles;  // "s1", "s2", ... as handed out
  std::int32_t nextHandle = 1;

  // Makes `next` the open design under `path` (empty: no file yet); the old
  // design and its undo history go, the handles start again.
  void setDesign(std::unique_ptr<model::Design> next, const std::filesystem::path& path);
  // The summary design_info answers.
  [[nodiscard]] nlohmann::ordered_json designInfo() const;

  // query_subshapes: finds faces, edges or corners of one body and hands out
  // a handle for each one found.
  [[nodiscard]] nlohmann::ordered_json querySubshapes(const model::Design& design, const nlohmann::ordered_json& args);
  // A handle, an origin element of the root component or a feature's name,
  // first match wins; throws ToolError when the text is none of these.
  [[nodiscard]] model::MeasureTarget resolveTarget(const model::Design& design, const std::string& text) const;
  // measure: one target, or the relation between two.
  [[nodiscard]] nlohmann::ordered_json measure(const model::Design& design, const nlohmann::ordered_json& args) const;
  // run_command: one feature from a line of key=value words, added,
  // regenerated and settled as one undo step.
  [[nodiscard]] nlohmann::ordered_json runCommand(model::Design& design, const std::string& line);
};

class McpServer {
 public:
  explicit McpServer(script::ScriptHost* host);
  // Scripts' objects that outlive the server see a closed design.
  ~McpServer();
  McpServer(const McpServer&) = delete;
  McpServer& operator=(const McpServer&) = delete;

  // One request line (without its line end, never empty) in; one compact
  // JSON text out, or the empty text when nothing is to be answered.
  [[nodiscard]] std::string handle(const std::string& line);

 private:
  McpSession session_;
};

[[nodiscard]] std::string resultResponse(const nlohmann::ordered_json& id, const nlohmann::ordered_json& result);
// The result moved into the answer: a picture's text is tens of megabytes.
[[nodiscard]] std::string resultResponse(const nlohmann::ordered_json& id, nlohmann::ordered_json&& result);
[[nodiscard]] std::string errorResponse(const nlohmann::ordered_json& id, int code, const std::string& message);
// The nine lines initialize hands the client, joined by "\n".
[[nodiscard]] std::string instructionsText();

}  // namespace torv::kest::headless
