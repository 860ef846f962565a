#pragma once

#include <filesystem>
#include <vector>

#include "torv/core/result.hpp"

namespace torv::kest::model {

// Moves the design file to `destination` (which must not exist), then
// rewrites every design file under `project` that links to it, found by
// the design's identifier before the move, so that its links lead to the
// new place. The files rewritten, in the order they were; refusals are
// code 1. A failure after the move undoes nothing.
[[nodiscard]] core::Result<std::vector<std::filesystem::path>> renameWithReferences(
    const std::filesystem::path& source, const std::filesystem::path& destination,
    const std::filesystem::path& project);

}  // namespace torv::kest::model
