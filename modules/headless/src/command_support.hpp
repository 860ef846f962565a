#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "torv/core/result.hpp"
#include "torv/headless/failure.hpp"
#include "torv/headless/options.hpp"

namespace torv::kest::headless {

// The one positional word of a command that works on one design; throws
// Failure with the usage line when there is not exactly one.
[[nodiscard]] const std::string& designWord(const Options& options, const char* usage);
// A word of the command line as a file-system path; the words arrive as
// UTF-8, which is what narrow paths are here.
[[nodiscard]] std::filesystem::path filePath(const std::string& word);
// The value, or a Failure with the error's message as it stands.
template <class T>
T orFailure(core::Result<T> result) {
  if (core::isError(result)) throw Failure(core::errorOf(result).message);
  return std::move(core::valueOf(result));
}
// Indent 2, UTF-8 as it is, then "\n". A text that is not UTF-8 throws the
// JSON library's error, which the dispatcher reports as unexpected.
void writeJson(std::ostream& out, const nlohmann::ordered_json& document);

}  // namespace torv::kest::headless
