/*
 * Tests how DrawingFile lays out sheets. Each added sheet gets a layout holding one closed frame
 * polyline on the frame layer, inset by its standard's margins, plus a page setup and an app
 * record naming the kind "sheet" and the standard. sheets() reads sizes and standards back,
 * including for layouts that have no frame. The helpers create a file from SheetSpecs and fetch a
 * sheet's single frame entity.
 */
#include "torv/drawing/sheet.hpp"

#include <gtest/gtest.h>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/polyline.hpp"

namespace torv::kest::drawing {
namespace {

// std::get assumes that creation succeeded. The EXPECT above prints the error message first, so a
// failure shows why before the get is reached.
DrawingFile sheetMadeDrawing(Standard standard, std::vector<SheetSpec> specs) {
  auto made = DrawingFile::create(standard, specs);
  EXPECT_FALSE(core::isError(made)) << (core::isError(made) ? core::errorOf(made).message : "");
  return std::move(std::get<DrawingFile>(made));
}

// The layout must hold exactly the frame and nothing else. The reference dynamic_cast throws
// std::bad_cast if the first entity is not a polyline.
const engine::PolylineEntity& sheetFrameOf(const DrawingFile& file, const std::string& sheet) {
  const auto* layout = file.drawing().layouts.findByName(sheet);
  EXPECT_NE(layout, nullptr);
  EXPECT_EQ(layout->entities().size(), 1u);
  return dynamic_cast<const engine::PolylineEntity&>(*layout->entities().front());
}

TEST(Sheet, FramesAreInsetByTheStandardsMargins) {
  // ISO insets 20 on the left and 10 on the other sides, while ASME insets 12.7 all round. For
  // example, A3 landscape is 420 x 297, so the frame runs from (20, 10) to 420 - 10 = 410 and 297
  // - 10 = 287. w and h are the sheet as oriented, so a landscape sheet has the longer side as its
  // width.
  const struct { Standard standard; const char* size; bool landscape; double w, h, x0, y0, x1, y1; } cases[] = {
      {Standard::iso, "A3", true, 420, 297, 20, 10, 410, 287},
      {Standard::iso, "A4", false, 210, 297, 20, 10, 200, 287},
      {Standard::iso, "A4", true, 297, 210, 20, 10, 287, 200},
      {Standard::asme, "ANSI B", true, 431.8, 279.4, 12.7, 12.7, 419.1, 266.7},
      {Standard::asme, "ANSI E", false, 863.6, 1117.6, 12.7, 12.7, 850.9, 1104.9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // An empty sheet name gets the default "Sheet1".
    const DrawingFile file = sheetMadeDrawing(c.standard, {{"", c.size, c.landscape}});
    const auto& frame = sheetFrameOf(file, "Sheet1");
    ASSERT_EQ(frame.vertices.size(), 4u);
    EXPECT_TRUE(frame.closed);
    EXPECT_EQ(frame.layer, "QV_FRAME");
    EXPECT_NE(frame.handle, 0u);
    // All bulges and widths are zero, so the frame is four straight lines of zero width.
    EXPECT_EQ(frame.bulges, std::vector<double>(4, 0.0));
    EXPECT_EQ(frame.startWidths, std::vector<double>(4, 0.0));
    EXPECT_EQ(frame.endWidths, std::vector<double>(4, 0.0));
    // The corners are expected counterclockwise, starting at the lower left.
    const math::Vector2 expected[] = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(frame.vertices[i].x, expected[i].x, 1e-9) << i;
      EXPECT_NEAR(frame.vertices[i].y, expected[i].y, 1e-9) << i;
    }
    const auto sheets = file.sheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_NEAR(sheets[0].width, c.w, 1e-9);
    EXPECT_NEAR(sheets[0].height, c.h, 1e-9);
    EXPECT_EQ(sheets[0].standard, c.standard);
    const auto record = detail::appRecordOf(frame);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->kind, "sheet");
    EXPECT_EQ(record->text("standard"), standardName(c.standard));
  }
}

TEST(Sheet, PageSetupHoldsThePortraitPaperAndPlotsTheLayout) {
  // The dimensions are written "500 x 300" with landscape set. The setup stores the paper portrait
  // (300 wide, 500 high) and relies on the landscape flag to turn it. Margins and the plot area
  // are zero, and dpi is 300.
  const DrawingFile file = sheetMadeDrawing(Standard::iso, {{"Main", "500 x 300", true}});
  const auto& setup = file.drawing().layouts.findByName("Main")->pageSetup;
  EXPECT_EQ(setup.paperSizeName, "500 x 300 mm");
  EXPECT_EQ(setup.paperWidth, 300);
  EXPECT_EQ(setup.paperHeight, 500);
  EXPECT_TRUE(setup.landscape);
  EXPECT_EQ(setup.marginLeft, 0);
  EXPECT_EQ(setup.marginTop, 0);
  EXPECT_EQ(setup.plotArea, 0);
  EXPECT_EQ(setup.dpi, 300);
  EXPECT_EQ(file.sheets()[0].size, "500 x 300 mm");
}

// The existing "qv_frame" layer is found despite its case, so no new layer is added, even for two
// sheets. The frame still names the layer in uppercase. The second unnamed sheet becomes "Sheet2".
TEST(Sheet, OneFrameLayerWhateverItsCase) {
  DrawingFile file;
  file.drawing().layers.add("qv_frame");
  const auto layersBefore = file.drawing().layers.records.size();
  ASSERT_FALSE(core::isError(file.addSheet({"", "A4", false})));
  ASSERT_FALSE(core::isError(file.addSheet({"", "A3", true})));
  EXPECT_EQ(file.drawing().layers.records.size(), layersBefore);
  EXPECT_EQ(sheetFrameOf(file, "Sheet2").layer, "QV_FRAME");
}

TEST(Sheet, NamesGoByTabOrderThenBytes) {
  engine::Drawing drawing;
  // "Z" and "A" share tab order 1, so they are ordered by name bytes. "B" has tab order 2 and
  // comes after both.
  for (const auto& [name, tab] : {std::pair{"B", 2}, {"Z", 1}, {"A", 1}}) drawing.layouts.add(name)->tabOrder = tab;
  EXPECT_EQ(sheetNames(drawing.layouts), (std::vector<std::string>{"A", "Z", "B"}));
}

// A bare layout has no frame record, so the sheet takes the setup's paper name as its size and has
// no standard. With landscape false, the shorter side 215.9 is reported as the width, even though
// the setup stores it as the height. The file's standard falls back to iso.
TEST(Sheet, SheetsWithoutFrameReportThePaperNameAndNoStandard) {
  DrawingFile file;
  engine::Layout* layout = file.drawing().layouts.add("Plain");
  engine::PageSetup setup;
  setup.paperSizeName = "Letter";
  setup.paperWidth = 279.4;
  setup.paperHeight = 215.9;
  setup.landscape = false;
  layout->setPageSetup(setup);
  const auto sheets = file.sheets();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].size, "Letter");
  EXPECT_EQ(sheets[0].width, 215.9);
  EXPECT_EQ(sheets[0].height, 279.4);
  EXPECT_FALSE(sheets[0].standard.has_value());
  EXPECT_EQ(file.standard(), Standard::iso);
}

// The file's standard is read from the frame record. A stored "ansi" is understood as asme, and a
// sheet added afterwards inherits it, even though the file was created as iso.
TEST(Sheet, FrameRecordSayingAnsiMeansAsme) {
  DrawingFile file = sheetMadeDrawing(Standard::iso, {{"", "A4", false}});
  // const_cast is used only to edit the frame this test owns, so that a rewritten record can be
  // stored on it.
  auto& frame = const_cast<engine::PolylineEntity&>(sheetFrameOf(file, "Sheet1"));
  // The record is copied, changed and written back through writeAppRecord.
  auto record = *detail::appRecordOf(frame);
  record.fields["standard"] = std::string("ansi");
  detail::writeAppRecord(file.drawing(), frame, record);
  EXPECT_EQ(file.standard(), Standard::asme);
  ASSERT_FALSE(core::isError(file.addSheet({"", "A4", false})));
  EXPECT_EQ(file.sheets()[1].standard, Standard::asme);
}

}  // namespace
}  // namespace torv::kest::drawing
