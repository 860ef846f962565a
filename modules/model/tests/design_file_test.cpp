/*
 * Writes and reads whole design packages. A save and load round trip keeps the recipe, identifier,
 * id counter, stamp and bodies but not the undo history, and saves repeat byte for byte. The
 * manifest has a fixed layout, and every refusal (missing, foreign, oversized, newer or spoiled
 * files) leaves the design unchanged, as checked through Before. Failed saves leave neither a
 * partial file nor a .saving neighbour, and text that is not UTF-8 cannot be packed. goodManifest
 * and goodDocument take a design's own documents so a test can spoil one field, and repacked puts
 * them back into a package.
 */
#include <gtest/gtest.h>

#include <random>

#include "design_file_fixtures.hpp"
#include "torv/geom/kernel_version.hpp"

namespace torv::kest::model {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Each call packs the design with default options, so the manifest carries the default
// application.
FileJson goodManifest(const Design& d) { return entryJson(packedDesign(d), "manifest.json"); }
FileJson goodDocument(const Design& d) { return entryJson(packedDesign(d), "design.json"); }

TEST(DesignFile, SavedAndLoadedDesignWritesTheSameRecipe) {
  ScratchFolder folder("design-roundtrip");
  Design saved(sharedRegistry());
  fillDesign(saved);
  SaveOptions options;
  options.application = "Quorvane 1.0";
  const fs::path file = folder.path() / "bracket.kxdesign";
  ASSERT_TRUE(ok(saveDesign(saved, file, options)));
  // No .saving file is left next to the target after a successful save.
  EXPECT_FALSE(fs::exists(folder.path() / "bracket.kxdesign.saving"));

  Design loaded(sharedRegistry());
  const LoadReport report = ok(loadDesign(loaded, file, ResolveOptions{}));
  EXPECT_EQ(report.format, 1);
  EXPECT_EQ(report.application, "Quorvane 1.0");
  EXPECT_EQ(report.kernelVersion, geom::kernelVersion().version);
  EXPECT_TRUE(report.notes.empty());
  EXPECT_TRUE(report.externals.empty());
  // These options write no results cache, so none is used on load.
  EXPECT_FALSE(report.cacheUsed);
  EXPECT_EQ(recipeText(loaded), recipeText(saved));
  EXPECT_EQ(loaded.identifier, saved.identifier);
  // The id counter comes back too, so ids handed out after the load cannot collide with saved
  // ones.
  EXPECT_EQ(loaded.ids.value, saved.ids.value);
  EXPECT_EQ(ok(stampOf(loaded)), ok(stampOf(saved)));
  ASSERT_EQ(loaded.bodies.size(), 2u);
  // bodies[0] is the Plate box from fillDesign, with six faces.
  EXPECT_EQ(loaded.bodies[0].shape.faceCount(), 6);
  EXPECT_EQ(loaded.bodies[0].naming, saved.bodies[0].naming);
  EXPECT_EQ(loaded.occurrences[0].name, "Bracket:1");
  // The expression "width / 5 mm" with width at 20 mm evaluates to 4 once loaded.
  EXPECT_EQ(loaded.parameters.findByName("count")->value.value, 4.0);
  // Undo history is not saved, so a loaded design starts without any.
  EXPECT_TRUE(loaded.undoNames().empty());
}

TEST(DesignFile, SavingTwiceGivesTheSameBytes) {
  ScratchFolder folder("design-twice");
  Design d(sharedRegistry());
  fillDesign(d);
  const fs::path a = folder.path() / "a.kxdesign", b = folder.path() / "b.kxdesign";
  ASSERT_TRUE(ok(saveDesign(d, a, SaveOptions{})));
  ASSERT_TRUE(ok(saveDesign(d, b, SaveOptions{})));
  EXPECT_EQ(fileBytes(a), fileBytes(b));
  // saveDesign writes exactly the bytes that packDesign produces.
  EXPECT_EQ(fileBytes(a), packedDesign(d));
}

TEST(DesignFile, TheManifestDescribesTheRecipeBesideIt) {
  Design d(sharedRegistry());
  SaveOptions options;
  options.application = "Quorvane 2.1";
  const Bytes file = packedDesign(d, options);
  const std::string recipe = entryText(file, "design.json");
  EXPECT_EQ(recipe, recipeText(d));
  const geom::KernelVersion kernel = geom::kernelVersion();
  // The key order, the two-space indent and the trailing newline are all fixed; with no given
  // shapes, the stamp equals the recipe hash.
  EXPECT_EQ(entryText(file, "manifest.json"),
            "{\n  \"format\": 1,\n  \"application\": \"Quorvane 2.1\",\n  \"kernel\": {\n    \"name\": \"" + kernel.name +
                "\",\n    \"version\": \"" + kernel.version + "\"\n  },\n  \"design\": \"" + d.identifier +
                "\",\n  \"units\": {\n    \"length\": \"mm\",\n    \"angle\": \"deg\"\n  },\n  \"recipeHash\": \"" +
                textHash(recipe) + "\",\n  \"stamp\": \"" + textHash(recipe) + "\"\n}\n");
  EXPECT_EQ(kernel.name, "Open CASCADE Technology");
  // Without a thumbnail there is no entry, and entryText falls back to an empty string.
  EXPECT_EQ(entryText(file, "thumbnail.png"), "");
}

TEST(DesignFile, GivenShapesAndTheThumbnailAreEntries) {
  Design d(sharedRegistry());
  fillDesign(d);
  SaveOptions options;
  options.thumbnailPng = {0x89, 'P', 'N', 'G'};
  const Bytes file = packedDesign(d, options);
  ZipReader zip(file);
  EXPECT_EQ(zip.readEntry("thumbnail.png"), options.thumbnailPng);
  // Each body's given shape is stored as base/<id>.brep.
  for (const DesignBody& b : d.bodies) EXPECT_TRUE(zip.readEntry("base/" + std::to_string(b.id.value) + ".brep"));
  EXPECT_FALSE(zip.readEntry("refs.json"));
  const FileJson manifest = entryJson(file, "manifest.json");
  // The given shapes enter the stamp but not the recipe hash, so the two differ here.
  EXPECT_NE(manifest["stamp"], manifest["recipeHash"]);
}

// A path that cannot be read, whether absent or a folder, gives cannotOpen naming that path;
// readable bytes that are not a design package give damaged with a single shared message.
TEST(DesignFile, MissingAndForeignFilesAreRefused) {
  ScratchFolder folder("design-refused");
  Design d(sharedRegistry());
  expectRefusal(loadDesign(d, "nosuch.kxdesign", ResolveOptions{}), core::code::cannotOpen,
                "The file cannot be opened: nosuch.kxdesign cannot be read.");
  expectRefusal(loadDesign(d, folder.path(), ResolveOptions{}), core::code::cannotOpen,
                "The file cannot be opened: " + folder.path().string() + " cannot be read.");
  const std::string notDesign = "The file cannot be opened: it is not a Quorvane design.";
  writeFile(folder.path() / "empty.kxdesign", {});
  expectRefusal(loadDesign(d, folder.path() / "empty.kxdesign", ResolveOptions{}), core::code::damaged, notDesign);
  // A manifest alone, without design.json, is not a design.
  const Bytes withoutRecipe = packageOf({{"manifest.json", dumped(goodManifest(d))}});
  expectRefusal(DesignFile::unpack(d, withoutRecipe), core::code::damaged, notDesign);
  // These bytes begin like a zip local header and stop after a single byte.
  const Bytes text{'P', 'K', 3, 4, 'x'};
  expectRefusal(DesignFile::unpack(d, text), core::code::damaged, notDesign);
}

// The directory record of `name` in a package, patched to declare `size`
// uncompressed bytes: an entry claimed larger than 1 GiB is never inflated.
Bytes withDeclaredSize(Bytes file, const std::string& name, std::uint32_t size) {
  // The bound keeps the name comparison at offset 46 inside the file; the first central directory
  // record whose name matches is patched.
  for (std::size_t at = 0; at + 46 + name.size() <= file.size(); ++at) {
    // The central directory record signature.
    if (file[at] != 'P' || file[at + 1] != 'K' || file[at + 2] != 1 || file[at + 3] != 2) continue;
    if (std::string(file.begin() + at + 46, file.begin() + at + 46 + name.size()) != name) continue;
    // The size field at offset 24 is written little-endian: (1u << 30) + 1 becomes the bytes 01 00
    // 00 40.
    for (int i = 0; i < 4; ++i) file[at + 24 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return file;
  }
  // With no matching record, the file is returned unchanged and the test is marked failed.
  ADD_FAILURE() << "no directory record for " << name;
  return file;
}

TEST(DesignFile, AnEntryOverOneGibibyteCountsAsAbsent) {
  Design d(sharedRegistry());
  const Bytes file = packedDesign(d);
  ZipReader good(file);
  EXPECT_TRUE(good.readEntry("design.json"));
  // Only design.json's declared size is raised, so the manifest still reads while the recipe
  // counts as missing.
  const Bytes huge = withDeclaredSize(file, "design.json", (1u << 30) + 1);
  ZipReader zip(huge);
  EXPECT_FALSE(zip.readEntry("design.json"));
  EXPECT_TRUE(zip.readEntry("manifest.json"));
  expectRefusal(DesignFile::unpack(d, huge), core::code::damaged,
                "The file cannot be opened: it is not a Quorvane design.");
}

TEST(DesignFile, ANewerFormatIsRefusedWithTheNewerProgramsName) {
  Design d(sharedRegistry());
  fillDesign(d);
  withHistory(d);
  FileJson manifest = goodManifest(d);
  // Both documents are set to format 2 so they agree, and the refusal comes from the version
  // rather than from a disagreement.
  manifest["format"] = 2;
  manifest["application"] = "Quorvane 9.9";
  FileJson document = goodDocument(d);
  document["format"] = 2;
  // Taken after withHistory, so the undo and redo steps are part of what must survive.
  const Before before(d);
  expectRefusal(DesignFile::unpack(d, repacked(d, manifest, document)), core::code::newerDesignFile,
                "The file cannot be opened: it was saved by a newer Quorvane (Quorvane 9.9, file format 2); this "
                "program reads formats up to 1.");
  EXPECT_EQ(Before(d), before);
}

// Each row spoils one thing of a good manifest or design.json. After every
// refusal the design, its counter, identifier and history are as before.
TEST(DesignFile, ContainerRefusalsLeaveTheDesignAsItWas) {
  Design source(sharedRegistry());
  fillDesign(source);
  // Each case pairs a function built from a captureless lambda with the tail of the expected
  // message.
  const struct {
    void (*spoil)(FileJson& manifest, FileJson& document);
    const char* says;
  } cases[] = {
      {[](FileJson& m, FileJson&) { m["format"] = 0; }, "its manifest has no format number"},
      {[](FileJson& m, FileJson&) { m["format"] = -1; }, "the manifest's format must be an id"},
      {[](FileJson& m, FileJson&) { m["format"] = 1.5; }, "the manifest's format must be an id"},
      {[](FileJson& m, FileJson&) { m.erase("format"); }, "the manifest has no \"format\""},
      {[](FileJson& m, FileJson&) {
         // Even with a format beyond 1, the missing application is reported, so required fields
         // are checked before the version.
         m["format"] = 7;
         m.erase("application");
       },
       "the manifest has no \"application\""},
      {[](FileJson& m, FileJson&) { m["kernel"] = "OCCT"; }, "the manifest has no \"version\""},
      {[](FileJson& m, FileJson&) { m["design"] = 5; }, "the manifest: \"design\" must be text"},
      {[](FileJson& m, FileJson&) { m = FileJson::array(); }, "its manifest cannot be read"},
      {[](FileJson&, FileJson& d) { d = "text"; }, "its design.json cannot be read"},
      {[](FileJson&, FileJson& d) { d.erase("format"); }, "design.json has no \"format\""},
      {[](FileJson&, FileJson& d) { d["format"] = 2; }, "its manifest and its design.json disagree on the format"},
      {[](FileJson&, FileJson& d) { d["format"] = "1"; }, "design.json's format must be an id"},
  };
  // Each case gets a fresh design with history, while the spoiled documents come from the
  // untouched source.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Design d(sharedRegistry());
    fillDesign(d);
    withHistory(d);
    FileJson manifest = goodManifest(source), document = goodDocument(source);
    c.spoil(manifest, document);
    const Before before(d);
    expectRefusal(DesignFile::unpack(d, repacked(source, manifest, document)), core::code::damaged,
                  std::string("The file cannot be opened: ") + c.says + ".");
    EXPECT_EQ(Before(d), before);
  }
}

TEST(DesignFile, AFieldReadersRefusalNamesItsPlace) {
  Design d(sharedRegistry());
  FileJson document = goodDocument(d);
  // The refusal comes from the reader of this one field and names it.
  document["settings"]["precision"] = "high";
  auto r = DesignFile::unpack(d, repacked(d, goodManifest(d), document));
  expectRefusal(r, core::code::damaged, "The file cannot be opened: the precision must be a number.");
}

// An empty identifier in the manifest keeps the design's own, and a non-empty one replaces it.
TEST(DesignFile, AnEmptyIdentifierKeepsTheDesignsOwn) {
  Design source(sharedRegistry());
  FileJson manifest = goodManifest(source);
  manifest["design"] = "";
  Design d(sharedRegistry());
  const std::string own = d.identifier;
  (void)ok(DesignFile::unpack(d, repacked(source, manifest, goodDocument(source))));
  EXPECT_EQ(d.identifier, own);
  manifest["design"] = "0123456789abcdef0123456789abcdef";
  (void)ok(DesignFile::unpack(d, repacked(source, manifest, goodDocument(source))));
  EXPECT_EQ(d.identifier, "0123456789abcdef0123456789abcdef");
}

TEST(DesignFile, FailedSavesLeaveTheTargetAndNoNeighbour) {
  ScratchFolder folder("design-save-fails");
  Design d(sharedRegistry());
  // The parent folder does not exist, and the save must not create it.
  const fs::path missing = folder.path() / "absent" / "d.kxdesign";
  expectRefusal(saveDesign(d, missing, SaveOptions{}), core::code::writeFailed,
                "The design could not be saved to " + missing.string() +
                    ": the folder cannot be written to. The file that was there is untouched.");
  EXPECT_FALSE(fs::exists(folder.path() / "absent"));

  const fs::path busy = folder.path() / "busy.kxdesign";
  // A non-empty folder in the target's place makes the save fail; the exact reason is left open,
  // but the message frame is fixed.
  fs::create_directories(busy / "inside");
  auto r = saveDesign(d, busy, SaveOptions{});
  ASSERT_TRUE(core::isError(r));
  EXPECT_EQ(core::errorOf(r).code, core::code::writeFailed);
  EXPECT_TRUE(core::errorOf(r).message.starts_with("The design could not be saved to " + busy.string() + ": "));
  EXPECT_TRUE(core::errorOf(r).message.ends_with(". The file that was there is untouched."));
  EXPECT_FALSE(fs::exists(folder.path() / "busy.kxdesign.saving"));
  EXPECT_TRUE(fs::is_directory(busy / "inside"));
}

TEST(DesignFile, ATextThatIsNotUtf8CannotBePacked) {
  ScratchFolder folder("design-not-utf8");
  Design d(sharedRegistry());
  // A lone 0xE9 byte is not valid UTF-8.
  d.properties.description = "caf\xe9";
  expectRefusal(packDesign(d, SaveOptions{}), core::code::writeFailed, "the design could not be packed");
  const fs::path target = folder.path() / "d.kxdesign";
  expectRefusal(saveDesign(d, target, SaveOptions{}), core::code::writeFailed, "the design could not be packed");
  // A refused pack leaves no file at the target.
  EXPECT_FALSE(fs::exists(target));
  // The text for comparing and stamping still comes, the bad byte replaced.
  EXPECT_NE(recipeText(d).find("caf\xef\xbf\xbd"), std::string::npos);
  // The same character written as valid UTF-8 packs without error.
  d.properties.description = "caf\xc3\xa9";
  EXPECT_FALSE(core::isError(packDesign(d, SaveOptions{})));
}

// Every cut of a good file and damaged bytes all through it: each load
// either succeeds or is refused with the design left as it was.
TEST(DesignFile, DamagedFilesAreRefusedWithoutHarm) {
  // A failed load must start its message with the usual prefix and leave the design unchanged,
  // while a successful load passes silently.
  Design source(sharedRegistry());
  fillDesign(source);
  const Bytes file = packedDesign(source);
  auto check = [&](const Bytes& bytes, const std::string& what) {
    Design d(sharedRegistry());
    withHistory(d);
    const Before before(d);
    auto r = DesignFile::unpack(d, bytes);
    if (!core::isError(r)) return;
    EXPECT_TRUE(core::errorOf(r).message.starts_with("The file cannot be opened: ")) << what;
    EXPECT_EQ(Before(d), before) << what;
  };
  // Cuts go every 13 bytes, starting with the empty input at cut 0.
  for (std::size_t cut = 0; cut < file.size(); cut += 13)
    check(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)), "cut at " + std::to_string(cut));
  // A fixed seed makes every run spoil the same bytes the same way.
  std::mt19937 random(11);
  for (std::size_t at = 0; at < file.size(); at += 5) {
    Bytes spoiled = file;
    // XOR with a value from 1 to 255 always changes the byte.
    spoiled[at] ^= static_cast<std::uint8_t>(1 + random() % 255);
    check(spoiled, "byte " + std::to_string(at));
  }
}

}  // namespace
}  // namespace torv::kest::model
