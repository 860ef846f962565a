/*
 * Renders a drawing with a section view to PDF and checks its pixels: the cut face carries ink and
 * the hole through it does not. A block with a through hole is drawn as a top view. sectionFrom
 * derives a section along a line across that view, and placeBeside positions the new view. The PDF
 * is rasterised in grey with pdftoppm at 101.6 dpi, four pixels to the millimetre, and pixels are
 * sampled around sheet points. The test is skipped when pdftoppm is absent.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <random>

#include "pdf_tools.hpp"
#include "torv/drawing/derived_views.hpp"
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

using math::Vector2;

// A 100 × 50 × 20 block with a Ø10 hole through it along y at x 50, z 10.
geom::Body derivedHoledBlock() {
  auto block = geom::makeBox(geom::Frame{}, 100, 50, 20);
  // The cylinder has radius 5 and runs 50 along +y from y 0, through the block's whole 50 depth.
  auto hole = geom::makeCylinder(geom::Frame{{50, 0, 10}, {0, 1, 0}, {1, 0, 0}}, 5, 50);
  // valueOf on each step assumes the box, cylinder and subtraction all succeed.
  return core::valueOf(geom::subtract(core::valueOf(block), {core::valueOf(hole)}, {})).body;
}

TEST(DerivedSectionPdf, TheCutFaceIsHatchedAndTheHoleIsNot) {
  model::FeatureRegistry registry;
  model::Design design{registry};
  ASSERT_FALSE(core::isError(design.addBody(design.root, derivedHoledBlock(), "Block")));
  auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A3", true}});
  ASSERT_FALSE(core::isError(made));
  DrawingFile file = std::move(std::get<DrawingFile>(made));

  ViewDefinition top;
  top.toEye = {0, 0, 1};
  top.up = {0, 1, 0};
  top.style = ViewStyle::visible;
  auto topCurves = computeView(design, top);
  ASSERT_FALSE(core::isError(topCurves));
  ASSERT_FALSE(core::isError(placeView(file, "Sheet1", "Top", top, std::move(core::valueOf(topCurves)), {120, 200}, {})));
  const std::vector<PlacedView> placed = viewsOf(file);
  ASSERT_EQ(placed.size(), 1u);
  const PlacedView& parent = placed[0];

  // Across the top view through the middle of the block, along x.
  const auto section = sectionFrom(parent, {{60, 200}, {180, 200}}, false, "", Projection::firstAngle, 20);
  ASSERT_FALSE(core::isError(section)) << core::errorOf(section).message;
  const ViewDefinition& cut = core::valueOf(section).definition;
  auto curves = computeView(design, cut);
  ASSERT_FALSE(core::isError(curves)) << core::errorOf(curves).message;
  // The cut produces exactly one hatch.
  ASSERT_EQ(core::valueOf(curves).hatches.size(), 1u);
  const Vector2 where = placeBeside(parent, cut, core::valueOf(curves).bounds, Projection::firstAngle, 20);
  // The section keeps the parent's x, so it is placed in line with the parent view.
  EXPECT_NEAR(where.x, 120, 1e-9);
  ASSERT_FALSE(core::isError(placeView(file, "Sheet1", "A", cut, std::move(core::valueOf(curves)), where, {})));

  if (!testing::pdfToolPresent("pdftoppm")) GTEST_SKIP() << "poppler-utils are not installed (scripts/setup installs them)";
  const auto folder = std::filesystem::temp_directory_path() / ("torv_derived_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  const auto target = folder / "Section.pdf";
  ASSERT_FALSE(core::isError(exportPdf(file, target, {})));
  // 101.6 dpi is 25.4 × 4, so each millimetre becomes four pixels. -singlefile writes the page as
  // page.png without a page number.
  testing::commandOutput("pdftoppm -r 101.6 -gray -png -singlefile '" + target.string() + "' '" +
                         (folder / "page").string() + "'");
  int width = 0, height = 0, channels = 0;
  // Asking for one channel gives one grey byte per pixel, which inkAround indexes as y * width +
  // x.
  unsigned char* pixels = stbi_load((folder / "page.png").string().c_str(), &width, &height, &channels, 1);
  ASSERT_NE(pixels, nullptr);
  // A3 is 420 wide, which at four pixels to the millimetre is 1680.
  EXPECT_NEAR(width, 1680, 1);
  // Four pixels to the millimetre, the page's origin at its lower left.
  const auto inkAround = [&](Vector2 sheet, double half) {
    // Image rows start at the top while sheet y starts at the bottom. Sheet y 297 therefore maps
    // to row 0.
    const int cx = static_cast<int>(sheet.x * 4), cy = static_cast<int>((297 - sheet.y) * 4);
    const int r = static_cast<int>(half * 4);
    for (int y = cy - r; y <= cy + r; ++y) {
      for (int x = cx - r; x <= cx + r; ++x) {
        // A pixel darker than 200 counts as ink. There is no bounds check, so the square must lie
        // inside the page.
        if (pixels[y * width + x] < 200) return true;
      }
    }
    return false;
  };
  // The hole's centre lies at the view's origin; the cut face runs 50 to
  // either side and 10 above and below.
  EXPECT_FALSE(inkAround(where, 2.5));
  EXPECT_TRUE(inkAround(where + Vector2{25, 0}, 3));
  EXPECT_TRUE(inkAround(where + Vector2{-25, 0}, 3));
  stbi_image_free(pixels);
  // The error_code overload keeps a failed cleanup from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace torv::kest::drawing
