#pragma once

#include <string_view>

#include "torv/model/design_file.hpp"

// The results cache of a design file: cache/index.json and the shapes under
// "cache/shape/". It is all or nothing: written only when every feature has
// a result, used only when it fits the design.json beside it, the running
// geometry kernel and the timeline feature by feature. Neither operation
// reports anything: a cache that cannot be written is left out, one that
// cannot be used is ignored.
namespace torv::kest::model {

class Design;

// Adds the cache's entries to the package, or none.
void writeResultsCache(const Design& design, std::string_view recipeHash, ZipWriter& zip);
// True when the cache was used: every feature's result, health and message
// come from it. False leaves the design as it was. With `anyKernel` the
// kernel versions of the index and of the shapes are not compared.
[[nodiscard]] bool readResultsCache(Design& design, ZipReader& zip, std::string_view recipeHash, bool anyKernel);

}  // namespace torv::kest::model
