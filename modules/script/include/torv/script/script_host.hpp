#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace torv::kest::script {

// What one script run hands back. `output` holds everything the script wrote
// to its standard output and error streams, in the order written.
struct RunResult {
  bool ok = false;
  std::string output;
  std::string error;  // empty when ok
};

// The process's one embedded interpreter, started on first need. Runs one
// script at a time on the calling thread; never lets an exception out.
class ScriptHost {
 public:
  ScriptHost();
  ~ScriptHost();
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  // True when scripts can run; on false, lastError() says why.
  [[nodiscard]] bool start();
  // The text of the last failed start; empty while no start has failed.
  [[nodiscard]] const std::string& lastError() const { return lastError_; }

  // Runs the source as the main module; fileName names it in tracebacks, in
  // __file__ and as sys.argv[0].
  [[nodiscard]] RunResult run(const std::string& source, const std::string& fileName,
                              const std::vector<std::string>& args);
  [[nodiscard]] RunResult runFile(const std::filesystem::path& script,
                                  const std::vector<std::string>& args);

 private:
  struct Guard;
  std::unique_ptr<Guard> guard_;
  bool started_ = false;
  std::string lastError_;
};

// The host the programs share: made on first use and never destroyed, so the
// interpreter is never finalised at exit.
[[nodiscard]] ScriptHost& scriptHost();

}  // namespace torv::kest::script
