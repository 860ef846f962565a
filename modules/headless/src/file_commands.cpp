/*
 * Implements the lock, versions and keep commands, which work on the design file's path without
 * loading it as a design. lock reports the lock's user, machine, start time and whether it is
 * stale. versions lists kept versions as tab-separated lines or JSON. keep stores a new version
 * with an optional comment. Each command takes its path from designWord and passes it through
 * filePathOf to the model's lock and kept-version functions.
 */
#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

#include "command_support.hpp"
#include "torv/core/platform.hpp"
#include "torv/headless/failure.hpp"
#include "torv/headless/file_commands.hpp"
#include "torv/model/kept_versions.hpp"
#include "torv/model/lock_file.hpp"

namespace torv::kest::headless {
namespace {

// A lock older than this may be taken over even while its process runs.
constexpr int kLockMaxHours = 24;

// Narrow words are UTF-8 here, which is what file names are.
std::filesystem::path filePathOf(const std::string& word) { return std::filesystem::path(word); }

// One line per version: a comment's own line breaks and tabs become blanks.
std::string oneLine(std::string text) {
  // Example: "fix\r\nbase" becomes "fix  base", with one blank for each replaced character, so
  // each version stays on one text line.
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return text;
}

void writeVersionsText(std::ostream& out, const std::vector<model::KeptVersion>& versions) {
  for (const model::KeptVersion& v : versions)
    out << v.number << "\t" << model::isoTime(v.time) << "\t" << (v.automatic ? "automatic" : "kept") << "\t"
        << oneLine(v.comment) << "\n";
}

nlohmann::ordered_json versionsJson(const std::vector<model::KeptVersion>& versions) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const model::KeptVersion& v : versions)
    list.push_back(nlohmann::ordered_json{{"number", v.number},
                                          {"time", model::isoTime(v.time)},
                                          {"automatic", v.automatic},
                                          {"comment", v.comment},
                                          {"file", core::platform::pathText(v.file)},
                                          {"size", v.size}});
  return list;
}

}  // namespace

int lockCommand(const Options& options, std::ostream& out) {
  const std::string& path = designWord(options, "Usage: quorvane-cli lock <design>");
  const std::optional<model::LockInfo> lock = model::readLockInfo(filePathOf(path));
  // A missing lock is not an error: the command prints "not locked" and exits 0.
  if (!lock) {
    out << "not locked\n";
    return 0;
  }
  // Staleness is judged from this process's own lock identity, the 24-hour limit and the present
  // time. A lock is reported either way, with "held" or "stale" in the last column.
  const bool stale = lock->isStale(model::currentLockInfo(), kLockMaxHours, model::presentTime());
  out << "locked\t" << lock->user << "\t" << lock->machine << "\t" << lock->since << "\t"
      << (stale ? "stale" : "held") << "\n";
  return 0;
}

int versionsCommand(const Options& options, std::ostream& out) {
  const std::string& path = designWord(options, "Usage: quorvane-cli versions <design> [--json]");
  const std::vector<model::KeptVersion> versions = model::listVersions(filePathOf(path));
  if (options.json)
    writeJson(out, versionsJson(versions));
  else
    writeVersionsText(out, versions);
  return 0;
}

int keepCommand(const Options& options, std::ostream& out) {
  const std::string& path = designWord(options, "Usage: quorvane-cli keep <design> [--comment <text>]");
  const model::Timestamp now = model::presentTime();
  // A missing --comment stores an empty comment. A failed keep throws with the model's message
  // unchanged.
  auto kept = model::keepVersion(filePathOf(path), options.comment.value_or(""), false, now);
  if (core::isError(kept)) throw Failure(core::errorOf(kept).message);
  out << "Kept version " << core::valueOf(kept).number << "\n";
  return 0;
}

}  // namespace torv::kest::headless
