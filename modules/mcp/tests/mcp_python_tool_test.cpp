/*
 * Tests the run_python tool through an McpSession. A session built without a script host refuses
 * the call. With the shared script host, the answer is what the code printed, then the error text
 * and an isError flag if it raised. The tests also check that an edit made through the quorvane
 * module is undone as one step. Other checks cover features left in error being reported in a
 * second content item, the working directory being restored, input() on an empty stdin ending in
 * EOFError, and the design reference seen by scripts.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pybind11/embed.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "mcp_three_fixtures.hpp"
#include "torv/script/design_ref.hpp"
#include "torv/script/module_entry.hpp"
#include "torv/script/script_host.hpp"

// The script module joins the interpreter's built-in table before any
// interpreter exists, as the command-line program registers it.
static pybind11::detail::embedded_module mcpThreeQuorvaneEntry("quorvane", PyInit_quorvane);

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;
using testing::mcpCall;
using testing::mcpRefusal;

// A process-wide feature type that is always refused when computed.
void mcpThreeRegisterFailingType() {
  // Tests share one process-wide registry, so the early return lets every test that needs this
  // type call it without adding the key a second time.
  model::FeatureRegistry& registry = model::featureRegistry();
  if (registry.find("mcp_three_failing")) return;
  model::FeatureType failing;
  failing.key = "mcp_three_failing";
  failing.label = "Failing";
  // The refusal makes regeneration leave any feature of this type in error with exactly this
  // message, which the second content item is expected to repeat.
  failing.compute = [](model::RegenContext&) -> core::Result<bool> { return core::refused("Cannot be made."); };
  ASSERT_FALSE(core::isError(registry.add(failing)));
}

// Returns the whole tool result (content items and isError) rather than just its text, so tests
// can count items and read the flag.
Json mcpThreeRun(McpSession& session, const std::string& code) {
  return callTool(session, "run_python", Json{{"code", code}});
}

TEST(McpThreeRunPython, AServerWithoutAScriptHostRefuses) {
  McpSession session(nullptr);
  EXPECT_EQ(mcpRefusal(session, "run_python", Json{{"code", "print(1)"}}), "Python is not available in this server.");
}

TEST(McpThreeRunPython, TheAnswerIsWhatWasPrintedThenTheErrorOnALineOfItsOwn) {
  McpSession session(&script::scriptHost());
  struct Case {
    std::string code, begins;
    bool failed;
  };
  // `begins` is a prefix: on a raise, whatever comes after the error line is not checked.
  const std::vector<Case> cases{
      {"", "(no output)", false},
      {"x = 1", "(no output)", false},
      {"print('hi')", "hi\n", false},
      {"print('hi', end=''); raise ValueError('x')", "hi\nValueError: x", true},
      {"print('hi'); raise ValueError('x')", "hi\nValueError: x", true},
      {"raise ValueError('x')", "ValueError: x", true},
  };
  for (const Case& c : cases) {
    const Json result = mcpThreeRun(session, c.code);
    const std::string text = result.at("content").at(0).at("text");
    // rfind(prefix, 0) returns 0 only when the text starts with the prefix.
    EXPECT_EQ(text.rfind(c.begins, 0), 0u) << c.code << " gave " << text;
    EXPECT_EQ(result.contains("isError"), c.failed) << c.code;
    // Even when the code raised, the output and the error share one content item.
    EXPECT_EQ(result.at("content").size(), 1u);
  }
}

TEST(McpThreeRunPython, AnEditFromPythonIsTakenBackByUndo) {
  McpSession session(&script::scriptHost());
  // The root component's first origin element is passed to the script as the plane's numeric id.
  const std::uint64_t xy = session.design->findComponent(session.design->root)->origin[0];
  const std::string code =
      "import quorvane as q\nq.design().add_feature('work_plane', 'W', method='offset', planes=" + std::to_string(xy) +
      ", distance=10)\nprint('added')\n";
  const Json result = mcpThreeRun(session, code);
  EXPECT_EQ(result.at("content").at(0).at("text"), "added\n");
  ASSERT_EQ(session.design->features.size(), 1u);
  // One undo removes what the whole script did, and the undo label names the feature that was
  // added.
  EXPECT_EQ(mcpCall(session, "undo"), "Undone: Add Work plane");
  EXPECT_TRUE(session.design->features.empty());
}

TEST(McpThreeRunPython, AFeatureLeftInErrorIsListedInASecondItem) {
  mcpThreeRegisterFailingType();
  McpSession session(&script::scriptHost());
  const Json result =
      mcpThreeRun(session, "import quorvane as q\nq.design().add_feature('mcp_three_failing', 'Loose')\n");
  // The script printed nothing, yet a second item is present because a feature ended in error.
  ASSERT_EQ(result.at("content").size(), 2u) << result.dump();
  const std::string id = std::to_string(session.design->features.at(0).id.value);
  EXPECT_EQ(result.at("content").at(1).at("text"),
            "Features in error: [\n  {\n    \"feature\": \"Loose\",\n    \"id\": " + id +
                ",\n    \"message\": \"Cannot be made.\"\n  }\n]");
}

TEST(McpThreeRunPython, AScriptsChdirIsUndoneAfterTheRun) {
  McpSession session(&script::scriptHost());
  const std::filesystem::path before = std::filesystem::current_path();
  const Json result = mcpThreeRun(session, "import os\nos.chdir('/')\nprint(os.getcwd())");
  EXPECT_EQ(result.at("content").at(0).at("text"), "/\n");
  // The script really changed the process's directory, as its own printout of "/" shows, yet the
  // directory is the old one again once the tool returns.
  EXPECT_EQ(std::filesystem::current_path(), before);
}

// The program gives the server an empty standard input; input() then meets
// its end at once instead of waiting for a line that never comes.
TEST(McpThreeRunPython, InputMeetsTheEndOfAnEmptyInput) {
  McpSession session(&script::scriptHost());
  // stdin is saved so it can be restored right after the run and before any EXPECT; later tests in
  // the process would otherwise read /dev/null.
  const int kept = ::dup(STDIN_FILENO);
  const int nothing = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(nothing, 0);
  ::dup2(nothing, STDIN_FILENO);
  const Json read = mcpThreeRun(session, "input()");
  ::dup2(kept, STDIN_FILENO);
  ::close(kept);
  ::close(nothing);
  EXPECT_EQ(read.at("isError"), true);
  EXPECT_EQ(read.at("content").at(0).at("text").get<std::string>().rfind("EOFError: EOF when reading a line", 0), 0u)
      << read.dump();
}

TEST(McpThreeRunPython, TheScriptsSeeTheSessionsFile) {
  McpSession session(&script::scriptHost());
  session.file = "/tmp/where.kxdesign";
  const Json result = mcpThreeRun(session, "import quorvane as q\nprint(q.design() is not None)");
  EXPECT_EQ(result.at("content").at(0).at("text"), "True\n");
  // After the call returns, the current design reference still holds the session's file path and
  // design.
  EXPECT_EQ(script::currentDesignRef()->path, session.file);
  EXPECT_EQ(script::currentDesignRef()->design, session.design.get());
}

}  // namespace
}  // namespace torv::kest::headless
