/*
 * Tests the top-level DWG readers. readDwgBytes must refuse some images, each with its message and
 * detected release and with the database untouched, and must read R2000 and R2004-family images.
 * extractPreviewImage is checked for its choice among preview entries and its bounds. readDwg is
 * checked on the path, the file size and the bytes, using files in a temporary folder that the
 * fixture creates and removes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawing_builder.hpp"
#include "dwg_file_builder.hpp"
#include "torv/dwg/database.hpp"
#include "torv/dwg/read_dwg.hpp"

namespace kdraw {
namespace {

namespace fs = std::filesystem;
using dwg::testing::Bytes;
using dwg::testing::PreviewEntry;

DwgReadResult readImage(const Bytes& image, Database& db) { return readDwgBytes(image.data(), image.size(), db); }

// A folder of its own for files the reader opens, removed afterwards.
class ReadDwgFiles : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes running at the same time in separate folders.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("quorvane-dwgread-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // The error_code overload reports failure instead of throwing, so cleanup never aborts a test.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path write(const std::string& name, const Bytes& bytes) {
    const fs::path path = folder_ / name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  fs::path folder_;
};

TEST(ReadDwgBytes, RefusedImages) {
  const std::string unsupported =
      "unsupported DWG version (decoder handles R2000 / R2004 / R2007 / R2010 / R2013 / R2018)";
  struct Case {
    Bytes image;
    const char* message;
    DwgVersion version;
  };
  // AC1014 and AC1009 are releases the reader knows but refuses, XX1015 is not recognised at all,
  // and AC1018 cut to 235 bytes is one short of the R2004 header, so it fails when loading
  // sections.
  const std::vector<Case> cases = {
      {Bytes{'A', 'C', '1', '0', '1'}, "empty or too-small buffer", DwgVersion::Unknown},
      {dwg::testing::fileStart("AC1015", 6), "R2000 section locators are invalid", DwgVersion::R2000},
      {dwg::testing::fileStart("AC1014", 300), unsupported.c_str(), DwgVersion::R14},
      {dwg::testing::fileStart("AC1009", 300), unsupported.c_str(), DwgVersion::R11R12},
      {dwg::testing::fileStart("XX1015", 300), unsupported.c_str(), DwgVersion::Unknown},
      {dwg::testing::fileStart("AC1018", 235), "could not load the object / handle sections", DwgVersion::R2004},
      {dwg::testing::fileStart("AC1021", 300), "could not decode the R2007 section directory", DwgVersion::R2007},
  };
  for (const Case& c : cases) {
    Database db;
    const DwgReadResult result = readImage(c.image, db);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.version, c.version);
    EXPECT_EQ(db.headerString("$ACADVER", ""), "AC1027");  // left as it was
  }
  Database db;
  // A null buffer is refused like a short one.
  const DwgReadResult none = readDwgBytes(nullptr, 0, db);
  EXPECT_EQ(none.message, "empty or too-small buffer");
  EXPECT_EQ(none.version, DwgVersion::Unknown);
}

TEST(ReadDwgBytes, R2000FileReachesTheBuildingStep) {
  const Bytes object = dwg::testing::plainObjectRecord(0x20, 42, DwgVersion::R2000);
  Database db;
  const DwgReadResult result = readImage(dwg::testing::r2000Drawing({{0x20, object}}, {{500, 0x1F3, "LAYOUT"}}), db);
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.version, DwgVersion::R2000);
  EXPECT_EQ(db.headerString("$ACADVER", ""), "AC1015");
}

TEST(ReadDwgBytes, R2004FamilyFetchesSectionsAndThePreview) {
  const Bytes png = {0x89, 'P', 'N', 'G', 1, 2, 3};
  // Type 3 comes first, yet the type 6 PNG is what must land in db.preview.
  const Bytes preview = dwg::testing::previewSection({{3, Bytes(12, 7)}, {6, png}});
  // All three releases share one builder; only the magic differs, and $ACADVER takes it unchanged.
  for (const char* magic : {"AC1018", "AC1024", "AC1032"}) {
    const DwgVersion version = versionFromMagic(magic, 6);
    std::vector<dwg::testing::MapEntry> map;
    const Bytes objects =
        dwg::testing::objectsSection({{0x20, dwg::testing::plainObjectRecord(0x20, 42, version)}}, map);
    dwg::testing::R2004FileBuilder builder;
    builder.magic = magic;
    const Bytes file = builder.build({{"AcDb:AcDbObjects", objects},
                                      {"AcDb:Handles", dwg::testing::objectMapSection(map)},
                                      {"AcDb:Preview", preview, false}});
    Database db;
    const DwgReadResult result = readImage(file, db);
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(db.headerString("$ACADVER", ""), magic);
    EXPECT_EQ(db.previewType, 6);
    EXPECT_EQ(db.preview, png);
  }

  dwg::testing::R2004FileBuilder withoutHandles;
  // "AcDb:handles" differs only in case from the name the reader needs, so the handles section
  // counts as missing.
  const Bytes file = withoutHandles.build({{"AcDb:AcDbObjects", Bytes(40, 1)}, {"AcDb:handles", Bytes(10, 2)}});
  Database db;
  const DwgReadResult result = readImage(file, db);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "could not load the object / handle sections");
  EXPECT_EQ(result.version, DwgVersion::R2004);
}

TEST(PreviewImage, PicksTheFirstBitmapOrPng) {
  struct Case {
    std::vector<PreviewEntry> entries;
    std::int32_t kind;
    Bytes image;
  };
  // The first entry of type 2 or 6 wins in section order, even with a PNG after it; type 1 alone
  // yields nothing and kind 0.
  const std::vector<Case> cases = {
      {{{3, Bytes(5, 1)}, {6, Bytes{1, 2, 3}}}, 6, Bytes{1, 2, 3}},
      {{{1, Bytes(80, 0)}, {2, Bytes{4, 5}}, {6, Bytes{6}}}, 2, Bytes{4, 5}},
      {{{1, Bytes(8, 0)}}, 0, Bytes{}},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows that kind is written even when no image is found.
    std::int32_t kind = -1;
    EXPECT_EQ(dwg::extractPreviewImage(dwg::testing::previewSection(c.entries), kind), c.image);
    EXPECT_EQ(kind, c.kind);
  }
}

TEST(PreviewImage, EntriesOutsideTheSectionAreSkipped) {
  // Entries follow 21 leading bytes and take 9 each: a type byte, a 4-byte start and a 4-byte
  // size, which gives the offsets patched below.
  Bytes section = dwg::testing::previewSection({{2, Bytes{1, 2}}, {6, Bytes{3, 4}}});
  dwg::testing::setLe32(section, 21 + 1 + 4, 1000);  // the bitmap's size reaches past the end
  std::int32_t kind = 0;
  // The entry whose size overruns is skipped and the later PNG still returned.
  EXPECT_EQ(dwg::extractPreviewImage(section, kind), Bytes({3, 4}));
  dwg::testing::setLe32(section, 21 + 9 + 1, 0x1000);  // the PNG now starts before the first entry's data
  EXPECT_TRUE(dwg::extractPreviewImage(section, kind).empty());
  // A failed search sets kind back to 0, although the previous call had set it.
  EXPECT_EQ(kind, 0);
  section[0] ^= 1;
  EXPECT_TRUE(dwg::extractPreviewImage(section, kind).empty());
  // Twenty bytes do not reach the first entry.
  EXPECT_TRUE(dwg::extractPreviewImage(Bytes(20, 0), kind).empty());
}

TEST_F(ReadDwgFiles, PathFailures) {
  Database db;
  const fs::path missing = folder_ / "missing.dwg";
  // A missing file, a directory and an endless device all fail at opening with the same message.
  EXPECT_EQ(readDwg(missing, db).message, "cannot open file: " + missing.string());
  EXPECT_EQ(readDwg(folder_, db).message, "cannot open file: " + folder_.string());
  EXPECT_EQ(readDwg("/dev/zero", db).message, "cannot open file: /dev/zero");

  const fs::path large = folder_ / "large.dwg";
  std::ofstream(large).close();
  // 0x20000001 is one byte past 512 MiB, just enough to trip the cap.
  fs::resize_file(large, 0x20000001);  // sparse: no space taken
  EXPECT_EQ(readDwg(large, db).message, "file exceeds the 512 MiB size cap");

  // An empty file opens and then fails like a short buffer.
  EXPECT_EQ(readDwg(write("empty.dwg", {}), db).message, "empty or too-small buffer");
  const DwgReadResult r2000 = readDwg(write("short.dwg", dwg::testing::fileStart("AC1015", 6)), db);
  EXPECT_EQ(r2000.message, "R2000 section locators are invalid");
  EXPECT_EQ(r2000.version, DwgVersion::R2000);
}

}  // namespace
}  // namespace kdraw
