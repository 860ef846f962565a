/*
 * Tests McpServer::handle, which takes one JSON-RPC line and returns the answer line, or an empty
 * string when nothing is to be sent. The cases pin down exact framing: which messages are
 * notifications, parse and request errors, and nesting limits checked before parsing. They also
 * cover the initialize handshake and its choice of version, the instructions text, the tool
 * catalogue, tool failures reported as results, and the replacement of text that is not valid
 * UTF-8. Each server is built with a null argument and used only through handle or the free
 * response functions.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "torv/mcp/mcp_server.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;

TEST(McpProtocol, AnswersFramingCasesExactly) {
  McpServer server(nullptr);
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":0,"method":"ping"})", R"({"jsonrpc":"2.0","id":0,"result":{}})"},
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"result":{}})"},
      {R"({"method":"ping"})", ""},
      {R"({})", ""},
      {R"({"method":"notifications/initialized"})", ""},
      {R"({"method":7})", ""},
      {R"({"id":1})", R"({"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"Invalid request"}})"},
      {R"({"id":{"x":1},"method":["ping"]})",
       R"({"jsonrpc":"2.0","id":{"x":1},"error":{"code":-32600,"message":"Invalid request"}})"},
      {"[1]", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
      {"{} x", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
      {"   ", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
      {R"("text")", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
      {R"({"id":1e400,"method":"ping"})",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
      {R"({"id":1,"method":"ping"} // note)",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
      {R"({"jsonrpc":"2.0","id":"a","method":"resources/list"})",
       R"({"jsonrpc":"2.0","id":"a","error":{"code":-32601,"message":"Method not found: resources/list"}})"},
      {R"({"id":7,"method":"ping","params":[1,2]})", R"({"jsonrpc":"2.0","id":7,"result":{}})"},
      {R"({"id":2.5,"method":"ping"})", R"({"jsonrpc":"2.0","id":2.5,"result":{}})"},
  };
  // A message without an id is a notification and gets no answer, even when its method is bad,
  // while an id of null still gets one. An id without a method is an invalid request (-32600).
  // Text that is not a single JSON object, or has trailing text or a comment, or holds a number
  // beyond double range, is a parse error (-32700) answered under id null. ping accepts params of
  // any kind, and a fractional id is echoed as given.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(server.handle(c.line), c.answer);
  }
}

TEST(McpProtocol, RefusesDeepNestingBeforeParsing) {
  McpServer server(nullptr);
  const std::string parseError = R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})";
  // 100000 open brackets are refused without the nested value ever being built.
  EXPECT_EQ(server.handle(std::string(100000, '[') + std::string(100000, ']')), parseError);
  // Seventy arrays inside params, plus the two enclosing objects, already make the message too
  // deep.
  const std::string deepParams = R"({"id":1,"method":"ping","params":{"a":)" + std::string(70, '[') +
                                 std::string(70, ']') + "}}";
  EXPECT_EQ(server.handle(deepParams), parseError);
  // Brackets inside a text are not nesting.
  const std::string inText = R"({"id":1,"method":"ping","params":{"a":")" + std::string(100, '[') + R"(\""}})";
  EXPECT_EQ(server.handle(inText), R"({"jsonrpc":"2.0","id":1,"result":{}})");
}

TEST(McpProtocol, InitializeChoosesTheVersionAndNamesTheServer) {
  McpServer server(nullptr);
  const struct {
    const char* params;
    const char* version;
  } cases[] = {
      {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
      {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
      {R"({"protocolVersion":"1999-01-01"})", "2025-06-18"},
      {R"({"protocolVersion":20241105})", "2025-06-18"},
      {"null", "2025-06-18"},
  };
  // A supported version is echoed; an unknown version, a non-string version or null params all get
  // 2025-06-18.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    const Json answer =
        Json::parse(server.handle(std::string(R"({"id":3,"method":"initialize","params":)") + c.params + "}"));
    const Json& result = answer.at("result");
    EXPECT_EQ(result.at("protocolVersion"), c.version);
    EXPECT_EQ(result.at("capabilities").dump(), R"({"tools":{"listChanged":false}})");
    EXPECT_EQ(result.at("serverInfo").dump(), R"({"name":"quorvane","title":"Quorvane","version":"1.0.1"})");
    EXPECT_EQ(result.at("instructions"), instructionsText());
  }
  // Answered without an id too, under id null.
  const Json notified = Json::parse(server.handle(R"({"method":"initialize"})"));
  EXPECT_TRUE(notified.at("id").is_null());
  EXPECT_EQ(notified.at("result").at("protocolVersion"), "2025-06-18");
}

TEST(McpProtocol, InstructionsAreNineLinesWithTheFixedOnes) {
  const std::string text = instructionsText();
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Splits on newlines and keeps the text after the last newline as the final line, so a trailing
  // newline would add an empty tenth line.
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    lines.push_back(text.substr(from, at - from));
  lines.push_back(text.substr(from));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0],
            "Quorvane is a parametric mechanical CAD program (parts and assemblies built from parameters and a "
            "timeline of features). This server drives one design without the user interface.");
  EXPECT_EQ(lines[2],
            "- Look with design_info, list_parameters, list_features, list_components and render_image. Numbers are "
            "in the design's units, which each result names.");
  EXPECT_EQ(lines[8], "- Nothing is saved unless save_design is called. undo and redo step through the changes made.");
  const struct {
    std::size_t line;
    const char* begins;
    const char* ends;
  } shapes[] = {
      {1, "- A design has parameters",
       "Changing a parameter or a feature regenerates the bodies; a feature that cannot be computed is in error and "
       "says why."},
      {3, "- Change parameters with set_parameters (", "): all are applied or none."},
      {4, "- run_python runs Python with the module `quorvane`: d = quorvane.design() is this design.",
       "Errors are quorvane.Error. What print() writes is returned."},
      {5, "- What is shown:", ""},
      {6, "- Drawn as by hand,", ""},
      {7, "- The timeline's groups and the design's own views:", "Neither changes anything that is computed."},
  };
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.line);
    const std::string& line = lines[s.line];
    EXPECT_EQ(line.rfind(s.begins, 0), 0u);
    const std::string ends = s.ends;
    EXPECT_TRUE(line.size() >= ends.size() && line.compare(line.size() - ends.size(), ends.size(), ends) == 0);
  }
  EXPECT_NE(lines[3].find(R"({"values": {"width": "30 mm"}})"), std::string::npos);
}

TEST(McpProtocol, ToolsListIsTheCatalogueAndStableAcrossCalls) {
  McpServer server(nullptr);
  // The cursor param is ignored, so the answer with it equals the answer without it.
  const std::string first = server.handle(R"({"id":1,"method":"tools/list","params":{"cursor":"x"}})");
  EXPECT_EQ(first, server.handle(R"({"id":1,"method":"tools/list"})"));
  const Json tools = Json::parse(first).at("result").at("tools");
  EXPECT_EQ(tools.size(), 22u);
}

TEST(McpProtocol, ToolFailuresAreResultsAndTheServerGoesOn) {
  McpServer server(nullptr);
  // Tool names match exactly, so a differently cased name is unknown. The failure comes back as a
  // result with isError, not as a JSON-RPC error.
  EXPECT_EQ(server.handle(R"({"id":5,"method":"tools/call","params":{"name":"Design_Info"}})"),
            R"({"jsonrpc":"2.0","id":5,"result":{"content":[{"type":"text","text":"There is no tool \"Design_Info\"."}],"isError":true}})");
  // A missing name reads as the empty name, even when arguments is not an object.
  EXPECT_EQ(server.handle(R"({"id":6,"method":"tools/call","params":{"arguments":"x"}})"),
            R"({"jsonrpc":"2.0","id":6,"result":{"content":[{"type":"text","text":"There is no tool \"\"."}],"isError":true}})");
  // undo with an empty history is a tool failure as well.
  EXPECT_EQ(server.handle(R"({"id":7,"method":"tools/call","params":{"name":"undo"}})"),
            R"({"jsonrpc":"2.0","id":7,"result":{"content":[{"type":"text","text":"There is nothing to undo."}],"isError":true}})");
  // A notification's call is consumed without running.
  EXPECT_EQ(server.handle(R"({"method":"tools/call","params":{"name":"new_design"}})"), "");
  // After these failures the server still answers.
  EXPECT_EQ(server.handle(R"({"id":8,"method":"ping"})"), R"({"jsonrpc":"2.0","id":8,"result":{}})");
}

TEST(McpProtocol, NamesThatAreNotUtf8AreWrittenAsReplacementCharacters) {
  // Bytes that are not valid UTF-8 become U+FFFD (EF BF BD) in both the id and the result, while a
  // valid two-byte sequence passes unchanged.
  EXPECT_EQ(resultResponse("a\xff", Json{{"text", "b\xfe"}}),
            "{\"jsonrpc\":\"2.0\",\"id\":\"a\xef\xbf\xbd\",\"result\":{\"text\":\"b\xef\xbf\xbd\"}}");
  EXPECT_EQ(errorResponse(4, -32601, "Method not found: \xc3\xa9"),
            "{\"jsonrpc\":\"2.0\",\"id\":4,\"error\":{\"code\":-32601,\"message\":\"Method not found: \xc3\xa9\"}}");
}

}  // namespace
}  // namespace torv::kest::headless
