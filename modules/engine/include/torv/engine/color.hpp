#pragma once

#include <cstdint>

namespace torv::engine {

enum class ColorMethod : std::uint8_t { ByLayer = 0, ByBlock = 1, Aci = 2, Rgb = 3 };

// The colour of an entity or a layer, five bytes. Whatever the method, red,
// green and blue hold a colour to show: an index colour carries its palette
// entry, by-layer and by-block carry white.
struct Color {
  ColorMethod method = ColorMethod::ByLayer;
  std::uint8_t index = 7;
  std::uint8_t red = 255;
  std::uint8_t green = 255;
  std::uint8_t blue = 255;

  [[nodiscard]] static constexpr Color byLayer() noexcept { return {}; }
  [[nodiscard]] static constexpr Color byBlock() noexcept { return {ColorMethod::ByBlock}; }
  // Index 0 is not a colour of method Aci; it still gets palette entry 0.
  [[nodiscard]] static Color fromIndex(std::uint8_t index) noexcept;
  [[nodiscard]] static constexpr Color fromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept {
    return {ColorMethod::Rgb, 7, r, g, b};
  }

  [[nodiscard]] bool operator==(const Color&) const = default;
};

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  [[nodiscard]] bool operator==(const Rgb&) const = default;
};

// The fixed 256-entry index palette.
[[nodiscard]] Rgb paletteColor(std::uint8_t index) noexcept;

}  // namespace torv::engine
