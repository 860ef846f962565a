/*
 * Tests packAndGo, which copies a design and the designs it links to into a new ZIP or folder,
 * rewriting links to the copies' names. It also tests the uniqueCopyName and normalPath helpers. A
 * small reader here walks the ZIP central directory to check the order of entries.
 * packTempLeftovers takes a snapshot of temp entries with the pack prefix before and after a run,
 * to show that no work folder is left behind. PackFolder sets up one design in in/ that links to a
 * design in lib/.
 */
#include <gtest/gtest.h>

#include <set>

#include "linked_file_fixtures.hpp"
#include "torv/core/platform.hpp"
#include "torv/model/pack_and_go.hpp"

// Pack and Go into a folder and into a ZIP.
namespace torv::kest::model {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Builds the value from the highest byte down, giving little-endian order for one to four bytes.
std::uint32_t packLittle(const Bytes& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
  return v;
}

// The entry names of a ZIP in the order of its central directory.
std::vector<std::string> packZipNames(const Bytes& zip) {
  // Following the ZIP format, this scans back from the last place the 22-byte end record can start
  // until its signature matches. That record gives the entry count at offset 10 and the
  // directory's start at offset 16.
  std::size_t end = zip.size() - 22;
  while (end > 0 && packLittle(zip, end, 4) != 0x06054b50) --end;
  const std::uint32_t count = packLittle(zip, end + 10, 2);
  std::size_t at = packLittle(zip, end + 16, 4);
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each directory header has 46 fixed bytes, followed by the name, extra field and comment,
    // whose lengths sit at offsets 28, 30 and 32.
    const std::size_t nameLength = packLittle(zip, at + 28, 2);
    names.emplace_back(zip.begin() + static_cast<std::ptrdiff_t>(at + 46),
                       zip.begin() + static_cast<std::ptrdiff_t>(at + 46 + nameLength));
    at += 46 + nameLength + packLittle(zip, at + 30, 2) + packLittle(zip, at + 32, 2);
  }
  return names;
}

std::set<fs::path> packFolderList(const fs::path& folder) {
  std::set<fs::path> names;
  // Lists everything below the folder, so a refused run can be shown to add or remove nothing.
  for (const auto& e : fs::recursive_directory_iterator(folder)) names.insert(e.path());
  return names;
}

std::vector<fs::path> packTempLeftovers() {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
    if (e.path().filename().string().rfind("quorvane-pack-", 0) == 0) found.push_back(e.path());
  return found;
}

// In/ holds d.kxdesign, which places p.kxdesign from lib/.
struct PackFolder {
  ScratchFolder scratch{"pack-and-go"};
  fs::path in = scratch.path() / "in";
  fs::path d = in / "d.kxdesign";
  // lib/ lies outside in/, so packing must bring p next to d for the link to keep working.
  fs::path p = scratch.path() / "lib" / "p.kxdesign";

  PackFolder() {
    // p is saved first so that the linking design has a real file to point to.
    saveBoxDesign(p, 4);
    saveLinkingDesign(d, {p});
  }
};

TEST(PackAndGo, IntoAZipWhoseCopiesOpenWithTheirLinksToEachOther) {
  PackFolder f;
  const auto before = packTempLeftovers();
  const fs::path zip = f.scratch.path() / "o.zip";
  const PackReport report = ok(packAndGo(f.d, zip, {}));
  ASSERT_EQ(report.files.size(), 2u);
  // Sources appear as normalised full paths paired with their names in the pack, the starting
  // design first.
  EXPECT_EQ(report.files[0], (std::pair<fs::path, std::string>{normalPath(f.d), "d.kxdesign"}));
  EXPECT_EQ(report.files[1], (std::pair<fs::path, std::string>{normalPath(f.p), "p.kxdesign"}));
  EXPECT_TRUE(report.missing.empty());
  const Bytes bytes = fileBytes(zip);
  EXPECT_EQ(packZipNames(bytes), (std::vector<std::string>{"d.kxdesign", "p.kxdesign"}));
  // Neither a leftover ".part" file beside the ZIP nor a new temp folder may remain.
  EXPECT_FALSE(fs::exists(f.scratch.path() / "o.zip.part"));
  EXPECT_EQ(packTempLeftovers(), before);

  const fs::path out = f.scratch.path() / "unpacked";
  fs::create_directories(out);
  ZipReader reader(bytes);
  for (const char* name : {"d.kxdesign", "p.kxdesign"}) writeFile(out / name, *reader.readEntry(name));
  // Deleting lib/ ensures the link can only resolve to the unpacked copy.
  fs::remove_all(f.scratch.path() / "lib");
  Design copy(featureRegistry());
  const LoadReport loaded = ok(loadDesign(copy, out / "d.kxdesign", ResolveOptions{}));
  ASSERT_EQ(loaded.externals.size(), 1u);
  EXPECT_TRUE(loaded.externals[0].resolved);
  // The link was rewritten to the bare copy name, so it resolves by stored path next to d.
  EXPECT_EQ(loaded.externals[0].by, LinkResolution::storedPath);
  EXPECT_EQ(loaded.externals[0].path, "p.kxdesign");
  EXPECT_EQ(loaded.externals[0].found, fullPath(out / "p.kxdesign"));

  // A second run onto the same ZIP is refused instead of overwriting it.
  expectRefusal(packAndGo(f.d, zip, {}), core::code::refused,
                core::platform::pathText(zip) + " exists already: Pack and Go writes a new ZIP");
}

TEST(PackAndGo, IntoAFolderNeverOverAFile) {
  PackFolder f;
  const fs::path out = f.scratch.path() / "out";
  fs::create_directories(out);
  writeFile(out / "notes.txt", Bytes{'x'});
  (void)ok(packAndGo(f.d, out, {}));
  EXPECT_TRUE(fs::exists(out / "d.kxdesign"));
  EXPECT_TRUE(fs::exists(out / "p.kxdesign"));
  EXPECT_TRUE(fs::exists(out / "notes.txt"));

  const auto inBefore = packFolderList(f.in);
  // Packing into in/, where d.kxdesign already exists, is refused and leaves in/ exactly as it
  // was.
  expectRefusal(packAndGo(f.d, f.in, {}), core::code::refused,
                core::platform::pathText(f.in / "d.kxdesign") + " exists already: Pack and Go does not write over files");
  EXPECT_EQ(packFolderList(f.in), inBefore);

  expectRefusal(packAndGo(f.in / "nosuch.kxdesign", out, {}), core::code::cannotFind,
                core::platform::pathText(f.in / "nosuch.kxdesign") + " cannot be found");
}

TEST(PackAndGo, ARingIsCopiedOnceAndMissingLinksAreListed) {
  ScratchFolder scratch("pack-and-go-ring");
  const fs::path a = scratch.path() / "a" / "ring.kxdesign";
  const fs::path b = scratch.path() / "b" / "Ring.kxdesign";
  const fs::path gone = scratch.path() / "gone.kxdesign";
  // The two paths differ only by folder and case, so their copies must not share a name.
  const std::string bIdentifier = saveBoxDesign(b, 2);
  const std::string goneIdentifier = saveBoxDesign(gone, 2);
  fs::create_directories(a.parent_path());
  Design first(featureRegistry());
  linkWithoutChecks(first, b, bIdentifier);
  // Linking b twice checks that a file reached more than once is copied once.
  linkWithoutChecks(first, b, bIdentifier);
  linkWithoutChecks(first, gone, goneIdentifier);
  (void)ok(saveDesign(first, a, SaveOptions{false, "Maker 2", {}, {}}));
  Design second(featureRegistry());
  // b takes the identifier that a's links expect, which closes the ring a → b → a.
  second.identifier = bIdentifier;
  linkWithoutChecks(second, a, first.identifier);
  (void)ok(saveDesign(second, b, SaveOptions{}));
  // gone is removed after saving, so a's third link cannot be found when packing.
  fs::remove(gone);

  const fs::path out = scratch.path() / "OUT.ZIP";
  const PackReport report = ok(packAndGo(a, out, {}));
  ASSERT_EQ(report.files.size(), 2u);
  EXPECT_EQ(report.files[1].second, "Ring-2.kxdesign");
  // A missing link is listed as the linking copy's name, then the stored relative path.
  EXPECT_EQ(report.missing, std::vector<std::string>{"ring.kxdesign: ../gone.kxdesign"});
  const Bytes bytes = fileBytes(out);
  EXPECT_EQ(packZipNames(bytes), (std::vector<std::string>{"ring.kxdesign", "Ring-2.kxdesign"}));
  ZipReader reader(bytes);
  const auto refsOf = [&](const char* name) {
    const Bytes copy = *reader.readEntry(name);
    return entryJson(copy, "refs.json")["links"];
  };
  const FileJson aLinks = refsOf("ring.kxdesign");
  // Both duplicate links are rewritten to the renamed copy, and b's link back names a's copy.
  EXPECT_EQ(aLinks[0]["path"], "Ring-2.kxdesign");
  EXPECT_EQ(aLinks[1]["path"], "Ring-2.kxdesign");
  EXPECT_EQ(refsOf("Ring-2.kxdesign")[0]["path"], "ring.kxdesign");
  const auto applicationOf = [&](const char* name) {
    const Bytes copy = *reader.readEntry(name);
    return entryJson(copy, "manifest.json")["application"];
  };
  // Each copy keeps the application name from its own manifest: a was saved with an explicit one,
  // b with the default options.
  EXPECT_EQ(applicationOf("ring.kxdesign"), "Maker 2");
  EXPECT_EQ(applicationOf("Ring-2.kxdesign"), "Quorvane");
}

TEST(PackAndGo, AFailedZipRunLeavesNoWorkFolderAndNoZip) {
  ScratchFolder scratch("pack-and-go-failed");
  const fs::path broken = scratch.path() / "broken.kxdesign";
  writeFile(broken, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'});
  const auto before = packTempLeftovers();
  const fs::path zip = scratch.path() / "o.zip";
  auto r = packAndGo(broken, zip, {});
  // The input is not a ZIP, so the run fails with a refusal that begins with the file's name.
  ASSERT_TRUE(core::isError(r));
  EXPECT_EQ(core::errorOf(r).code, core::code::refused);
  EXPECT_EQ(core::errorOf(r).message.rfind("broken.kxdesign: ", 0), 0u) << core::errorOf(r).message;
  // After the failure, no work folder, no ZIP and no ".part" file may remain.
  EXPECT_EQ(packTempLeftovers(), before);
  EXPECT_FALSE(fs::exists(zip));
  EXPECT_FALSE(fs::exists(scratch.path() / "o.zip.part"));
}

TEST(UniqueCopyName, NamesDifferingOnlyInCaseGetNumbers) {
  std::set<std::string> taken;
  EXPECT_EQ(uniqueCopyName("/x/part.kxdesign", taken), "part.kxdesign");
  // Names clash without regard to case, numbering starts at 2, and taken stores the lower-case
  // form. The third "part" therefore becomes "part-3".
  EXPECT_EQ(uniqueCopyName("/y/Part.kxdesign", taken), "Part-2.kxdesign");
  EXPECT_EQ(uniqueCopyName("/z/part.kxdesign", taken), "part-3.kxdesign");
  EXPECT_EQ(taken, (std::set<std::string>{"part.kxdesign", "part-2.kxdesign", "part-3.kxdesign"}));
}

TEST(NormalPath, ResolvesWhatExistsAndNormalisesTheRest) {
  ScratchFolder scratch("normal-path");
  fs::create_directories(scratch.path() / "real");
  fs::create_directory_symlink(scratch.path() / "real", scratch.path() / "alias");
  // The scratch path is made canonical first, because its own parents may be links as well.
  const fs::path canonical = fs::canonical(scratch.path());
  // The existing "alias" resolves to "real", while the missing "x/.." is removed by text alone.
  EXPECT_EQ(normalPath(scratch.path() / "alias" / "x" / ".." / "y.kxdesign"), canonical / "real" / "y.kxdesign");
}

}  // namespace
}  // namespace torv::kest::model
