#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "torv/core/result.hpp"

// What the programs ask of the operating system, in one place.
namespace torv::core::platform {

// A path as UTF-8 text, for messages and files (C++20's u8string is char8_t).
[[nodiscard]] std::string pathText(const std::filesystem::path& path);

// The file beside `target` that is written before it replaces the target:
// the target's path with `suffix` appended ("part.kxdesign" + ".saving").
[[nodiscard]] std::filesystem::path neighbourOf(const std::filesystem::path& target,
                                                std::string_view suffix);

// Commits a fully written `neighbour` to the disk and moves it over `target`
// in one step. On failure the neighbour is removed and the target is left as
// it was; the error has code 6.
[[nodiscard]] Result<bool> moveOver(const std::filesystem::path& neighbour,
                                    const std::filesystem::path& target);

// Writes `bytes` as the whole content of `target` through the neighbour with
// `suffix`, so that a failed write never changes the target (code 6).
[[nodiscard]] Result<bool> writeWhole(const std::filesystem::path& target, std::string_view bytes,
                                      std::string_view suffix);

// The step at which writing a whole file stopped, with the system's error
// number: the neighbour could not be created, not all bytes could be written
// or committed to the disk (closing included), or it could not be moved over
// the target.
struct WriteFailure {
  enum Step : int { create = 0, write = 1, commit = 2, move = 3 };
  Step step = create;
  int error = 0;
};

// What writeWhole does, for callers that word each failed step themselves:
// nothing when the target was replaced. On failure the neighbour is removed
// and the target is as it was.
[[nodiscard]] std::optional<WriteFailure> replaceWhole(const std::filesystem::path& target, std::string_view bytes,
                                                       std::string_view suffix);

}  // namespace torv::core::platform
