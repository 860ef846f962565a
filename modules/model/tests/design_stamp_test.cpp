/*
 * Tests the design stamp. textHash gives FNV-1a 64-bit as sixteen hex digits, and the stamp equals
 * the recipe hash while the design has no given shapes. Otherwise the stamp hashes the recipe
 * together with each given shape's entry name and geometric fingerprint, so a shape change alters
 * the stamp but leaves the recipe hash alone. readDesignStamp reads only the manifest, falling
 * back from "stamp" to "recipeHash" and then to empty text, and readThumbnail returns the stored
 * bytes as given.
 */
#include <gtest/gtest.h>

#include "design_file_fixtures.hpp"

namespace torv::kest::model {
namespace {

using namespace testing;
namespace fs = std::filesystem;

TEST(DesignStamp, TextHashIsFnv1a64InSixteenDigits) {
  EXPECT_EQ(textHash(""), "cbf29ce484222325");
  EXPECT_EQ(textHash("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(textHash("foobar"), "85944171f73967e8");
}

TEST(DesignStamp, WithoutGivenShapesTheStampIsTheRecipeHash) {
  Design a(sharedRegistry()), b(sharedRegistry());
  // Once their identifiers match, two fresh designs give the same stamp.
  b.identifier = a.identifier;
  const std::string stamp = ok(stampOf(a));
  EXPECT_EQ(stamp, textHash(recipeText(a)));
  EXPECT_EQ(ok(stampOf(b)), stamp);
}

TEST(DesignStamp, AGivenShapeEntersTheStampButNotTheHash) {
  Design d(sharedRegistry());
  const BodyId id = ok(d.addBody(d.root, box(10), "B"));
  const std::string hash = textHash(recipeText(d));
  const std::string stamp = ok(stampOf(d));
  EXPECT_NE(stamp, hash);
  const std::string entry = "base/" + std::to_string(id.value) + ".brep";
  // The stamped text is the recipe, a newline, the entry name, a newline and the shape's
  // fingerprint.
  EXPECT_EQ(stamp, textHash(recipeText(d) + "\n" + entry + "\n" + shapeFingerprint(box(10))));

  DesignBody& body = *d.findBody(id);
  // A height change of 0.000001 alters the given shape but not the recipe text.
  body.givenShape = core::valueOf(geom::makeBox(geom::Frame{}, 10, 10, 10.000001));
  EXPECT_EQ(textHash(recipeText(d)), hash);
  EXPECT_NE(ok(stampOf(d)), stamp);
}

// Counts come first, separated by slashes, then one semicolon-separated record per face with
// values printed to six decimals; an empty body gives the counts alone.
TEST(DesignStamp, AFingerprintListsCountsThenEachFace) {
  EXPECT_EQ(shapeFingerprint(box(10)),
            "6/12/8;0 100.000000 0.000000 5.000000 5.000000;0 100.000000 10.000000 5.000000 5.000000"
            ";0 100.000000 5.000000 0.000000 5.000000;0 100.000000 5.000000 10.000000 5.000000"
            ";0 100.000000 5.000000 5.000000 0.000000;0 100.000000 5.000000 5.000000 10.000000");
  EXPECT_EQ(shapeFingerprint(geom::Body{}), "0/0/0");
}

TEST(DesignStamp, ReadFromAFileWithoutLoadingIt) {
  ScratchFolder folder("design-stamp");
  Design d(sharedRegistry());
  fillDesign(d);
  const fs::path file = folder.path() / "d.kxdesign";
  ASSERT_TRUE(ok(saveDesign(d, file, SaveOptions{})));
  const DesignStamp read = ok(readDesignStamp(file));
  EXPECT_EQ(read.design, d.identifier);
  EXPECT_EQ(read.stamp, ok(stampOf(d)));

  FileJson manifest = entryJson(fileBytes(file), "manifest.json");
  manifest.erase("stamp");
  // The file now holds only a manifest, which is enough for readDesignStamp.
  writeFile(file, packageOf({{"manifest.json", dumped(manifest)}}));
  EXPECT_EQ(ok(readDesignStamp(file)).stamp, manifest["recipeHash"]);
  manifest.erase("recipeHash");
  writeFile(file, packageOf({{"manifest.json", dumped(manifest)}}));
  // With neither field present the stamp is empty text, not a refusal.
  EXPECT_EQ(ok(readDesignStamp(file)).stamp, "");
  // A design field that is not text makes the file count as not a design.
  manifest["design"] = 12;
  writeFile(file, packageOf({{"manifest.json", dumped(manifest)}}));
  expectRefusal(readDesignStamp(file), core::code::damaged, "d.kxdesign is not a Quorvane design");
  writeFile(file, {'n', 'o'});
  expectRefusal(readDesignStamp(file), core::code::damaged, "d.kxdesign is not a Quorvane design");
  expectRefusal(readDesignStamp(folder.path() / "gone.kxdesign"), core::code::cannotOpen, "gone.kxdesign cannot be read");
}

TEST(DesignStamp, ThumbnailsAreReadAsTheyWereGiven) {
  ScratchFolder folder("design-thumbnail");
  Design d(sharedRegistry());
  const fs::path file = folder.path() / "d.kxdesign";
  ASSERT_TRUE(ok(saveDesign(d, file, SaveOptions{})));
  // A design saved without a thumbnail reads back as empty bytes rather than as a refusal.
  EXPECT_EQ(ok(readThumbnail(file)), Bytes{});
  SaveOptions options;
  // The zero byte checks that the bytes come back whole.
  options.thumbnailPng = {0x89, 'P', 'N', 'G', 0, 1};
  ASSERT_TRUE(ok(saveDesign(d, file, options)));
  EXPECT_EQ(ok(readThumbnail(file)), options.thumbnailPng);
  // A package holding a thumbnail but no manifest is refused with code refused rather than
  // damaged.
  writeFile(file, packageOf({{"thumbnail.png", "png"}}));
  expectRefusal(readThumbnail(file), core::code::refused, "d.kxdesign is not a Quorvane design");
  const fs::path gone = folder.path() / "gone.kxdesign";
  expectRefusal(readThumbnail(gone), core::code::cannotOpen,
                "The file cannot be opened: " + gone.string() + " cannot be read.");
}

}  // namespace
}  // namespace torv::kest::model
