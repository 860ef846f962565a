/*
 * Tests saving a DrawingFile as DXF and opening it again. A fixture gives each test its own folder
 * under the system temp directory and lists or reads the files in it. The first test saves a
 * drawing with two sheets, title blocks, a view and a dimension. It checks that the structure
 * checker finds no problem and that sheets, titles, views and dimension text read back the same.
 * The second test checks that 3D entities are kept, and that a save which would lose a solid is
 * refused and leaves the old file as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "../../engine/tests/dxf_structure_checker.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/drawing/dimensions.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/title_blocks.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/face3d.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/light.hpp"
#include "torv/engine/solid3d.hpp"
#include "view_dimensions_fixture.hpp"

namespace torv::kest::drawing {
namespace {

namespace fs = std::filesystem;

class DrawingFileDxf : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random number in the folder name keeps separate test runs from sharing a folder.
    folder_ = fs::temp_directory_path() / ("torv_drawing_dxf_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // Removal errors go to an ignored error_code, so a folder that cannot be removed does not
    // throw during teardown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Returns the file names in the folder, sorted, so a test can compare the whole listing with an
  // exact vector.
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }

  static std::string textOf(const fs::path& path) {
    // Reads in binary, so the bytes come back exactly as written.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Two sheets with frames and title blocks, the block's front view on the
  // first and a dimension across it.
  static DrawingFile fullDrawing() {
    DrawingFile file = testing::viewDimsDrawing();
    EXPECT_FALSE(core::isError(addDimension(file, testing::viewDimsAcross())));
    EXPECT_FALSE(core::isError(file.addSheet({"Details", "A4", false})));
    addMissingTitleBlocks(file);
    EXPECT_FALSE(core::isError(setTitleField(file, "Sheet1", "TITLE", "Bracket")));
    EXPECT_FALSE(core::isError(setTitleField(file, "Details", "TITLE", "Bracket details")));
    return file;
  }

  fs::path folder_;
};

TEST_F(DrawingFileDxf, SavedFilesOpenWithTheSameSheetsViewsAndTitles) {
  const DrawingFile file = fullDrawing();
  // An upper-case .DXF name and a .dwt template name both come out as DXF that the checker
  // accepts.
  for (const char* name : {"Plan.DXF", "Plan.dwt"}) {
    SCOPED_TRACE(name);
    const fs::path target = folder_ / name;
    // A file already at the target shows that saving replaces it.
    std::ofstream(target) << "old";
    const auto saved = file.save(target);
    ASSERT_FALSE(core::isError(saved)) << core::errorOf(saved).message;
    // The neighbour is gone and the target replaced.
    EXPECT_EQ(names(), std::vector<std::string>{name});
    // The checker is given the six sections the file should hold, and it returns no problems.
    EXPECT_EQ(io::dxf::testing::dxfStructureProblems(
                  textOf(target), {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}),
              std::vector<std::string>{});

    auto opened = DrawingFile::open(target);
    ASSERT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
    const DrawingFile& read = core::valueOf(opened);
    const auto sheets = file.sheets();
    const auto readSheets = read.sheets();
    ASSERT_EQ(readSheets.size(), sheets.size());
    // Each sheet is compared field by field, sizes to within 1e-9, and its title fields must match
    // the saved file's.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      EXPECT_EQ(readSheets[i].name, sheets[i].name);
      EXPECT_EQ(readSheets[i].size, sheets[i].size);
      EXPECT_NEAR(readSheets[i].width, sheets[i].width, 1e-9);
      EXPECT_NEAR(readSheets[i].height, sheets[i].height, 1e-9);
      EXPECT_EQ(readSheets[i].landscape, sheets[i].landscape);
      EXPECT_EQ(readSheets[i].standard, sheets[i].standard);
      EXPECT_EQ(titleFields(read, sheets[i].name), titleFields(file, sheets[i].name));
    }
    EXPECT_EQ(titleFields(read, "Sheet1")->at("TITLE"), "Bracket");

    const auto views = viewsOf(file);
    const auto readViews = viewsOf(read);
    // Exactly the one front view comes back, with the same definition and position.
    ASSERT_EQ(readViews.size(), 1u);
    ASSERT_EQ(readViews.size(), views.size());
    EXPECT_EQ(readViews[0].name, views[0].name);
    EXPECT_EQ(readViews[0].sheet, views[0].sheet);
    EXPECT_EQ(readViews[0].definition, views[0].definition);
    EXPECT_NEAR(readViews[0].position.x, views[0].position.x, 1e-9);
    EXPECT_NEAR(readViews[0].position.y, views[0].position.y, 1e-9);

    const auto dimensions = dimensionsOf(read);
    ASSERT_EQ(dimensions.size(), 1u);
    EXPECT_EQ(dimensions[0].text, dimensionsOf(file)[0].text);
    // Removing the target empties the folder for the next name, so names() again sees only one
    // file.
    fs::remove(target);
  }
}

// The 3D kinds are written too; a solid whose ACIS data cannot be made
// would be lost, so that save fails and leaves the target as it was.
TEST_F(DrawingFileDxf, ThreeDimensionalKindsAreKeptOrTheSaveFails) {
  auto made = DrawingFile::create(Standard::iso, {{"", "A3", true}});
  ASSERT_FALSE(core::isError(made));
  DrawingFile& file = core::valueOf(made);
  // The Face3D goes into the model; the light goes straight onto the Sheet1 layout with a handle
  // taken from the drawing.
  file.drawing().addEntity(std::make_unique<engine::Face3DEntity>(math::Vector3{0, 0, 0}, math::Vector3{1, 0, 0},
                                                                   math::Vector3{1, 1, 0}, math::Vector3{1, 1, 0}));
  auto light = std::make_unique<engine::LightEntity>();
  light->handle = file.drawing().nextHandle();
  file.drawing().layouts.findByName("Sheet1")->add(std::move(light));
  const fs::path target = folder_ / "Plan.dxf";
  ASSERT_FALSE(core::isError(file.save(target)));
  auto opened = DrawingFile::open(target);
  ASSERT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
  const engine::Drawing& read = core::valueOf(opened).drawing();
  // After reopening, the model holds only the face, and the sheet still holds a light.
  ASSERT_EQ(read.entities().size(), 1u);
  EXPECT_EQ(read.entities().front()->type(), engine::EntityType::Face3D);
  const auto& sheetEntities = read.layouts.findByName("Sheet1")->entities();
  EXPECT_TRUE(std::any_of(sheetEntities.begin(), sheetEntities.end(),
                          [](const auto& e) { return e->type() == engine::EntityType::Light; }));

  auto solid = std::make_unique<engine::Solid3DEntity>();
  // The solid's ACIS text is no model, so no ACIS data can be written for it.
  solid->sat = {"not an ACIS model"};
  file.drawing().addEntity(std::move(solid));
  // The target holds "old" again, so the checks below show that the failed save left it untouched.
  std::ofstream(target) << "old";
  const auto saved = file.save(target);
  ASSERT_TRUE(core::isError(saved));
  EXPECT_EQ(core::errorOf(saved).code, core::code::refused);
  EXPECT_EQ(core::errorOf(saved).message,
            "Plan.dxf: 1 of its 3D solids cannot be written as DXF (no ACIS data could be made); save it as .kxcad "
            "to keep them");
  // Only the target remains in the folder, and its text is unchanged.
  EXPECT_EQ(names(), std::vector<std::string>{"Plan.dxf"});
  EXPECT_EQ(textOf(target), "old");
}

}  // namespace
}  // namespace torv::kest::drawing
