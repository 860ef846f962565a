/*
 * Tests computeView, which projects a design's shown bodies into a ViewCurves. That result holds
 * visible and hidden 2D entities, parallel lists of tags naming each curve's body and edge,
 * bounds, and the 3D target that view coordinates are measured from. The fixture is a box with a
 * round hole through it. Under the default definition (toEye (0, -1, 0), up (0, 0, 1)) that hole
 * is seen end-on as a circle. computeView refuses definitions that point at things the design
 * lacks. Two lower helpers are tested too: curveFor, which picks an entity kind from sampled
 * points and an optional exact arc, and coveredBy, which decides whether a hidden curve lies on
 * visible ones.
 */
#include <gtest/gtest.h>

#include "torv/drawing/view_services.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/hidden_lines.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::drawing {
namespace {

// A 100 × 50 × 20 block from the origin with a Ø10 hole through it along Y.
geom::Body baseViewsBlock() {
  auto block = geom::makeBox(geom::Frame{}, 100, 50, 20);
  auto hole = geom::makeCylinder(geom::Frame{{50, 0, 10}, {0, 1, 0}, {1, 0, 0}}, 5, 50);
  auto cut = geom::subtract(core::valueOf(block), {core::valueOf(hole)}, {});
  return core::valueOf(cut).body;
}

// registry is declared before design, so it is built first and already exists when design takes it
// in its initialiser.
struct BaseViewsDesign {
  model::FeatureRegistry registry;
  model::Design design{registry};
  model::BodyId body;
  // The block is added under the design's root and its id kept, so later tests can hide it and
  // check tag body ids against it.
  BaseViewsDesign() { body = core::valueOf(design.addBody(design.root, baseViewsBlock(), "Block")); }
};

template <class T>
std::size_t baseViewsCount(const std::vector<std::unique_ptr<engine::Entity>>& entities) {
  std::size_t count = 0;
  // dynamic_cast counts entities of type T and of any type derived from it.
  for (const auto& entity : entities) count += dynamic_cast<const T*>(entity.get()) != nullptr ? 1 : 0;
  return count;
}

TEST(BaseViewsCompute, FrontViewOfTheBlockHasItsOutlineAndTheRim) {
  BaseViewsDesign fixture;
  auto computed = computeView(fixture.design, ViewDefinition{});
  ASSERT_FALSE(core::isError(computed)) << core::errorOf(computed).message;
  const ViewCurves& curves = core::valueOf(computed);
  // The target is the box's centre, (100/2, 50/2, 20/2).
  EXPECT_EQ(curves.target, (math::Vector3{50, 25, 10}));
  // The outline is four lines and the hole's rim one circle.
  EXPECT_EQ(baseViewsCount<engine::LineEntity>(curves.curves), 4u);
  EXPECT_EQ(baseViewsCount<engine::CircleEntity>(curves.curves), 1u);
  // Tags run index for index with the curves, and hidden tags with the hidden entities.
  EXPECT_EQ(curves.tags.size(), curves.curves.size());
  EXPECT_EQ(curves.hiddenTags.size(), curves.hidden.size());
  // Bounds are centred on the target: x spans -50 to 50 and y spans -10 to 10, the box's height
  // along z.
  EXPECT_NEAR(curves.bounds.min.x, -50, 1e-6);
  EXPECT_NEAR(curves.bounds.max.y, 10, 1e-6);
  // Hidden edges behind the outline run exactly under it and are dropped.
  for (const auto& entity : curves.hidden) {
    if (const auto* line = dynamic_cast<const engine::LineEntity*>(entity.get())) {
      // A hidden line lies on the outline if it is vertical at x = ±50 or horizontal at y = ±10.
      const bool onOutline = (std::abs(std::abs(line->start.x) - 50) < 1e-6 && std::abs(line->end.x - line->start.x) < 1e-6) ||
                             (std::abs(std::abs(line->start.y) - 10) < 1e-6 && std::abs(line->end.y - line->start.y) < 1e-6);
      EXPECT_FALSE(onOutline) << line->start.x << "," << line->start.y << " " << line->end.x << "," << line->end.y;
    }
  }
}

TEST(BaseViewsCompute, IsoRimIsAnEllipseAndVisibleKeepsNoHidden) {
  BaseViewsDesign fixture;
  ViewDefinition iso;
  // The named orientation is a pair of toEye and up.
  const auto orientation = orientationNamed("iso");
  iso.toEye = orientation->first;
  iso.up = orientation->second;
  // The visible style leaves both hidden lists empty.
  iso.style = ViewStyle::visible;
  auto computed = computeView(fixture.design, iso);
  ASSERT_FALSE(core::isError(computed)) << core::errorOf(computed).message;
  const ViewCurves& curves = core::valueOf(computed);
  EXPECT_TRUE(curves.hidden.empty());
  EXPECT_TRUE(curves.hiddenTags.empty());
  std::size_t ellipses = 0;
  for (const auto& entity : curves.curves) {
    if (const auto* ellipse = dynamic_cast<const engine::EllipseEntity*>(entity.get())) {
      ++ellipses;
      // Seen obliquely, the round rim turns into an ellipse with a minor ratio below 1.
      EXPECT_LT(ellipse->minorRatio, 1.0);
    }
  }
  EXPECT_GE(ellipses, 1u);
}

TEST(BaseViewsCompute, RefusalsNameWhatIsMissing) {
  BaseViewsDesign fixture;
  struct Case {
    void (*change)(ViewDefinition&);
    const char* message;
  };
  // Each case names one thing the design lacks, or gives a crop with no size, and expects that
  // exact message.
  const Case cases[] = {
      {[](ViewDefinition& d) { d.position = "P"; }, "the design has no position \"P\""},
      {[](ViewDefinition& d) { d.exploded = "E"; }, "the design has no exploded view \"E\""},
      {[](ViewDefinition& d) { d.component = 987654; }, "the component to show is not in the design"},
      {[](ViewDefinition& d) { d.crop = Boundary{}; }, "a boundary's rectangle has a width and a height"},
  };
  for (const Case& c : cases) {
    ViewDefinition definition;
    c.change(definition);
    auto computed = computeView(fixture.design, definition);
    ASSERT_TRUE(core::isError(computed)) << c.message;
    // All of these refusals carry code 1.
    EXPECT_EQ(core::errorOf(computed).code, 1);
    EXPECT_EQ(core::errorOf(computed).message, c.message);
  }
  // With its only body hidden, the design has nothing to show, which is an error and not an empty
  // view.
  fixture.design.setBodyVisible(fixture.body, false);
  auto hidden = computeView(fixture.design, ViewDefinition{});
  ASSERT_TRUE(core::isError(hidden));
  EXPECT_EQ(core::errorOf(hidden).message, "there is nothing to show: no bodies");
}

TEST(BaseViewsNamer, EdgesAndOutlinesGetTheirNames) {
  BaseViewsDesign fixture;
  auto computed = computeView(fixture.design, ViewDefinition{});
  ASSERT_FALSE(core::isError(computed));
  const ViewCurves& curves = core::valueOf(computed);
  // Every visible curve of the block is tagged with the block's body id and an empty path. None is
  // a silhouette, and each has a non-empty name without spaces.
  for (std::size_t i = 0; i < curves.curves.size(); ++i) {
    ASSERT_TRUE(curves.tags[i].has_value()) << i;
    EXPECT_EQ(curves.tags[i]->body, fixture.body.value);
    EXPECT_EQ(curves.tags[i]->path, "");
    EXPECT_FALSE(curves.tags[i]->silhouette);
    EXPECT_FALSE(curves.tags[i]->name.empty());
    EXPECT_EQ(curves.tags[i]->name.find(' '), std::string::npos);
  }

  // A standing cylinder seen from the front: its sides are outlines of the
  // curved face, both under that face's name.
  model::FeatureRegistry registry;
  // A second design with its own registry, so the pin is its only body.
  model::Design design{registry};
  auto cylinder = geom::makeCylinder(geom::Frame{}, 5, 20);
  const auto id = core::valueOf(design.addBody(design.root, core::valueOf(cylinder), "Pin"));
  auto pin = computeView(design, ViewDefinition{});
  ASSERT_FALSE(core::isError(pin)) << core::errorOf(pin).message;
  std::vector<std::string> outlines;
  for (const auto& tag : core::valueOf(pin).tags) {
    // Only silhouette tags are collected, in curve order.
    if (tag && tag->silhouette) outlines.push_back(tag->name);
    if (tag) EXPECT_EQ(tag->body, id.value);
  }
  ASSERT_EQ(outlines.size(), 2u);
  // Both sides share one name, the curved face's.
  EXPECT_EQ(outlines[0], outlines[1]);
}

TEST(BaseViewsCurveFor, EntityKindFollowsTheExactForm) {
  const std::vector<math::Vector2> two{{0, 0}, {1, 0}};
  const std::vector<math::Vector2> three{{0, 0}, {1, 0}, {1, 1}};
  // Two points and no exact arc give a line, and three give an open polyline.
  EXPECT_NE(dynamic_cast<engine::LineEntity*>(curveFor(two, std::nullopt).get()), nullptr);
  auto polyline = curveFor(three, std::nullopt);
  ASSERT_NE(dynamic_cast<engine::PolylineEntity*>(polyline.get()), nullptr);
  EXPECT_FALSE(static_cast<engine::PolylineEntity*>(polyline.get())->closed);
  geom::ProjectedArc arc;
  arc.center = {1, 2};
  // The major axis (0, 3) gives radius 3 and points at pi/2.
  arc.majorAxis = {0, 3};
  arc.start = 0.5;
  arc.end = 1.0;
  auto made = curveFor(three, arc);
  const auto* asArc = dynamic_cast<engine::ArcEntity*>(made.get());
  ASSERT_NE(asArc, nullptr);
  EXPECT_DOUBLE_EQ(asArc->radius, 3);
  // The arc's angles are the parameters turned by the axis direction: 0.5 + pi/2.
  EXPECT_DOUBLE_EQ(asArc->startAngle, 0.5 + M_PI / 2);
  // With ratio 0.5 the curve becomes an ellipse, whose start parameter stays 0.5 with no turn
  // added.
  arc.ratio = 0.5;
  auto ellipse = curveFor(three, arc);
  const auto* asEllipse = dynamic_cast<engine::EllipseEntity*>(ellipse.get());
  ASSERT_NE(asEllipse, nullptr);
  EXPECT_DOUBLE_EQ(asEllipse->startParam, 0.5);
  arc.ratio = 1;
  // A full curve with ratio 1 becomes a circle.
  arc.full = true;
  EXPECT_NE(dynamic_cast<engine::CircleEntity*>(curveFor(three, arc).get()), nullptr);
}

TEST(BaseViewsCoveredBy, NeedsEveryVertexAndQuarterPointNear) {
  // Visible curves: the bottom edge, the right edge and a lone point at (5, 5).
  const std::vector<std::vector<math::Vector2>> visible{{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{5, 5}}};
  // A curve with no points counts as covered.
  EXPECT_TRUE(coveredBy({}, visible, 0.01));
  // These points lie along the bottom edge and then up the right edge, so all of them are near.
  EXPECT_TRUE(coveredBy({{2, 0}, {10, 0}, {10, 4}}, visible, 0.01));
  // Ends on the lines, middle off them.
  EXPECT_FALSE(coveredBy({{0, 0}, {10, 10}}, visible, 0.01));
  // A one-point polyline covers nothing.
  EXPECT_FALSE(coveredBy({{5, 5}}, visible, 0.01));
  // A point exactly the tolerance 0.01 above the bottom edge is not covered.
  EXPECT_FALSE(coveredBy({{2, 0.01}}, visible, 0.01));
}

}  // namespace
}  // namespace torv::kest::drawing
