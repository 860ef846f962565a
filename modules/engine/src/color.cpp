#include "torv/engine/color.hpp"

#include <array>

namespace torv::engine {
namespace {

// A channel value truncated, as the palette's listed groups are: all the
// products below are exact in binary (hue fractions are quarters), so
// truncation never meets a rounding error.
constexpr std::uint8_t channel(double value) { return static_cast<std::uint8_t>(value); }

// HSV to RGB for a hue in degrees, saturation 0..1 and value 0..255.
constexpr Rgb fromHsv(int hue, double saturation, double value) {
  const int sector = hue / 60;
  const double f = double(hue % 60) / 60.0;
  const std::uint8_t v = channel(value);
  const std::uint8_t p = channel(value * (1 - saturation));
  const std::uint8_t q = channel(value * (1 - saturation * f));
  const std::uint8_t t = channel(value * (1 - saturation * (1 - f)));
  switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

// 0 to 9 fixed; 10 to 249 twenty-four hue groups of ten, each pairing a full
// and a half-saturated colour at five brightnesses; 250 to 255 greys.
constexpr std::array<Rgb, 256> makePalette() {
  std::array<Rgb, 256> palette{};
  const Rgb fixed[10] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
                         {0, 0, 255},   {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
  for (int i = 0; i < 10; ++i) palette[i] = fixed[i];
  const double brightness[5] = {255, 165, 127, 76, 38};
  for (int i = 10; i < 250; ++i) {
    const int group = (i - 10) / 10, offset = (i - 10) % 10;
    palette[i] = fromHsv(group * 15, offset % 2 == 0 ? 1.0 : 0.5, brightness[offset / 2]);
  }
  const std::uint8_t greys[6] = {51, 80, 105, 130, 190, 255};
  for (int i = 0; i < 6; ++i) palette[250 + i] = {greys[i], greys[i], greys[i]};
  return palette;
}

constexpr std::array<Rgb, 256> kPalette = makePalette();

}  // namespace

Rgb paletteColor(std::uint8_t index) noexcept { return kPalette[index]; }

Color Color::fromIndex(std::uint8_t index) noexcept {
  const Rgb rgb = kPalette[index];
  return {ColorMethod::Aci, index, rgb.red, rgb.green, rgb.blue};
}

}  // namespace torv::engine
