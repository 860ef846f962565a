/*
 * Tests shadeView, which renders a placed view of a design into a pixel picture at a given
 * resolution. DerivedShadedBlock makes a box and places its front view at (100, 100) through the
 * shading fixture; the tests check the picture's size, margin and extent, alpha and colour of
 * chosen pixels, the 4096-pixel cap, and the refusals.
 */
#include <gtest/gtest.h>

#include "torv/drawing/view_services.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"
#include "shaded_view_fixture.hpp"

namespace torv::kest::drawing {
namespace {

struct DerivedShadedBlock {
  model::FeatureRegistry registry;
  model::Design design{registry};
  model::BodyId body;
  // The box is width by 10 by height, so the front view shows width across and height up.
  explicit DerivedShadedBlock(double width, double height) {
    auto block = geom::makeBox(geom::Frame{}, width, 10, height);
    body = core::valueOf(design.addBody(design.root, core::valueOf(block), "Block"));
  }
  // The front view at (100, 100), placed as a front end would place it.
  PlacedView placed(ViewDefinition definition) const {
    return shading_fixture::placedForShading(design, "Front", std::move(definition), {100, 100});
  }
};

// Pixels are stored row by row, width to a row.
std::uint32_t derivedPixel(const ShadedPicture& picture, int x, int y) {
  return picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)];
}

int derivedChannel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

TEST(DerivedShading, ThePictureCoversTheViewWithAPixelOfMargin) {
  DerivedShadedBlock fixture(64, 20);
  const PlacedView view = fixture.placed(ViewDefinition{});
  auto shaded = shadeView(fixture.design, view, 8);
  ASSERT_FALSE(core::isError(shaded)) << core::errorOf(shaded).message;
  const ShadedPicture& picture = core::valueOf(shaded);
  // 64 mm at 8 pixels per mm is 512, plus a margin pixel each side gives 514; 20 mm gives 160 + 2
  // = 162.
  EXPECT_EQ(picture.width, 514);
  EXPECT_EQ(picture.height, 162);
  ASSERT_EQ(picture.pixels.size(), 514u * 162u);
  // The view is centred at (100, 100): half the width is 32, and one margin pixel is 1/8 mm.
  EXPECT_NEAR(picture.lower.x, 100 - 32 - 0.125, 1e-9);
  EXPECT_NEAR(picture.upper.y, 100 + 10 + 0.125, 1e-9);
  // The top byte is alpha: 0 in the margin, 255 at the centre pixel, which lies on the block.
  EXPECT_EQ(derivedPixel(picture, 0, 0) >> 24, 0u);  // nothing drawn: transparent
  EXPECT_EQ(derivedPixel(picture, 257, 81) >> 24, 255u);
}

TEST(DerivedShading, OwnColoursShowAndCutFacesAreGrey) {
  DerivedShadedBlock fixture(64, 20);
  model::Appearance red;
  red.rgb = 0xFF0000;
  ASSERT_TRUE(fixture.design.setBodyAppearance(fixture.body, red));
  const std::uint32_t whole = derivedPixel(core::valueOf(shadeView(fixture.design, fixture.placed({}), 4)), 129, 41);
  // A red body shows red above green by more than 100.
  EXPECT_GT(derivedChannel(whole, 16) - derivedChannel(whole, 8), 100);

  ViewDefinition section;
  section.style = ViewStyle::visible;
  section.section = SectionCut{};
  // The cut runs along x at y = 5, through the middle of the 10 mm depth, looking along +y, so the
  // centre pixel shows the cut face, where red and green stay within 30.
  section.section->line = {{-10, 5, 10}, {80, 5, 10}};
  section.section->look = {0, 1, 0};
  auto shaded = shadeView(fixture.design, fixture.placed(section), 4);
  ASSERT_FALSE(core::isError(shaded)) << core::errorOf(shaded).message;
  const std::uint32_t cut = derivedPixel(core::valueOf(shaded), 129, 41);
  EXPECT_LT(std::abs(derivedChannel(cut, 16) - derivedChannel(cut, 8)), 30);
}

TEST(DerivedShading, TheLongerSideStopsAt4096PixelsAndAMargin) {
  DerivedShadedBlock fixture(128, 2);
  auto shaded = shadeView(fixture.design, fixture.placed({}), 100);
  ASSERT_FALSE(core::isError(shaded)) << core::errorOf(shaded).message;
  // 128 mm at 100 pixels per mm would be 12800, so the longer side stops at 4096 plus two margin
  // pixels; that gives 32 pixels per mm, and 2 mm high makes 64 + 2 = 66.
  EXPECT_EQ(core::valueOf(shaded).width, 4098);
  EXPECT_EQ(core::valueOf(shaded).height, 66);
}

TEST(DerivedShading, RefusalsLeaveTheDesignAlone) {
  DerivedShadedBlock fixture(64, 20);
  PlacedView view = fixture.placed({});
  const auto refusal = [&](const PlacedView& v, double resolution) {
    auto shaded = shadeView(fixture.design, v, resolution);
    EXPECT_TRUE(core::isError(shaded));
    return core::isError(shaded) ? core::errorOf(shaded).message : std::string();
  };
  // A zero resolution, an unknown position and empty bounds are each refused with their own
  // message.
  EXPECT_EQ(refusal(view, 0), "a shaded picture has a resolution above nothing");
  PlacedView positioned = view;
  positioned.definition.position = "P";
  EXPECT_EQ(refusal(positioned, 4), "the design has no position \"P\"");
  PlacedView blank = view;
  blank.bounds = math::Bounds2{};
  EXPECT_EQ(refusal(blank, 4), "the view \"Front\" shows nothing to shade");
  // After the refusals the design is not left needing a regen.
  EXPECT_FALSE(fixture.design.needsRegen());
}

}  // namespace
}  // namespace torv::kest::drawing
