/*
 * Turns one line of JSON-RPC text into one line of reply. A depth check and a parse that does not
 * throw come first, then the method picks initialize, ping, tools/list or tools/call, and
 * tools/call passes its arguments to the tool dispatch. A ToolError becomes an ordinary result
 * flagged as an error, not a protocol error. Apart from initialize, a message without an id gets
 * an empty string, so the caller writes nothing back. Replies are built by resultResponse or
 * errorResponse and written compactly by wireText.
 */
#include "torv/mcp/mcp_server.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <exception>
#include <string_view>

#include "torv/mcp/tool_catalogue.hpp"
#include "torv/mcp/tool_dispatch.hpp"
#include "torv/mcp/tool_result.hpp"
#include "torv/script/design_ref.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;

// These are the standard JSON-RPC codes for text that cannot be parsed, a message that is not a
// valid request, and an unknown method.
constexpr int kParseError = -32700, kInvalidRequest = -32600, kMethodNotFound = -32601;

// The parser and the copies of a value recurse once per level, so a line of
// a hundred thousand brackets would exhaust the stack. No request of this
// protocol comes near this depth.
constexpr int kMaxDepth = 64;

// Counts brackets outside string literals and skips the character after a backslash, so an escaped
// quote does not end a string. It returns true as soon as the depth passes kMaxDepth: a line
// opening 65 brackets is refused at the 65th. It does not judge whether the text is well formed;
// the parser does that.
bool nestedTooDeep(std::string_view line) {
  int depth = 0;
  bool inText = false, escaped = false;
  for (const char c : line) {
    if (inText) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inText = false;
    } else if (c == '"') {
      inText = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Compact; a name that is not UTF-8 must not turn a tool that already acted
// into a failure, so such bytes are written as U+FFFD.
std::string wireText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A version from the known list is echoed back. A missing, non-string or unknown version gets the
// first entry, so the list must keep the newest version first.
std::string protocolVersion(const Json& params) {
  constexpr std::array<std::string_view, 3> kKnown{"2025-06-18", "2025-03-26", "2024-11-05"};
  const auto it = params.find("protocolVersion");
  if (it != params.end() && it->is_string())
    for (std::string_view known : kKnown)
      if (it->get_ref<const std::string&>() == known) return std::string(known);
  return std::string(kKnown[0]);
}

Json initializeResult(const Json& params) {
  return Json{{"protocolVersion", protocolVersion(params)},
              {"capabilities", {{"tools", {{"listChanged", false}}}}},
              {"serverInfo", {{"name", "quorvane"}, {"title", "Quorvane"}, {"version", "1.0.1"}}},
              {"instructions", instructionsText()}};
}

// A missing or non-string name becomes the empty string, and missing or non-object arguments
// become an empty object, so callTool decides how to refuse them.
Json callResult(McpSession& session, const Json& params) {
  const auto name = params.find("name");
  const auto args = params.find("arguments");
  return callTool(session, name != params.end() && name->is_string() ? name->get<std::string>() : std::string(),
                  args != params.end() && args->is_object() ? *args : Json::object());
}

}  // namespace

McpServer::McpServer(script::ScriptHost* host) : session_(host) {}

McpServer::~McpServer() {
  // Clears the script's current design so that script objects no longer refer to this session's
  // design once it is gone.
  if (session_.host) script::setCurrentDesign(nullptr, {});
}

std::string McpServer::handle(const std::string& line) {
  // Runs before the parse so that a deeply nested line never reaches the recursive parser. No id
  // is known yet, so the reply carries null.
  if (nestedTooDeep(line)) return errorResponse(nullptr, kParseError, "Parse error");
  // With exceptions off, bad text gives a discarded value instead of a throw. The last argument
  // leaves comments disallowed.
  const Json message = Json::parse(line, nullptr, false, false);
  if (message.is_discarded() || !message.is_object()) return errorResponse(nullptr, kParseError, "Parse error");
  const auto idMember = message.find("id");
  // Any id member makes the message a request, even an id of null. A message without one is a
  // notification.
  const bool isRequest = idMember != message.end();
  const Json id = isRequest ? *idMember : Json(nullptr);
  const auto methodMember = message.find("method");
  if (methodMember == message.end() || !methodMember->is_string())
    return isRequest ? errorResponse(id, kInvalidRequest, "Invalid request") : std::string();
  const std::string method = methodMember->get<std::string>();
  const auto paramsMember = message.find("params");
  const Json params = paramsMember != message.end() && paramsMember->is_object() ? *paramsMember : Json::object();
  try {
    // Initialize is answered even when it comes without an id. Every other method sent as a
    // notification is dropped with no reply.
    if (method == "initialize") return resultResponse(id, initializeResult(params));
    if (!isRequest) return {};
    if (method == "ping") return resultResponse(id, Json::object());
    if (method == "tools/list") return resultResponse(id, Json{{"tools", toolCatalogue()}});
    if (method == "tools/call") return resultResponse(id, callResult(session_, params));
    return errorResponse(id, kMethodNotFound, "Method not found: " + method);
  } catch (const ToolError& refusal) {
    return resultResponse(id, toolResult(refusal.what(), true));
  } catch (const std::exception& unexpected) {
    if (!isRequest) return {};
    return resultResponse(id, toolResult(std::string("The server failed unexpectedly: ") + unexpected.what(), true));
  }
}

std::string resultResponse(const nlohmann::ordered_json& id, const nlohmann::ordered_json& result) {
  return wireText(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
}

// Moving the result in avoids a second copy of a large result, such as Base64 image data.
std::string resultResponse(const nlohmann::ordered_json& id, nlohmann::ordered_json&& result) {
  Json answer = Json::object();
  answer["jsonrpc"] = "2.0";
  answer["id"] = id;
  answer["result"] = std::move(result);
  return wireText(answer);
}

std::string errorResponse(const nlohmann::ordered_json& id, int code, const std::string& message) {
  return wireText(Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

}  // namespace torv::kest::headless
