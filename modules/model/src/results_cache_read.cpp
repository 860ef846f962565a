#include <optional>
#include <unordered_set>

#include "frozen_json.hpp"
#include "recipe_internal.hpp"
#include "torv/geom/body_io.hpp"
#include "torv/geom/kernel_version.hpp"
#include "torv/model/results_cache.hpp"

// Reading the results cache. Every check is made before anything of the
// design changes; the first one that fails means the cache is not used.
namespace torv::kest::model {
namespace {

constexpr const char* kCachePlace = "the cache";
constexpr std::uint64_t kMostCachedShapes = 1000000;

// A result the cache gives one feature, installed only once all of them read.
struct PendingResult {
  FeatureId feature;
  FeatureHealth health = FeatureHealth::error;
  std::string message;
  FeatureResult result;
};

// The healths a stored result can have; "not_computed" is none of them.
std::optional<FeatureHealth> cachedHealth(const std::string& word) {
  if (word == "ok") return FeatureHealth::ok;
  if (word == "warning") return FeatureHealth::warning;
  if (word == "error") return FeatureHealth::error;
  if (word == "suppressed") return FeatureHealth::suppressed;
  if (word == "rolled_back") return FeatureHealth::rolledBack;
  return std::nullopt;
}

// Shape n of the cache, checked from its header on: a sound record, of this
// kernel unless any kernel will do, that loads as a body with a shape.
std::optional<geom::Body> cachedShape(ZipReader& zip, std::uint64_t n, bool anyKernel) {
  auto bytes = zip.readEntry(file_detail::cacheShapeEntry(n));
  if (!bytes) return std::nullopt;
  auto info = geom::savedBodyInfo(*bytes);
  if (!info || (!anyKernel && !info->sameKernel)) return std::nullopt;
  auto loaded = geom::loadBody(*bytes);
  if (core::isError(loaded) || core::valueOf(loaded).isEmpty()) return std::nullopt;
  return std::move(core::valueOf(loaded));
}

std::optional<std::vector<geom::Body>> cachedShapes(ZipReader& zip, const Json& index, bool anyKernel) {
  const std::uint64_t count = idOf(memberOf(index, "shapes", kCachePlace), kCachePlace);
  if (count > kMostCachedShapes) return std::nullopt;
  std::vector<geom::Body> shapes;
  for (std::uint64_t n = 0; n < count; ++n) {
    auto shape = cachedShape(zip, n, anyKernel);
    if (!shape) return std::nullopt;
    shapes.push_back(std::move(*shape));
  }
  return shapes;
}

template <class IdType>
std::vector<IdType> cachedIds(const Json& entry, std::string_view name) {
  std::vector<IdType> ids;
  for (const Json& value : listMember(entry, name, kCachePlace)) ids.emplace_back(idOf(value, kCachePlace));
  return ids;
}

// A made body's entry: a body of the design and, unless its shape is null,
// a stored shape with one name list per face (and per edge, when given).
std::optional<MadeBody> cachedMadeBody(const Design& design, const Json& entry, const std::vector<geom::Body>& shapes) {
  MadeBody made;
  made.id = BodyId(idMember(entry, "body", kCachePlace));
  if (!design.findBody(made.id)) return std::nullopt;
  const Json& shape = memberOf(entry, "shape", kCachePlace);
  if (shape.is_null()) return made;
  const std::uint64_t n = idOf(shape, kCachePlace);
  if (n >= shapes.size()) return std::nullopt;
  made.shape = shapes[n];
  made.naming.faces = tagListsMember(entry, "naming", kCachePlace);
  if (made.naming.faces.size() != static_cast<std::size_t>(made.shape.faceCount())) return std::nullopt;
  if (!findMember(entry, "rims")) return made;
  made.naming.rims = tagListsMember(entry, "rims", kCachePlace);
  if (made.naming.rims.size() != static_cast<std::size_t>(made.shape.edgeCount())) return std::nullopt;
  return made;
}

// The health must fit the timeline as it stands: rolled back exactly where
// the marker says, suppressed exactly where the feature is, and an unknown
// type's error only while this program still lacks the type.
bool healthFits(const Design& design, const Feature& f, const Json& entry, FeatureHealth health) {
  const bool rolledBack = design.isRolledBack(f.id);
  if ((health == FeatureHealth::rolledBack) != rolledBack) return false;
  if (!rolledBack && (health == FeatureHealth::suppressed) != f.suppressed) return false;
  return !(health == FeatureHealth::error && findMember(entry, "unknownType") && design.registry->find(f.type));
}

std::optional<PendingResult> cachedFeature(const Design& design, const Json& entry,
                                           const std::vector<geom::Body>& shapes) {
  PendingResult p;
  p.feature = FeatureId(idMember(entry, "id", kCachePlace));
  const Feature* f = design.feature(p.feature);
  if (!f) return std::nullopt;
  const auto health = cachedHealth(textMember(entry, "health", kCachePlace));
  if (!health || !healthFits(design, *f, entry, *health)) return std::nullopt;
  p.health = *health;
  p.message = textMember(entry, "message", kCachePlace);
  p.result.computed = true;
  p.result.suppressed = f->suppressed;
  p.result.reads = cachedIds<BodyId>(entry, "reads");
  p.result.readsAllIn = cachedIds<ComponentId>(entry, "readsAllIn");
  if (findMember(entry, "replaces")) p.result.replaces = readReplacements(entry, kCachePlace);
  for (const Json& element : listMember(entry, "writes", kCachePlace)) {
    auto made = cachedMadeBody(design, element, shapes);
    if (!made) return std::nullopt;
    p.result.writes.push_back(std::move(*made));
  }
  return p;
}

// One result per feature of the timeline, each feature once.
std::optional<std::vector<PendingResult>> cachedFeatures(const Design& design, const Json& index,
                                                         const std::vector<geom::Body>& shapes) {
  const Json& list = listMember(index, "features", kCachePlace);
  if (list.size() != design.features.size()) return std::nullopt;
  std::vector<PendingResult> pending;
  std::unordered_set<FeatureId> seen;
  for (const Json& entry : list) {
    auto read = cachedFeature(design, entry, shapes);
    if (!read || !seen.insert(read->feature).second) return std::nullopt;
    pending.push_back(std::move(*read));
  }
  return pending;
}

std::optional<std::vector<PendingResult>> readCache(const Design& design, ZipReader& zip, std::string_view recipeHash,
                                                    bool anyKernel) {
  const auto text = zip.readText("cache/index.json");
  if (!text) return std::nullopt;
  const Json index = Json::parse(*text, nullptr, false, false);
  if (!index.is_object()) return std::nullopt;
  if (textMember(index, "recipeHash", kCachePlace) != recipeHash) return std::nullopt;
  if (!anyKernel && textMember(index, "kernelVersion", kCachePlace) != geom::kernelVersion().version)
    return std::nullopt;
  const auto shapes = cachedShapes(zip, index, anyKernel);
  if (!shapes) return std::nullopt;
  return cachedFeatures(design, index, *shapes);
}

// The bodies each feature made keep the ids design.json gave them; the
// fingerprint is today's, so that the results count as up to date.
void installResults(Design& design, std::vector<PendingResult>& pending) {
  for (PendingResult& p : pending) {
    const Feature& f = *design.feature(p.feature);
    p.result.fingerprint = inputFingerprint(design, f);
    if (auto before = design.cache.find(p.feature); before != design.cache.end())
      p.result.created = before->second.created;
  }
  for (PendingResult& p : pending) {
    Feature& f = *design.feature(p.feature);
    f.health = p.health;
    f.message = std::move(p.message);
    design.cache.insert_or_assign(p.feature, std::move(p.result));
  }
}

}  // namespace

bool readResultsCache(Design& design, ZipReader& zip, std::string_view recipeHash, bool anyKernel) {
  std::optional<std::vector<PendingResult>> pending;
  try {
    pending = readCache(design, zip, recipeHash, anyKernel);
  } catch (const std::exception&) {
    return false;  // a malformed member: the cache is not used
  }
  if (!pending) return false;
  installResults(design, *pending);
  return true;
}

}  // namespace torv::kest::model
