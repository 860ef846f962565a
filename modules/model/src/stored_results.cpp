#include "recipe_internal.hpp"
#include "torv/geom/kernel_version.hpp"
#include "torv/model/compat.hpp"
#include "torv/model/frozen_result.hpp"
#include "torv/model/regeneration.hpp"

// The results a file stored when another kernel version made them, and the
// regeneration that confirms a used cache.
namespace torv::kest::model::file_detail {
namespace {

// The cache's kernel, when it fits this design.json and another kernel
// made it.
std::optional<std::string> otherKernelOfCache(ZipReader& zip, std::string_view recipeHash) {
  const auto text = zip.readText("cache/index.json");
  if (!text) return std::nullopt;
  const Json index = Json::parse(*text, nullptr, false, false);
  const Json* hash = findMember(index, "recipeHash");
  const Json* kernel = findMember(index, "kernelVersion");
  if (!hash || *hash != recipeHash || !kernel || !kernel->is_string()) return std::nullopt;
  std::string version = kernel->get<std::string>();
  if (version == geom::kernelVersion().version) return std::nullopt;
  return version;
}

// What each computed, unsuppressed feature that made something left,
// frozen as the file's program and kernel made it.
void collectResults(const Design& stored, ResultsSummary& summary) {
  for (const Feature& f : stored.features) {
    auto result = stored.cache.find(f.id);
    if (f.suppressed || result == stored.cache.end() || !result->second.computed || result->second.writes.empty())
      continue;
    auto frozen = std::make_shared<FrozenResult>();
    frozen->writes = result->second.writes;
    frozen->created = result->second.created;
    frozen->replaces = result->second.replaces;
    frozen->application = summary.application;
    frozen->kernel = summary.kernelVersion;
    summary.results.emplace(f.id, std::move(frozen));
  }
}

}  // namespace

// The file is read a second time into a design of its own, taking the cache
// whatever kernel made it. That reading read the same bytes once already,
// so a failure now (an entry the package reader no longer hands out) only
// means there is nothing to compare with.
void readStoredResults(Design& design, ZipReader& zip, std::string_view recipeHash, LoadReport& report) {
  const auto kernel = otherKernelOfCache(zip, recipeHash);
  if (!kernel) return;
  try {
    Design stored(*design.registry);
    if (!DesignFile::read(stored, zip, true).cacheUsed) return;
    auto summary = std::make_shared<ResultsSummary>(designState(stored));
    summary->application = report.application;
    summary->kernelVersion = *kernel;
    collectResults(stored, *summary);
    report.storedResults = std::move(summary);
  } catch (...) {
    report.storedResults.reset();  // Bad, a core::Error or what the libraries throw
  }
}

bool cacheCoveredEverything(Design& design) { return regenerate(design).recomputed.empty(); }

}  // namespace torv::kest::model::file_detail
