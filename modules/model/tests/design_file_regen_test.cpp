/*
 * Loads design packages written with the results cache and checks what regeneration then does with
 * them. A cache that matches the recipe gives back the bodies without computing, a changed recipe
 * discards it, and frozen features keep their stored result. Results written under another kernel
 * version are kept as a stored summary, which the compatibility report and freezing work from. One
 * process-wide switch makes the counted cube feature succeed, warn or fail, and a counter records
 * its computations; Behaving sets and restores both around a test. Cubes builds and packs two
 * computed cubes, and entriesOf and fromAnotherKernelsProgram rebuild that package with entries
 * altered.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "design_file_fixtures.hpp"
#include "regen_fixtures.hpp"
#include "torv/model/compat.hpp"
#include "torv/model/frozen_result.hpp"
#include "torv/model/regeneration.hpp"

// Design files read back with what regeneration makes of them: the results
// cache, frozen features and the results another kernel version stored.
namespace torv::kest::model {
namespace {

using namespace testing;

// How the cube features compute in this process: as they did when the file
// was written, with a warning, or not at all.
enum class Behaviour { plain, warns, fails };
// countedCube is a free function handed to the registry, so it reads this global and not any
// per-test state; a test changes it after writing a file to make the load behave differently from
// the save.
std::atomic<Behaviour> behaviour{Behaviour::plain};
// Counts every call, failing ones included, so a test can tell a load that used the cache (0) from
// one that recomputed both cubes (2).
std::atomic<int> computations{0};

// The count goes up before the behaviour is checked, so failures are counted too; on warns the
// cube is still added, which leaves the feature in warning with the message "careful".
core::Result<bool> countedCube(RegenContext& c) {
  ++computations;
  if (behaviour == Behaviour::fails) return core::refused("Cube: it broke");
  if (behaviour == Behaviour::warns) c.warn("careful");
  return addCube(c);
}

// Puts the behaviour back after each test.
struct Behaving {
  // The counter is reset as well, so computations made by an earlier test or fixture do not leak
  // into this one.
  explicit Behaving(Behaviour b = Behaviour::plain) {
    behaviour = b;
    computations = 0;
  }
  // Only the behaviour is restored here; the counter is reset by the next Behaving or by the test
  // itself.
  ~Behaving() { behaviour = Behaviour::plain; }
};

// Two cube features, computed, each with its body.
struct Cubes : RegenBench {
  FeatureId one, two;

  // The constructor regenerates once and expects both cubes to recompute, so the design holds a
  // filled cache before any file is written.
  Cubes() : RegenBench({regenType("cube", "Cube", countedCube)}) {
    one = add("cube");
    // With these inputs the second cube gives Body2 a volume of 8; the first, on defaults, gives
    // Body1 a volume of 1000, as later checks expect.
    two = add("cube", {}, {{"size", std::string("2 mm")}, {"x", std::string("20 mm")}});
    EXPECT_EQ(regenerate(d()).recomputed.size(), 2u);
  }
  // writeCache puts cache/index.json and the cache/shape entries into the package; the application
  // name is what stored results and frozen messages report back.
  Bytes file(const std::string& application = "Quorvane 0.9") {
    SaveOptions options;
    options.writeCache = true;
    options.application = application;
    return packedDesign(d(), options);
  }
};

// Every entry of a package that the design and its cache account for.
std::vector<std::pair<std::string, std::string>> entriesOf(const Design& d, const Bytes& file) {
  // The entries come in a fixed order (manifest, design.json, given shapes, then the cache), so
  // callers can reach design.json as entries[1].
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* name : {"manifest.json", "design.json"}) entries.emplace_back(name, entryText(file, name));
  for (const auto& [name, body] : givenShapeList(d)) entries.emplace_back(name, entryText(file, name));
  const auto index = ZipReader(file).readText("cache/index.json");
  // Without a cache index the package is rebuilt without any cache entries.
  if (!index) return entries;
  entries.emplace_back("cache/index.json", *index);
  // The index's "shapes" count gives the entry names, numbered from 0: a count of 2 gives
  // cache/shape/0.brep and cache/shape/1.brep.
  const std::uint64_t shapes = FileJson::parse(*index)["shapes"].get<std::uint64_t>();
  for (std::uint64_t n = 0; n < shapes; ++n) {
    const std::string name = "cache/shape/" + std::to_string(n) + ".brep";
    entries.emplace_back(name, entryText(file, name));
  }
  return entries;
}

// The same package as a program with another kernel version wrote it.
Bytes fromAnotherKernelsProgram(const Design& d, const Bytes& file) {
  auto entries = entriesOf(d, file);
  for (auto& [name, content] : entries) {
    // Each cached shape gets a header naming a different kernel, with its trailing hash made again
    // so it still checks; the manifest and recipe are left as they were.
    if (name.starts_with("cache/shape/")) content = fromAnotherKernel(content);
    // Every entry other than the index is finished after the shape rewrite above.
    if (name != "cache/index.json") continue;
    FileJson index = FileJson::parse(content);
    index["kernelVersion"] = "9.9.9";
    content = index.dump(1);
  }
  return packageOf(entries);
}

// A load under the same kernel takes the bodies from the cache, computes nothing and needs no
// regeneration, and saving again reproduces the three JSON documents exactly.
TEST(DesignFileRegen, ALoadUsesTheCacheAndComputesNothing) {
  Behaving plain;
  Cubes c;
  const Bytes file = c.file();
  // Reset here because the Cubes constructor has already computed both cubes.
  computations = 0;
  Design loaded(c.registry);
  const LoadReport report = ok(DesignFile::unpack(loaded, file));
  EXPECT_TRUE(report.cacheUsed);
  // storedResults stays empty because the cache was written under this program's own kernel.
  EXPECT_FALSE(report.storedResults);
  EXPECT_EQ(computations, 0);
  EXPECT_FALSE(loaded.needsRegen());
  EXPECT_TRUE(regenerate(loaded).recomputed.empty());
  EXPECT_EQ(loaded.feature(c.two)->health, FeatureHealth::ok);
  EXPECT_NEAR(volumeOf(bodyNamed(loaded, "Body2").shape), 8.0, 1e-9);
  EXPECT_EQ(bodyNamed(loaded, "Body2").naming, bodyNamed(c.d(), "Body2").naming);
  EXPECT_EQ(recipeText(loaded), recipeText(c.d()));
  // Saved again, the design gives the same documents.
  SaveOptions options;
  options.writeCache = true;
  options.application = "Quorvane 0.9";
  // The same options as Cubes::file, so the manifest's application matches and the texts can be
  // compared directly.
  const Bytes again = packedDesign(loaded, options);
  for (const char* name : {"manifest.json", "design.json", "cache/index.json"})
    EXPECT_EQ(entryText(again, name), entryText(file, name)) << name;
}

// One added space makes the recipe differ from what the cache was written for, so the cache is not
// used; the bodies stay empty until regeneration, which computes both cubes again.
TEST(DesignFileRegen, AChangedRecipeMeansEverythingIsComputedAgain) {
  Behaving plain;
  Cubes c;
  auto entries = entriesOf(c.d(), c.file());
  std::string& recipe = entries[1].second;
  // Inserting just before the last character keeps the JSON valid while changing its text.
  recipe.insert(recipe.size() - 1, " ");
  Design loaded(c.registry);
  const LoadReport report = ok(DesignFile::unpack(loaded, packageOf(entries)));
  EXPECT_FALSE(report.cacheUsed);
  EXPECT_FALSE(report.storedResults);
  EXPECT_EQ(loaded.feature(c.one)->health, FeatureHealth::notComputed);
  EXPECT_TRUE(loaded.needsRegen());
  EXPECT_TRUE(bodyNamed(loaded, "Body1").shape.isEmpty());
  // Although its shape is not loaded, the cache still records which body ids the feature created,
  // and regeneration reuses them.
  EXPECT_EQ(loaded.cache.at(c.one).created, std::vector<BodyId>{bodyNamed(c.d(), "Body1").id});
  computations = 0;
  EXPECT_EQ(regenerate(loaded).recomputed.size(), 2u);
  EXPECT_EQ(computations, 2);
  // The bodies are made again under the ids the file gave them.
  EXPECT_EQ(bodyNamed(loaded, "Body1").id, bodyNamed(c.d(), "Body1").id);
  EXPECT_NEAR(volumeOf(bodyNamed(loaded, "Body1").shape), 1000.0, 1e-9);
}

// A frozen result holding cube one's earlier writes survives a save and load without being
// computed, even after its size input changed. Once its frozen entries are dropped, the load notes
// this, unfreezes the feature and computes it from the new input.
TEST(DesignFileRegen, AFrozenFeatureKeepsWhatItMadeAndIsNotComputed) {
  Behaving plain;
  Cubes c;
  auto frozen = std::make_shared<FrozenResult>();
  frozen->writes = c.d().cache.at(c.one).writes;
  frozen->created = c.d().cache.at(c.one).created;
  frozen->application = "Quorvane 0.9";
  frozen->kernel = "7.5.0";
  ASSERT_TRUE(setFrozenResult(c.d(), c.one, frozen));
  // Computed, a 3 mm size would give a volume of 27; while frozen, Body1 keeps its volume of 1000.
  setInput(c.d(), c.one, "size", std::string("3 mm"));
  (void)regenerate(c.d());
  const std::string message =
      "frozen: it keeps what it made when the file was saved by Quorvane 0.9 (geometry kernel 7.5.0) and does not "
      "follow its inputs until it is computed again";
  EXPECT_EQ(c.d().feature(c.one)->message, message);
  const Bytes file = c.file();

  computations = 0;
  Design loaded(c.registry);
  const LoadReport report = ok(DesignFile::unpack(loaded, file));
  EXPECT_TRUE(report.cacheUsed);
  EXPECT_TRUE(report.notes.empty());
  (void)regenerate(loaded);
  EXPECT_EQ(computations, 0);
  EXPECT_EQ(loaded.feature(c.one)->health, FeatureHealth::warning);
  EXPECT_EQ(loaded.feature(c.one)->message, message);
  EXPECT_NEAR(volumeOf(bodyNamed(loaded, "Body1").shape), 1000.0, 1e-9);

  // Without its shape entry the feature is computed from its inputs.
  std::vector<std::pair<std::string, std::string>> entries;
  // Removing the frozen/ entries is what makes the stored result unreadable on load.
  for (auto& entry : entriesOf(c.d(), file))
    if (!entry.first.starts_with("frozen/")) entries.push_back(std::move(entry));
  Design thawed(c.registry);
  const LoadReport thawing = ok(DesignFile::unpack(thawed, packageOf(entries)));
  EXPECT_EQ(thawing.notes, std::vector<std::string>{
                               "What \"Cube1\" was frozen with could not be read from the file; it is computed again."});
  EXPECT_FALSE(thawing.cacheUsed);
  EXPECT_FALSE(thawed.feature(c.one)->frozen);
  (void)regenerate(thawed);
  EXPECT_EQ(thawed.feature(c.one)->health, FeatureHealth::ok);
  EXPECT_NEAR(volumeOf(bodyNamed(thawed, "Body1").shape), 27.0, 1e-9);
}

// When the cache comes from another kernel version, its results are kept as a summary instead of
// being used. After regeneration nothing differs, so the report is empty, no feature can be
// frozen, and freezing cube one is refused.
TEST(DesignFileRegen, ResultsOfAnotherKernelAreStoredAndNothingDiffers) {
  Behaving plain;
  Cubes c;
  const Bytes file = fromAnotherKernelsProgram(c.d(), c.file());
  Design loaded(c.registry);
  const LoadReport report = ok(DesignFile::unpack(loaded, file));
  EXPECT_FALSE(report.cacheUsed);
  ASSERT_TRUE(report.storedResults);
  const ResultsSummary& stored = *report.storedResults;
  EXPECT_EQ(stored.application, "Quorvane 0.9");
  EXPECT_EQ(stored.kernelVersion, "9.9.9");
  ASSERT_EQ(stored.features.size(), 2u);
  // features[1] is Cube2 and bodies[0] is Body1, in the order the cubes were added.
  EXPECT_EQ(stored.features[1].health, FeatureHealth::ok);
  ASSERT_EQ(stored.bodies.size(), 2u);
  EXPECT_NEAR(stored.bodies[0].volume, 1000, 1e-9);
  ASSERT_EQ(stored.results.size(), 2u);
  const FrozenResult& first = *stored.results.at(c.one);
  EXPECT_EQ(first.kernel, "9.9.9");
  EXPECT_EQ(first.application, "Quorvane 0.9");
  EXPECT_EQ(first.created, c.d().cache.at(c.one).created);
  EXPECT_EQ(loaded.feature(c.one)->health, FeatureHealth::notComputed);
  (void)regenerate(loaded);
  EXPECT_TRUE(compatReport(loaded, report, 1e-6).empty());
  EXPECT_TRUE(freezableFeatures(loaded, report).empty());
  expectRefusal(freezeFromFile(loaded, report, c.one), core::code::refused,
                "\"Cube1\" cannot be frozen: only a feature that computed when its file was saved, and fails now, "
                "keeps what it made then.");
}

// The report opens with a header that counts the differences, followed by one line per difference;
// with a single difference the wording turns singular.
TEST(DesignFileRegen, TheReportCountsWhatDiffers) {
  Cubes c;
  const Bytes file = fromAnotherKernelsProgram(c.d(), c.file(""));
  const std::string header =
      "This design's results were made by another Quorvane with geometry kernel 9.9.9; computed again by this "
      "program, ";
  // Set only after the file is written, so the stored results say ok while this load computes with
  // warnings.
  Behaving warns(Behaviour::warns);
  Design loaded(c.registry);
  const LoadReport report = ok(DesignFile::unpack(loaded, file));
  (void)regenerate(loaded);
  EXPECT_EQ(compatReport(loaded, report, 1e-6),
            (std::vector<std::string>{header + "2 things differ:", "\"Cube1\" was ok and is now in warning: careful.",
                                      "\"Cube2\" was ok and is now in warning: careful."}));
  // Setting Cube2 back by hand leaves Cube1 as the only difference.
  loaded.feature(c.two)->health = FeatureHealth::ok;
  loaded.feature(c.two)->message.clear();
  EXPECT_EQ(compatReport(loaded, report, 1e-6),
            (std::vector<std::string>{header + "1 thing differs:", "\"Cube1\" was ok and is now in warning: careful."}));
}

// A feature that was ok when the file was saved but fails now can be frozen to its stored result.
// After that it is not computed, it stands in warning with its old volume, and it cannot be frozen
// a second time.
TEST(DesignFileRegen, AFeatureThatFailsNowIsFrozenToWhatItMadeThen) {
  Cubes c;
  const Bytes file = fromAnotherKernelsProgram(c.d(), c.file());
  Behaving fails(Behaviour::fails);
  Design loaded(c.registry);
  const LoadReport report = ok(DesignFile::unpack(loaded, file));
  (void)regenerate(loaded);
  const auto lines = compatReport(loaded, report, 1e-6);
  // Five lines: the header, one line for each cube's health, and one line for each body that went
  // missing.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "\"Cube1\" was ok and is now in error: Cube: it broke.");
  EXPECT_EQ(lines[3], "Body \"Body1\" was there and is not now.");
  EXPECT_EQ(freezableFeatures(loaded, report), (std::vector<FeatureId>{c.one, c.two}));
  EXPECT_TRUE(ok(freezeFromFile(loaded, report, c.one)));
  // The regenerate that follows computes nothing: Cube1 now takes its stored result.
  computations = 0;
  (void)regenerate(loaded);
  EXPECT_EQ(computations, 0);
  EXPECT_EQ(loaded.feature(c.one)->health, FeatureHealth::warning);
  EXPECT_NEAR(volumeOf(bodyNamed(loaded, "Body1").shape), 1000.0, 1e-9);
  EXPECT_EQ(compatReport(loaded, report, 1e-6).size(), 4u);  // Cube1 is in warning now
  expectRefusal(freezeFromFile(loaded, report, c.one), core::code::refused,
                "\"Cube1\" cannot be frozen: only a feature that computed when its file was saved, and fails now, "
                "keeps what it made then.");
}

}  // namespace
}  // namespace torv::kest::model
