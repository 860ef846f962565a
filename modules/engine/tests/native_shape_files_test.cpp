/*
 * Tests the shapeFiles list of the native format against real files in a per-process temporary
 * folder. On load, only the string entries are kept, in order, and a shape entity's glyph, name
 * and file are resolved from a shapes file in the drawing's folder. On save, the list is written
 * only when it has entries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "torv/engine/drawing.hpp"
#include "torv/engine/native_file.hpp"
#include "torv/engine/shape.hpp"

namespace torv::engine {
namespace {

namespace fs = std::filesystem;

// Owns a temporary folder named by tag and process id. It is emptied on creation and removed on
// destruction, so parallel runs and leftovers from earlier runs do not clash.
class NativeShapesFolder {
 public:
  explicit NativeShapesFolder(const std::string& tag)
      : path_(fs::temp_directory_path() / ("native_shapes_" + tag + "_" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~NativeShapesFolder() { fs::remove_all(path_); }
  fs::path write(const char* name, const std::string& bytes) const {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before its path is returned.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return path_ / name;
  }

 private:
  fs::path path_;
};

// A shapes file holding one shape, number 1, named "BOX", one unit long.
std::string nativeShapesFont() {
  std::string s = "AutoCAD-86 shapes 1.0\r\n\x1A";
  // The definition holds embedded zero bytes, so it is built with an explicit length of 6.
  const std::string def("box\0\x10\0", 6);
  // Each of the five values is written as two bytes, low byte first; the last is the definition's
  // length.
  for (const unsigned v : {0u, 0u, 1u, 1u, static_cast<unsigned>(def.size())}) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
  }
  return s + def;
}

TEST(NativeShapeFiles, ListIsReadAsWrittenAndShapesResolveFromTheFilesFolder) {
  NativeShapesFolder folder("load");
  folder.write("sym.shx", nativeShapesFont());
  // Among the strings sits the number 3, which is dropped, while the duplicate sym and the empty
  // string are kept.
  const fs::path file = folder.write("in.kxcad", R"({"format": "skelmar", "shapeFiles": ["sym", 3, "sym", ""]})");
  Drawing d;
  // The shape starts with no file or name, only number 1, which is set before loading.
  auto* shape = static_cast<ShapeEntity*>(d.addEntity(std::make_unique<ShapeEntity>(math::Vector2{}, "", 2)));
  shape->number = 1;
  ASSERT_EQ(io::native::loadNative(d, file), "");
  EXPECT_EQ(d.shapeFiles, (std::vector<std::string>{"sym", "sym", ""}));
  ASSERT_TRUE(shape->glyph);
  EXPECT_EQ(shape->name, "BOX");
  EXPECT_EQ(shape->file, "sym");

  // Not an array: ignored.
  const fs::path odd = folder.write("odd.kxcad", R"({"format": "skelmar", "shapeFiles": "sym"})");
  Drawing other;
  ASSERT_EQ(io::native::loadNative(other, odd), "");
  EXPECT_TRUE(other.shapeFiles.empty());
}

TEST(NativeShapeFiles, ListIsWrittenOnlyWhenNotEmpty) {
  NativeShapesFolder folder("save");
  // Writes an empty output file before the first save.
  const fs::path out = folder.write("out.kxcad", "");
  Drawing d;
  ASSERT_EQ(io::native::saveNative(d, out), "");
  const auto read = [&] {
    std::ifstream in(out, std::ios::binary);
    return nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
  };
  EXPECT_FALSE(read().contains("shapeFiles"));
  // Duplicates and order are written as they stand.
  d.shapeFiles = {"b", "a", "b"};
  ASSERT_EQ(io::native::saveNative(d, out), "");
  EXPECT_EQ(read()["shapeFiles"], nlohmann::json::array({"b", "a", "b"}));
}

}  // namespace
}  // namespace torv::engine
