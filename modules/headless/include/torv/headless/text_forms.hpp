#pragma once

#include <cstddef>
#include <string>

// Pieces of text that several commands word the same way.
namespace torv::kest::headless {

// "1 feature", "0 features", "2 features".
[[nodiscard]] std::string counted(std::size_t count, const std::string& singular, const std::string& plural);

}  // namespace torv::kest::headless
