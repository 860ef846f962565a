#include "recipe_internal.hpp"

// The results a file stored when another kernel version made them, and the
// regeneration that confirms a used cache.
namespace torv::kest::model::file_detail {

void readStoredResults(Design&, ZipReader&, std::string_view, LoadReport&) {}

// Without a regeneration nothing confirms that the cache covered everything.
bool cacheCoveredEverything(Design&) { return false; }

}  // namespace torv::kest::model::file_detail
