/*
 * Tests dimensions retrieved from a design into a drawing view, and the link that leads back to
 * the model. retrieveDimensions reads sketch dimensions and feature inputs from the design. It
 * turns those that show in the named view into drawing dimensions, each linked to its source, and
 * a second call adds nothing. setModelDimension later writes an expression through that link into
 * the design and leaves the drawing's value as it was. placeLinearDimension is checked on its own
 * against a bare projection, and the viewDims fixture supplies a drawing and an unlinked dimension
 * for the refusals.
 */
#include "torv/drawing/retrieved_dimensions.hpp"

#include <gtest/gtest.h>

#include "torv/drawing/dimensions.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/sketch/sketch.hpp"
#include "view_dimensions_fixture.hpp"

namespace torv::kest::drawing {
namespace {

// A view whose position is the sheet's origin at scale 1, for placing lines.
detail::ViewProjection partsListsRetrieveProjection() {
  detail::ViewProjection projection;
  // Scale 1 makes sheet and model distances equal, so the expected points below can be read
  // straight from the inputs.
  projection.view.definition.scale = 1;
  return projection;
}

TEST(PartsListsRetrieve, DimensionLinesGoBeyondTheirEndsAndStackOnOneSide) {
  auto projection = partsListsRetrieveProjection();
  // The projection remembers the lines already placed, so the order of these calls matters. The
  // first line, from −10 to 10 at y 20, gets its dimension at its midpoint x 0, 10 beyond it at y
  // 30. The second, from −5 to 15, overlaps that extent, so it stacks 8 farther out at y 38 above
  // its midpoint x 5.
  EXPECT_EQ(detail::placeLinearDimension(projection, {-10, 20}, {10, 20}), (math::Vector2{0, 30}));
  EXPECT_EQ(detail::placeLinearDimension(projection, {-5, 20}, {15, 20}), (math::Vector2{5, 38}));
  // The other side, and a line whose extent misses the others, are not in the way.
  EXPECT_EQ(detail::placeLinearDimension(projection, {-10, -20}, {10, -20}), (math::Vector2{0, -30}));
  // The extent 40 to 60 does not overlap −15 to 15, so this dimension drops back to the first
  // offset, y 30.
  EXPECT_EQ(detail::placeLinearDimension(projection, {40, 20}, {60, 20}), (math::Vector2{50, 30}));
}

TEST(PartsListsRetrieve, SetModelDimensionNeedsALinkedDimension) {
  DrawingFile file = testing::viewDimsDrawing();
  model::Design design{model::featureRegistry()};
  // The id is checked before anything in the empty design is needed, so the refusal names the
  // missing dimension.
  auto refused = setModelDimension(design, file, 9, "20 mm");
  ASSERT_TRUE(core::isError(refused));
  EXPECT_EQ(core::errorOf(refused).code, 1);
  EXPECT_EQ(core::errorOf(refused).message, "the drawing has no dimension 9");
  // A dimension added directly to the drawing carries no model link, so setModelDimension refuses
  // it by its own id.
  auto id = addDimension(file, testing::viewDimsAcross());
  ASSERT_FALSE(core::isError(id));
  refused = setModelDimension(design, file, core::valueOf(id), "20 mm");
  ASSERT_TRUE(core::isError(refused));
  EXPECT_EQ(core::errorOf(refused).message, "dimension " + std::to_string(core::valueOf(id)) +
                                                " is not the model's: it has no value of the model's to change");
  auto missing = retrieveDimensions(file, design, "Side");
  ASSERT_TRUE(core::isError(missing));
  EXPECT_EQ(core::errorOf(missing).message, R"(the drawing has no view "Side")");
}

// A line from (0, 0) to (30, 40) has length 50, which a distance constraint fixes at 50 mm in a
// sketch on the root's first origin plane. The top view faces that sketch, so the slanted distance
// is retrieved as an aligned dimension with its model link.
TEST(PartsListsRetrieve, ADistanceInASketchFacingTheViewIsAnAlignedDimension) {
  model::Design design{model::featureRegistry()};
  const auto sketchId = design.addSketch(design.root, design.findComponent(design.root)->origin[0], "");
  ASSERT_FALSE(core::isError(sketchId));
  const model::FeatureId feature = core::valueOf(sketchId);
  std::uint64_t line = 0;
  ASSERT_FALSE(core::isError(design.editSketch(feature, [&](sketch::Sketch& s) -> core::Result<bool> {
    // addEntity's id is captured so the constraint's points can refer to the line's two ends.
    line = core::valueOf(s.addEntity(sketch::Line{{0, 0}, {30, 40}}, false));
    return true;
  })));
  sketch::Constraint distance;
  distance.kind = sketch::ConstraintKind::distance;
  distance.points = {{line, sketch::PointRole::start, 0}, {line, sketch::PointRole::end, 0}};
  auto added = design.addSketchDimension(feature, distance, "50 mm", true);
  ASSERT_FALSE(core::isError(added)) << core::errorOf(added).message;

  auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A3", true}});
  DrawingFile file = std::move(core::valueOf(made));
  ViewDefinition top;
  top.toEye = {0, 0, 1};
  top.up = {0, 1, 0};
  ViewCurves curves;
  // The view's curves are built by hand: one line matching the sketch line, tagged with the
  // fixture's edge, instead of being computed from the design.
  curves.curves.push_back(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{30, 40}));
  curves.tags.push_back(detail::CurveTag{testing::viewDimsEdge(1), false, false, 0, ""});
  curves.bounds = {{0, 0}, {30, 40}};
  ASSERT_FALSE(core::isError(placeView(file, "Sheet1", "Top", top, std::move(curves), {150, 100}, {})));

  auto retrieved = retrieveDimensions(file, design, "Top");
  ASSERT_FALSE(core::isError(retrieved));
  ASSERT_EQ(core::valueOf(retrieved).size(), 1u);
  const auto dimensions = dimensionsOf(file);
  ASSERT_EQ(dimensions.size(), 1u);
  EXPECT_EQ(dimensions[0].spec.kind, DimKind::aligned);
  EXPECT_NEAR(dimensions[0].value, 50, 1e-9);
  ASSERT_TRUE(dimensions[0].spec.model.has_value());
  // The link records the sketch feature, the constraint id that addSketchDimension returned, and a
  // non-empty parameter name.
  EXPECT_EQ(dimensions[0].spec.model->feature, feature.value);
  EXPECT_EQ(dimensions[0].spec.model->constraint, core::valueOf(added));
  EXPECT_FALSE(dimensions[0].spec.model->parameter.empty());
  // Retrieved once only.
  EXPECT_TRUE(core::valueOf(retrieveDimensions(file, design, "Top")).empty());

  // Changed through the link in the design; the drawing stays as it was.
  ASSERT_FALSE(core::isError(setModelDimension(design, file, dimensions[0].id, "60 mm")));
  EXPECT_NEAR(dimensionsOf(file)[0].value, 50, 1e-9);
  const auto* sketch = design.findSketch(feature);
  // The new dimension was the sketch's last constraint, so back() is the one the link changed.
  EXPECT_NEAR(sketch->constraints.back().value, 60, 1e-9);
}

// A box 30 wide (x) and 10 deep (y) sketched on the ground plane with its
// width and depth dimensioned, extruded 20 upwards.
TEST(PartsListsRetrieve, TheFrontViewOfABoxShowsItsHeightAndWidthNotItsDepth) {
  // The model's own types (sketches) and the catalogue's (extrusions).
  model::FeatureRegistry registry = model::featureRegistry();
  // registerFeatures adds the catalogue types, such as "extrude", to the registry before the
  // design is built from it.
  features::registerFeatures(registry);
  model::Design design{registry};
  const auto sketchId = design.addSketch(design.root, design.findComponent(design.root)->origin[0], "");
  ASSERT_FALSE(core::isError(sketchId));
  const model::FeatureId sketchFeature = core::valueOf(sketchId);
  std::vector<std::uint64_t> lines;
  ASSERT_FALSE(core::isError(design.editSketch(sketchFeature, [&](sketch::Sketch& s) -> core::Result<bool> {
    const math::Vector2 corners[] = {{0, 0}, {30, 0}, {30, 10}, {0, 10}};
    for (int k = 0; k < 4; ++k) {
      // The (k + 1) % 4 index closes the rectangle by joining the last corner back to (0, 0).
      lines.push_back(core::valueOf(s.addEntity(sketch::Line{corners[k], corners[(k + 1) % 4]}, false)));
    }
    return true;
  })));
  for (const auto kind : {sketch::ConstraintKind::horizontalDistance, sketch::ConstraintKind::verticalDistance}) {
    sketch::Constraint dimension;
    dimension.kind = kind;
    // Both dimensions run from the start of the first line (0, 0) to the end of the second (30,
    // 10). That spans 30 horizontally and 10 vertically.
    dimension.points = {{lines[0], sketch::PointRole::start, 0}, {lines[1], sketch::PointRole::end, 0}};
    auto added = design.addSketchDimension(sketchFeature, dimension,
                                           kind == sketch::ConstraintKind::horizontalDistance ? "30 mm" : "10 mm", true);
    ASSERT_FALSE(core::isError(added)) << core::errorOf(added).message;
  }
  // Profile 0 of the sketch is the closed rectangle the extrusion takes.
  auto profile = design.profileRefOf(sketchFeature, 0);
  ASSERT_FALSE(core::isError(profile));
  auto extrude = design.addFeature("extrude", design.root,
                                   {{"profile", std::vector<model::ProfileRef>{core::valueOf(profile)}},
                                    {"distance", std::string("20 mm")}},
                                   "");
  ASSERT_FALSE(core::isError(extrude)) << core::errorOf(extrude).message;
  (void)model::regenerate(design);

  auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A3", true}});
  DrawingFile file = std::move(core::valueOf(made));
  ViewDefinition front;
  // Only the style is set. The remaining defaults give the front view this test names, showing x
  // across and height up.
  front.style = ViewStyle::visible;
  auto curves = computeView(design, front);
  ASSERT_FALSE(core::isError(curves)) << core::errorOf(curves).message;
  ASSERT_FALSE(core::isError(placeView(file, "Sheet1", "Front", front, std::move(core::valueOf(curves)), {200, 150}, {})));

  auto retrieved = retrieveDimensions(file, design, "Front");
  ASSERT_FALSE(core::isError(retrieved));
  std::vector<std::pair<DimKind, double>> shown;
  for (const auto& dimension : dimensionsOf(file)) {
    // Rounding to six decimals lets small floating error pass the exact comparison of pairs below.
    shown.emplace_back(dimension.spec.kind, std::round(dimension.value * 1e6) / 1e6);
  }
  // The width 30 shows as horizontal and the extrusion's 20 as vertical. The sketch's depth of 10
  // lies along the line of sight and is not retrieved.
  EXPECT_EQ(shown, (std::vector<std::pair<DimKind, double>>{{DimKind::horizontal, 30}, {DimKind::vertical, 20}}));
  const auto dimensions = dimensionsOf(file);
  ASSERT_EQ(dimensions.size(), 2u);
  EXPECT_EQ(dimensions[1].spec.model->input, "distance");
  EXPECT_EQ(dimensions[1].spec.model->feature, core::valueOf(extrude).value);

  // Changed through the link: the feature's input takes the expression.
  ASSERT_FALSE(core::isError(setModelDimension(design, file, dimensions[1].id, "25 mm")));
  // The extrude's "distance" input now evaluates to 25, taken from the expression written through
  // the link.
  EXPECT_NEAR(core::valueOf(design.featureValue(core::valueOf(extrude), "distance")).value, 25, 1e-9);
}

}  // namespace
}  // namespace torv::kest::drawing
