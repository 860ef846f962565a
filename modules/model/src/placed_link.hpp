#pragma once

#include <filesystem>

#include "torv/model/design_file.hpp"
#include "torv/model/external_link.hpp"

namespace torv::kest::model::detail {

// The link of a file placed or derived from just now: found where it was
// given, its path absolute (with forward slashes) until the design is saved.
[[nodiscard]] ExternalLink placedLink(const std::filesystem::path& file, const DesignStamp& stamp);

}  // namespace torv::kest::model::detail
