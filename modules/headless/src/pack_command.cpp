#include <algorithm>
#include <ostream>

#include "command_support.hpp"
#include "torv/core/platform.hpp"
#include "torv/headless/failure.hpp"
#include "torv/headless/file_commands.hpp"
#include "torv/model/pack_and_go.hpp"

namespace torv::kest::headless {

int packCommand(const Options& options, std::ostream& out) {
  if (options.positional.size() != 1 || !options.output)
    throw Failure("Usage: quorvane-cli pack <design> --output <folder|file.zip>");
  auto packed = model::packAndGo(filePath(options.positional.front()), filePath(*options.output), {});
  if (core::isError(packed)) throw Failure("Pack and Go: " + core::errorOf(packed).message + ".");
  const model::PackReport& report = core::valueOf(packed);
  for (const auto& [source, name] : report.files) {
    // Forward slashes on every platform, so that the lines read the same.
    std::string path = core::platform::pathText(source);
    std::replace(path.begin(), path.end(), '\\', '/');
    out << path << "\t" << name << "\n";
  }
  for (const std::string& missing : report.missing) out << "missing\t" << missing << "\n";
  // The pack is made either way; a missing file is the caller's to judge.
  return report.missing.empty() ? 0 : 2;
}

}  // namespace torv::kest::headless
