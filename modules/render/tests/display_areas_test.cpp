/*
 * Tests how hatch gradients are read and what display lists area-like entities get. hatchGradient
 * takes a TORV_GRADIENT xdata record or a gradient set on the hatch. listOf then shows which
 * entities get a fill, an outline polyline, or only needsEntityPaint.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "display_fixtures.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/region.hpp"
#include "torv/engine/shape.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/wipeout.hpp"
#include "torv/render/display_areas.hpp"

namespace torv::render {
namespace {

using engine::HatchEntity;
using engine::HatchLoop;
using engine::XdataValue;
using math::Vector2;
using test::listOf;
using test::near;

// A square loop with one corner at the origin, vertices counter-clockwise and no bulges.
HatchLoop square(double side) { return {{{0, 0}, {side, 0}, {side, side}, {0, side}}}; }

// Packs a palette colour as red * 65536 + green * 256 + blue, to compare with a stop's rgb.
std::int32_t packed(std::uint8_t index) {
  const engine::Rgb c = engine::paletteColor(index);
  return c.red * 65536 + c.green * 256 + c.blue;
}

// An empty record gives LINEAR, angle 0 and stop indices 5 and 2. A code-1000 string RADIAL
// becomes INVSPHERICAL, and a later LINEAR string replaces it; lower-case text does not match. The
// first two code-1071 integers become the stops and a third one is dropped. From the 1040 items
// the angle comes out as 1.5, and the integer is not read.
TEST(HatchGradient, AGradientRecordIsReadInOrder) {
  const struct {
    std::vector<XdataValue> items;
    const char* name;
    double angle;
    std::int32_t first;
    std::int32_t second;
  } cases[] = {
      {{}, "LINEAR", 0, 5, 2},
      {{{1000, std::string("RADIAL")}}, "INVSPHERICAL", 0, 5, 2},
      {{{1000, std::string("RADIAL")}, {1000, std::string("LINEAR")}}, "LINEAR", 0, 5, 2},
      {{{1000, std::string("radial")}}, "LINEAR", 0, 5, 2},
      {{{1071, 1}, {1071, 3}, {1071, 4}}, "LINEAR", 0, 1, 3},
      {{{1040, 0.5}, {1040, 1.5}, {1040, std::int32_t(9)}}, "LINEAR", 1.5, 5, 2},
      {{{1071, 0.5}, {1070, 7}, {1000, 2.0}}, "LINEAR", 0, 5, 2},  // other types and codes are ignored
      {{{1071, 0}, {1071, 300}}, "LINEAR", 0, 0, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + std::to_string(c.items.size()));
    HatchEntity hatch({square(1)}, 0, "SOLID");
    // The items are copied because setXdata takes them by move.
    auto items = c.items;
    hatch.setXdata("TORV_GRADIENT", std::move(items));
    const auto g = hatchGradient(hatch);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->name, c.name);
    EXPECT_EQ(g->angle, c.angle);
    EXPECT_EQ(g->tint, 1.0);
    ASSERT_EQ(g->stops.size(), 2u);
    EXPECT_EQ(g->stops[0].value, 0.0);
    EXPECT_EQ(g->stops[1].value, 1.0);
    EXPECT_EQ(g->stops[0].aci, c.first);
    EXPECT_EQ(g->stops[1].aci, c.second);
  }
}

// Indices 0 and 300 are clamped to the ends of the palette, 1 and 255. A hatch with no record has
// no gradient until setGradient gives it one, which then comes back by name.
TEST(HatchGradient, IndicesOutsideThePaletteTakeItsNearestColour) {
  HatchEntity hatch({square(1)}, 0, "SOLID");
  hatch.setXdata("TORV_GRADIENT", {{1071, 0}, {1071, 300}});
  const auto g = hatchGradient(hatch);
  EXPECT_EQ(g->stops[0].rgb, packed(1));
  EXPECT_EQ(g->stops[1].rgb, packed(255));
  HatchEntity plain({square(1)}, 0, "SOLID");
  EXPECT_FALSE(hatchGradient(plain).has_value());
  engine::HatchGradient own;
  own.name = "CYLINDER";
  plain.setGradient(own);
  EXPECT_EQ(hatchGradient(plain)->name, "CYLINDER");
}

// A patterned hatch and a SOLID hatch with a gradient record are both left to their own painting.
// A plain SOLID hatch gets one fill for its square.
TEST(DisplayAreas, OnlyPlainSolidHatchesAreFilled) {
  HatchEntity pattern({square(2)}, 1, "ANSI31");
  const DisplayList patterned = listOf(pattern);
  EXPECT_TRUE(patterned.fills.empty());
  EXPECT_TRUE(patterned.needsEntityPaint);

  HatchEntity gradient({square(2)}, 0, "SOLID");
  gradient.setXdata("TORV_GRADIENT", {{1000, std::string("RADIAL")}});
  EXPECT_TRUE(listOf(gradient).needsEntityPaint);

  HatchEntity solid({square(2), HatchLoop{{{5, 5}, {6, 6}}}}, 0, "SOLID");
  const DisplayList filled = listOf(solid);
  ASSERT_EQ(filled.fills.size(), 1u);  // the two-point loop gives no fill
  EXPECT_EQ(filled.fills[0].size(), 4u);
  EXPECT_FALSE(filled.needsEntityPaint);
}

// A file may give fewer bulges than vertices: the missing ones are straight
// edges, and nothing reads past the list (this runs under AddressSanitizer
// in sanitizer builds).
TEST(DisplayAreas, AShortBulgeListBendsOnlyTheEdgesItCovers) {
  HatchLoop loop = square(10);
  // Only the bottom edge gets a bulge: one entry for four vertices.
  loop.bulges = {0.5};
  HatchEntity solid({loop}, 0, "SOLID");
  // The bulge bends the bottom edge below y = 0, so the upper corner of the box stays at (10, 10).
  EXPECT_EQ(solid.bounds().max, (Vector2{10, 10}));
  const DisplayList filled = listOf(solid);
  ASSERT_EQ(filled.fills.size(), 1u);
  EXPECT_GT(filled.fills[0].size(), 4u);  // the bulged edge is flattened, the three others stay single
  for (const Vector2& point : filled.fills[0]) EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y));
}

// The first loop bulges its second edge, giving 18 points: the first vertex, then that edge
// flattened into 16 segments from the second vertex to the third. The two-vertex loop adds no
// fill.
TEST(DisplayAreas, RegionLoopsOfThreeVerticesOrMoreAreFilled) {
  engine::RegionEntity region;
  region.loops.push_back({{{0, 0}, {10, 0}, {10, 10}}, {0, 0.5}});
  region.loops.push_back({{{1, 1}, {2, 2}}, {}});
  const DisplayList list = listOf(region);
  ASSERT_EQ(list.fills.size(), 1u);
  EXPECT_EQ(list.fills[0].size(), 1u + 16u + 1u);
}

// A 4 by 2 image at (1, 1), turned a quarter turn, gives a closed five-point frame whose second
// corner is (1, 1 + 4).
TEST(DisplayAreas, FramedKindsGiveTheirOutlineAndPaintTheRest) {
  engine::ImageEntity image("a.png", {1, 1}, 4, 2);
  image.rotation = std::numbers::pi / 2;
  const DisplayList framed = listOf(image);
  ASSERT_EQ(framed.polylines.size(), 1u);
  ASSERT_EQ(framed.polylines[0].size(), 5u);
  EXPECT_TRUE(near(framed.polylines[0][1], {1, 5}, 1e-12));
  EXPECT_EQ(framed.polylines[0].front(), framed.polylines[0].back());
  EXPECT_TRUE(framed.needsEntityPaint);

  engine::WipeoutEntity wipeout({{0, 0}, {4, 0}, {4, 4}});
  EXPECT_EQ(listOf(wipeout).polylines[0].size(), 3u);  // not closed by the list
  // A one-point wipeout gives no outline but is still painted by the entity.
  engine::WipeoutEntity lone({{0, 0}});
  const DisplayList nothing = listOf(lone);
  EXPECT_TRUE(nothing.polylines.empty());
  EXPECT_TRUE(nothing.needsEntityPaint);

  // The corners are given as 1, 2, 3, 4, and the outline runs 1, 2, 4, 3.
  engine::Solid2DEntity solid({0, 0}, {4, 0}, {0, 4}, {4, 4});
  const DisplayList outline = listOf(solid);
  EXPECT_EQ(outline.polylines[0], (std::vector<Vector2>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
  EXPECT_TRUE(outline.needsEntityPaint);
}

// A shape with no strokes draws one placeholder square. With strokes, the one-point stroke is
// dropped and nothing is left for the entity to paint.
TEST(DisplayAreas, ShapesDrawTheirStrokesOfTwoPointsOrMore) {
  engine::ShapeEntity shape({0, 0}, "X", 2.5);
  EXPECT_EQ(listOf(shape).polylines.size(), 1u);  // the placeholder square
  shape.glyph = std::make_shared<const engine::ShapeEntity::Strokes>(
      engine::ShapeEntity::Strokes{{{0, 0}, {1, 1}}, {{2, 2}}, {{0, 1}, {1, 0}, {1, 1}}});
  const DisplayList list = listOf(shape);
  ASSERT_EQ(list.polylines.size(), 2u);
  EXPECT_EQ(list.polylines[1].size(), 3u);
  EXPECT_FALSE(list.needsEntityPaint);
}

}  // namespace
}  // namespace torv::render
