/*
 * Tests for DrawingFile: building a drawing from sheet specs, adding sheets, opening files by
 * extension, and saving, covering both what is written and what is left behind in the folder. Each
 * file test works inside its own DrawingFileFolder, so a test's folder listing shows only the
 * files it made and the ones save left. Refusals are checked by both error code and exact message,
 * and the tests assert that a refused call adds no layout and writes no file.
 */
#include "torv/drawing/drawing_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "torv/core/error_codes.hpp"
#include "torv/engine/drawing.hpp"

namespace torv::kest::drawing {
namespace {

namespace fs = std::filesystem;

// A folder of its own per test, removed afterwards.
class DrawingFileFolder {
 public:
  // The name ends in a random number so that tests running at the same time get different folders.
  DrawingFileFolder() {
    path_ = fs::temp_directory_path() / ("torv_drawing_file_" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~DrawingFileFolder() {
    // remove_all takes an error_code here, so a folder that cannot be removed fails quietly
    // instead of throwing from the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  [[nodiscard]] const fs::path& path() const { return path_; }
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path_)) found.push_back(entry.path().filename().string());
    // The names are sorted so that tests can compare them with a fixed list, whatever order the
    // directory is read in.
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  fs::path path_;
};

// Checks both the code and the exact wording, so a changed message fails the test as surely as a
// changed code.
void expectDrawingFileError(const core::Error& error, int code, const std::string& message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
}

TEST(DrawingFile, CreateMakesNumberedSheetsFirstActive) {
  // An empty name asks for a numbered name: the two specs become Sheet1 and Sheet2, with tab
  // orders 1 and 2.
  auto made = DrawingFile::create(Standard::asme, {{"", "ANSI B", true}, {"", "ANSI C", false}});
  ASSERT_FALSE(core::isError(made));
  const auto& drawing = std::get<DrawingFile>(made).drawing();
  EXPECT_EQ(drawing.layouts.currentName, "Sheet1");
  EXPECT_EQ(drawing.layouts.findByName("Sheet1")->tabOrder, 1);
  EXPECT_EQ(drawing.layouts.findByName("Sheet2")->tabOrder, 2);
  EXPECT_EQ(drawing.intVariable("TILEMODE"), 0);
  EXPECT_EQ(drawing.intVariable("MEASUREMENT"), 1);
  EXPECT_EQ(drawing.intVariable("INSUNITS"), 4);
  EXPECT_EQ(drawing.intVariable("PSLTSCALE"), 1);
  const auto sheets = std::get<DrawingFile>(made).sheets();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].size, "ANSI B");
  EXPECT_EQ(sheets[1].size, "ANSI C");
  EXPECT_EQ(std::get<DrawingFile>(made).standard(), Standard::asme);
}

TEST(DrawingFile, CreateRefusalsMakeNothing) {
  // The second case names a sheet "sheet2", and the unnamed one would be numbered Sheet2, so the
  // clash is expected whatever the case of the letters.
  const struct { std::vector<SheetSpec> specs; const char* says; } cases[] = {
      {{}, "a drawing has one sheet or more"},
      {{{"sheet2", "A4", false}, {"", "A3", false}}, "the drawing has a sheet called \"Sheet2\" already"},
      {{{"Front", "A4", false}, {"", "B5", false}}, "\"B5\" is not a sheet size (A0-A4, ANSI A-E, or W x H in mm)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    auto made = DrawingFile::create(Standard::iso, c.specs);
    ASSERT_TRUE(core::isError(made));
    expectDrawingFileError(core::errorOf(made), core::code::refused, c.says);
  }
}

// The new sheet's number comes from the highest tab order (5), not from the count of layouts (2),
// so it is Sheet6 with tab order 6.
TEST(DrawingFile, AddSheetFollowsTheHighestTabOrder) {
  DrawingFile file;
  file.drawing().layouts.add("One")->tabOrder = 1;
  file.drawing().layouts.add("Five")->tabOrder = 5;
  ASSERT_FALSE(core::isError(file.addSheet({"", "A4", false})));
  const auto* added = file.drawing().layouts.findByName("Sheet6");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->tabOrder, 6);
  // A default-constructed DrawingFile reports its sheets under the ISO standard.
  EXPECT_EQ(file.sheets().back().standard, Standard::iso);

  // A refused addSheet must leave the layout count as it was.
  const auto before = file.drawing().layouts.records.size();
  auto refused = file.addSheet({"SHEET6", "A4", false});
  ASSERT_TRUE(core::isError(refused));
  expectDrawingFileError(core::errorOf(refused), core::code::refused,
                         "the drawing has a sheet called \"SHEET6\" already");
  EXPECT_EQ(file.drawing().layouts.records.size(), before);
}

TEST(DrawingFile, OpenRefusesMissingPathsAndOtherKinds) {
  DrawingFileFolder folder;
  const fs::path missing = folder.path() / "absent.dxf";
  auto notThere = DrawingFile::open(missing);
  ASSERT_TRUE(core::isError(notThere));
  // The message quotes the whole path, not just the file name.
  expectDrawingFileError(core::errorOf(notThere), core::code::cannotFind, missing.string() + " cannot be found");

  // The upper-case extension shows that the kind is judged by the extension itself, not by how it
  // is spelled.
  const fs::path notes = folder.path() / "notes.TXT";
  std::ofstream(notes) << "hello";
  auto other = DrawingFile::open(notes);
  ASSERT_TRUE(core::isError(other));
  expectDrawingFileError(core::errorOf(other), core::code::refused,
                         "notes.TXT: a drawing is a .dwg, .dxf, .dwt or .kxcad file");
}

TEST(DrawingFile, DxfWithoutLayoutsGetsTheDefaultOnes) {
  DrawingFileFolder folder;
  // The upper-case ".DXF" is accepted. The file has only an empty ENTITIES section, so opening it
  // supplies Layout1 (current) and Layout2.
  const fs::path path = folder.path() / "bare.DXF";
  std::ofstream(path) << "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
  auto opened = DrawingFile::open(path);
  ASSERT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
  const auto& layouts = std::get<DrawingFile>(opened).drawing().layouts;
  EXPECT_EQ(layouts.currentName, "Layout1");
  EXPECT_NE(layouts.findByName("Layout2"), nullptr);
}

TEST(DrawingFile, SaveRefusesOtherKindsWritingNothing) {
  DrawingFileFolder folder;
  const DrawingFile file;
  auto saved = file.save(folder.path() / "plan.pdf");
  ASSERT_TRUE(core::isError(saved));
  expectDrawingFileError(core::errorOf(saved), core::code::refused,
                         "plan.pdf: a drawing is saved as .dwg, .dxf, .dwt or .kxcad");
  // A refused kind writes nothing, not even a temporary file.
  EXPECT_TRUE(folder.names().empty());
}

TEST(DrawingFile, NativeSaveLeavesOnlyTheTargetAndUserFiles) {
  DrawingFileFolder folder;
  auto made = DrawingFile::create(Standard::asme, {{"Front", "ANSI B", true}, {"", "A4", false}});
  ASSERT_FALSE(core::isError(made));
  const fs::path target = folder.path() / "Plan.KXCAD";
  std::ofstream(target) << "old";
  // A file of the user's under the neighbour's name stays untouched.
  std::ofstream(folder.path() / "Plan.part.KXCAD") << "mine";
  auto saved = std::get<DrawingFile>(made).save(target);
  ASSERT_FALSE(core::isError(saved)) << core::errorOf(saved).message;
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"Plan.KXCAD", "Plan.part.KXCAD"}));
  std::ifstream mine(folder.path() / "Plan.part.KXCAD");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "mine");

  // The native file does not carry layouts yet, so only the read itself is
  // checked here.
  auto opened = DrawingFile::open(target);
  EXPECT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
}

// A default DrawingFile cannot be written as .dwg. The test expects the old target to keep its
// content and no other file to remain.
TEST(DrawingFile, FailedSaveRemovesItsNeighbourAndKeepsTheTarget) {
  DrawingFileFolder folder;
  const DrawingFile file;
  const fs::path target = folder.path() / "Plan.dwg";
  std::ofstream(target) << "old";
  auto saved = file.save(target);
  ASSERT_TRUE(core::isError(saved));
  expectDrawingFileError(core::errorOf(saved), core::code::refused, "Plan.dwg: it could not be written");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"Plan.dwg"}));
  std::ifstream kept(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
}

TEST(DrawingFile, DxfSaveLeavesOnlyTheTargetAndReadsBack) {
  auto made = DrawingFile::create(Standard::iso, {{"", "A3", true}});
  ASSERT_FALSE(core::isError(made));
  // The extension checks are run with an upper-case .DXF and with a template .dwt, in a fresh
  // folder each time.
  for (const char* name : {"Plan.DXF", "Plan.dwt"}) {
    SCOPED_TRACE(name);
    DrawingFileFolder folder;
    const fs::path target = folder.path() / name;
    std::ofstream(target) << "old";
    auto saved = std::get<DrawingFile>(made).save(target);
    ASSERT_FALSE(core::isError(saved)) << core::errorOf(saved).message;
    EXPECT_EQ(folder.names(), std::vector<std::string>{name});
    auto opened = DrawingFile::open(target);
    ASSERT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
    const auto sheets = std::get<DrawingFile>(opened).sheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "Sheet1");
    // The size was given as "A3" and reads back as "ISO A3".
    EXPECT_EQ(sheets[0].size, "ISO A3");
    EXPECT_TRUE(sheets[0].landscape);
  }
}

}  // namespace
}  // namespace torv::kest::drawing
