/*
 * Checks paintSheet entity kind by entity kind: sheet lookup, visibility, colour and pen
 * resolution, solids, single and multi-line text, text widths, hatches, multileaders, tables and
 * feature control frames. PaintRecorder stores every painter call along with a letter per call, so
 * tests can check both content and order. PaintSheetFixture creates an A3 "Sheet1" and removes all
 * its entities. Each test adds entities and paints with the options it needs, then compares the
 * recorded geometry with hand-derived numbers.
 */
#include "torv/drawing/sheet_painter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/record_tags.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/linetype.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/tolerance.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;

// One recorded stroke: its polyline points and the pen used.
struct PaintStroke {
  std::vector<Vector2> points;
  Pen pen;
};

// Keeps every call in order.
class PaintRecorder final : public SheetPainter {
 public:
  std::vector<PaintStroke> strokes;
  // Each fill's loops together with its colour.
  std::vector<std::pair<std::vector<std::vector<Vector2>>, std::uint32_t>> fills;
  std::vector<TextRun> texts;
  std::vector<ShadedPicture> images;
  std::vector<char> order;  // 's', 'f', 't', 'i'

  void stroke(const std::vector<Vector2>& points, const Pen& pen) override {
    strokes.push_back({points, pen});
    order.push_back('s');
  }
  void fill(const std::vector<std::vector<Vector2>>& loops, std::uint32_t colour) override {
    fills.emplace_back(loops, colour);
    order.push_back('f');
  }
  void text(const TextRun& run) override {
    texts.push_back(run);
    order.push_back('t');
  }
  void image(const ShadedPicture& picture) override {
    images.push_back(picture);
    order.push_back('i');
  }
};

// An empty sheet "Sheet1" (no frame entity) whose layout the test fills.
struct PaintSheetFixture {
  DrawingFile file;
  engine::Layout* layout = nullptr;

  // std::get throws if creation returned an error; the loop empties the layout by removing its
  // front entity until none are left, so the sheet starts with no frame.
  PaintSheetFixture() {
    auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A3", true}});
    file = std::move(std::get<DrawingFile>(made));
    layout = file.drawing().layouts.findByName("Sheet1");
    while (!layout->entities().empty()) (void)layout->remove(layout->entities().front()->id);
  }
  // Returns the concrete entity type, so a test can set fields after adding; the cast relies on
  // layout->add returning the entity it was given.
  template <class E>
  E& add(std::unique_ptr<E> entity) {
    return static_cast<E&>(*layout->add(std::move(entity)));
  }
  // Paints Sheet1 with the given options, fails the test on an error result, and returns the
  // recording.
  PaintRecorder paint(PaintOptions options = {}) const {
    PaintRecorder recorder;
    auto size = paintSheet(file, "Sheet1", recorder, options);
    EXPECT_FALSE(core::isError(size));
    return recorder;
  }
};

void expectNear(Vector2 actual, Vector2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

// The error has code 1 and quotes the requested name; an empty order list shows that no painter
// call of any kind was made.
TEST(PaintSheet, AMissingSheetIsAnErrorAndPaintsNothing) {
  PaintSheetFixture f;
  PaintRecorder recorder;
  auto result = paintSheet(f.file, "Nope", recorder, {});
  ASSERT_TRUE(core::isError(result));
  EXPECT_EQ(core::errorOf(result).code, 1);
  EXPECT_EQ(core::errorOf(result).message, "the drawing has no sheet \"Nope\"");
  EXPECT_TRUE(recorder.order.empty());
}

// The exact name returns the A3 size 420 × 297. A name that differs only in case is not reported
// as an error but yields a zero size.
TEST(PaintSheet, ReturnsTheSheetSizeOnlyForTheExactName) {
  PaintSheetFixture f;
  PaintRecorder recorder;
  auto exact = paintSheet(f.file, "Sheet1", recorder, {});
  ASSERT_FALSE(core::isError(exact));
  expectNear(core::valueOf(exact), {420, 297});
  auto other = paintSheet(f.file, "SHEET1", recorder, {});
  ASSERT_FALSE(core::isError(other));
  expectNear(core::valueOf(other), {0, 0});
}

// Of the four lines only the one on "Missing" paints. A hidden entity, a layer that is off and a
// frozen layer each suppress painting, but a layer name with no definition does not.
TEST(PaintSheet, HiddenEntitiesAndLayersThatAreOffOrFrozenPaintNothing) {
  PaintSheetFixture f;
  f.file.drawing().layers.add("Off")->on = false;
  f.file.drawing().layers.add("Frozen")->frozen = true;
  f.add(std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{1, 0})).visible = false;
  f.add(std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{1, 0})).layer = "Off";
  f.add(std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{1, 0})).layer = "Frozen";
  f.add(std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{1, 0})).layer = "Missing";
  const PaintRecorder painted = f.paint();
  ASSERT_EQ(painted.strokes.size(), 1u);
  EXPECT_EQ(painted.strokes[0].pen.colour, 0u);  // index 7 of the entity itself: white paints black
  EXPECT_DOUBLE_EQ(painted.strokes[0].pen.width, 0.25);
}

// Index 7, index 255, RGB white, index 0 and a top-level ByBlock all paint black. Index 1 paints
// 0xFF0000, and an RGB grey passes through unchanged.
TEST(PaintSheet, ColoursResolveAgainstLayersAndPrintWhiteAsBlack) {
  const struct { engine::Color colour; std::uint32_t painted; } cases[] = {
      {engine::Color::fromIndex(7), 0x000000},   {engine::Color::fromIndex(255), 0x000000},
      {engine::Color::fromRgb(255, 255, 255), 0}, {engine::Color::fromIndex(0), 0x000000},
      {engine::Color::fromIndex(1), 0xFF0000},   {engine::Color::fromRgb(0x80, 0x80, 0x80), 0x808080},
      {engine::Color::byBlock(), 0x000000},
  };
  for (const auto& c : cases) {
    PaintSheetFixture f;
    f.add(std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{1, 0})).color = c.colour;
    // The streamed index identifies which case failed.
    EXPECT_EQ(f.paint().strokes.at(0).pen.colour, c.painted) << int(c.colour.index);
  }
  PaintSheetFixture f;
  f.file.drawing().layers.add("Red")->color = engine::Color::fromIndex(1);
  f.add(std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{1, 0})).layer = "Red";
  EXPECT_EQ(f.paint().strokes.at(0).pen.colour, 0xFF0000u);
  // Painting with the first option set to true turns the red layer colour into black.
  EXPECT_EQ(f.paint({true, {}}).strokes.at(0).pen.colour, 0u);
}

// Lineweights -3, -2 and -1 all give the 0.25 default, 50 gives 0.5 and 0 gives 0. "Five" with one
// 5 becomes dash 5, gap 5. The zero-length dot in "Dotted" becomes 0.05, and its -2 gap becomes 2.
// An unknown linetype paints solid.
TEST(PaintSheet, PensTakeLineweightsAndLinetypes) {
  PaintSheetFixture f;
  auto& types = f.file.drawing().linetypes;
  types.define("Five", "", {5}, {});
  types.define("Dotted", "", {0, -2}, {});
  const struct { std::int16_t weight; const char* linetype; double width; std::vector<double> dashes; } cases[] = {
      {-3, "ByLayer", 0.25, {}},  {50, "Continuous", 0.5, {}}, {0, "Five", 0, {5, 5}},
      {-2, "Dotted", 0.25, {0.05, 2}}, {-1, "NoSuchType", 0.25, {}},
  };
  for (const auto& c : cases) {
    auto& line = f.add(std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{1, 0}));
    line.lineweight = c.weight;
    line.linetype = c.linetype;
  }
  const PaintRecorder painted = f.paint();
  ASSERT_EQ(painted.strokes.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_DOUBLE_EQ(painted.strokes[i].pen.width, cases[i].width) << i;
    ASSERT_EQ(painted.strokes[i].pen.dashes.size(), cases[i].dashes.size()) << i;
    for (std::size_t k = 0; k < cases[i].dashes.size(); ++k) {
      EXPECT_NEAR(painted.strokes[i].pen.dashes[k], cases[i].dashes[k], 1e-12) << i;
    }
  }
}

// The repeated last corner (0,10) is dropped, so the four corners give one three-point loop; the
// solid is filled and never stroked.
TEST(PaintSheet, SolidsFillTheirOutlineWithoutAStroke) {
  PaintSheetFixture f;
  f.add(std::make_unique<engine::Solid2DEntity>(Vector2{0, 0}, Vector2{10, 0}, Vector2{0, 10}, Vector2{0, 10}));
  const PaintRecorder painted = f.paint();
  EXPECT_TRUE(painted.strokes.empty());
  ASSERT_EQ(painted.fills.size(), 1u);
  ASSERT_EQ(painted.fills[0].first.size(), 1u);
  EXPECT_EQ(painted.fills[0].first[0].size(), 3u);
}

// The "%%c" code is replaced by a single multi-byte character before "20". Alignment 5 comes out
// as horizontal 0 with the vertical 3 kept, while horizontal alignment 1 stays 1.
TEST(PaintSheet, TextDecodesCodesAndJustifies) {
  PaintSheetFixture f;
  auto& text = f.add(std::make_unique<engine::TextEntity>(Vector2{5, 6}, 3.5, 0.5, "%%c20"));
  text.hAlign = 5;
  text.vAlign = 3;
  auto& centred = f.add(std::make_unique<engine::TextEntity>(Vector2{0, 0}, 2.5, 0, "B"));
  centred.hAlign = 1;
  const PaintRecorder painted = f.paint();
  ASSERT_EQ(painted.texts.size(), 2u);
  EXPECT_EQ(painted.texts[0].text, "\xE2\x88\x85" "20");
  expectNear(painted.texts[0].position, {5, 6});
  EXPECT_DOUBLE_EQ(painted.texts[0].height, 3.5);
  EXPECT_DOUBLE_EQ(painted.texts[0].angle, 0.5);
  EXPECT_EQ(painted.texts[0].horizontal, 0);
  EXPECT_EQ(painted.texts[0].vertical, 3);
  EXPECT_EQ(painted.texts[1].horizontal, 1);
}

// Lines are spaced 1.6 × height apart, and the first baseline sits one height below the top. For
// height 2.5 that gives 100 − 2.5 = 97.5, then 97.5 − 4 = 93.5. For height 2, the leading break
// gives an empty line at −2, then "C" at −2 − 3.2 = −5.2.
TEST(PaintSheet, MultiLineTextSetsALineUnderTheOtherFromItsTopLeft) {
  PaintSheetFixture f;
  f.add(std::make_unique<engine::MTextEntity>(Vector2{10, 100}, 50, 2.5, "A\\PB"));
  f.add(std::make_unique<engine::MTextEntity>(Vector2{0, 0}, 50, 2, "\\PC"));
  const PaintRecorder painted = f.paint();
  ASSERT_EQ(painted.texts.size(), 4u);
  EXPECT_EQ(painted.texts[0].text, "A");
  expectNear(painted.texts[0].position, {10, 97.5});
  EXPECT_EQ(painted.texts[1].text, "B");
  expectNear(painted.texts[1].position, {10, 93.5});
  EXPECT_EQ(painted.texts[2].text, "");
  EXPECT_EQ(painted.texts[3].text, "C");
  expectNear(painted.texts[3].position, {0, -5.2});
}

// The height is read as 0.718 of the font size, so height 7.18 means size 10. "AB" is 667 + 667
// thousandths × 10 = 13.34, and at height 0.718 the widths are the thousandths themselves; an
// empty string measures 0.
TEST(PaintSheet, TextWidthsFollowHelvetica) {
  EXPECT_NEAR(measureTextWidth("AB", 7.18), 13.34, 1e-12);
  EXPECT_NEAR(measureTextWidth("\xC3\xA9", 0.718), 0.556, 1e-12);
  EXPECT_NEAR(measureTextWidth("@|~ Wil", 0.718), (1015 + 260 + 584 + 278 + 944 + 222 + 222) / 1000.0, 1e-12);
  EXPECT_EQ(measureTextWidth("", 3), 0);
}

// An axis-aligned square loop from (lo,lo) to (hi,hi).
engine::HatchLoop paintSquare(double lo, double hi) {
  engine::HatchLoop loop;
  loop.vertices = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
  return loop;
}

// Whether a hatch is solid by its type flag 0 or by the pattern name "SOLID", it fills both loops,
// outer square and inner square, in a single fill whatever its island style, and its colour index
// 1 fills 0xFF0000.
TEST(PaintSheet, SolidHatchesFillEveryLoopWhateverTheirStyle) {
  PaintSheetFixture f;
  auto& solid = f.add(std::make_unique<engine::HatchEntity>(
      std::vector<engine::HatchLoop>{paintSquare(0, 10), paintSquare(2, 4)}, 0, ""));
  solid.islandStyle = 2;
  auto& named = f.add(std::make_unique<engine::HatchEntity>(
      std::vector<engine::HatchLoop>{paintSquare(0, 10), paintSquare(2, 4)}, 1, "SOLID"));
  named.islandStyle = 1;
  named.color = engine::Color::fromIndex(1);
  const PaintRecorder painted = f.paint();
  EXPECT_TRUE(painted.strokes.empty());
  ASSERT_EQ(painted.fills.size(), 2u);
  EXPECT_EQ(painted.fills[0].first.size(), 2u);
  EXPECT_EQ(painted.fills[1].first.size(), 2u);
  EXPECT_EQ(painted.fills[1].second, 0xFF0000u);
}

TEST(PaintSheet, AnUnknownPatternPaintsThinLinesAtTheFallbackSpacing) {
  PaintSheetFixture f;
  auto& hatch = f.add(std::make_unique<engine::HatchEntity>(std::vector<engine::HatchLoop>{paintSquare(0, 10)}, 1,
                                                            "NO_SUCH_PATTERN"));
  hatch.patternScale = 2;
  hatch.lineweight = 100;
  hatch.color = engine::Color::fromIndex(5);
  const PaintRecorder painted = f.paint();
  ASSERT_EQ(painted.strokes.size(), 2u);  // y = 0 along the bottom edge, and y = 6.35
  for (const auto& stroke : painted.strokes) {
    EXPECT_DOUBLE_EQ(stroke.pen.width, 0.13);
    EXPECT_EQ(stroke.pen.colour, 0x0000FFu);
    EXPECT_TRUE(stroke.pen.dashes.empty());
    ASSERT_EQ(stroke.points.size(), 2u);
    EXPECT_NEAR(stroke.points[0].x, 0, 1e-9);
    EXPECT_NEAR(stroke.points[1].x, 10, 1e-9);
  }
  EXPECT_NEAR(painted.strokes[1].points[0].y - painted.strokes[0].points[0].y, 6.35, 1e-9);
}

// The arrowhead is a triangle with its tip on the first leader point (0,0), reaching 3 along the
// first segment with half-width 0.5. The text at content point (100,100) paints 1 to the right and
// half its 2.5 height lower.
TEST(PaintSheet, MultileadersDrawLinesAnArrowAndText) {
  PaintSheetFixture f;
  auto leader = std::make_unique<engine::MLeaderEntity>();
  leader->leaderLines = {{{0, 0}, {10, 0}, {10, 10}}, {{5, 5}, {5, 5}}};
  leader->arrowSize = 3;
  leader->textContent = "N";
  leader->contentPosX = 100;
  leader->contentPosY = 100;
  leader->textHeight = 2.5;
  f.add(std::move(leader));
  const PaintRecorder painted = f.paint();
  ASSERT_EQ(painted.strokes.size(), 2u);  // the second line has no arrow
  EXPECT_TRUE(painted.strokes[0].pen.dashes.empty());
  ASSERT_EQ(painted.fills.size(), 1u);
  const auto& arrow = painted.fills[0].first.at(0);
  ASSERT_EQ(arrow.size(), 3u);
  expectNear(arrow[0], {0, 0});
  expectNear(arrow[1], {3, -0.5});
  expectNear(arrow[2], {3, 0.5});
  ASSERT_EQ(painted.texts.size(), 1u);
  expectNear(painted.texts[0].position, {101, 98.75});
}

// The merged top row makes one rectangle 50 wide, and rows come out 8 high, so the second row's
// cells span x 0 to 20 and 20 to 50. Each cell is a closed five-point polyline with opposite
// corners at points 0 and 2. "X" is centred in its cell at (35,88), and the zero row text heights
// fall back to the table's 1.8.
TEST(PaintSheet, TableCellsAreRectanglesWithCentredText) {
  PaintSheetFixture f;
  auto table = std::make_unique<engine::TableEntity>(Vector2{0, 100}, 2, 2, 8, 20);
  table->colWidths = {20, 30};
  table->cells[0][0].mergeRight = 2;
  table->cells[0][1].isMerged = true;
  table->cells[1][1].content = "X";
  table->rowTextHeights = {0, 0};
  table->textHeight = 1.8;
  f.add(std::move(table));
  const PaintRecorder painted = f.paint();
  const std::vector<std::pair<Vector2, Vector2>> expected = {{{0, 100}, {50, 92}}, {{0, 92}, {20, 84}},
                                                            {{20, 92}, {50, 84}}};
  ASSERT_EQ(painted.strokes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& points = painted.strokes[i].points;
    ASSERT_EQ(points.size(), 5u);
    expectNear(points[0], expected[i].first);
    expectNear(points[2], expected[i].second);
    expectNear(points[4], expected[i].first);
  }
  ASSERT_EQ(painted.texts.size(), 1u);
  expectNear(painted.texts[0].position, {35, 88});
  EXPECT_DOUBLE_EQ(painted.texts[0].height, 1.8);
  EXPECT_EQ(painted.texts[0].horizontal, 1);
  EXPECT_EQ(painted.texts[0].vertical, 2);
}

// At height 2.5 the symbol cell is a 5 × 5 square centred vertically on the insertion point, and
// the lineweight 70 still paints at 0.25. The symbol starts inset inside that cell. The tolerance
// text starts 1.25 past the cell at x = 6.25, and its compartment closes 1.25 past the text's end.
TEST(PaintSheet, FeatureControlFramesLayOutTheirCompartments) {
  PaintSheetFixture f;
  auto frame = std::make_unique<engine::ToleranceEntity>(Vector2{0, 0});
  frame->textHeight = 2.5;
  frame->rows[0].symbol = 5;
  frame->rows[0].toleranceValue = "0.1";
  frame->lineweight = 70;
  f.add(std::move(frame));
  const PaintRecorder painted = f.paint();
  ASSERT_GE(painted.strokes.size(), 2u);
  // The symbol cell, then the angularity symbol, then the tolerance compartment.
  expectNear(painted.strokes[0].points[0], {0, -2.5});
  expectNear(painted.strokes[0].points[2], {5, 2.5});
  EXPECT_DOUBLE_EQ(painted.strokes[0].pen.width, 0.25);
  ASSERT_EQ(painted.strokes.size(), 3u);
  expectNear(painted.strokes[1].points[0], {1.25 + 0.8 * 2.5, -1.25 + 0.9 * 2.5});
  ASSERT_EQ(painted.texts.size(), 1u);
  EXPECT_EQ(painted.texts[0].text, "0.1");
  expectNear(painted.texts[0].position, {6.25, 0});
  const double textEnd = 6.25 + measureTextWidth("0.1", 2.5);
  expectNear(painted.strokes[2].points[1], {textEnd + 1.25, -2.5});
}

// The leading "%%C" is removed from the painted value "0.2", which starts further right than the
// cell edge to leave room for the symbol; the datum "A" paints as a second text.
TEST(PaintSheet, ADiameterCodedToleranceGetsTheSymbolAndLosesTheCode) {
  PaintSheetFixture f;
  auto frame = std::make_unique<engine::ToleranceEntity>(Vector2{0, 0});
  frame->textHeight = 2;
  frame->rows[0].symbol = 0;
  frame->rows[0].toleranceValue = "%%C0.2";
  frame->rows[0].datum1 = "A";
  f.add(std::move(frame));
  const PaintRecorder painted = f.paint();
  ASSERT_EQ(painted.texts.size(), 2u);
  EXPECT_EQ(painted.texts[0].text, "0.2");
  expectNear(painted.texts[0].position, {5 + 2.2, 0});
  EXPECT_EQ(painted.texts[1].text, "A");
}

}  // namespace
}  // namespace torv::kest::drawing
