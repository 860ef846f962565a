/*
 * Tests renameWithReferences, which moves a design file inside a project folder and rewrites the
 * stored link paths of the project designs that refer to it. RenameProject builds the fixture. In
 * it, r both places a and derives from a, while o links only to other, so a test can check that r
 * is rewritten and returned and o is left alone. Further tests cover four cases: a stale stored
 * path that is still matched to a, refusal of a missing source, refusal of a non-design source or
 * an occupied target, and a move across devices that fails before any file is rewritten.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "linked_file_fixtures.hpp"
#include "torv/core/platform.hpp"
#include "torv/model/derive_from_file.hpp"
#include "torv/model/pack_and_go.hpp"
#include "torv/model/rename_design.hpp"

// Moving a design file and rewriting the design files that link to it.
namespace torv::kest::model {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// proj/ holds a.kxdesign; x/y/r.kxdesign places it and derives from it;
// o.kxdesign places another design only.
struct RenameProject {
  // Each fixture gets its own scratch folder, and every path below hangs off its proj subfolder.
  ScratchFolder scratch{"rename-design"};
  fs::path proj = scratch.path() / "proj";
  fs::path a = proj / "a.kxdesign";
  fs::path r = proj / "x" / "y" / "r.kxdesign";
  fs::path o = proj / "o.kxdesign";
  fs::path other = proj / "other.kxdesign";

  RenameProject() {
    saveBoxDesign(a, 5);
    saveBoxDesign(other, 6);
    // r is built in memory with one placed component of a and one Derive feature on a, so its
    // saved file carries two links to a.
    Design d(featureRegistry());
    (void)ok(insertComponent(d, a, d.root, math::Matrix4{}, ""));
    DeriveOptions options;
    options.mirror = "none";
    options.scale = "1";
    (void)ok(addDerive(d, a, d.root, options));
    // r sits two folders below proj, which is why every path rewritten into it starts with ../../.
    fs::create_directories(r.parent_path());
    (void)ok(saveDesign(d, r, SaveOptions{}));
    // o links to other and not to a, so renaming a must leave o byte for byte as it was.
    saveLinkingDesign(o, {other});
  }
};

TEST(RenameWithReferences, RewritesTheFilesThatLinkToItOnly) {
  RenameProject p;
  const Bytes oBefore = fileBytes(p.o);
  const fs::path moved = p.proj / "b" / "a2.kxdesign";
  // The returned list holds the files that were rewritten, here r alone.
  EXPECT_EQ(ok(renameWithReferences(p.a, moved, p.proj)), std::vector<fs::path>{p.r});
  EXPECT_FALSE(fs::exists(p.a));
  EXPECT_TRUE(fs::exists(moved));
  EXPECT_EQ(fileBytes(p.o), oBefore);

  Design d(featureRegistry());
  const LoadReport report = ok(loadDesign(d, p.r, ResolveOptions{}));
  // Both links of r must come back: the placed component and the Derive feature.
  ASSERT_EQ(report.externals.size(), 2u) << "one component and one Derive feature";
  for (const LinkStatus& s : report.externals) {
    SCOPED_TRACE(s.name);
    EXPECT_TRUE(s.resolved);
    EXPECT_EQ(s.by, LinkResolution::storedPath);
    // Stored paths are relative to r's folder: from proj/x/y to proj/b/a2.kxdesign is
    // ../../b/a2.kxdesign.
    EXPECT_EQ(s.path, "../../b/a2.kxdesign");
    EXPECT_EQ(s.found, normalPath(moved));
  }
}

TEST(RenameWithReferences, ALinkWhosePathNoLongerFittedIsFoundByIdentifier) {
  RenameProject p;
  // r's links were stored when a lay elsewhere.
  const fs::path before = p.proj / "old" / "a.kxdesign";
  fs::create_directories(before.parent_path());
  // a is moved to proj/old and r is saved again pointing there, so once a returns to proj the path
  // stored in r no longer matches it.
  fs::rename(p.a, before);
  Design stale(featureRegistry());
  (void)ok(insertComponent(stale, before, stale.root, math::Matrix4{}, ""));
  (void)ok(saveDesign(stale, p.r, SaveOptions{}));
  fs::rename(before, p.a);
  // The rename still recognises r's link as a link to a and rewrites it.
  EXPECT_EQ(ok(renameWithReferences(p.a, p.proj / "a3.kxdesign", p.proj)), std::vector<fs::path>{p.r});
  // From proj/x/y, proj/a3.kxdesign is ../../a3.kxdesign.
  EXPECT_EQ(ok(readDesignLinks(p.r)).at(0).path, "../../a3.kxdesign");
}

TEST(RenameWithReferences, Refusals) {
  RenameProject p;
  // A file with the design extension whose contents are just two plain bytes.
  writeFile(p.proj / "notes.kxdesign", Bytes{'n', 'o'});
  // A missing source and a non-design source are refused with the bare file name in the message,
  // while an existing target is refused with its full path text.
  expectRefusal(renameWithReferences(p.proj / "x.kxdesign", p.proj / "z.kxdesign", p.proj), core::code::refused,
                "x.kxdesign is not a Quorvane design");
  expectRefusal(renameWithReferences(p.proj / "notes.kxdesign", p.proj / "z.kxdesign", p.proj), core::code::refused,
                "notes.kxdesign is not a Quorvane design");
  expectRefusal(renameWithReferences(p.a, p.o, p.proj), core::code::refused,
                core::platform::pathText(p.o) + " exists already");
  // None of the refusals moved a.
  EXPECT_TRUE(fs::exists(p.a));
}

// A move to another file system is refused with the system's message, and
// no referring file is touched.
TEST(RenameWithReferences, AFailedMoveRewritesNothing) {
  RenameProject p;
  const fs::path shm = "/dev/shm";
  struct stat here {}, there {};
  // The test runs only when /dev/shm is on a different device from proj, compared by st_dev, and
  // is skipped otherwise.
  if (::stat(p.proj.c_str(), &here) != 0 || ::stat(shm.c_str(), &there) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system to move to";
  // The process id keeps the target name unique between concurrent runs.
  const fs::path target = shm / ("quorvane-rename-" + std::to_string(::getpid()) + ".kxdesign");
  const Bytes rBefore = fileBytes(p.r);
  // The message ends with the standard text for EXDEV, the error a rename across devices gives.
  expectRefusal(renameWithReferences(p.a, target, p.proj), core::code::refused,
                core::platform::pathText(p.a) + " cannot be moved to " + core::platform::pathText(target) + ": " +
                    std::error_code(EXDEV, std::generic_category()).message());
  EXPECT_TRUE(fs::exists(p.a));
  EXPECT_FALSE(fs::exists(target));
  // r is unchanged, so nothing is rewritten when the move itself fails.
  EXPECT_EQ(fileBytes(p.r), rBefore);
}

}  // namespace
}  // namespace torv::kest::model
