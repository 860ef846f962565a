#include "torv/headless/run_command.hpp"

#include <filesystem>
#include <ostream>
#include <string>

#include "command_checks.hpp"
#include "command_support.hpp"
#include "torv/headless/design_files.hpp"
#include "torv/headless/dispatch.hpp"
#include "torv/headless/failure.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/script/design_ref.hpp"
#include "torv/script/script_host.hpp"

namespace torv::kest::headless {
namespace {

// The design is the scripts' current one for the life of this object only:
// however the run ends, wrappers a script kept see a closed design before the
// design itself is destroyed.
class CurrentForScripts {
 public:
  CurrentForScripts(model::Design& design, const std::filesystem::path& path, const model::LoadReport& loaded) {
    script::setCurrentDesign(&design, path);
    script::currentDesignRef()->loadReport = loaded;
  }
  CurrentForScripts(const CurrentForScripts&) = delete;
  CurrentForScripts& operator=(const CurrentForScripts&) = delete;
  ~CurrentForScripts() { script::setCurrentDesign(nullptr, {}); }
};

script::RunResult runScript(const Options& options, model::Design& design, const model::LoadReport& loaded) {
  const std::filesystem::path designPath = options.design ? filePath(*options.design) : std::filesystem::path();
  CurrentForScripts current(design, designPath, loaded);
  return script::scriptHost().runFile(filePath(options.positional.front()), options.passThrough);
}

}  // namespace

int runCommand(const Options& options, std::ostream& out, std::ostream& err) {
  // Both checks come before the interpreter starts, which takes a moment.
  checkRunWords(options);
  script::ScriptHost& host = script::scriptHost();
  if (!host.start()) throw Failure(host.lastError());
  model::Design design(model::featureRegistry());
  model::LoadReport loaded;
  if (options.design) loaded = openDesign(design, *options.design, err);
  const script::RunResult ran = runScript(options, design, loaded);
  out << ran.output;
  if (!ran.ok) {
    err << ran.error << "\n";
    return 1;
  }
  if (design.needsRegen()) (void)model::regenerate(design, model::RegenOptions{});
  if (options.output || options.save) {
    const std::string& target = options.output ? *options.output : *options.design;
    saveDesignFile(design, target);
    out << "Saved " << target << "\n";
  }
  return reportFeatureErrors(design, err);
}

}  // namespace torv::kest::headless
