#pragma once

#include <filesystem>

#include "torv/model/design_file.hpp"

namespace torv::kest::model {

// How a design file loaded from `file` is saved again as itself or as a
// copy: with its results cache, the application text its manifest recorded
// ("Quorvane" when none) and its thumbnail when that can be read.
[[nodiscard]] SaveOptions resaveOptions(const std::filesystem::path& file, const LoadReport& report);

}  // namespace torv::kest::model
