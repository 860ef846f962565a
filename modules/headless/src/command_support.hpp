#pragma once

#include <iosfwd>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "torv/headless/options.hpp"

namespace torv::kest::headless {

// The one positional word of a command that works on one design; throws
// Failure with the usage line when there is not exactly one.
[[nodiscard]] const std::string& designWord(const Options& options, const char* usage);
// Indent 2, UTF-8 as it is, then "\n". A text that is not UTF-8 throws the
// JSON library's error, which the dispatcher reports as unexpected.
void writeJson(std::ostream& out, const nlohmann::ordered_json& document);

}  // namespace torv::kest::headless
