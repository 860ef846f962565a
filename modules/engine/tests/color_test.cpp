/*
 * Checks the colour value type and the indexed palette it draws on. A default Color and
 * Color::byBlock() are compared field by field, Color::fromIndex is checked to copy its RGB from
 * paletteColor, and paletteColor itself is checked against listed fixed entries, greys and hue
 * groups.
 */
#include <gtest/gtest.h>

#include "torv/engine/color.hpp"

namespace torv::engine {
namespace {

// Both special methods keep index 7 and its white RGB, so only the method field tells ByLayer and
// ByBlock apart.
TEST(Color, DefaultIsByLayerWhite) {
  const Color c;
  EXPECT_EQ(c.method, ColorMethod::ByLayer);
  EXPECT_EQ(c.index, 7);
  // Packing the three channels into an Rgb lets one EXPECT_EQ compare them together and print all
  // three on failure.
  EXPECT_EQ((Rgb{c.red, c.green, c.blue}), (Rgb{255, 255, 255}));
  const Color block = Color::byBlock();
  EXPECT_EQ(block.method, ColorMethod::ByBlock);
  EXPECT_EQ(block.index, 7);
  EXPECT_EQ((Rgb{block.red, block.green, block.blue}), (Rgb{255, 255, 255}));
}

// fromIndex(3) must report method Aci and carry index 3's palette entry, pure green.
TEST(Color, AnIndexColourCarriesItsPaletteRgb) {
  const Color green = Color::fromIndex(3);
  EXPECT_EQ(green.method, ColorMethod::Aci);
  EXPECT_EQ(green.index, 3);
  EXPECT_EQ((Rgb{green.red, green.green, green.blue}), (Rgb{0, 255, 0}));
}

TEST(Palette, FixedEntriesAndGreysAreAsListed) {
  const struct {
    int index;
    Rgb rgb;
  } rows[] = {
      {0, {0, 0, 0}},       {1, {255, 0, 0}},       {2, {255, 255, 0}},     {3, {0, 255, 0}},
      {4, {0, 255, 255}},   {5, {0, 0, 255}},       {6, {255, 0, 255}},     {7, {255, 255, 255}},
      {8, {128, 128, 128}}, {9, {192, 192, 192}},   {250, {51, 51, 51}},    {251, {80, 80, 80}},
      {252, {105, 105, 105}}, {253, {130, 130, 130}}, {254, {190, 190, 190}}, {255, {255, 255, 255}},
  };
  // The rows share one assertion, so SCOPED_TRACE puts the failing index into the message.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(paletteColor(static_cast<std::uint8_t>(r.index)), r.rgb);
  }
}

// In each group the even offsets step the full colour down through 255, 165, 127, 76 and 38. Each
// odd offset follows with the other channels raised halfway toward the leading one, e.g. 63
// becomes 159 in entry 21.
TEST(Palette, TheTwoListedHueGroupsMatchEntryForEntry) {
  const Rgb group10[10] = {{255, 0, 0}, {255, 127, 127}, {165, 0, 0}, {165, 82, 82}, {127, 0, 0},
                           {127, 63, 63}, {76, 0, 0},    {76, 38, 38}, {38, 0, 0},  {38, 19, 19}};
  const Rgb group20[10] = {{255, 63, 0}, {255, 159, 127}, {165, 41, 0}, {165, 103, 82}, {127, 31, 0},
                           {127, 79, 63}, {76, 19, 0},    {76, 47, 38}, {38, 9, 0},    {38, 23, 19}};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    // One counter walks both groups, 10 + i and 20 + i.
    EXPECT_EQ(paletteColor(static_cast<std::uint8_t>(10 + i)), group10[i]);
    EXPECT_EQ(paletteColor(static_cast<std::uint8_t>(20 + i)), group20[i]);
  }
}

// Each sixth of the circle starts at a primary or secondary colour.
TEST(Palette, HueGroupsStepFifteenDegreesRoundTheCircle) {
  const struct {
    int index;
    Rgb full;
    Rgb half;
  } rows[] = {
      {50, {255, 255, 0}, {255, 255, 127}}, {90, {0, 255, 0}, {127, 255, 127}},
      {130, {0, 255, 255}, {127, 255, 255}}, {170, {0, 0, 255}, {127, 127, 255}},
      {210, {255, 0, 255}, {255, 127, 255}}, {240, {255, 0, 63}, {255, 127, 159}},
  };
  // Each row checks a group's first entry and the entry after it, its lighter tint, e.g. 90 is (0,
  // 255, 0) and 91 is (127, 255, 127).
  for (const auto& r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(paletteColor(static_cast<std::uint8_t>(r.index)), r.full);
    EXPECT_EQ(paletteColor(static_cast<std::uint8_t>(r.index + 1)), r.half);
  }
}

}  // namespace
}  // namespace torv::engine
