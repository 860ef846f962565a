/*
 * Tests scaleText and the annotations that placeView and moveView draw for views. The helpers
 * build a two-sheet A3 file and a view made of one line. They gather a view's marks on a sheet by
 * reading each entity's app record and keeping those tied to the view whose kind is not "view". A
 * child view's marks are split between sheets. Its caption goes on its own sheet, while the
 * cutting line or detail boundary goes on the parent's sheet, following the parent when it moves.
 */
#include <gtest/gtest.h>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/view_annotations.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::kest::drawing {
namespace {

DrawingFile baseViewsAnnotated(Standard standard) {
  // create returns a variant. std::get throws if it holds the other alternative, which fails the
  // test rather than going on with no file.
  auto made = DrawingFile::create(standard, {{"Sheet1", "A3", false}, {"Sheet2", "A3", false}});
  return std::move(std::get<DrawingFile>(made));
}

ViewCurves baseViewsBox() {
  // One diagonal line whose bounds are the 20 by 10 box about the view origin.
  ViewCurves curves;
  curves.curves.push_back(std::make_unique<engine::LineEntity>(math::Vector2{-10, -5}, math::Vector2{10, 5}));
  curves.bounds = {{-10, -5}, {10, 5}};
  return curves;
}

// The annotations of a view on a sheet, by record kind: entity and text.
std::vector<std::pair<std::string, const engine::Entity*>> baseViewsMarks(DrawingFile& file, const std::string& sheet,
                                                                          const std::string& view) {
  // Marks keep the layout's entity order, so the tests can index them in drawing order.
  std::vector<std::pair<std::string, const engine::Entity*>> marks;
  for (const auto& entity : file.drawing().layouts.findByName(sheet)->entities()) {
    const auto record = detail::appRecordOf(*entity);
    // Entities without a record, records of other views, and the view's own reference (kind
    // "view") are all skipped.
    if (record && record->text("view") == view && record->kind != "view") marks.emplace_back(record->kind, entity.get());
  }
  return marks;
}

// Gives the text of the first caption mark, or an empty string when the view has none.
std::string baseViewsCaption(DrawingFile& file, const std::string& sheet, const std::string& view) {
  for (const auto& [kind, entity] : baseViewsMarks(file, sheet, view)) {
    if (kind == "caption") return static_cast<const engine::TextEntity*>(entity)->content;
  }
  return "";
}

TEST(BaseViewsScaleText, PrintsBothSides) {
  const std::pair<double, const char*> cases[] = {
      {1, "1 : 1"}, {1.5, "1.5 : 1"}, {0.5, "1 : 2"}, {0.3, "1 : 3.33"}, {1234, "1.23e+03 : 1"}};
  for (const auto& [scale, text] : cases) EXPECT_EQ(scaleText(scale), text);
}

TEST(BaseViewsAnnotate, SectionCaptionCuttingLineAndMove) {
  DrawingFile file = baseViewsAnnotated(Standard::iso);
  // Front goes on Sheet1 at (100, 100) with the default definition.
  ASSERT_FALSE(core::isError(placeView(file, "Sheet1", "Front", {}, baseViewsBox(), {100, 100}, {})));
  ViewDefinition section;
  section.kind = "section";
  section.parent = "Front";
  section.toEye = {0, 0, -1};
  section.up = {0, 1, 0};
  SectionCut cut;
  cut.label = "B";
  // The cutting line runs from x = -20 to x = 20 in model space.
  cut.line = {{-20, 0, 0}, {20, 0, 0}};
  cut.look = {0, 0, -1};
  section.section = cut;
  ASSERT_FALSE(core::isError(placeView(file, "Sheet2", "Section B", section, baseViewsBox(), {50, 60}, {})));
  // The caption is the cut's label written twice with a dash.
  EXPECT_EQ(baseViewsCaption(file, "Sheet2", "Section B"), "B-B");
  const auto caption = baseViewsMarks(file, "Sheet2", "Section B");
  ASSERT_EQ(caption.size(), 1u);
  // The view sits at (50, 60) and its box reaches down to 55, so the caption at y 49 lies below
  // it.
  EXPECT_EQ(static_cast<const engine::TextEntity*>(caption[0].second)->position, (math::Vector2{50, 49}));
  // The caption goes on the annotation layer.
  EXPECT_EQ(caption[0].second->layer, "KD_Annotation");
  // Chain, two thick ends, and per end a shaft, a head and a letter.
  auto marks = baseViewsMarks(file, "Sheet1", "Section B");
  ASSERT_EQ(marks.size(), 9u);
  const auto* chain = dynamic_cast<const engine::PolylineEntity*>(marks[0].second);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->linetype, "QV_CHAIN");
  // The chain is the model line placed on the parent at (100, 100), from 100 - 20 = 80 to 100 + 20
  // = 120.
  EXPECT_EQ(chain->vertices.front(), (math::Vector2{80, 100}));
  EXPECT_EQ(chain->vertices.back(), (math::Vector2{120, 100}));
  // The second mark is one of the thick ends, with lineweight 70.
  EXPECT_EQ(marks[1].second->lineweight, 70);
  // The fifth mark is a filled solid.
  EXPECT_NE(dynamic_cast<const engine::Solid2DEntity*>(marks[4].second), nullptr);

  // Moving the parent redraws the child's cutting line on the new place;
  // the child stays where it was.
  ASSERT_FALSE(core::isError(moveView(file, "Front", {200, 100})));
  // The nine marks on the parent's sheet are rebuilt, not added to.
  marks = baseViewsMarks(file, "Sheet1", "Section B");
  ASSERT_EQ(marks.size(), 9u);
  // The chain moved by the parent's 100 in x, from 80 to 180.
  EXPECT_EQ(static_cast<const engine::PolylineEntity*>(marks[0].second)->vertices.front(), (math::Vector2{180, 100}));
  // The caption on Sheet2 stays single.
  EXPECT_EQ(baseViewsMarks(file, "Sheet2", "Section B").size(), 1u);
  EXPECT_EQ(viewsOf(file).at(1).position, (math::Vector2{50, 60}));
}

TEST(BaseViewsAnnotate, DetailCaptionsPerStandardAndBoundaryOnTheParent) {
  // The same detail is placed under each standard, which changes only the caption wording.
  for (const auto& [standard, text] : {std::pair{Standard::iso, "A (2 : 1)"}, std::pair{Standard::asme, "DETAIL A SCALE 2 : 1"}}) {
    DrawingFile file = baseViewsAnnotated(standard);
    ASSERT_FALSE(core::isError(placeView(file, "Sheet1", "Front", {}, baseViewsBox(), {100, 100}, {})));
    ViewDefinition detail;
    detail.scale = 2;
    detail.parent = "Front";
    // A circular detail boundary of radius 3 about model (5, 0, 0).
    detail.detail = Detail{"A", Boundary{{5, 0, 0}, true, 3, 0, 0}};
    ASSERT_FALSE(core::isError(placeView(file, "Sheet2", "Detail A", detail, {}, {40, 40}, {})));
    EXPECT_EQ(baseViewsCaption(file, "Sheet2", "Detail A"), text);
    const auto marks = baseViewsMarks(file, "Sheet1", "Detail A");
    ASSERT_EQ(marks.size(), 2u);
    const auto* circle = dynamic_cast<const engine::CircleEntity*>(marks[0].second);
    ASSERT_NE(circle, nullptr);
    // The boundary is drawn at the parent's scale 1: (100 + 5, 100), with radius 3 and not the
    // detail's scale 2.
    EXPECT_EQ(circle->center, (math::Vector2{105, 100}));
    EXPECT_DOUBLE_EQ(circle->radius, 3);
    // The second mark carries a record of kind "boundary".
    EXPECT_EQ(marks[1].first, "boundary");
  }
}

}  // namespace
}  // namespace torv::kest::drawing
