#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "torv/drawing/view_services.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"
#include "shaded_view_fixture.hpp"
#include "view/view_shading.hpp"

namespace torv::kest::drawing {
namespace {

// A 48 × 48 × 4 plate drilled 8 × 8 times: its top and bottom faces, and a
// cut through its thickness, have enough holes to be meshed tile by tile.
struct DrilledPlate {
  model::FeatureRegistry registry;
  model::Design design{registry};
  DrilledPlate() {
    std::vector<geom::Body> drills;
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) {
        const geom::Frame at{{3.0 + 6 * i, 3.0 + 6 * j, -1}, {0, 0, 1}, {1, 0, 0}};
        drills.push_back(core::valueOf(geom::makeCylinder(at, 2, 6)));
      }
    const geom::Body blank = core::valueOf(geom::makeBox(geom::Frame{}, 48, 48, 4));
    (void)design.addBody(design.root, core::valueOf(geom::subtract(blank, drills, {})).body, "Plate");
  }
  PlacedView placed(ViewDefinition definition) const {
    return shading_fixture::placedForShading(design, "Plate", std::move(definition));
  }
};

ViewDefinition isoView() {
  ViewDefinition definition;
  const auto iso = orientationNamed("iso");
  definition.toEye = iso->first;
  definition.up = iso->second;
  return definition;
}

// Looking down on the plate cut through the middle of its thickness, whose
// cut face is coloured by its face index.
ViewDefinition cutFromAbove() {
  ViewDefinition definition;
  definition.toEye = {0, 0, 1};
  definition.up = {0, 1, 0};
  definition.style = ViewStyle::visible;
  definition.section = SectionCut{};
  definition.section->line = {{-10, 20, 2}, {60, 20, 2}};
  definition.section->depth = {0, 1, 0};
  definition.section->look = {0, 0, -1};
  return definition;
}

int channelGap(std::uint32_t a, std::uint32_t b, int shift) {
  return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
}

TEST(HoledFaceShading, TilesShadeAsTheWholeFaceDoes) {
  const DrilledPlate plate;
  for (const ViewDefinition& definition : {isoView(), cutFromAbove()}) {
    SCOPED_TRACE(definition.section ? "cut" : "iso");
    const PlacedView view = plate.placed(definition);
    auto tiled = detail::shadeViewMeshing(plate.design, view, 10, detail::HoledFaces::tiled);
    auto whole = detail::shadeViewMeshing(plate.design, view, 10, detail::HoledFaces::whole);
    ASSERT_FALSE(core::isError(tiled)) << core::errorOf(tiled).message;
    ASSERT_FALSE(core::isError(whole)) << core::errorOf(whole).message;
    const ShadedPicture& a = core::valueOf(tiled);
    const ShadedPicture& b = core::valueOf(whole);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    int differing = 0, worst = 0;
    for (std::size_t k = 0; k < a.pixels.size(); ++k) {
      if (a.pixels[k] == b.pixels[k]) continue;
      ++differing;
      worst = std::max({worst, channelGap(a.pixels[k], b.pixels[k], 0), channelGap(a.pixels[k], b.pixels[k], 8),
                        channelGap(a.pixels[k], b.pixels[k], 16), channelGap(a.pixels[k], b.pixels[k], 24)});
    }
    // Triangles meeting along a seam could at worst round one colour level
    // apart; in practice the pictures agree pixel for pixel.
    EXPECT_LE(worst, 1) << differing << " pixels differ";
  }
}

}  // namespace
}  // namespace torv::kest::drawing
