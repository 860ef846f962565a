/*
 * Tests for keeping numbered copies of a design file in a hidden folder beside it. They cover how
 * the folder and version names are formed and read back, what keepVersion copies and writes into
 * its note, and how listVersions rebuilds versions from file names and loosely read notes. They
 * also cover which failures are refused and what each refusal leaves on disk. Every disk test
 * works inside a ScratchFolder, writes files with putText and compares them byte for byte with
 * textOf. copyThroughTemporary is checked on its own: it writes to a per-process temporary and
 * never replaces a version that already exists.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "design_file_fixtures.hpp"
#include "torv/model/kept_versions.hpp"

namespace torv::kest::model {
namespace {

namespace fs = std::filesystem;
using testing::expectRefusal;
using testing::ok;
using testing::ScratchFolder;

// Whole seconds are multiplied by this to make Timestamp ticks; the note's time text then comes
// out on a whole second, which shows that ten million ticks make one second here.
constexpr std::int64_t kSecondTicks = 10'000'000;

// Binary mode writes zero and high bytes unchanged, which the first-keep test needs.
void putText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string textOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file clock is converted to the system clock before the epoch count is taken, because the
// listing's fallback time is compared exactly against this value. The duration cast must therefore
// land on Timestamp's own unit.
Timestamp mtimeOf(const fs::path& file) {
  return std::chrono::duration_cast<Timestamp>(
      std::chrono::file_clock::to_sys(fs::last_write_time(file)).time_since_epoch());
}

// Versions sit under .history/<full design file name>/ next to the design, and numbers are
// zero-padded to four digits. A fifth digit simply widens the name, so 10000 gives v10000.
TEST(KeptVersions, NamesLiveInAFolderNamedAfterTheDesignFile) {
  const fs::path design = "/work/bracket.kxdesign";
  EXPECT_EQ(versionsFolder(design), fs::path("/work/.history/bracket.kxdesign"));
  EXPECT_EQ(versionFilePath(design, 1), fs::path("/work/.history/bracket.kxdesign/v0001.kxdesign"));
  EXPECT_EQ(versionNotePath(design, 42), fs::path("/work/.history/bracket.kxdesign/v0042.json"));
  EXPECT_EQ(versionFilePath(design, 10000).filename(), "v10000.kxdesign");
}

// versionNumberOf returns 0 for anything that is not a version. A name counts only with a
// lowercase v, one to nine decimal digits and exactly the lowercase .kxdesign extension. v0 also
// gives 0, so zero never names a version, and ten digits such as v1234567890 are rejected.
TEST(KeptVersions, OnlyVPlusOneToNineDigitsPlusTheExtensionIsAVersion) {
  const struct {
    const char* name;
    int number;
  } cases[] = {
      {"v0001.kxdesign", 1}, {"v1.kxdesign", 1}, {"v0042.kxdesign", 42}, {"v123456789.kxdesign", 123456789},
      {"v0.kxdesign", 0}, {"v.kxdesign", 0}, {"va12.kxdesign", 0}, {"v1234567890.kxdesign", 0},
      {"V0002.kxdesign", 0}, {"v0002.KXDESIGN", 0}, {"v0002.kxdesign.tmp", 0}, {"v0002.json", 0},
      {"v-1.kxdesign", 0}, {"v 1.kxdesign", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(versionNumberOf(fs::path("/x") / c.name), c.number) << c.name;
}

TEST(KeptVersions, TheFirstKeepCopiesTheDesignAndWritesItsNote) {
  ScratchFolder folder("versions-first");
  const fs::path design = folder.path() / "d.kxdesign";
  // These are sixteen bytes, including a zero, 0x01 and 0xff. The explicit length stops the zero
  // from cutting the string short, and both the copy and the reported size must keep all 16 bytes.
  putText(design, std::string("design bytes\0\x01\xff", 16));
  EXPECT_TRUE(listVersions(design).empty());

  // The comment holds multi-byte UTF-8, which the note must write out as the same raw bytes rather
  // than as escapes.
  const KeptVersion kept = ok(keepVersion(design, "first \xC3\xA4", false, Timestamp(1709647629 * kSecondTicks)));
  EXPECT_EQ(kept.number, 1);
  EXPECT_EQ(kept.file, folder.path() / ".history" / "d.kxdesign" / "v0001.kxdesign");
  EXPECT_EQ(kept.size, 16u);
  EXPECT_EQ(textOf(kept.file), textOf(design));
  // The note is two-space indented JSON with its keys in this fixed order and a trailing newline.
  // The time is written as UTC ISO text ending in Z.
  EXPECT_EQ(textOf(folder.path() / ".history" / "d.kxdesign" / "v0001.json"),
            "{\n  \"number\": 1,\n  \"comment\": \"first \xC3\xA4\",\n  \"automatic\": false,\n"
            "  \"time\": \"2024-03-05T14:07:09Z\"\n}\n");
  // No bare .tmp neighbour may be left beside the version after a successful keep.
  EXPECT_FALSE(fs::exists(kept.file.string() + ".tmp"));

  const std::vector<KeptVersion> listed = listVersions(design);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].number, 1);
  EXPECT_EQ(listed[0].comment, "first \xC3\xA4");
  EXPECT_FALSE(listed[0].automatic);
  // Reading the note back gives the exact tick count, so a whole-second time survives the round
  // trip.
  EXPECT_EQ(listed[0].time.count(), 1709647629 * kSecondTicks);
  EXPECT_EQ(listed[0].size, 16u);
}

TEST(KeptVersions, ListingReadsNotesLooselyAndNumbersFromFileNames) {
  ScratchFolder folder("versions-list");
  const fs::path design = folder.path() / "d.kxdesign";
  putText(design, "now");
  const fs::path history = versionsFolder(design);
  fs::create_directories(history / "v0005.kxdesign");  // a folder is no version
  putText(history / "v0003.kxdesign", "three");
  // The note says 7, but the number comes from the file name, so this entry lists as 3.
  putText(history / "v0003.json", R"({"number": 7, "comment": "c", "automatic": true, "time": "2000-01-01T00:00:00Z"})");
  putText(history / "v0001.kxdesign", "one");
  putText(history / "v0002.kxdesign", "two");
  // Every field here has the wrong type, so each one falls back: an empty comment, not automatic,
  // and the version file's modification time.
  putText(history / "v0002.json", R"({"comment": 5, "automatic": "true", "time": "yesterday"})");
  putText(history / "v0004.kxdesign.tmp", "half");
  putText(history / "notes.txt", "");

  const std::vector<KeptVersion> listed = listVersions(design);
  // Only three entries count: v0005 is a folder, v0004 is a temporary and notes.txt has no version
  // name. The listing is sorted by number, and v0001 has no note at all.
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].number, 1);
  EXPECT_EQ(listed[0].comment, "");
  EXPECT_EQ(listed[0].time, mtimeOf(history / "v0001.kxdesign"));
  EXPECT_EQ(listed[1].number, 2);
  EXPECT_EQ(listed[1].comment, "");
  EXPECT_FALSE(listed[1].automatic);
  EXPECT_EQ(listed[1].time, mtimeOf(history / "v0002.kxdesign"));
  EXPECT_EQ(listed[2].number, 3);
  EXPECT_EQ(listed[2].comment, "c");
  EXPECT_TRUE(listed[2].automatic);
  EXPECT_EQ(isoTime(listed[2].time), "2000-01-01T00:00:00Z");
  // The size is the byte length of the version file, five for "three".
  EXPECT_EQ(listed[2].size, 5u);

  // Gaps are never filled: the next number follows the highest.
  putText(history / "v0009.kxdesign", "nine");
  // The highest existing version is 9, so this keep gets 10, and 4 through 8 stay empty.
  EXPECT_EQ(ok(keepVersion(design, "", true, Timestamp(0))).number, 10);
}

// Each design's history folder is named after its whole file name, so a.kxdesign and b.kxdesign in
// one folder each count from 1.
TEST(KeptVersions, DesignsOfOneFolderKeepTheirVersionsApart) {
  ScratchFolder folder("versions-apart");
  const fs::path a = folder.path() / "a.kxdesign", b = folder.path() / "b.kxdesign";
  putText(a, "a");
  putText(b, "b");
  EXPECT_EQ(ok(keepVersion(a, "", false, Timestamp(0))).number, 1);
  EXPECT_EQ(ok(keepVersion(a, "", false, Timestamp(0))).number, 2);
  EXPECT_EQ(ok(keepVersion(b, "", false, Timestamp(0))).number, 1);
  EXPECT_EQ(textOf(versionFilePath(b, 1)), "b");
  EXPECT_EQ(listVersions(a).size(), 2u);
  EXPECT_EQ(listVersions(b).size(), 1u);
}

TEST(KeptVersions, AKeepWithoutASavedFileIsRefused) {
  ScratchFolder folder("versions-nofile");
  const std::string message = "There is no saved file to keep a version of: save the design first.";
  // A missing file and a path that is a folder both get this same refusal message.
  expectRefusal(keepVersion(folder.path() / "nosuch.kxdesign", "", false, Timestamp(0)), core::code::refused, message);
  expectRefusal(keepVersion(folder.path(), "", false, Timestamp(0)), core::code::refused, message);
}

TEST(KeptVersions, AVersionsFolderThatCannotBeMadeIsRefused) {
  ScratchFolder folder("versions-nofolder");
  const fs::path design = folder.path() / "d.kxdesign";
  putText(design, "d");
  // A plain file named .history blocks the versions folder from being made. The message names the
  // full per-design folder, not .history itself.
  putText(folder.path() / ".history", "in the way");
  expectRefusal(keepVersion(design, "", false, Timestamp(0)), core::code::refused,
                "The versions folder could not be made: " + versionsFolder(design).string());
}

// The copy's temporary neighbour: the target's name, ".tmp" and this process's id.
std::string keptTemporaryOf(const fs::path& target) { return target.string() + ".tmp" + std::to_string(::getpid()); }

// copyThroughTemporary returns false when the target already exists, leaves the target untouched
// and removes its own temporary.
TEST(KeptVersions, ACopyNeverReplacesAVersionTakenMeanwhile) {
  ScratchFolder folder("versions-taken");
  const fs::path source = folder.path() / "d.kxdesign", target = folder.path() / "v0001.kxdesign";
  putText(source, "new");
  putText(target, "kept by another");
  EXPECT_FALSE(copyThroughTemporary(source, target));
  EXPECT_EQ(textOf(target), "kept by another");
  EXPECT_FALSE(fs::exists(keptTemporaryOf(target)));

  // A temporary left by an earlier failure is overwritten.
  const fs::path fresh = folder.path() / "v0002.kxdesign";
  // The leftover is longer than the new content, so it must be truncated; otherwise its tail would
  // survive into the version.
  putText(keptTemporaryOf(fresh), "stale leftover that is longer");
  EXPECT_TRUE(copyThroughTemporary(source, fresh));
  EXPECT_EQ(textOf(fresh), "new");
  EXPECT_FALSE(fs::exists(keptTemporaryOf(fresh)));
}

// A folder at the note's path makes writing the note fail. keepVersion must then remove the
// version copy it already made and the note's temporary, so that listVersions sees nothing.
TEST(KeptVersions, ANoteThatCannotBeWrittenTakesTheVersionBackOut) {
  ScratchFolder folder("versions-nonote");
  const fs::path design = folder.path() / "d.kxdesign";
  putText(design, "d");
  fs::create_directories(versionNotePath(design, 1));  // a folder where the note goes
  expectRefusal(keepVersion(design, "", false, Timestamp(0)), core::code::refused,
                "The version's note could not be written: " + versionNotePath(design, 1).string());
  EXPECT_FALSE(fs::exists(versionFilePath(design, 1)));
  EXPECT_FALSE(fs::exists(versionNotePath(design, 1).string() + ".tmp"));
  EXPECT_TRUE(listVersions(design).empty());
}

}  // namespace
}  // namespace torv::kest::model
