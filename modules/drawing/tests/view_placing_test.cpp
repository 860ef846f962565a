/*
 * Tests placing, changing, moving and listing views and choosing detail labels, using hand-made
 * curves on a two-sheet ISO A4 drawing so no design has to be computed. placeView builds a block
 * named after the view and a scaled block reference on the sheet, and viewsOf reads the views back
 * from their records. Refusals are checked for their code and exact message and for leaving the
 * drawing as it was; changeView and moveView are checked for what they keep. nextLabel is checked
 * against labels already taken.
 */
#include <gtest/gtest.h>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"

namespace torv::kest::drawing {
namespace {

// Two A4 sheets, Sheet1 and Sheet2; the drawing is taken straight out of the result.
DrawingFile baseViewsFile() {
  auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A4", false}, {"Sheet2", "A4", false}});
  return std::move(std::get<DrawingFile>(made));
}

// One visible line tagged "edge" and one untagged hidden line; offset moves the visible line's
// start and the lower x of the bounds, so a changed view shows in its bounds.
ViewCurves baseViewsCurves(double offset = 0) {
  ViewCurves curves;
  curves.curves.push_back(std::make_unique<engine::LineEntity>(math::Vector2{offset, 0}, math::Vector2{10, 0}));
  curves.tags.push_back(detail::CurveTag{"edge", false, false, 4, ""});
  curves.hidden.push_back(std::make_unique<engine::LineEntity>(math::Vector2{0, 1}, math::Vector2{10, 1}));
  curves.bounds = {{offset, 0}, {10, 0}};
  curves.target = {1, 2, 3};
  return curves;
}

// The first block reference on the sheet, or null when there is none.
const engine::BlockReferenceEntity* baseViewsReference(DrawingFile& file, const std::string& sheet) {
  for (const auto& entity : file.drawing().layouts.findByName(sheet)->entities()) {
    if (auto* reference = dynamic_cast<const engine::BlockReferenceEntity*>(entity.get())) return reference;
  }
  return nullptr;
}

// When no error came back, a default Error is returned so the caller's checks fail on its
// contents.
core::Error baseViewsError(const core::Result<bool>& result) {
  EXPECT_TRUE(core::isError(result));
  return core::isError(result) ? core::errorOf(result) : core::Error{};
}

TEST(BaseViewsPlace, BlockReferenceLayersAndHandles) {
  DrawingFile file = baseViewsFile();
  ViewDefinition definition;
  definition.scale = 2;
  ViewLink link;
  link.design = "block.kxd";
  // The sheet is given as "sheet1", yet the view lands on Sheet1, so sheet names match regardless
  // of case.
  ASSERT_FALSE(core::isError(placeView(file, "sheet1", "Front", definition, baseViewsCurves(), {100, 80}, link)));
  engine::Drawing& drawing = file.drawing();
  const engine::Block* block = drawing.blocks.findByName("QV_VIEW_Front");
  ASSERT_NE(block, nullptr);
  // Visible curves come first in the block, then hidden ones.
  ASSERT_EQ(block->entities.size(), 2u);
  const auto& visible = *block->entities[0];
  const auto& hidden = *block->entities[1];
  EXPECT_EQ(visible.layer, "KD_Visible");
  EXPECT_EQ(hidden.layer, "KD_Hidden");
  // Hidden curves get half the linetype scale; a tagged curve carries an app record with its name,
  // an untagged one none.
  EXPECT_DOUBLE_EQ(hidden.linetypeScale, 0.5);
  EXPECT_EQ(detail::appRecordOf(visible)->text("name"), "edge");
  EXPECT_FALSE(detail::appRecordOf(hidden).has_value());
  const auto* reference = baseViewsReference(file, "Sheet1");
  ASSERT_NE(reference, nullptr);
  // The view's scale of 2 goes on the reference, on both axes.
  EXPECT_DOUBLE_EQ(reference->scaleX, 2);
  EXPECT_DOUBLE_EQ(reference->scaleY, 2);
  // Handles rise in creation order: the block's curves, then the reference.
  EXPECT_LT(visible.handle, hidden.handle);
  EXPECT_LT(hidden.handle, reference->handle);
  EXPECT_EQ(drawing.layers.findByName("KD_Visible")->lineweight, 50);
  EXPECT_EQ(drawing.layers.findByName("KD_Hidden")->linetype, "QV_HIDDEN");
  // No hatch layer is made for a view without hatching.
  EXPECT_EQ(drawing.layers.findByName("KD_Hatch"), nullptr);

  const auto views = viewsOf(file);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].sheet, "Sheet1");
  EXPECT_EQ(views[0].position, (math::Vector2{100, 80}));
  EXPECT_EQ(views[0].target, (math::Vector3{1, 2, 3}));
  EXPECT_EQ(views[0].link.design, "block.kxd");
  // Bounds come unscaled from the curves, even at scale 2.
  EXPECT_EQ(views[0].bounds, (math::Bounds2{{0, 0}, {10, 0}}));
}

TEST(BaseViewsPlace, RefusalsChangeNothing) {
  DrawingFile file = baseViewsFile();
  // One view, Front, is placed first so the name clash can be tested.
  ASSERT_FALSE(core::isError(placeView(file, "Sheet1", "Front", {}, baseViewsCurves(), {}, {})));
  struct Case {
    std::string sheet;
    std::string name;
    void (*change)(ViewDefinition&);
    const char* message;
  };
  const auto keep = [](ViewDefinition&) {};
  // "FRONT" clashes with "Front", so names are compared without case; an empty name gets the same
  // "already" message.
  const Case cases[] = {
      {"Sheet1", "FRONT", keep, "the drawing has a view called \"FRONT\" already"},
      {"Sheet1", "", keep, "the drawing has a view called \"\" already"},
      {"Sheet9", "Side", keep, "the drawing has no sheet \"Sheet9\""},
      {"Sheet1", "Side:1", keep, "a view's name holds a character that drawing files do not allow in names"},
      {"Sheet1", "Side\n", keep, "a view's name holds a character that drawing files do not allow in names"},
      {"Sheet1", "Side", [](ViewDefinition& d) { d.scale = 0; }, "a view's scale is more than nothing"},
      {"Sheet1", "Side", [](ViewDefinition& d) { d.scale = std::nan(""); }, "a view's scale is more than nothing"},
      {"Sheet1", "Side", [](ViewDefinition& d) { d.up = {0, -2, 0}; },
       "a view needs a direction to its eye and an up direction across it"},
      {"Sheet1", "Side", [](ViewDefinition& d) { d.toEye = {0, 0, 0}; },
       "a view needs a direction to its eye and an up direction across it"},
      {"Sheet1", "Side", [](ViewDefinition& d) { d.breaks = {Break{{1, 0, 0}, 0, HUGE_VAL, 8}}; },
       "the view's definition holds a number that is not finite"},
  };
  // Each case starts from a default definition changed only by its own function.
  for (const Case& c : cases) {
    ViewDefinition definition;
    c.change(definition);
    const auto error = baseViewsError(placeView(file, c.sheet, c.name, definition, baseViewsCurves(), {}, {}));
    EXPECT_EQ(error.code, 1) << c.message;
    EXPECT_EQ(error.message, c.message);
  }
  // Still one view and no block for Side, so no refusal left anything behind.
  EXPECT_EQ(viewsOf(file).size(), 1u);
  EXPECT_EQ(file.drawing().blocks.findByName("QV_VIEW_Side"), nullptr);
}

TEST(BaseViewsChange, KeepsPlaceHandleAndStampUnlessGiven) {
  DrawingFile file = baseViewsFile();
  ViewLink link;
  link.stamp = "s1";
  ASSERT_FALSE(core::isError(placeView(file, "Sheet2", "Front", {}, baseViewsCurves(), {50, 60}, link)));
  const auto* reference = baseViewsReference(file, "Sheet2");
  const std::uint64_t handle = reference->handle;
  ViewDefinition changed;
  changed.scale = 0.5;
  changed.style = ViewStyle::visible;
  ViewCurves curves = baseViewsCurves(-4);
  curves.hidden.clear();
  // With no stamp given, the stored "s1" is kept, along with sheet, position and reference handle;
  // definition, bounds, scale and block contents are replaced, and clearing hidden leaves one
  // entity.
  ASSERT_FALSE(core::isError(changeView(file, "Front", changed, std::move(curves), std::nullopt)));
  auto views = viewsOf(file);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].sheet, "Sheet2");
  EXPECT_EQ(views[0].position, (math::Vector2{50, 60}));
  EXPECT_EQ(views[0].definition, changed);
  EXPECT_EQ(views[0].link.stamp, "s1");
  EXPECT_EQ(views[0].bounds.min.x, -4);
  EXPECT_EQ(reference->handle, handle);
  EXPECT_DOUBLE_EQ(reference->scaleX, 0.5);
  EXPECT_EQ(file.drawing().blocks.findByName("QV_VIEW_Front")->entities.size(), 1u);
  // A given stamp replaces the stored one.
  ASSERT_FALSE(core::isError(changeView(file, "Front", changed, baseViewsCurves(), std::string("s2"))));
  EXPECT_EQ(viewsOf(file).at(0).link.stamp, "s2");

  // Finding the view to change is exact about case, though placing treats "FRONT" as taken.
  EXPECT_EQ(baseViewsError(changeView(file, "front", changed, baseViewsCurves(), std::nullopt)).message,
            "the drawing has no view \"front\"");
  // changeView refuses a bad definition with the same message as placing.
  EXPECT_EQ(baseViewsError(changeView(file, "Front", ViewDefinition{.scale = -1}, baseViewsCurves(), std::nullopt))
                .message,
            "a view's scale is more than nothing");
}

TEST(BaseViewsMove, MovesTheReferenceOnly) {
  DrawingFile file = baseViewsFile();
  ASSERT_FALSE(core::isError(placeView(file, "Sheet1", "Front", {}, baseViewsCurves(), {10, 10}, {})));
  const std::size_t blockSize = file.drawing().blocks.findByName("QV_VIEW_Front")->entities.size();
  // Only the position changes; the block keeps the same number of entities.
  ASSERT_FALSE(core::isError(moveView(file, "Front", {70, 20})));
  EXPECT_EQ(viewsOf(file).at(0).position, (math::Vector2{70, 20}));
  EXPECT_EQ(file.drawing().blocks.findByName("QV_VIEW_Front")->entities.size(), blockSize);
  // As with changing, a view's name must match exactly.
  const auto error = baseViewsError(moveView(file, "front", {0, 0}));
  EXPECT_EQ(error.code, 1);
  EXPECT_EQ(error.message, "the drawing has no view \"front\"");
}

// nextLabel gives the first free letter, passing over I, O and Q, and goes to AA once A to Z are
// taken.
TEST(BaseViewsLabel, SkipsTakenLettersAndIOQ) {
  DrawingFile file = baseViewsFile();
  EXPECT_EQ(nextLabel(file), "A");
  // Labels are read from the records, so placing with hand-made curves will do.
  int count = 0;
  const auto placeLabelled = [&](const std::string& label) {
    ViewDefinition definition;
    // A detail definition carries the label; count gives each view a distinct name D0, D1 and so
    // on.
    definition.detail = Detail{label, Boundary{{0, 0, 0}, true, 1, 0, 0}};
    ASSERT_FALSE(core::isError(
        placeView(file, "Sheet1", "D" + std::to_string(count++), definition, baseViewsCurves(), {}, {})));
  };
  for (const char* label : {"A", "B", "C", "D", "E", "F", "G", "H"}) placeLabelled(label);
  EXPECT_EQ(nextLabel(file), "J");
  for (const char* label : {"J", "K", "L", "M", "N", "P", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"}) {
    placeLabelled(label);
  }
  EXPECT_EQ(nextLabel(file), "AA");
}

}  // namespace
}  // namespace torv::kest::drawing
