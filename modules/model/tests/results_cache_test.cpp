/*
 * Tests the results cache, which a save with writeCache stores beside design.json: an index of
 * each feature's health, reads and written bodies, plus shape entries shared by number. Cached
 * builds a design whose two features already hold results. Reading unpacks a package's design
 * without its cache and then calls readResultsCache with design.json's hash. withIndex rebuilds a
 * package around an edited index. The tests check the index's exact layout, that a fitting cache
 * restores every result, that any single mismatch leaves the loaded design untouched, and how
 * suppressed, rolled-back, other-kernel and unknown-type features are treated.
 */
#include <gtest/gtest.h>

#include "design_file_fixtures.hpp"
#include "torv/geom/body_io.hpp"
#include "torv/geom/kernel_version.hpp"
#include "torv/model/results_cache.hpp"

namespace torv::kest::model {
namespace {

using namespace testing;

// Two part features with stored results, as a regeneration leaves them: the
// first made body A, the second changed A and made B with one body object,
// and removed the given body Plate.
struct Cached {
  // sharedRegistry is used so that Cached and Reading know the same feature types.
  Design d{sharedRegistry()};
  FeatureId first, second;
  BodyId plate, a, b;

  Cached() {
    // Plate is added with no feature, so it has no createdBy and its shape is packed as a base
    // entry.
    plate = ok(d.addBody(d.root, box(10), "Plate"));
    first = ok(d.addFeature("part", d.root, {}, "First"));
    second = ok(d.addFeature("part", d.root, {}, "Second"));
    a = addBody(d, d.root, box(2), first);
    b = addBody(d, d.root, box(3), second);
    // One Body value written for two bodies, which the index stores once as shape 1.
    const geom::Body shared = box(4);
    setResult(first, {made(a, box(2))}, FeatureHealth::ok, "");
    // The third write gives Plate an empty body, written as a null shape with empty naming.
    setResult(second, {made(a, shared), made(b, shared), made(plate, geom::Body())}, FeatureHealth::warning, "thin");
    // reads and readsAllIn are set only on the second feature, so the index can be checked to
    // carry them.
    d.cache[second].reads = {a};
    d.cache[second].readsAllIn = {d.root};
  }

  static MadeBody made(BodyId id, geom::Body shape) {
    // Tags are prefixed with the body id, so the namings of different bodies never coincide.
    return MadeBody{id, shape, namingByIndex("f" + std::to_string(id.value), shape)};
  }
  void setResult(FeatureId id, std::vector<MadeBody> writes, FeatureHealth health, std::string message) {
    FeatureResult& r = d.cache[id];
    r.computed = true;
    r.writes = std::move(writes);
    // created holds a for the first feature and b for any other.
    r.created = {id == first ? a : b};
    // The fingerprint is taken from the design as it stands, so recomputing it on the loaded
    // design gives the same value, as checked later.
    r.fingerprint = inputFingerprint(d, *d.feature(id));
    d.feature(id)->health = health;
    d.feature(id)->message = std::move(message);
  }
  Bytes file() const {
    SaveOptions options;
    // writeCache is switched on here, and the test without a cache compares against a pack that
    // leaves it off.
    options.writeCache = true;
    return packedDesign(d, options);
  }
};

// The package's design read into a new design without its cache, as a load
// leaves it when the cache is not used.
struct Reading {
  Bytes file;
  Design loaded{sharedRegistry()};
  std::string hash;

  explicit Reading(Bytes bytes) : file(std::move(bytes)) {
    // Only the manifest, design.json and the base shapes of bodies without createdBy are copied,
    // so the loaded design has no cache to pick up by itself.
    std::vector<std::pair<std::string, std::string>> entries{{"manifest.json", entryText(file, "manifest.json")},
                                                             {"design.json", entryText(file, "design.json")}};
    const FileJson document = entryJson(file, "design.json");
    for (const FileJson& body : document["bodies"])
      if (!body.contains("createdBy")) {
        const std::string name = "base/" + std::to_string(body["id"].get<std::uint64_t>()) + ".brep";
        entries.emplace_back(name, entryText(file, name));
      }
    (void)ok(DesignFile::unpack(loaded, packageOf(entries)));
    // The text hash of design.json, which is the value the index stores as recipeHash.
    hash = textHash(entryText(file, "design.json"));
  }
  // anyKernel is passed straight through; the kernel test shows that false refuses shapes from
  // another kernel.
  bool readCache(bool anyKernel = false) {
    ZipReader zip(file);
    return readResultsCache(loaded, zip, hash, anyKernel);
  }
};

// The package with its cache index replaced and shape entries kept.
Bytes withIndex(const Bytes& file, const FileJson& index) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* name : {"manifest.json", "design.json"}) entries.emplace_back(name, entryText(file, name));
  const FileJson document = entryJson(file, "design.json");
  for (const FileJson& body : document["bodies"])
    if (!body.contains("createdBy")) {
      const std::string name = "base/" + std::to_string(body["id"].get<std::uint64_t>()) + ".brep";
      entries.emplace_back(name, entryText(file, name));
    }
  // An indent of one matches the layout the writer uses, as the layout test checks.
  entries.emplace_back("cache/index.json", index.dump(1));
  const std::uint64_t shapes = entryJson(file, "cache/index.json")["shapes"].get<std::uint64_t>();
  for (std::uint64_t n = 0; n < shapes; ++n) {
    const std::string name = "cache/shape/" + std::to_string(n) + ".brep";
    entries.emplace_back(name, entryText(file, name));
  }
  return packageOf(entries);
}

TEST(ResultsCache, TheIndexIsWrittenInItsOrderAndLayout) {
  Cached c;
  const Bytes file = c.file();
  const std::string text = entryText(file, "cache/index.json");
  // The index has no trailing newline, starts with recipeHash, and dumping its parse with an
  // indent of one gives back the same text.
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(text.substr(0, 17), "{\n \"recipeHash\": ");
  const FileJson index = FileJson::parse(text);
  EXPECT_EQ(text, index.dump(1));
  std::vector<std::string> keys;
  for (auto it = index.begin(); it != index.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"recipeHash", "kernelVersion", "shapes", "features"}));
  EXPECT_EQ(index["recipeHash"], textHash(entryText(file, "design.json")));
  EXPECT_EQ(index["recipeHash"], entryJson(file, "manifest.json")["recipeHash"]);
  EXPECT_EQ(index["kernelVersion"], geom::kernelVersion().version);
  // Body A's first shape, then the one body object the second feature wrote twice.
  EXPECT_EQ(index["shapes"], 2);
  // Shapes are numbered 0 and 1, so 1.brep exists and 2.brep does not.
  EXPECT_TRUE(ZipReader(file).readEntry("cache/shape/1.brep").has_value());
  EXPECT_FALSE(ZipReader(file).readEntry("cache/shape/2.brep").has_value());
  const FileJson& second = index["features"][1];
  auto keysOf = [](const FileJson& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
  };
  EXPECT_EQ(keysOf(second), (std::vector<std::string>{"id", "health", "message", "reads", "readsAllIn", "writes"}));
  EXPECT_EQ(second["health"], "warning");
  EXPECT_EQ(second["message"], "thin");
  EXPECT_EQ(second["reads"].dump(), "[" + std::to_string(c.a.value) + "]");
  // The root component is written as id 1.
  EXPECT_EQ(second["readsAllIn"].dump(), "[1]");
  EXPECT_EQ(keysOf(second["writes"][0]), (std::vector<std::string>{"body", "shape", "naming"}));
  // An empty body is written with a null shape and an empty naming list.
  EXPECT_EQ(second["writes"][2].dump(), R"({"body":)" + std::to_string(c.plate.value) + R"(,"shape":null,"naming":[]})");
  EXPECT_EQ(index["features"][0]["writes"][0]["shape"], 0);
  EXPECT_EQ(second["writes"][0]["shape"], 1);
  EXPECT_EQ(second["writes"][1]["shape"], 1);
  // A box has six faces, so naming it by index gives six tag lists.
  EXPECT_EQ(second["writes"][1]["naming"].size(), 6u);
}

TEST(ResultsCache, ItIsUsedWholeAndGivesEveryFeatureItsResult) {
  Cached c;
  Reading r(c.file());
  // Before readCache, the loaded feature has no result.
  EXPECT_EQ(r.loaded.feature(c.first)->health, FeatureHealth::notComputed);
  ASSERT_TRUE(r.readCache());
  const Feature& second = *r.loaded.feature(c.second);
  EXPECT_EQ(second.health, FeatureHealth::warning);
  EXPECT_EQ(second.message, "thin");
  const FeatureResult& result = r.loaded.cache.at(c.second);
  EXPECT_TRUE(result.computed);
  EXPECT_EQ(result.reads, std::vector<BodyId>{c.a});
  EXPECT_EQ(result.readsAllIn, std::vector<ComponentId>{r.loaded.root});
  EXPECT_EQ(result.created, std::vector<BodyId>{c.b});
  ASSERT_EQ(result.writes.size(), 3u);
  // The two writes that shared one Body when saved share one implementation after reading.
  EXPECT_EQ(result.writes[0].shape.impl(), result.writes[1].shape.impl());
  EXPECT_EQ(result.writes[1].naming, c.d.cache.at(c.second).writes[1].naming);
  EXPECT_TRUE(result.writes[2].shape.isEmpty());
  EXPECT_TRUE(result.writes[2].naming.faces.empty());
  EXPECT_TRUE(sameFingerprint(result.fingerprint, inputFingerprint(r.loaded, second)));
  // With every feature given its stored result and fingerprint, nothing is left to regenerate.
  EXPECT_FALSE(r.loaded.needsRegen());
}

TEST(ResultsCache, AnEmptyTimelineWritesAnEmptyIndexThatIsUsed) {
  Design d(sharedRegistry());
  SaveOptions options;
  options.writeCache = true;
  const Bytes file = packedDesign(d, options);
  // The whole expected text: four keys, zero shapes and an empty features list, with no trailing
  // newline.
  EXPECT_EQ(entryText(file, "cache/index.json"),
            "{\n \"recipeHash\": \"" + textHash(entryText(file, "design.json")) + "\",\n \"kernelVersion\": \"" +
                geom::kernelVersion().version + "\",\n \"shapes\": 0,\n \"features\": []\n}");
  EXPECT_FALSE(ZipReader(file).readEntry("cache/shape/0.brep").has_value());
  Reading r(file);
  EXPECT_TRUE(r.readCache());
}

TEST(ResultsCache, AFeatureWithoutAResultMeansNoCacheAtAll) {
  Cached c;
  (void)ok(c.d.addFeature("part", c.d.root, {}, "Third"));
  const Bytes file = c.file();
  // One uncovered feature drops the whole cache, so the package equals one saved without
  // writeCache.
  EXPECT_FALSE(ZipReader(file).readText("cache/index.json").has_value());
  EXPECT_FALSE(ZipReader(file).readEntry("cache/shape/0.brep").has_value());
  EXPECT_TRUE(ZipReader(file).readText("design.json").has_value());
  EXPECT_EQ(file, packedDesign(c.d));
}

// One thing wrong with the cache means none of it is used, and the design
// stays as it was.
TEST(ResultsCache, ACacheThatDoesNotFitIsNotUsed) {
  Cached c;
  const Bytes file = c.file();
  const FileJson good = entryJson(file, "cache/index.json");
  // Each case names one way to spoil the index and a function that applies it to a copy of the
  // good one.
  const struct {
    const char* what;
    void (*spoil)(FileJson& index);
  } cases[] = {
      {"another recipe", [](FileJson& j) { j["recipeHash"] = "0123456789abcdef"; }},
      {"another kernel", [](FileJson& j) { j["kernelVersion"] = "6.9"; }},
      {"more shapes than allowed", [](FileJson& j) { j["shapes"] = 1000001; }},
      {"a shape entry missing", [](FileJson& j) { j["shapes"] = 3; }},
      {"a feature not computed", [](FileJson& j) { j["features"][0]["health"] = "not_computed"; }},
      {"a health that is no word", [](FileJson& j) { j["features"][0]["health"] = "fine"; }},
      {"suppressed while the feature is not", [](FileJson& j) { j["features"][0]["health"] = "suppressed"; }},
      {"rolled back while it is not", [](FileJson& j) { j["features"][0]["health"] = "rolled_back"; }},
      {"a feature fewer", [](FileJson& j) { j["features"].erase(1); }},
      {"a feature twice", [](FileJson& j) { j["features"][1]["id"] = j["features"][0]["id"]; }},
      {"a feature the design lacks", [](FileJson& j) { j["features"][1]["id"] = 999; }},
      {"a body the design lacks", [](FileJson& j) { j["features"][0]["writes"][0]["body"] = 999; }},
      {"a shape number too high", [](FileJson& j) { j["features"][0]["writes"][0]["shape"] = 2; }},
      {"a name list too many", [](FileJson& j) { j["features"][0]["writes"][0]["naming"].push_back(FileJson::array()); }},
      {"rims of the wrong length", [](FileJson& j) { j["features"][0]["writes"][0]["rims"] = FileJson::array(); }},
      {"no shape member", [](FileJson& j) { j["features"][0]["writes"][0].erase("shape"); }},
      {"a message that is not text", [](FileJson& j) { j["features"][0]["message"] = 1; }},
      {"reads that are not ids", [](FileJson& j) { j["features"][1]["reads"] = FileJson::array({-1}); }},
      {"a replacement without a place",
       [](FileJson& j) { j["features"][1]["replaces"] = FileJson::parse(R"([{"made": 5, "path": [], "original": 6}])"); }},
      {"an index that is a list", [](FileJson& j) { j = FileJson::array(); }},
  };
  for (const auto& spoiled : cases) {
    SCOPED_TRACE(spoiled.what);
    FileJson index = good;
    spoiled.spoil(index);
    Reading r(withIndex(file, index));
    // The recipe text is taken before the read, so the test can show the read changed nothing in
    // it.
    const std::string before = recipeText(r.loaded);
    EXPECT_FALSE(r.readCache());
    // The first feature stays uncomputed, so no part of a refused cache is applied.
    EXPECT_EQ(r.loaded.feature(c.first)->health, FeatureHealth::notComputed);
    EXPECT_FALSE(r.loaded.cache.at(c.first).computed);
    EXPECT_EQ(recipeText(r.loaded), before);
  }
  // The counterpart of the rims case: a list of twelve entries is accepted, while the empty list
  // above is refused as the wrong length.
  FileJson index = good;
  index["features"][0]["writes"][0]["rims"] = FileJson::array();
  for (int i = 0; i < 12; ++i) index["features"][0]["writes"][0]["rims"].push_back(FileJson::array({"e"}));
  EXPECT_TRUE(Reading(withIndex(file, index)).readCache());
}

// The marker is set on the design read, as files cannot carry it yet.
TEST(ResultsCache, RolledBackAndSuppressedFeaturesMustSaySo) {
  Cached c;
  // The design suppresses the feature and its health is set to match, so the index writes
  // suppressed.
  EXPECT_TRUE(c.d.setFeatureSuppressed(c.second, true));
  c.d.feature(c.second)->health = FeatureHealth::suppressed;
  const Bytes file = c.file();
  FileJson index = entryJson(file, "cache/index.json");
  EXPECT_EQ(index["features"][1]["health"], "suppressed");
  EXPECT_TRUE(Reading(file).readCache());
  // A cache saying ok for a feature the design suppresses is refused.
  index["features"][1]["health"] = "ok";
  EXPECT_FALSE(Reading(withIndex(file, index)).readCache());

  // With the marker at the second feature, only rolled_back is accepted, both while the feature is
  // suppressed and after it is not.
  for (const char* health : {"suppressed", "ok", "rolled_back"}) {
    SCOPED_TRACE(health);
    index["features"][1]["health"] = health;
    Reading r(withIndex(file, index));
    r.loaded.marker = c.second;
    EXPECT_EQ(r.readCache(), std::string(health) == "rolled_back");
    r.loaded.feature(c.second)->suppressed = false;
    EXPECT_EQ(r.readCache(), std::string(health) == "rolled_back");
  }
}

TEST(ResultsCache, ShapesOfAnotherKernelAreUsedOnlyWhenAnyKernelWill) {
  Cached c;
  const Bytes file = c.file();
  // A package whose shape 1 is rewritten as if it came from another kernel, while the index's
  // kernelVersion stays current.
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* name : {"manifest.json", "design.json", "cache/index.json", "cache/shape/0.brep"})
    entries.emplace_back(name, entryText(file, name));
  // Plate's base shape is copied by hand because this list is not built by Reading's loop over
  // bodies.
  entries.emplace_back("base/" + std::to_string(c.plate.value) + ".brep",
                       entryText(file, "base/" + std::to_string(c.plate.value) + ".brep"));
  entries.emplace_back("cache/shape/1.brep", fromAnotherKernel(entryText(file, "cache/shape/1.brep")));
  const Bytes mixed = packageOf(entries);
  EXPECT_FALSE(Reading(mixed).readCache(false));
  EXPECT_TRUE(Reading(mixed).readCache(true));

  FileJson index = entryJson(file, "cache/index.json");
  // A different kernelVersion in the index is likewise accepted only with anyKernel.
  index["kernelVersion"] = "6.9";
  EXPECT_FALSE(Reading(withIndex(file, index)).readCache(false));
  EXPECT_TRUE(Reading(withIndex(file, index)).readCache(true));
}

TEST(ResultsCache, AnUnknownTypesErrorStandsOnlyWhileTheTypeIsUnknown) {
  // A registry holding only the part type, so work_plane is unknown to it.
  FeatureRegistry without;
  FeatureType part = *sharedRegistry().find("part");
  EXPECT_FALSE(core::isError(without.add(part)));
  Design d(without);
  FileJson document = entryJson(packedDesign(d), "design.json");
  // A work_plane feature with id 30 is written straight into design.json, because this registry
  // cannot add one.
  document["features"].push_back(FileJson::parse(R"({"id": 30, "type": "work_plane", "name": "W", "component": 1})"));
  Bytes file = repacked(d, entryJson(packedDesign(d), "manifest.json"), document);
  Design loaded(without);
  (void)ok(DesignFile::unpack(loaded, file));
  // Its result is set to an error and marked computed, so the save covers it and writes the cache.
  loaded.feature(FeatureId(30))->health = FeatureHealth::error;
  loaded.cache[FeatureId(30)].computed = true;
  SaveOptions options;
  options.writeCache = true;
  file = packedDesign(loaded, options);
  // The index flags the feature as being of an unknown type.
  EXPECT_EQ(entryJson(file, "cache/index.json")["features"][0]["unknownType"], true);

  Design again(without);
  ZipReader zip(file);
  (void)ok(DesignFile::unpack(again, repacked(loaded, entryJson(file, "manifest.json"), entryJson(file, "design.json"))));
  // Read back under the same registry, the cache is used and the stored error stays.
  EXPECT_TRUE(readResultsCache(again, zip, textHash(entryText(file, "design.json")), false));
  EXPECT_EQ(again.feature(FeatureId(30))->health, FeatureHealth::error);

  Design knowing(sharedRegistry());
  ZipReader zip2(file);
  (void)ok(DesignFile::unpack(knowing, repacked(loaded, entryJson(file, "manifest.json"), entryJson(file, "design.json"))));
  // Under a registry that knows work_plane, the same cache is refused.
  EXPECT_FALSE(readResultsCache(knowing, zip2, textHash(entryText(file, "design.json")), false));
}

}  // namespace
}  // namespace torv::kest::model
