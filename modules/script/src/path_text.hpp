#pragma once

#include <filesystem>
#include <string>

namespace torv::kest::script {

// A path as scripts get it: UTF-8 text with "/" between its parts, even
// where a name holds a backslash.
[[nodiscard]] std::string genericPathText(const std::filesystem::path& path);

}  // namespace torv::kest::script
