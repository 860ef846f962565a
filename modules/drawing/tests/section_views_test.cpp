/*
 * Tests section hatching, the choice of hatch pattern, which components a section cuts, and
 * trimmed views with breaks, crops, break-outs and details. DerivedDesign holds a design to which
 * bodies are added. derivedFullSection builds a section view cut at y 5 and looking along +y, and
 * derivedComputed and derivedExpectRefusal wrap computeView's results. Some tests check the pieces
 * piecesFor produces before projection. Others check the hatches, loops and bounds of the computed
 * view, and a few call the detail helpers directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "torv/drawing/derived_views.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/material.hpp"
#include "view/section_cuts.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;
using math::Vector3;

// The box runs from origin to origin plus (dx, dy, dz), as the bounds checked below bear out.
geom::Body derivedBox(Vector3 origin, double dx, double dy, double dz) {
  return core::valueOf(geom::makeBox(geom::Frame{origin}, dx, dy, dz));
}

struct DerivedDesign {
  // registry is declared before design because members are built in order and design is built from
  // registry.
  model::FeatureRegistry registry;
  model::Design design{registry};
  model::BodyId add(geom::Body body, const std::string& name) {
    return core::valueOf(design.addBody(design.root, std::move(body), name));
  }
};

// Looks along +y at the cut the line along x at y = 5 makes, seen from the
// parent's top: the material at y below 5 is taken away.
ViewDefinition derivedFullSection(double scale) {
  ViewDefinition definition;
  definition.kind = "section";
  definition.toEye = {0, -1, 0};
  definition.up = {0, 0, 1};
  definition.scale = scale;
  definition.style = ViewStyle::visible;
  SectionCut cut;
  cut.line = {{-10, 5, 5}, {50, 5, 5}};
  cut.depth = {0, 0, 1};
  cut.look = {0, 1, 0};
  definition.section = cut;
  return definition;
}

ViewCurves derivedComputed(const model::Design& design, const ViewDefinition& definition) {
  auto computed = computeView(design, definition);
  EXPECT_FALSE(core::isError(computed)) << core::errorOf(computed).message;
  // On failure an empty result is returned so the caller's size checks fail instead of valueOf
  // reading an error.
  if (core::isError(computed)) return {};
  return std::move(core::valueOf(computed));
}

void derivedExpectRefusal(const core::Result<ViewCurves>& result, const std::string& message) {
  ASSERT_TRUE(core::isError(result)) << message;
  EXPECT_EQ(core::errorOf(result).code, 1);
  EXPECT_EQ(core::errorOf(result).message, message);
}

// Four 10-unit cubes touch in a row along x, and only B0 is steel. In a section at view scale 2,
// neighbouring hatches alternate between angle 0 and π/2, and the pattern scale steps from 0.5 for
// the first pair to 0.75 for the second, so no two touching faces look alike.
TEST(DerivedSectionHatches, TouchingBodiesAlternateInAngleAndScale) {
  DerivedDesign fixture;
  model::Material steel;
  steel.name = "Stainless Steel";
  ASSERT_FALSE(core::isError(fixture.design.putMaterial(steel)));
  std::vector<model::BodyId> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(fixture.add(derivedBox({10.0 * i, 0, 0}, 10, 10, 10), "B" + std::to_string(i)));
  // B0 gets the steel pattern ANSI32, and the other three fall back to ANSI31.
  ASSERT_TRUE(fixture.design.setBodyMaterial(ids[0], std::string("Stainless Steel")));

  const ViewCurves curves = derivedComputed(fixture.design, derivedFullSection(2));
  ASSERT_EQ(curves.hatches.size(), 4u);
  ASSERT_EQ(curves.hatchTags.size(), 4u);
  const double angles[] = {0, std::numbers::pi / 2, 0, std::numbers::pi / 2};
  const double scales[] = {0.5, 0.5, 0.75, 0.75};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(curves.hatches[i]->patternAngle, angles[i]) << i;
    EXPECT_DOUBLE_EQ(curves.hatches[i]->patternScale, scales[i]) << i;
    EXPECT_EQ(curves.hatchTags[i].body, ids[i].value) << i;
    ASSERT_EQ(curves.hatches[i]->loops.size(), 1u) << i;
    EXPECT_EQ(curves.hatches[i]->loops[0].vertices.size(), 4u) << i;
    EXPECT_FALSE(curves.hatches[i]->loops[0].hasBulges()) << i;
  }
  EXPECT_EQ(curves.hatchTags[0].pattern, "ANSI32");
  EXPECT_EQ(curves.hatchTags[0].material, "Stainless Steel");
  EXPECT_EQ(curves.hatchTags[1].pattern, "ANSI31");
  EXPECT_EQ(curves.hatches[0]->patternName, "ANSI32");
  // The cut leaves the back halves: 5 deep, the whole width and height.
  EXPECT_NEAR(curves.bounds.max.x - curves.bounds.min.x, 40, 1e-6);

  ViewDefinition plain = derivedFullSection(2);
  // Turning off byMaterial gives every body ANSI31, even the steel one.
  plain.section->byMaterial = false;
  const ViewCurves unmaterial = derivedComputed(fixture.design, plain);
  ASSERT_EQ(unmaterial.hatchTags.size(), 4u);
  for (const auto& tag : unmaterial.hatchTags) EXPECT_EQ(tag.pattern, "ANSI31");
}

// A pin of radius 2 runs through the 10 depth at x 20, z 5, so the cut plane at y 5 crosses it.
// The hole's loop comes out as two vertices 4 apart, joined by two bulges of magnitude 1, which
// means two half circles.
TEST(DerivedSectionHatches, AHoleInTheCutFaceIsTwoHalfCircles) {
  DerivedDesign fixture;
  auto block = derivedBox({0, 0, 0}, 40, 10, 10);
  auto pin = core::valueOf(geom::makeCylinder(geom::Frame{{20, -1, 5}, {0, 1, 0}, {1, 0, 0}}, 2, 12));
  fixture.add(core::valueOf(geom::subtract(block, {pin}, {})).body, "Holed");
  const ViewCurves curves = derivedComputed(fixture.design, derivedFullSection(1));
  ASSERT_EQ(curves.hatches.size(), 1u);
  const auto& loops = curves.hatches[0]->loops;
  ASSERT_EQ(loops.size(), 2u);
  // The order of the outer loop and the hole loop is not fixed, so the hole is picked as the loop
  // with two vertices.
  const auto& hole = loops[0].vertices.size() == 2 ? loops[0] : loops[1];
  ASSERT_EQ(hole.vertices.size(), 2u);
  ASSERT_EQ(hole.bulges.size(), 2u);
  EXPECT_NEAR(std::abs(hole.bulges[0]), 1, 1e-6);
  EXPECT_NEAR(std::abs(hole.bulges[1]), 1, 1e-6);
  EXPECT_NEAR(math::distance(hole.vertices[0], hole.vertices[1]), 4, 1e-6);
}

TEST(DerivedSectionHatches, BulgesThroughAMiddlePointHaveTheArcsSense) {
  // Going from (0, 0) to (2, 0) through a point below the chord gives +1, and through a point
  // above gives −1. When start and end coincide the bulge is 0.
  EXPECT_DOUBLE_EQ(detail::bulgeThrough({0, 0}, {1, -1}, {2, 0}), 1);
  EXPECT_DOUBLE_EQ(detail::bulgeThrough({0, 0}, {1, 1}, {2, 0}), -1);
  EXPECT_DOUBLE_EQ(detail::bulgeThrough({0, 0}, {1, 0.5}, {0, 0}), 0);
}

TEST(DerivedSectionPatterns, MaterialNamesPickTheirPatterns) {
  const auto patternOf = [](const char* name, const char* category) {
    model::Material material;
    material.name = name;
    material.category = category;
    return detail::hatchPatternFor(&material);
  };
  EXPECT_EQ(patternOf("Stainless Steel", ""), "ANSI32");
  EXPECT_EQ(patternOf("Cast iron", ""), "ANSI31");
  EXPECT_EQ(patternOf("Brass", ""), "ANSI33");
  EXPECT_EQ(patternOf("Aluminium 6061", ""), "ANSI38");
  // A name holding both steel and zinc picks the steel pattern.
  EXPECT_EQ(patternOf("Galvanized steel with zinc", ""), "ANSI32");
  EXPECT_EQ(patternOf("Nylon", "Plastic"), "ANSI34");
  // The category match is case sensitive: "Plastic" picks ANSI34, but "plastic" falls back to
  // ANSI31, the same pattern used for a null material.
  EXPECT_EQ(patternOf("Nylon", "plastic"), "ANSI31");
  EXPECT_EQ(patternOf("Lead", ""), "ANSI37");
  EXPECT_EQ(detail::hatchPatternFor(nullptr), "ANSI31");
}

TEST(DerivedSectionCuts, PurchasedAndListedComponentsStayWhole) {
  DerivedDesign fixture;
  const auto body = fixture.add(derivedBox({0, 0, 0}, 10, 10, 10), "B");
  detail::Shown shown;
  shown.bodies = {fixture.design.findBody(body)->shape};
  shown.bodyIds = {body.value};
  // The one body gets an empty component path.
  shown.paths = {{}};
  SectionCut cut;
  const std::uint64_t root = fixture.design.root.value;
  // Each step changes one input and checks the answer at body 0. An ordinary component is cut. A
  // purchased root component stays whole. Listing it in sectioned makes it cut again. Listing it
  // in notSectioned as well keeps it whole, so notSectioned wins.
  EXPECT_FALSE(detail::staysWhole(fixture.design, shown, 0, cut));
  fixture.design.findComponent(fixture.design.root)->bom = model::BomKind::purchased;
  EXPECT_TRUE(detail::staysWhole(fixture.design, shown, 0, cut));
  cut.sectioned = {root};
  EXPECT_FALSE(detail::staysWhole(fixture.design, shown, 0, cut));
  cut.notSectioned = {root};
  EXPECT_TRUE(detail::staysWhole(fixture.design, shown, 0, cut));
}

TEST(DerivedSectionCuts, AHalfSectionTakesOnlyTheQuarterOnTheFirstPiecesSide) {
  DerivedDesign fixture;
  fixture.add(derivedBox({0, 0, 0}, 20, 20, 10), "B");
  ViewDefinition definition = derivedFullSection(1);
  // Along x to the middle, then back down in y: the quarter x < 10, y < 10 goes.
  definition.section->line = {{-5, 10, 5}, {10, 10, 5}, {10, -5, 5}};
  auto pieces = detail::piecesFor(fixture.design, definition);
  ASSERT_FALSE(core::isError(pieces)) << core::errorOf(pieces).message;
  ASSERT_EQ(core::valueOf(pieces).pieces.size(), 1u);
  const auto box = core::valueOf(pieces).pieces[0].body.bounds();
  EXPECT_NEAR(box.min.y, 0, 1e-6);
  EXPECT_NEAR(box.max.x, 20, 1e-6);
  // The 20 × 20 box minus one corner quarter keeps y down to 0 and x up to 20. Its six-sided
  // outline plus top and bottom makes 8 faces.
  EXPECT_EQ(core::valueOf(pieces).pieces[0].body.faceCount(), 8);  // an L-shaped prism
}

TEST(DerivedSectionCuts, AnAlignedSectionTurnsItsSecondArmInLine) {
  DerivedDesign fixture;
  fixture.add(derivedBox({-20, -20, 0}, 40, 40, 10), "B");
  ViewDefinition definition = derivedFullSection(1);
  // Arms from the centre to the left and to the lower right at 135 degrees.
  definition.section->line = {{-30, 0, 5}, {0, 0, 5}, {30, -30, 5}};
  definition.section->look = {0, 1, 0};
  auto kind = sectionKindOf(*definition.section);
  ASSERT_EQ(core::valueOf(kind), SectionKind::aligned);
  auto pieces = detail::piecesFor(fixture.design, definition);
  ASSERT_FALSE(core::isError(pieces)) << core::errorOf(pieces).message;
  ASSERT_EQ(core::valueOf(pieces).pieces.size(), 1u);
  const detail::Piece& piece = core::valueOf(pieces).pieces[0];
  EXPECT_TRUE(piece.cut);
  // The second arm, turned onto the first's continuation, reaches past x = 20.
  EXPECT_GT(piece.body.bounds().max.x, 20 + 1e-3);
  // At least one face of the piece is flagged as made by the cut.
  EXPECT_TRUE(std::any_of(piece.cutFaces.begin(), piece.cutFaces.end(), [](bool c) { return c; }));
}

// The bar is 200 long and the break removes 40 to 160, which is 120. The gap of 8 on the sheet is
// 16 in model units at scale 0.5, so the view is 80 + 16 = 96 wide. With two breaks, 40 − 16 = 24
// and 60 − 16 = 44 come off 200.
TEST(DerivedTrimming, ABreakClosesTheGapToItsSheetLength) {
  DerivedDesign fixture;
  fixture.add(derivedBox({0, 0, 0}, 200, 10, 10), "Bar");
  ViewDefinition definition;
  definition.scale = 0.5;
  definition.style = ViewStyle::visible;
  definition.breaks = {Break{{1, 0, 0}, 40, 160, 8}};
  const ViewCurves once = derivedComputed(fixture.design, definition);
  EXPECT_NEAR(once.bounds.max.x - once.bounds.min.x, 96, 1e-6);
  // Reversed ends give the same view; two breaks apply farthest first.
  definition.breaks = {Break{{1, 0, 0}, 160, 40, 8}};
  const ViewCurves reversed = derivedComputed(fixture.design, definition);
  EXPECT_NEAR(reversed.bounds.max.x - reversed.bounds.min.x, 96, 1e-6);
  definition.breaks = {Break{{1, 0, 0}, 20, 60, 8}, Break{{1, 0, 0}, 120, 180, 8}};
  const ViewCurves twice = derivedComputed(fixture.design, definition);
  EXPECT_NEAR(twice.bounds.max.x - twice.bounds.min.x, 200 - 24 - 44, 1e-6);
}

TEST(DerivedTrimming, RefusalsNameWhatIsWrong) {
  DerivedDesign fixture;
  fixture.add(derivedBox({0, 0, 0}, 200, 10, 10), "Bar");
  struct Case {
    void (*change)(ViewDefinition&);
    const char* message;
  };
  // Each case starts from a default definition and changes one thing. A break along y is refused
  // because the default view looks along y. The crop is far from the bar. The two-point outline is
  // too short. The section line at y 20 lies beyond the bar's depth of 10.
  const Case cases[] = {
      {[](ViewDefinition& d) { d.breaks = {Break{{1, 0, 0}, 0, 10, 10}}; },
       "a break takes out more than its gap: make it longer or the gap shorter"},
      {[](ViewDefinition& d) { d.breaks = {Break{{0, 1, 0}, 0, 100, 1}}; },
       "a break runs across the view, not along the line of sight"},
      {[](ViewDefinition& d) { d.crop = Boundary{{500, 0, 500}, true, 5, 0, 0}; },
       "nothing of the model is left to show inside the view's boundary"},
      {[](ViewDefinition& d) { d.crop = Boundary{{0, 0, 0}, true, 0, 0, 0}; }, "a boundary's circle has a radius"},
      {[](ViewDefinition& d) { d.crop = Boundary{}; }, "a boundary's rectangle has a width and a height"},
      {[](ViewDefinition& d) { d.breakOuts = {BreakOut{{{0, 0, 0}, {1, 0, 0}}, 5}}; },
       "a break-out's outline has three points or more"},
      {[](ViewDefinition& d) {
         d.section = SectionCut{};
         d.section->line = {{-10, 20, 5}, {300, 20, 5}};
       },
       "the section leaves nothing to show: the cutting line takes everything away"},
  };
  for (const Case& c : cases) {
    ViewDefinition definition;
    c.change(definition);
    derivedExpectRefusal(computeView(fixture.design, definition), c.message);
  }
}

// A top view of a 40 × 40 × 20 block with a 20 × 20 square break-out, 5 deep. The break-out cuts
// the piece, leaving a hatched floor that is the only cut face turned toward the eye.
TEST(DerivedTrimming, ABreakOutHatchesItsFloorAndADetailIgnoresTheCrop) {
  DerivedDesign fixture;
  fixture.add(derivedBox({0, 0, 0}, 40, 40, 20), "Block");
  ViewDefinition top;
  top.toEye = {0, 0, 1};
  top.up = {0, 1, 0};
  top.style = ViewStyle::visible;
  top.breakOuts = {BreakOut{{{10, 10, 0}, {30, 10, 0}, {30, 30, 0}, {10, 30, 0}}, 5}};
  auto pieces = detail::piecesFor(fixture.design, top);
  ASSERT_FALSE(core::isError(pieces)) << core::errorOf(pieces).message;
  ASSERT_EQ(core::valueOf(pieces).pieces.size(), 1u);
  const detail::Piece& piece = core::valueOf(pieces).pieces[0];
  EXPECT_TRUE(piece.cut);
  // The pocket's floor and its four walls come from the tool.
  EXPECT_EQ(std::count(piece.cutFaces.begin(), piece.cutFaces.end(), true), 5);
  const ViewCurves curves = derivedComputed(fixture.design, top);
  ASSERT_EQ(curves.hatches.size(), 1u);  // only the floor faces the eye
  EXPECT_EQ(curves.hatchTags[0].pattern, "ANSI31");
  const auto box = curves.hatches[0]->bounds();
  EXPECT_NEAR(box.max.x - box.min.x, 20, 1e-6);

  ViewDefinition detailed = top;
  detailed.breakOuts.clear();
  // The crop lies far from the block, yet the detail still shows. Its bounds come out 10 by 6,
  // twice the boundary's last two values.
  detailed.crop = Boundary{{500, 500, 0}, true, 1, 0, 0};
  detailed.detail = Detail{"A", Boundary{{20, 20, 10}, false, 0, 5, 3}};
  const ViewCurves detail = derivedComputed(fixture.design, detailed);
  EXPECT_NEAR(detail.bounds.max.x - detail.bounds.min.x, 10, 1e-6);
  EXPECT_NEAR(detail.bounds.max.y - detail.bounds.min.y, 6, 1e-6);
}

}  // namespace
}  // namespace torv::kest::drawing
