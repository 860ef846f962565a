#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/dxf_group.hpp"
#include "torv/dwg/group_codes.hpp"

// Visual styles and their 58 typed properties. Properties 28 to 57 are the
// ones that files before R2013 keep as marker items ("RTVSPost2010Prop...")
// in the style's "ACAD_XREC_ROUNDTRIP" xrecord.
namespace kdraw {

namespace vsprop {
inline constexpr std::int32_t integer = 0, real = 1, color = 2, boolean = 3, text = 4;
}

// A packed colour's top byte says how its low 24 bits are used.
namespace packed {
inline constexpr std::uint32_t byLayer = 0xC0000000, byBlock = 0xC1000000, rgb = 0xC2000000,
                               index = 0xC3000000, none = 0xC8000000;
}

// One property; which value member counts depends on the kind (vsprop).
struct VisualStyleProp {
  std::int32_t kind = vsprop::integer;
  std::int64_t intValue = 0;  // integer and boolean
  double realValue = 0;
  std::uint32_t color = packed::byLayer;
  std::int32_t colorIndex = -1;  // -1 when not set
  std::string text;
  std::int32_t op = 1;  // the property's operation value (DXF group 176)
};

// An entry of the ACAD_VISUALSTYLE dictionary.
struct VisualStyle {
  std::string name;
  std::int32_t type = 0;
  std::int32_t value177 = 2;
  bool internalUseOnly = false;
  std::vector<VisualStyleProp> properties;
};

// The fixed kind of property n (0 past 57).
[[nodiscard]] std::int32_t visualStylePropKind(int n) noexcept;

// The colour index of a packed colour: 256 by layer, 0 by block, 257 none,
// the nearest palette colour of an RGB value, else the low byte.
[[nodiscard]] std::int32_t colorIndexOf(std::uint32_t packedColor) noexcept;

// Appends default properties until there are 58; existing ones stay.
void defaultVisualStyleProps(VisualStyle& style);

// Completes the properties with defaults, then sets properties 28 to 57 from
// the marker items of an "ACAD_XREC_ROUNDTRIP" xrecord. Items outside the
// marker grammar are ignored.
void parseVisualStyleProps(VisualStyle& style, const std::vector<xrecord::Item>& items);

// Properties 28 to 57 (defaults where the style has fewer) as marker items.
[[nodiscard]] std::vector<xrecord::Item> writeVisualStyleProps(const VisualStyle& style);

// A DXF VISUALSTYLE object: the header groups up to 291, an optional property
// count (70), then values each closed by a 176. `noPropertyCount`, when
// given, is set to whether the count was missing.
[[nodiscard]] VisualStyle parseDxfVisualStyle(const std::vector<DxfGroup>& groups, bool* noPropertyCount = nullptr);

}  // namespace kdraw
