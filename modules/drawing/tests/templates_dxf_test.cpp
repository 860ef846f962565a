/*
 * Tests writeTemplates. It writes one template per standard sheet size into a folder and returns
 * their paths in a fixed order. Each template reopens with DrawingFile::open as a drawing with a
 * single sheet of the right size and orientation, carrying a title block. The fixture gives each
 * test a per-process temporary folder, emptied before and after the test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/title_blocks.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"

namespace torv::kest::drawing {
namespace {

namespace fs = std::filesystem;

class TemplatesDxf : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent test runs apart. Clearing the folder first stops files left
    // by an earlier run from being counted below.
    folder_ = fs::temp_directory_path() / ("quorvane-templates-dxf-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST_F(TemplatesDxf, EveryTemplateIsWrittenAndReadsBackWithItsSheet) {
  const auto written = writeTemplates(folder_);
  ASSERT_FALSE(core::isError(written)) << core::errorOf(written).message;
  struct Case {
    const char* file;
    const char* size;
    bool landscape;
  };
  // Only A4 and ANSI A are portrait. The file names say "ASME", while the sizes read back say
  // "ANSI".
  const Case cases[] = {{"ISO A4.dwt", "ISO A4", false},   {"ISO A3.dwt", "ISO A3", true},
                        {"ISO A2.dwt", "ISO A2", true},    {"ISO A1.dwt", "ISO A1", true},
                        {"ISO A0.dwt", "ISO A0", true},    {"ASME A.dwt", "ANSI A", false},
                        {"ASME B.dwt", "ANSI B", true},    {"ASME C.dwt", "ANSI C", true},
                        {"ASME D.dwt", "ANSI D", true},    {"ASME E.dwt", "ANSI E", true}};
  ASSERT_EQ(core::valueOf(written).size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.file);
    // The returned paths follow the table order exactly.
    EXPECT_EQ(core::valueOf(written)[i], folder_ / c.file);
    auto opened = DrawingFile::open(folder_ / c.file);
    ASSERT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
    const auto sheets = core::valueOf(opened).sheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].size, c.size);
    EXPECT_EQ(sheets[0].landscape, c.landscape);
    // A value from titleFields means the sheet carries a title block.
    EXPECT_TRUE(titleFields(core::valueOf(opened), "Sheet1").has_value());
  }
  // Nothing but the templates is left in the folder.
  EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {})), std::size(cases));
}

TEST_F(TemplatesDxf, TitleBlocksStandInTheFramesCornerReadFromTheFiles) {
  ASSERT_FALSE(core::isError(writeTemplates(folder_)));
  struct Case {
    const char* file;
    math::Vector2 at;
  };
  // These are the frames' inner lower-right corners: 420 - 10 and 10 for ISO A3, and 431.8 - 12.7
  // and 12.7 for ANSI B.
  const Case cases[] = {{"ISO A3.dwt", {410, 10}}, {"ASME B.dwt", {419.1, 12.7}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto opened = DrawingFile::open(folder_ / c.file);
    ASSERT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
    const engine::Layout* layout = core::valueOf(opened).drawing().layouts.findByName("Sheet1");
    ASSERT_NE(layout, nullptr);
    const engine::BlockReferenceEntity* block = detail::titleBlockOf(*layout);
    ASSERT_NE(block, nullptr);
    EXPECT_NEAR(block->insertion.x, c.at.x, 1e-9);
    EXPECT_NEAR(block->insertion.y, c.at.y, 1e-9);
  }
}

}  // namespace
}  // namespace torv::kest::drawing
