/*
 * Tests how paintSheet renders block references and dimensions by painting into a recording
 * painter and checking the strokes, fills and texts it captures. ArrowsSheet creates one A3 sheet
 * and empties its layout. Its helpers then define blocks, place references and add dimensions, and
 * paint() runs paintSheet and returns the recorded calls. The last test exports the same kind of
 * sheet to PDF and checks the file with qpdf and poppler tools, and is skipped when those tools
 * are absent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "pdf_tools.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/pdf.hpp"
#include "torv/drawing/sheet_painter.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;

// Keeps stroke, fill and text calls in the order they arrive; images are dropped, and fills keep
// their loops but not their colour.
class ArrowsPainter final : public SheetPainter {
 public:
  // Each stroke's polyline with the pen it was drawn with.
  std::vector<std::pair<std::vector<Vector2>, Pen>> strokes;
  std::vector<std::vector<std::vector<Vector2>>> fills;
  std::vector<TextRun> texts;
  void stroke(const std::vector<Vector2>& points, const Pen& pen) override { strokes.emplace_back(points, pen); }
  void fill(const std::vector<std::vector<Vector2>>& loops, std::uint32_t) override { fills.push_back(loops); }
  void text(const TextRun& run) override { texts.push_back(run); }
  void image(const ShadedPicture&) override {}
};

// Gives every test a drawing whose only sheet, "Sheet1", starts with no entities, so only what the
// test adds gets painted.
struct ArrowsSheet {
  DrawingFile file;
  engine::Layout* layout = nullptr;

  // std::get throws if create returned an error instead of a DrawingFile, which stops the test
  // with an exception; the loop then keeps removing the front entity until the layout is empty.
  ArrowsSheet() {
    auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A3", true}});
    file = std::move(std::get<DrawingFile>(made));
    layout = file.drawing().layouts.findByName("Sheet1");
    while (!layout->entities().empty()) (void)layout->remove(layout->entities().front()->id);
  }
  // Returns the new definition by reference so the caller can add entities to it directly.
  engine::Block& block(const std::string& name, Vector2 base = {}) {
    engine::Block& b = *file.drawing().blocks.add(name);
    b.basePoint = base;
    return b;
  }
  // The block name is not checked here, so a test can place a reference to a block that was never
  // defined.
  engine::BlockReferenceEntity& insert(const std::string& name, Vector2 at) {
    auto reference = std::make_unique<engine::BlockReferenceEntity>();
    reference->blockName = name;
    reference->insertion = at;
    // The cast holds because the entity just handed to the layout is a BlockReferenceEntity.
    return static_cast<engine::BlockReferenceEntity&>(*layout->add(std::move(reference)));
  }
  // Passes the subtype and the three points straight to the dimension's constructor; the subtype
  // selects the kind of dimension.
  engine::DimensionEntity& dimension(std::uint8_t subType, Vector2 a, Vector2 b, Vector2 line) {
    return static_cast<engine::DimensionEntity&>(
        *layout->add(std::make_unique<engine::DimensionEntity>(subType, a, b, line)));
  }
  // Paints Sheet1 with default options, marks the test failed if paintSheet returns an error, and
  // returns what was recorded.
  ArrowsPainter paint() const {
    ArrowsPainter painter;
    EXPECT_FALSE(core::isError(paintSheet(file, "Sheet1", painter, {})));
    return painter;
  }
};

void arrowsNear(Vector2 a, Vector2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
}

// An attribute one unit right and up from the block origin, 2 high and with horizontal alignment
// 1, so tests can trace how the reference moves, scales and colours it.
engine::BlockAttribute arrowsAttribute(std::string value, bool invisible = false) {
  engine::BlockAttribute attribute;
  attribute.value = std::move(value);
  attribute.position = {1, 1};
  attribute.textHeight = 2;
  attribute.invisible = invisible;
  attribute.hAlign = 1;
  return attribute;
}

// Trace of the first point: subtracting the base point (10,0) turns (10,5) into (0,5), scaling by
// 2 gives (0,10), a quarter turn gives (-10,0), and adding the insertion (100,50) gives (90,50);
// the second point (10,0) lands on (100,50).
TEST(ArrowsBlockPainting, BlockPointsLandThroughBaseScaleAndRotation) {
  ArrowsSheet s;
  s.block("Frame", {10, 0}).addEntity(std::make_unique<engine::LineEntity>(Vector2{10, 5}, Vector2{10, 0}));
  auto& reference = s.insert("Frame", {100, 50});
  reference.scaleX = reference.scaleY = 2;
  reference.rotation = std::numbers::pi / 2;
  const ArrowsPainter painted = s.paint();
  ASSERT_EQ(painted.strokes.size(), 1u);
  arrowsNear(painted.strokes[0].first[0], {90, 50});
  arrowsNear(painted.strokes[0].first[1], {100, 50});
}

// A ByBlock line inside a reference coloured index 1 paints 0xFF0000, and inside a reference that
// is itself ByBlock on the sheet it paints black.
TEST(ArrowsBlockPainting, ByBlockEntitiesTakeTheReferenceColour) {
  ArrowsSheet s;
  auto& line = static_cast<engine::LineEntity&>(
      *s.block("Mark").addEntity(std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{1, 0})));
  line.color = engine::Color::byBlock();
  s.insert("Mark", {0, 0}).color = engine::Color::fromIndex(1);
  s.insert("Mark", {0, 0}).color = engine::Color::byBlock();
  const ArrowsPainter painted = s.paint();
  ASSERT_EQ(painted.strokes.size(), 2u);
  EXPECT_EQ(painted.strokes[0].second.colour, 0xFF0000u);
  EXPECT_EQ(painted.strokes[1].second.colour, 0x000000u);
}

// Only "A-1" paints. The invisible attribute, the empty one and the one on a reference to a
// missing block paint nothing. Its position (1,1) scaled by 3 is (3,3), plus the insertion (20,30)
// gives (23,33). Its height 2 × 3 is 6, and colour index 5 paints 0x0000FF.
TEST(ArrowsBlockPainting, AttributesPaintWhenVisibleAndFilledInTheReferenceColour) {
  ArrowsSheet s;
  s.block("Tag");
  auto& reference = s.insert("Tag", {20, 30});
  reference.color = engine::Color::fromIndex(5);
  reference.scaleX = reference.scaleY = 3;
  reference.addAttribute(arrowsAttribute("A-1"));
  reference.addAttribute(arrowsAttribute("hidden", true));
  reference.addAttribute(arrowsAttribute(""));
  auto& missing = s.insert("NoSuchBlock", {0, 0});
  missing.addAttribute(arrowsAttribute("lost"));
  const ArrowsPainter painted = s.paint();
  ASSERT_EQ(painted.texts.size(), 1u);
  EXPECT_EQ(painted.texts[0].text, "A-1");
  arrowsNear(painted.texts[0].position, {23, 33});
  EXPECT_DOUBLE_EQ(painted.texts[0].height, 6);
  EXPECT_EQ(painted.texts[0].horizontal, 1);
  EXPECT_EQ(painted.texts[0].colour, 0x0000FFu);
}

// The block holds a line and a reference to itself; the line paints once and the nested reference
// is not followed, so painting ends.
TEST(ArrowsBlockPainting, ABlockInsideItselfPaintsOnce) {
  ArrowsSheet s;
  engine::Block& loop = s.block("Loop");
  loop.addEntity(std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{1, 0}));
  auto inner = std::make_unique<engine::BlockReferenceEntity>();
  inner->blockName = "Loop";
  loop.addEntity(std::move(inner));
  s.insert("Loop", {0, 0});
  EXPECT_EQ(s.paint().strokes.size(), 1u);
}

TEST(ArrowsDimensionPainting, PenIsCappedAndContinuous) {
  ArrowsSheet s;
  s.file.drawing().linetypes.define("Dash", "", {5, -2}, {});
  auto& d = s.dimension(0, {0, 0}, {100, 0}, {50, 10});
  d.lineweight = 50;
  d.linetype = "Dash";
  const ArrowsPainter painted = s.paint();
  ASSERT_FALSE(painted.strokes.empty());
  for (const auto& [points, pen] : painted.strokes) {
    EXPECT_DOUBLE_EQ(pen.width, 0.25);
    EXPECT_TRUE(pen.dashes.empty());
  }
  EXPECT_EQ(painted.fills.size(), 2u);  // the two filled arrowheads
  ASSERT_EQ(painted.texts.size(), 1u);
  EXPECT_EQ(painted.texts[0].text, "100.00");
  EXPECT_EQ(painted.texts[0].vertical, 2);
}

// With tolerances shown, the measurement is anchored left, and the group of text plus widest
// tolerance is centred on x = 50. The tolerances are 0.7 of the height and start 0.5 past the
// measurement. The plus value sits 0.55 × height up and the minus value 0.05 × height down.
TEST(ArrowsDimensionPainting, TolerancesStackBesideALeftAnchoredMeasurement) {
  ArrowsSheet s;
  engine::DimStyle& style = *s.file.drawing().dimStyles.findByName("Standard");
  style.showTolerance = true;
  style.tolerancePlus = 0.2;
  style.toleranceMinus = 0.1;
  style.textVertical = 0;
  s.dimension(0, {0, 0}, {100, 0}, {50, 10}).textHeight = 2.5;
  const ArrowsPainter painted = s.paint();
  ASSERT_EQ(painted.texts.size(), 3u);
  const TextRun& main = painted.texts[0];
  EXPECT_EQ(main.horizontal, 0);
  const double w = measureTextWidth("100.00", 2.5);
  const double widest = std::max(measureTextWidth("+0.20", 2.5), measureTextWidth("-0.10", 2.5));
  EXPECT_NEAR(main.position.x, 50 - (w + widest) / 2, 1e-9);
  EXPECT_EQ(painted.texts[1].text, "+0.20");
  EXPECT_NEAR(painted.texts[1].height, 0.7 * 2.5, 1e-12);
  arrowsNear(painted.texts[1].position, main.position + Vector2{0.5 + w, 0.55 * 2.5});
  arrowsNear(painted.texts[2].position, main.position + Vector2{0.5 + w, -0.05 * 2.5});
}

// 4.5 is three widths of 1.5 at height 2.5, one for each character after the "%%c" code is
// decoded, not one for each of its five raw characters; an empty text has zero width.
TEST(ArrowsDimensionPainting, TextWidthCountsDecodedCodePoints) {
  EXPECT_DOUBLE_EQ(dimensionTextWidth("%%c20", 2.5), 4.5);
  EXPECT_DOUBLE_EQ(dimensionTextWidth("", 2.5), 0);
}

// A NaN arrow size and an infinite text height must give only finite stroke points and no text at
// all.
TEST(ArrowsDimensionPainting, NonFiniteSizesPaintNoBrokenGeometry) {
  ArrowsSheet s;
  auto& d = s.dimension(2, {0, 0}, {10, 0}, {0, 0});
  d.arrowSize = std::nan("");
  d.textHeight = std::numeric_limits<double>::infinity();
  const ArrowsPainter painted = s.paint();
  for (const auto& [points, pen] : painted.strokes) {
    for (const Vector2 p : points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
  EXPECT_TRUE(painted.texts.empty());
}

// Puts a block reference with an attribute and dimensions of subtypes 0 to 6 on one sheet, exports
// it, and checks that qpdf finds no structural errors, that pdftotext finds the expected labels,
// and that pdftoppm can rasterise the page.
TEST(ArrowsDimensionPainting, ASheetOfBlocksAndEveryDimensionPassesThePdfCheckers) {
  if (!testing::pdfToolPresent("qpdf") || !testing::pdfToolPresent("pdftotext") || !testing::pdfToolPresent("pdftoppm")) {
    GTEST_SKIP() << "qpdf and poppler-utils are not installed (scripts/setup installs them)";
  }
  ArrowsSheet s;
  s.block("Box").addEntity(std::make_unique<engine::CircleEntity>(Vector2{0, 0}, 5));
  auto& reference = s.insert("Box", {60, 200});
  reference.addAttribute(arrowsAttribute("PUMP-7"));
  s.dimension(0, {40, 40}, {140, 40}, {90, 60});
  s.dimension(1, {40, 80}, {100, 120}, {60, 130});
  s.dimension(2, {200, 100}, {220, 100}, {0, 0});
  auto& angular = s.dimension(3, {250, 50}, {290, 50}, {270, 80});
  angular.def3 = {250, 50};
  angular.def4 = {280, 80};
  s.dimension(4, {200, 200}, {215, 200}, {0, 0});
  auto& ordinate = s.dimension(5, {300, 150}, {330, 180}, {0, 0});
  ordinate.def3 = {0, 0};
  // The arc dimension's points lie 30 from the centre at angle 0.5, and its third point lies 20
  // from the centre at angle 1.0.
  auto& arc = s.dimension(6, {330, 250}, {350, 250}, Vector2{330, 250} + Vector2::fromAngle(0.5) * 30);
  arc.def3 = Vector2{330, 250} + Vector2::fromAngle(1.0) * 20;

  // A random suffix keeps concurrent runs from sharing the temporary folder.
  const auto folder = std::filesystem::temp_directory_path() / ("torv_arrows_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  const auto target = folder / "Blocks.pdf";
  ASSERT_FALSE(core::isError(exportPdf(s.file, target, {})));
  // Single quotes keep a path with spaces as one shell argument.
  const std::string quoted = "'" + target.string() + "'";
  EXPECT_NE(testing::commandOutput("qpdf --check " + quoted).find("No syntax or stream encoding errors found"), std::string::npos);
  const std::string text = testing::commandOutput("pdftotext " + quoted + " -");
  // The page font shows the diameter sign as the letter it looks like.
  for (const char* shown : {"PUMP-7", "100.00", "R20.00", "\xC3\x98" "30.00"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
  }
  // 25.4 dpi renders one pixel per millimetre, and -singlefile writes page.png without a
  // page-number suffix.
  testing::commandOutput("pdftoppm -r 25.4 -png -singlefile " + quoted + " '" + (folder / "page").string() + "'");
  EXPECT_TRUE(std::filesystem::exists(folder / "page.png"));
  // The error_code overload means a failed cleanup neither throws nor fails the test.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace torv::kest::drawing
