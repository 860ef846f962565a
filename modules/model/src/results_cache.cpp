#include "recipe_internal.hpp"

// The results cache of a design file, as far as this program reads and
// writes it yet. The cache is optional: a file without one is computed
// again after loading, so writing none loses nothing.
namespace torv::kest::model::file_detail {

void writeResultsCache(const Design&, std::string_view, ZipWriter&) {}

bool readResultsCache(Design&, ZipReader&, std::string_view, bool) { return false; }

void readStoredResults(Design&, ZipReader&, std::string_view, LoadReport&) {}

bool cacheCoveredEverything(Design&) { return false; }

}  // namespace torv::kest::model::file_detail
