/*
 * Helpers the command files share: the one design word, a word as a path, and JSON written the
 * same way everywhere.
 */
#include <nlohmann/json.hpp>
#include <ostream>

#include "command_support.hpp"
#include "torv/headless/failure.hpp"

namespace torv::kest::headless {

const std::string& designWord(const Options& options, const char* usage) {
  if (options.positional.size() != 1) throw Failure(usage);
  // The returned reference points into options, which must outlive it.
  return options.positional.front();
}

std::filesystem::path filePath(const std::string& word) { return std::filesystem::path(word); }

void writeJson(std::ostream& out, const nlohmann::ordered_json& document) {
  // false keeps non-ASCII text as UTF-8 instead of escaping it; strict makes invalid UTF-8 throw.
  out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::strict) << "\n";
}

}  // namespace torv::kest::headless
