#include <array>
#include <cstdint>

#include "torv/dwg/visual_style.hpp"

namespace kdraw {
namespace {

constexpr std::uint32_t rgbOf(unsigned r, unsigned g, unsigned b) { return (r << 16) | (g << 8) | b; }

// The hue ring 10 to 249: 24 hues 15 degrees apart (10 red, 50 yellow, 90
// green, 130 cyan, 170 blue, 210 magenta), ten shades each: even offsets the
// full hue at brightness 255, 165, 127, 76, 38, odd offsets the same
// brightness half saturated. A hue's rising or falling component is at k
// quarters of the way through its 60-degree sector; values are truncated.
constexpr std::uint32_t hueShade(unsigned hue, unsigned shade) {
  constexpr unsigned kBrightness[] = {255, 165, 127, 76, 38};
  const unsigned v = kBrightness[shade / 2];
  const bool half = shade % 2 == 1;
  const unsigned sector = hue / 4;
  const unsigned step = hue % 4;
  const auto between = [&](unsigned k) { return half ? v * (4 + k) / 8 : v * k / 4; };
  const unsigned low = half ? v / 2 : 0;
  const unsigned rising = between(step);
  const unsigned falling = between(4 - step);
  switch (sector) {
    case 0: return rgbOf(v, rising, low);
    case 1: return rgbOf(falling, v, low);
    case 2: return rgbOf(low, v, rising);
    case 3: return rgbOf(low, falling, v);
    case 4: return rgbOf(rising, low, v);
    default: return rgbOf(v, low, falling);
  }
}

constexpr std::array<std::uint32_t, 256> makePalette() {
  std::array<std::uint32_t, 256> palette{};
  constexpr std::uint32_t kFirst[] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                      0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
  constexpr std::uint32_t kGreys[] = {0x333333, 0x505050, 0x696969, 0x828282, 0xBEBEBE, 0xFFFFFF};
  for (unsigned i = 0; i < 10; ++i) palette[i] = kFirst[i];
  for (unsigned i = 10; i < 250; ++i) palette[i] = hueShade((i - 10) / 10, (i - 10) % 10);
  for (unsigned i = 0; i < 6; ++i) palette[250 + i] = kGreys[i];
  return palette;
}

// The standard colour-index palette as 0xRRGGBB. The engine keeps the same
// table for its display colours.
constexpr std::array<std::uint32_t, 256> kPalette = makePalette();

std::int32_t nearestPaletteIndex(std::uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  std::int32_t best = 1;
  long bestDistance = -1;
  for (std::int32_t i = 1; i < 256; ++i) {
    const int dr = static_cast<int>((kPalette[i] >> 16) & 0xFF) - r;
    const int dg = static_cast<int>((kPalette[i] >> 8) & 0xFF) - g;
    const int db = static_cast<int>(kPalette[i] & 0xFF) - b;
    const long distance = long{dr} * dr + long{dg} * dg + long{db} * db;
    if (bestDistance < 0 || distance < bestDistance) {  // the first index wins a tie
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

std::int32_t colorIndexOf(std::uint32_t packedColor) noexcept {
  switch (packedColor & 0xFF000000u) {
    case packed::byLayer: return 256;
    case packed::byBlock: return 0;
    case packed::none: return 257;
    case packed::rgb: return nearestPaletteIndex(packedColor & 0xFFFFFF);
    default: return static_cast<std::int32_t>(packedColor & 0xFF);
  }
}

}  // namespace kdraw
