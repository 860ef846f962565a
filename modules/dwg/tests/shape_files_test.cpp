/*
 * Tests the reading of compiled shape files. parseShapeNames turns the index of a file built in
 * memory into a map from shape number to upper-cased name. findShapeFile looks for a file through
 * folders in the order given, and Database::resolveShapeNames uses both to fill in the missing
 * number or name of shape entities. It returns how many entities stayed unresolved.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "torv/dwg/database.hpp"
#include "torv/dwg/shape_files.hpp"
#include "torv/dwg/simple_entities.hpp"

namespace kdraw {
namespace {

// A compiled shape file: signature, 0x1A, first and last number, the index
// and the definitions (name, zero byte, two drawing-code bytes).
std::vector<std::uint8_t> shapeFileBytes(const std::string& signature,
                                         const std::vector<std::pair<std::uint16_t, std::string>>& shapes,
                                         std::uint16_t claimedCount) {
  // claimedCount is written as given, whatever shapes holds, so a test can make the index
  // overstate its entries; each definition length is the name plus three bytes for the zero and
  // the two drawing-code bytes.
  std::vector<std::uint8_t> out(signature.begin(), signature.end());
  out.push_back(0x1A);
  const auto put16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  put16(1);
  put16(200);
  put16(claimedCount);
  for (const auto& [number, name] : shapes) {
    put16(number);
    put16(static_cast<std::uint16_t>(name.size() + 3));
  }
  for (const auto& [number, name] : shapes) {
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    out.push_back(0x02);
    out.push_back(0);
  }
  return out;
}

const std::string kShapeSignature = "AutoCAD-86 shapes 1.0\r\n";

TEST(ShapeNames, ReadsTheIndexAndUpperCasesNames) {
  // Number 0 is dropped, the two entries for 7 keep the later name, and names come back
  // upper-cased.
  const auto bytes = shapeFileBytes(kShapeSignature, {{133, "box"}, {0, "skip"}, {7, "Dot"}, {7, "dot2"}}, 4);
  const auto names = parseShapeNames(bytes.data(), bytes.size());
  EXPECT_EQ(names, (std::map<std::int32_t, std::string>{{7, "DOT2"}, {133, "BOX"}}));
}

TEST(ShapeNames, TruncatedOrForeignFilesKeepWhatFits) {
  // The index claims more entries than the file holds: the index swallows
  // the definitions, so nothing fits after it.
  auto bytes = shapeFileBytes(kShapeSignature, {{133, "box"}, {134, "tri"}}, 2);
  // The definition "tri" takes six bytes, so cutting three leaves it incomplete and only BOX
  // remains.
  bytes.resize(bytes.size() - 3);  // the second definition is cut
  EXPECT_EQ(parseShapeNames(bytes.data(), bytes.size()), (std::map<std::int32_t, std::string>{{133, "BOX"}}));
  // Bigfont and unifont signatures give no names.
  const auto big = shapeFileBytes("AutoCAD-86 bigfont 1.0\r\n", {{133, "box"}}, 1);
  EXPECT_TRUE(parseShapeNames(big.data(), big.size()).empty());
  const auto uni = shapeFileBytes("AutoCAD-86 unifont 1.0\r\n", {{133, "box"}}, 1);
  EXPECT_TRUE(parseShapeNames(uni.data(), uni.size()).empty());
  // With sixty spaces after the signature, nothing parses.
  const auto late = shapeFileBytes(kShapeSignature + std::string(60, ' '), {{133, "box"}}, 1);
  EXPECT_TRUE(parseShapeNames(late.data(), late.size()).empty());
  // An index claiming 900 entries needs more bytes than the file holds.
  const auto overclaimed = shapeFileBytes(kShapeSignature, {{133, "box"}}, 900);
  EXPECT_TRUE(parseShapeNames(overclaimed.data(), overclaimed.size()).empty());
  EXPECT_TRUE(parseShapeNames(nullptr, 0).empty());
}

class ShapeFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture's own address names the folder, so fixtures in one process do not share it.
    root_ = std::filesystem::temp_directory_path() /
            ("torv_shape_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(root_ / "first");
    std::filesystem::create_directories(root_ / "second");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::filesystem::path> folders() const { return {root_ / "first", root_ / "second"}; }
  std::filesystem::path root_;
};

TEST_F(ShapeFolders, FindsTheFileInTheFoldersInOrder) {
  write(root_ / "second" / "Symbols.SHX", shapeFileBytes(kShapeSignature, {{133, "box"}}, 1));
  // Symbols.SHX is found both as "symbols" and from a Windows path: only the base name counts,
  // compared without regard to case, and the search reaches the second folder.
  EXPECT_EQ(findShapeFile("symbols", folders()), root_ / "second" / "Symbols.SHX");
  EXPECT_EQ(findShapeFile("C:\\fonts\\symbols", folders()), root_ / "second" / "Symbols.SHX");
  EXPECT_TRUE(findShapeFile("missing", folders()).empty());
  // A directory with a matching name is neither found nor read.
  std::filesystem::create_directories(root_ / "first" / "dir.shx");
  EXPECT_TRUE(findShapeFile("dir", {root_ / "first"}).empty());
  EXPECT_TRUE(readShapeNames(root_ / "first" / "dir.shx").empty());
  EXPECT_TRUE(findShapeFile("/dev/zero", folders()).empty());
}

TEST_F(ShapeFolders, DatabaseResolvesNamesAndNumbers) {
  write(root_ / "second" / "symbols.shx", shapeFileBytes(kShapeSignature, {{133, "box"}, {140, "ring"}}, 2));
  Database db;
  // The file is listed twice in different case; entities naming either spelling end up with the
  // first, "symbols".
  db.shapeFiles = {"symbols", "SYMBOLS"};
  auto byName = std::make_unique<ShapeEntity>();
  byName->name = "box";
  auto byNumber = std::make_unique<ShapeEntity>();
  byNumber->number = 140;
  byNumber->shapeFile = "SYMBOLS";
  auto neither = std::make_unique<ShapeEntity>();
  auto otherFile = std::make_unique<ShapeEntity>();
  otherFile->name = "box";
  otherFile->shapeFile = "absent";
  auto* first = static_cast<ShapeEntity*>(db.addModelSpaceEntity(std::move(byName)));
  auto* second = static_cast<ShapeEntity*>(db.addPaperSpaceEntity(std::move(byNumber)));
  db.addModelSpaceEntity(std::move(neither));
  db.addModelSpaceEntity(std::move(otherFile));
  // byName gets number 133 and the paper-space byNumber gets RING. neither, and otherFile whose
  // named file is absent although box exists in symbols, are the two counted unresolved.
  EXPECT_EQ(db.resolveShapeNames(folders()), 2u);
  EXPECT_EQ(first->number, 133);
  EXPECT_EQ(first->shapeFile, "symbols");
  EXPECT_EQ(second->name, "RING");
  EXPECT_EQ(second->shapeFile, "symbols");
}

TEST_F(ShapeFolders, NoFilesLeavesEveryShapeUnresolved) {
  Database db;
  auto shape = std::make_unique<ShapeEntity>();
  shape->name = "box";
  db.addModelSpaceEntity(std::move(shape));
  // With no file found, the one shape stays unresolved.
  EXPECT_EQ(db.resolveShapeNames(folders()), 1u);
}

}  // namespace
}  // namespace kdraw
