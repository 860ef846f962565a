/*
 * Builds the cache part of a design's zip: a JSON index at cache/index.json holding the recipe
 * hash, kernel version, shape count and one entry per feature, plus one saved body per numbered
 * shape. A single CachedShapes is shared by all features, so their entries name shapes by number.
 * Everything is gathered and saved before the zip is touched, and the zip gets nothing unless
 * every feature has a computed result and every body saves.
 */
#include <unordered_map>

#include "frozen_json.hpp"
#include "recipe_internal.hpp"
#include "torv/core/number_text.hpp"
#include "torv/geom/body_io.hpp"
#include "torv/geom/kernel_version.hpp"
#include "torv/model/results_cache.hpp"

// Writing the results cache. Shapes are numbered by body identity: copies of
// a body share one state and are stored once, equal shapes made separately
// twice.
namespace torv::kest::model {
namespace {

struct CachedShapes {
  std::vector<geom::Body> list;
  std::unordered_map<const void*, std::size_t> numbers;  // by the body's shared state

  std::size_t numberOf(const geom::Body& body) {
    // The next free number is offered and kept only on first sight: bodies A, a copy of A, then B
    // get 0, 0 and 1, and the list holds A and B.
    auto [at, added] = numbers.try_emplace(body.impl().get(), list.size());
    if (added) list.push_back(body);
    return at->second;
  }
};

template <class IdList>
Json cacheIdsJson(const IdList& ids) {
  Json list = Json::array();
  for (const auto& id : ids) list.push_back(id.value);
  return list;
}

Json madeBodyCacheEntry(const MadeBody& made, CachedShapes& shapes) {
  Json entry = Json::object();
  entry["body"] = made.id.value;
  // An empty shape is stored as null, which the reader takes as a made body with no shape.
  if (made.shape.isEmpty())
    entry["shape"] = nullptr;
  else
    entry["shape"] = shapes.numberOf(made.shape);
  entry["naming"] = made.naming.faces;
  if (!made.naming.rims.empty()) entry["rims"] = made.naming.rims;
  return entry;
}

Json featureCacheEntry(const Design& design, const Feature& f, const FeatureResult& result, CachedShapes& shapes) {
  Json entry = Json::object();
  entry["id"] = f.id.value;
  entry["health"] = healthWord(f.health);
  entry["message"] = f.message;
  // Marks a result made while the type was unregistered, so the reader drops a cached error once
  // the type is known.
  if (!design.registry->find(f.type)) entry["unknownType"] = true;
  entry["reads"] = cacheIdsJson(result.reads);
  entry["readsAllIn"] = cacheIdsJson(result.readsAllIn);
  Json writes = Json::array();
  for (const MadeBody& made : result.writes) writes.push_back(madeBodyCacheEntry(made, shapes));
  entry["writes"] = std::move(writes);
  if (!result.replaces.empty()) entry["replaces"] = writeReplacements(result.replaces);
  return entry;
}

}  // namespace

std::string file_detail::cacheShapeEntry(std::uint64_t n) {
  return "cache/shape/" + core::integerText(static_cast<std::int64_t>(n)) + ".brep";
}

void writeResultsCache(const Design& design, std::string_view recipeHash, ZipWriter& zip) {
  CachedShapes shapes;
  Json features = Json::array();
  for (const Feature& f : design.features) {
    auto stored = design.cache.find(f.id);
    // Returns before anything reaches the zip: a partial cache is never written.
    if (stored == design.cache.end() || !stored->second.computed || f.health == FeatureHealth::notComputed) return;
    features.push_back(featureCacheEntry(design, f, stored->second, shapes));
  }
  std::vector<std::vector<std::uint8_t>> saved;
  saved.reserve(shapes.list.size());
  for (const geom::Body& body : shapes.list) {
    auto bytes = geom::saveBody(body);
    if (core::isError(bytes)) return;
    saved.push_back(std::move(core::valueOf(bytes)));
  }
  Json index = Json::object();
  index["recipeHash"] = std::string(recipeHash);
  index["kernelVersion"] = geom::kernelVersion().version;
  index["shapes"] = saved.size();
  index["features"] = std::move(features);
  // The strict handler makes dump throw on text that is not valid UTF-8 instead of replacing it.
  zip.add("cache/index.json", index.dump(1, ' ', false, Json::error_handler_t::strict));
  for (std::size_t n = 0; n < saved.size(); ++n) zip.add(file_detail::cacheShapeEntry(n), saved[n]);
}

}  // namespace torv::kest::model
