#include "python_tool.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "torv/mcp/tool_dispatch.hpp"
#include "torv/mcp/tool_result.hpp"
#include "torv/script/design_ref.hpp"
#include "torv/script/script_host.hpp"

namespace torv::kest::headless {
namespace {

// A script's os.chdir would otherwise move where later relative paths land,
// its own and those of the tools after it.
class WorkingFolderKept {
 public:
  WorkingFolderKept() { folder_ = std::filesystem::current_path(error_); }
  WorkingFolderKept(const WorkingFolderKept&) = delete;
  WorkingFolderKept& operator=(const WorkingFolderKept&) = delete;
  ~WorkingFolderKept() {
    if (error_) return;
    std::error_code ignored;
    std::filesystem::current_path(folder_, ignored);
  }

 private:
  std::error_code error_;
  std::filesystem::path folder_;
};

std::string answerText(const script::RunResult& run) {
  std::string text = run.output;
  if (!run.ok) {
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += run.error;
  }
  return text.empty() ? std::string("(no output)") : text;
}

}  // namespace

nlohmann::ordered_json runPythonTool(McpSession& session, const nlohmann::ordered_json& args) {
  if (!session.host) throw ToolError("Python is not available in this server.");
  if (!session.host->start()) throw ToolError(session.host->lastError());
  const std::string code = textArgument(args, "code", "");
  script::setCurrentDesign(session.design.get(), session.file);
  script::RunResult run;
  {
    const WorkingFolderKept kept;
    run = session.host->run(code, "<run_python>", {});
  }
  // The code may have changed the design. Its edit operations settle the
  // assembly themselves.
  regenerateIfNeeded(*session.design);
  nlohmann::ordered_json result = toolResult(answerText(run), !run.ok);
  const nlohmann::ordered_json errors = featureErrorsJson(*session.design);
  if (!errors.empty()) result["content"].push_back(textContent("Features in error: " + jsonText(errors)));
  return result;
}

}  // namespace torv::kest::headless
