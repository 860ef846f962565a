#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "pdf_tools.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/pdf.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::drawing {
namespace {

namespace fs = std::filesystem;

class BaseViewsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("torv_base_views_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
    auto block = geom::makeBox(geom::Frame{}, 100, 50, 20);
    auto hole = geom::makeCylinder(geom::Frame{{50, 0, 10}, {0, 1, 0}, {1, 0, 0}}, 5, 50);
    auto cut = geom::subtract(core::valueOf(block), {core::valueOf(hole)}, {});
    (void)design_.addBody(design_.root, core::valueOf(cut).body, "Block");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The block's front view and, on the second sheet, a section taken from
  // it whose curves stand in as those of a top view.
  DrawingFile placedDrawing() {
    auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A3", false}, {"Sheet2", "A3", false}});
    DrawingFile file = std::move(std::get<DrawingFile>(made));
    auto front = computeView(design_, ViewDefinition{});
    EXPECT_FALSE(core::isError(placeView(file, "Sheet1", "Front", {}, std::move(core::valueOf(front)), {150, 150},
                                         ViewLink{"block.kxd", "d1", 0, "", "", "", "s1"})));
    ViewDefinition top;
    top.toEye = {0, 0, 1};
    top.up = {0, 1, 0};
    auto curves = computeView(design_, top);
    ViewDefinition section = top;
    section.kind = "section";
    section.parent = "Front";
    section.section = SectionCut{"A", {{-10, 25, 10}, {110, 25, 10}}, {0, -1, 0}, {0, 0, -1}, true, {}, {}};
    EXPECT_FALSE(core::isError(
        placeView(file, "Sheet2", "Section A", section, std::move(core::valueOf(curves)), {150, 120}, {})));
    return file;
  }

  model::FeatureRegistry registry_;
  model::Design design_{registry_};
  fs::path folder_;
};

TEST_F(BaseViewsFiles, SavedDrawingsListTheSameViews) {
  DrawingFile file = placedDrawing();
  const auto placed = viewsOf(file);
  ASSERT_EQ(placed.size(), 2u);
  for (const char* name : {"views.kxcad", "views.dxf"}) {
    const auto saved = file.save(folder_ / name);
    ASSERT_FALSE(core::isError(saved)) << name << ": " << core::errorOf(saved).message;
    auto opened = DrawingFile::open(folder_ / name);
    ASSERT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
    const auto read = viewsOf(core::valueOf(opened));
    ASSERT_EQ(read.size(), placed.size()) << name;
    for (std::size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].name, placed[i].name) << name;
      EXPECT_EQ(read[i].sheet, placed[i].sheet) << name;
      EXPECT_EQ(read[i].definition, placed[i].definition) << name;
      EXPECT_EQ(read[i].link.stamp, placed[i].link.stamp) << name;
      EXPECT_NEAR(read[i].position.x, placed[i].position.x, 1e-9) << name;
      EXPECT_FALSE(read[i].bounds.isEmpty()) << name;
    }
  }
}

TEST_F(BaseViewsFiles, PdfOfTheViewsPassesTheCheckerAndHoldsTheCaption) {
  if (!testing::pdfToolPresent("qpdf") || !testing::pdfToolPresent("pdftotext")) {
    GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  }
  DrawingFile file = placedDrawing();
  const fs::path pdf = folder_ / "views.pdf";
  ASSERT_FALSE(core::isError(exportPdf(file, pdf, {})));
  const std::string quoted = "'" + pdf.string() + "'";
  EXPECT_NE(testing::commandOutput("qpdf --check " + quoted).find("No syntax or stream encoding errors found"),
            std::string::npos);
  EXPECT_NE(testing::commandOutput("pdftotext " + quoted + " -").find("A-A"), std::string::npos);
}

}  // namespace
}  // namespace torv::kest::drawing
