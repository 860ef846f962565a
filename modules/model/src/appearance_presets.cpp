/*
 * Keeps a fixed table of named appearance presets and turns it, once, into Appearance records that
 * every caller shares. appearancePresets builds the list on its first call through a
 * function-local static, whose initialisation C++ makes thread-safe, and returns that same vector
 * after. findAppearancePreset searches the list by name, ignoring ASCII case, and returns a copy
 * of the first match.
 */
#include "torv/model/appearance_presets.hpp"

#include <cstdint>

#include "torv/core/ascii_case.hpp"

namespace torv::kest::model {
namespace {

struct Preset {
  const char* name;
  std::uint32_t colour;
  double metalness;
  double roughness;
  double opacity;
};

// The order here is the order of the list appearancePresets returns. It also decides which entry
// findAppearancePreset returns when two names are equal ignoring case.
constexpr Preset kPresets[] = {
    {"Paint - White", 0xF2F2EE, 0, 0.45, 1},
    {"Paint - Black", 0x1E1F22, 0, 0.45, 1},
    {"Paint - Grey", 0x8A8F96, 0, 0.45, 1},
    {"Paint - Red", 0xC62828, 0, 0.45, 1},
    {"Paint - Orange", 0xE8731A, 0, 0.45, 1},
    {"Paint - Yellow", 0xF2C21A, 0, 0.45, 1},
    {"Paint - Green", 0x2E8B4A, 0, 0.45, 1},
    {"Paint - Blue", 0x1F5FBF, 0, 0.45, 1},
    {"Plastic - Matte Black", 0x26282B, 0, 0.8, 1},
    {"Plastic - Glossy White", 0xF4F4F2, 0, 0.15, 1},
    {"Plastic - Translucent", 0xE6EEF2, 0, 0.3, 0.55},
    {"Steel - Polished", 0xB9BEC4, 1, 0.12, 1},
    {"Steel - Brushed", 0x8C9198, 1, 0.45, 1},
    {"Steel - Blackened", 0x2B2D31, 1, 0.6, 1},
    {"Aluminium - Brushed", 0xCDD1D6, 1, 0.4, 1},
    {"Aluminium - Anodised Black", 0x24262A, 1, 0.5, 1},
    {"Aluminium - Anodised Blue", 0x2A5DB0, 1, 0.5, 1},
    {"Aluminium - Anodised Red", 0xB02A2A, 1, 0.5, 1},
    {"Brass - Polished", 0xC8A24A, 1, 0.2, 1},
    {"Copper - Polished", 0xB87333, 1, 0.2, 1},
    {"Glass - Clear", 0xDCEBF0, 0, 0.05, 0.3},
    {"Glass - Smoked", 0x4A4F55, 0, 0.05, 0.45},
    {"Rubber - Black", 0x1A1A1C, 0, 0.95, 1},
};

// Copies each table row field by field; the preset's name becomes the Appearance's appearance
// string.
std::vector<Appearance> makePresets() {
  std::vector<Appearance> list;
  for (const Preset& p : kPresets) {
    Appearance look;
    look.rgb = p.colour;
    look.opacity = p.opacity;
    look.metalness = p.metalness;
    look.roughness = p.roughness;
    look.appearance = p.name;
    list.push_back(std::move(look));
  }
  return list;
}

}  // namespace

const std::vector<Appearance>& appearancePresets() {
  // Built on the first call only; the returned reference stays valid for the rest of the program.
  static const std::vector<Appearance> presets = makePresets();
  return presets;
}

std::optional<Appearance> findAppearancePreset(std::string_view name) {
  for (const Appearance& preset : appearancePresets())
    if (core::sameIgnoringAsciiCase(preset.appearance, name)) return preset;
  return std::nullopt;
}

}  // namespace torv::kest::model
