/*
 * Tests how views placed on sheets are read back, changed and painted. One helper builds a
 * two-sheet A4 drawing. Another attaches a view record to an empty block reference, so views can
 * be set up without computing any curves. viewsOf, changeView and paintSheet are then checked
 * against those views. A recording painter turns each paint call into one letter, so the order of
 * strokes, fills, texts and pictures can be compared as a plain string.
 */
#include "torv/drawing/placed_view.hpp"

#include <gtest/gtest.h>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/sheet_painter.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"

namespace torv::kest::drawing {
namespace {

// Keeps only which kind of call arrived, never its arguments, so a test can compare the order of
// calls as a string such as "iis".
class PaintImageRecorder final : public SheetPainter {
 public:
  std::string calls;  // one letter a call: s, f, t, i
  void stroke(const std::vector<math::Vector2>&, const Pen&) override { calls += 's'; }
  void fill(const std::vector<std::vector<math::Vector2>>&, std::uint32_t) override { calls += 'f'; }
  void text(const TextRun&) override { calls += 't'; }
  void image(const ShadedPicture&) override { calls += 'i'; }
};

DrawingFile paintViewDrawing() {
  auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A4", false}, {"Sheet2", "A4", false}});
  // std::get throws if create returned an error instead of a drawing.
  return std::move(std::get<DrawingFile>(made));
}

// The block reference itself is empty. Only its app record carries the view: the design file, a
// JSON definition with the eye direction, up vector, scale 0.5 and style, and the name added after
// viewRecord has built the record.
void placeViewReference(DrawingFile& file, const std::string& sheet, const std::string& name, const char* style) {
  auto* layout = file.drawing().layouts.findByName(sheet);
  auto* reference = layout->add(std::make_unique<engine::BlockReferenceEntity>());
  ViewLink link;
  link.design = "bracket.kxd";
  // The style is spliced into the JSON without escaping, so it must be a bare word such as
  // "shaded_edges".
  link.definition =
      std::string(R"({"toEye": [0, -1, 0], "up": [0, 0, 1], "scale": 0.5, "style": ")") + style + "\"}";
  auto record = detail::viewRecord(link);
  record.fields["name"] = name;
  detail::writeAppRecord(file.drawing(), *reference, record);
}

// Side is placed on Sheet2 before Front on Sheet1, yet Front comes back first, so viewsOf orders
// views by sheet and not by when they were placed.
TEST(PaintPlacedViews, AreReadSheetBySheetWithTheirStyles) {
  DrawingFile file = paintViewDrawing();
  placeViewReference(file, "Sheet2", "Side", "shaded_edges");
  placeViewReference(file, "Sheet1", "Front", "visible_hidden");
  const auto views = viewsOf(file);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].name, "Front");
  EXPECT_EQ(views[0].sheet, "Sheet1");
  EXPECT_EQ(views[0].definition.style, ViewStyle::visibleHidden);
  EXPECT_EQ(views[0].definition.scale, 0.5);
  EXPECT_EQ(views[0].link.design, "bracket.kxd");
  EXPECT_EQ(views[1].sheet, "Sheet2");
  EXPECT_EQ(views[1].definition.style, ViewStyle::shadedEdges);
  // shaded_edges counts as shaded while visible_hidden does not.
  EXPECT_TRUE(isShaded(views[1].definition.style));
  EXPECT_FALSE(isShaded(views[0].definition.style));
}

TEST(PaintPlacedViews, ChangeViewStoresTheStamp) {
  DrawingFile file = paintViewDrawing();
  // Default arguments place a view with an empty definition and no curves, which is enough for
  // changeView to find it by name.
  ASSERT_FALSE(core::isError(placeView(file, "Sheet1", "Front", {}, {}, {}, {})));
  ASSERT_FALSE(core::isError(changeView(file, "Front", {}, {}, std::string("r7"))));
  EXPECT_EQ(viewsOf(file).at(0).link.stamp, "r7");
  EXPECT_EQ(viewsOf(file).at(0).name, "Front");
  // An unknown name is refused with code 1 and the name quoted in the message.
  auto missing = changeView(file, "Back", {}, {}, std::nullopt);
  ASSERT_TRUE(core::isError(missing));
  EXPECT_EQ(core::errorOf(missing).code, 1);
  EXPECT_EQ(core::errorOf(missing).message, "the drawing has no view \"Back\"");
}

// Sheet1 holds two shaded views and one plain view, and Sheet2 holds one more shaded view. For
// each kind of answer from the shading callback, the test checks which views were asked for and
// how many picture calls were made. A real picture gives one image call per view ("ii"). An empty
// picture and no picture both give none.
TEST(PaintPlacedViews, ShadedViewsArePaintedFirstOnTheirOwnSheet) {
  DrawingFile file = paintViewDrawing();
  placeViewReference(file, "Sheet1", "Front", "shaded");
  placeViewReference(file, "Sheet1", "Top", "shaded_edges");
  placeViewReference(file, "Sheet1", "Plain", "visible");
  placeViewReference(file, "Sheet2", "Other", "shaded");
  const struct { const char* returned; std::string calls; } cases[] = {
      {"picture", "ii"}, {"empty", ""}, {"none", ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> asked;
    PaintOptions options;
    options.shading = [&](const PlacedView& view) -> std::optional<ShadedPicture> {
      asked.push_back(view.name);
      if (std::string(c.returned) == "none") return std::nullopt;
      if (std::string(c.returned) == "empty") return ShadedPicture{};
      return ShadedPicture{1, 1, {0xFF000000}, {0, 0}, {1, 1}};
    };
    PaintImageRecorder recorder;
    ASSERT_FALSE(core::isError(paintSheet(file, "Sheet1", recorder, options)));
    // The callback is asked about Front and Top only, in placement order. Plain is not shaded and
    // Other lies on another sheet. It is asked whatever it returned the time before.
    EXPECT_EQ(asked, (std::vector<std::string>{"Front", "Top"})) << c.returned;
    // The frame's strokes follow the pictures.
    EXPECT_EQ(recorder.calls.substr(0, c.calls.size()), c.calls) << c.returned;
    // Everything after the pictures is a stroke, so this sheet produces no fills or texts.
    EXPECT_EQ(recorder.calls.find_first_not_of('s', c.calls.size()), std::string::npos) << c.returned;
  }
  // With default options there is no shading callback, so no picture is painted even for shaded
  // views.
  PaintImageRecorder unshaded;
  ASSERT_FALSE(core::isError(paintSheet(file, "Sheet1", unshaded, {})));
  EXPECT_EQ(unshaded.calls.find('i'), std::string::npos);
}

}  // namespace
}  // namespace torv::kest::drawing
