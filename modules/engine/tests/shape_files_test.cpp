/*
 * Tests for finding shape files on disk and resolving shape entities against them. The ShxSearch
 * tests check how findShxFile matches a name and the order of folders shxSearchFolders builds from
 * environment variables. The ShapeFiles tests check ShapeEntity::resolve, the process-wide cache
 * behind loadShapeFile, and Drawing::resolveShapes across model space, a layout and a block. The
 * helpers work together as follows: ShapeFilesEnvGuard scopes an environment variable,
 * ShapeFilesFolder gives each test a temporary folder of its own, and shapeFilesFont writes a
 * small shapes file in bytes for the folders to hold.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "torv/engine/block.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/shape.hpp"
#include "torv/engine/shape_files.hpp"
#include "torv/engine/shx_font.hpp"
#include "torv/io/dwg/shx_search.hpp"

namespace torv::engine {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and restores it after.
class ShapeFilesEnvGuard {
 public:
  // The old value is read before set() runs. If the variable was absent, old_ stays empty and the
  // destructor removes the variable again instead of leaving it set to an empty text.
  ShapeFilesEnvGuard(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  ~ShapeFilesEnvGuard() { set(old_); }

 private:
  void set(const std::optional<std::string>& value) {
    // An overwrite flag of 1 replaces any value already present; an empty optional removes the
    // variable.
    if (value) ::setenv(name_, value->c_str(), 1);
    else ::unsetenv(name_);
  }
  // Only the pointer is kept, so the name must outlive the guard; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// A fresh folder per test: the shape-file cache lives for the process, so
// every test needs folder texts of its own.
class ShapeFilesFolder {
 public:
  // The tag and the process id keep tests and parallel runs apart. remove_all first clears
  // anything left by an earlier run that did not reach the destructor.
  explicit ShapeFilesFolder(const std::string& tag)
      : root_(fs::temp_directory_path() / ("torv_shape_files_" + tag + "_" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~ShapeFilesFolder() { fs::remove_all(root_); }
  const fs::path& root() const { return root_; }
  // Parent folders are created so that a nested path like "b/txt.SHX" works. Binary mode writes
  // NUL, CR/LF and 0x1A bytes exactly; the temporary stream is closed when the statement ends,
  // before the path is returned.
  fs::path write(const fs::path& relative, const std::string& bytes) const {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path folder(const fs::path& relative) const {
    fs::create_directories(root_ / relative);
    return root_ / relative;
  }

 private:
  fs::path root_;
};

// Little-endian: 0x0102 becomes the bytes 0x02, 0x01. The high byte is not masked, so callers pass
// values below 0x10000.
void shapeFilesPut16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

// A shapes file whose shape n (from 1) is named names[n - 1] and draws n
// units to the right; the font is 6 units tall.
std::string shapeFilesFont(const std::vector<std::string>& names, const char* kind = "shapes") {
  // Definition 0 carries the font's name and information. The explicit length 7 keeps the bytes 6
  // and 2 after the embedded NUL, which a plain literal would cut off at "font".
  std::vector<std::string> defs{std::string("font\0\6\2", 7)};
  for (std::size_t i = 0; i < names.size(); ++i)
    defs.push_back(names[i] + '\0' + static_cast<char>(0x10 * (i + 1)) + '\0');
  // The kind word goes into the signature, so passing "bigfont" yields a file of another kind with
  // the same body.
  std::string s = std::string("AutoCAD-86 ") + kind + " 1.0\r\n\x1A";
  shapeFilesPut16(s, 0);
  shapeFilesPut16(s, 0);
  // Two zero words, then the count of definitions including definition 0.
  shapeFilesPut16(s, static_cast<unsigned>(defs.size()));
  // The index holds a number and a byte length per definition. Numbering from 0 makes names[k]
  // shape k+1.
  for (std::size_t i = 0; i < defs.size(); ++i) {
    shapeFilesPut16(s, static_cast<unsigned>(i));
    shapeFilesPut16(s, static_cast<unsigned>(defs[i].size()));
  }
  for (const auto& d : defs) s += d;
  return s;
}

TEST(ShxSearch, FindsFilesByLowerCaseNameAndTakesGivenPaths) {
  ShapeFilesFolder place("find");
  // TORV_SHX_PATH is removed for the duration of the test and restored afterwards.
  ShapeFilesEnvGuard shxPath("TORV_SHX_PATH", std::nullopt);
  const fs::path a = place.folder("a");
  const fs::path b = place.folder("b");
  const fs::path txt = place.write("b/txt.SHX", "x");
  const fs::path romans = place.write("a/Romans.shx", "x");
  // A decoy whose name only begins like txt.shx, and a folder bearing a font's name: neither may
  // be taken.
  place.write("a/txt.shx.shx", "x");
  place.folder("a/gdt.shx");
  const fs::path elsewhere = place.write("c/x.shx", "x");
  const std::vector<fs::path> folders{a, b};
  // The lookup is case-insensitive and appends .shx. Folder a comes first but holds only the
  // decoy, so the file in b is returned.
  EXPECT_EQ(io::dwg::findShxFile("TXT", folders), txt);
  // A given extension, in any case, is not appended a second time.
  EXPECT_EQ(io::dwg::findShxFile("romans.SHX", folders), romans);
  // An existing full path is returned as it is, even outside the listed folders.
  EXPECT_EQ(io::dwg::findShxFile(elsewhere.string(), folders), elsewhere);
  // When the given path does not exist, its file name alone is searched for in the folders.
  EXPECT_EQ(io::dwg::findShxFile((place.root() / "gone" / "ROMANS").string(), folders), romans);
  EXPECT_EQ(io::dwg::findShxFile("gdt", folders), fs::path());  // a folder is no font
  EXPECT_EQ(io::dwg::findShxFile("", folders), fs::path());
}

TEST(ShxSearch, FoldersInOrderFromTheEnvironment) {
  ShapeFilesFolder place("folders");
  // The per-user fonts folder under the data home, expected first in the list.
  const fs::path user = place.folder("data/Ardentix/Skelmar/Fonts");
  const fs::path a = place.folder("a");
  const fs::path b = place.folder("b");
  const fs::path file = place.write("file", "x");
  // Release folders, listed later in descending name order. The one whose name differs only in
  // case is left out, as is the release made below that has no Fonts folder.
  for (const char* release : {"Dravix 2023", "Dravix 2024", "Dravix LT 2024", "dravix 2024", "Dravix"})
    place.folder(fs::path("data/Velmora") / release / "Fonts");
  place.folder("data/Velmora/Dravix 2025");  // without Fonts
  const std::string data = (place.root() / "data").string();
  // Both variables name the same data folder, yet each folder appears once in the expected list.
  ShapeFilesEnvGuard home("XDG_DATA_HOME", data);
  ShapeFilesEnvGuard dirs("XDG_DATA_DIRS", data + ":/usr/share");
  // The empty entry, the plain file and the missing folder are all dropped; a and b keep their
  // given order after the user folder.
  ShapeFilesEnvGuard shxPath("TORV_SHX_PATH", a.string() + ";;" + b.string() + ";" + file.string() + ";" +
                                                  (place.root() / "missing").string() + ";");
  const fs::path velmora = place.root() / "data/Velmora";
  const std::vector<fs::path> expected{user,
                                       a,
                                       b,
                                       velmora / "Dravix LT 2024/Fonts",
                                       velmora / "Dravix 2024/Fonts",
                                       velmora / "Dravix 2023/Fonts",
                                       velmora / "Dravix/Fonts"};
  EXPECT_EQ(io::dwg::shxSearchFolders(), expected);
}

TEST(ShapeFiles, EntitiesResolveFromTheirFileThenTheListedOnes) {
  ShapeFilesFolder place("resolve");
  place.write("sym.shx", shapeFilesFont({"box", "star"}));
  place.write("other.shx", shapeFilesFont({"Dot", "circle"}));
  const std::vector<fs::path> folders{place.root()};
  // The empty entry in the listed files is passed over rather than failing the lookup.
  const std::vector<std::string> listed{"other", "", "sym"};

  // sym has no CIRCLE, so the listed files are tried. In other, "circle" is shape 2, and the name
  // matches in any case. The entity takes number 2, file "other", height 6 from definition 0, and
  // a glyph ending at (2, 0) from the byte 0x20.
  ShapeEntity byName({0, 0}, "CIRCLE", 1);
  byName.file = "sym";
  ASSERT_TRUE(byName.resolve(listed, folders));
  EXPECT_EQ(byName.number, 2);
  EXPECT_EQ(byName.file, "other");
  EXPECT_EQ(byName.unitHeight, 6);
  ASSERT_TRUE(byName.glyph);
  ASSERT_EQ(byName.glyph->size(), 1u);
  EXPECT_EQ(byName.glyph->front().back(), (math::Vector2{2, 0}));

  // With an empty name and number 2, the name is filled in from sym, in upper case.
  ShapeEntity byNumber({0, 0}, "", 1);
  byNumber.number = 2;
  byNumber.file = "sym";
  ASSERT_TRUE(byNumber.resolve({}, folders));
  EXPECT_EQ(byNumber.name, "STAR");

  // Neither the name nor number 7 exists anywhere, so resolve returns false and leaves number,
  // file and glyph as they were.
  ShapeEntity missing({0, 0}, "nothing", 1);
  missing.number = 7;
  missing.file = "sym";
  EXPECT_FALSE(missing.resolve(listed, folders));
  EXPECT_EQ(missing.number, 7);
  EXPECT_EQ(missing.file, "sym");
  EXPECT_FALSE(missing.glyph);
}

TEST(ShapeFiles, MissesAndOtherFontKindsAreRemembered) {
  ShapeFilesFolder place("misses");
  const std::vector<fs::path> folders{place.root()};
  // The miss is cached under the name and the folder list, so writing the file afterwards does not
  // change the answer.
  EXPECT_FALSE(loadShapeFile("late", folders));
  place.write("late.shx", shapeFilesFont({"a"}));
  EXPECT_FALSE(loadShapeFile("late", folders));  // the miss stands
  // The same folder listed twice is a different cache key, so this call reads the file now
  // present.
  EXPECT_TRUE(loadShapeFile("late", {place.root(), place.root()}));  // another key

  place.write("big.shx", shapeFilesFont({"a"}, "bigfont"));
  // A bigfont file is not taken as a shapes file.
  EXPECT_FALSE(loadShapeFile("big", folders));
  const auto once = loadShapeFile("late.shx", folders);
  // A second load with the same key compares equal to the first.
  EXPECT_EQ(loadShapeFile("late.shx", folders), once);
}

TEST(ShapeFiles, DrawingResolvesModelLayoutsAndBlocksAndCountsTheRest) {
  ShapeFilesFolder place("drawing");
  place.write("sym.shx", shapeFilesFont({"box"}));
  Drawing drawing;
  // Entities carry no file, so resolution relies on the drawing's listed shape files.
  drawing.shapeFiles = {"sym"};
  const auto shape = [](const char* name, int number) {
    auto s = std::make_unique<ShapeEntity>(math::Vector2{}, name, 1);
    s->number = number;
    return s;
  };
  Entity* model = drawing.addEntity(shape("box", 0));
  drawing.addEntity(shape("", 0));  // neither name nor number: never resolved
  // ensureLayouts is needed so that layouts.records holds an entry for begin() to return.
  drawing.ensureLayouts();
  Entity* paper = drawing.layouts.records.begin()->second->add(shape("", 1));
  Entity* inBlock = drawing.blocks.add("B")->addEntity(shape("BOX", 0));
  // The return value counts the entities left unresolved: here only the one with neither name nor
  // number. The model-space shape resolves by name, the layout shape by number 1, and the block
  // shape by an upper-case name.
  EXPECT_EQ(drawing.resolveShapes({place.root()}), 1);
  for (Entity* e : {model, paper, inBlock}) {
    const auto& s = static_cast<const ShapeEntity&>(*e);
    EXPECT_TRUE(s.glyph);
    EXPECT_EQ(s.file, "sym");
    EXPECT_EQ(s.number, 1);
  }
}

}  // namespace
}  // namespace torv::engine
