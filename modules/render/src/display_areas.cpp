/*
 * Turns area-like entities into display fills and outlines, and reads a hatch's gradient either
 * from its own field or from xdata. Solid hatches and region loops with three or more points
 * become fills. Patterned or gradient hatches, images, wipeouts and 2D solids are sent to the
 * entity painter, the last three with an outline polyline as well.
 */
#include "torv/render/display_areas.hpp"

#include <algorithm>

#include "display_producers.hpp"
#include "torv/engine/color.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/region.hpp"
#include "torv/engine/shape.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/wipeout.hpp"

namespace torv::render {
namespace {

// The stop's colour from the index palette; an index outside 1..255 takes
// the nearest palette entry but is kept as read.
engine::HatchGradientStop stopOf(double value, std::int32_t aci) {
  // Packing is red*65536 + green*256 + blue, so (255, 0, 0) becomes 16711680.
  const auto index = static_cast<std::uint8_t>(std::clamp(aci, 1, 255));
  const engine::Rgb c = engine::paletteColor(index);
  return {value, aci, c.red * 65536 + c.green * 256 + c.blue};
}

engine::HatchGradient gradientFromXdata(const std::vector<engine::XdataValue>& items) {
  engine::HatchGradient g;
  g.name = "LINEAR";
  // These indices stay in use when the xdata holds fewer than two colours.
  std::int32_t colors[2] = {5, 2};
  int colorsRead = 0;
  for (const engine::XdataValue& item : items) {
    // Text "RADIAL" gives INVSPHERICAL and any other text gives LINEAR; a later string overrides
    // an earlier one.
    if (item.code == 1000)
      if (const auto* text = std::get_if<std::string>(&item.value))
        g.name = *text == "RADIAL" ? "INVSPHERICAL" : "LINEAR";
    if (item.code == 1040)
      if (const auto* real = std::get_if<double>(&item.value)) g.angle = *real;
    // Only the first two integers with code 1071 are read; any others are ignored.
    if (item.code == 1071 && colorsRead < 2)
      if (const auto* integer = std::get_if<std::int32_t>(&item.value)) colors[colorsRead++] = *integer;
  }
  // There are always exactly two stops, at 0 and 1.
  g.stops = {stopOf(0.0, colors[0]), stopOf(1.0, colors[1])};
  return g;
}

}  // namespace

std::optional<engine::HatchGradient> hatchGradient(const engine::HatchEntity& hatch) {
  // The entity's own gradient takes priority over the xdata.
  if (hatch.gradient) return hatch.gradient;
  if (const auto* items = hatch.xdata("TORV_GRADIENT")) return gradientFromXdata(*items);
  return std::nullopt;
}

namespace detail {

void appendHatch(const engine::HatchEntity& hatch, DisplayList& list) {
  // Patterned and gradient hatches add no fills and are drawn entirely by the entity painter.
  if (hatch.patternType != 0 || hatchGradient(hatch)) {
    list.needsEntityPaint = true;
    return;
  }
  for (const engine::HatchLoop& loop : hatch.effectiveLoops()) {
    std::vector<math::Vector2> outline = loop.outline();
    if (outline.size() >= 3) list.fills.push_back(std::move(outline));
  }
}

void appendRegion(const engine::RegionEntity& region, DisplayList& list) {
  // The test uses the loop's vertex count, while the fill is the outline from loopOutline with 16
  // as its count.
  for (std::size_t i = 0; i < region.loops.size(); ++i)
    if (region.loops[i].vertices.size() >= 3) list.fills.push_back(region.loopOutline(i, 16));
}

void appendImage(const engine::ImageEntity& image, DisplayList& list) {
  const auto c = image.corners();
  // The first corner is repeated to close the frame.
  list.polylines.push_back({c[0], c[1], c[2], c[3], c[0]});
  list.needsEntityPaint = true;
}

void appendWipeout(const engine::WipeoutEntity& wipeout, DisplayList& list) {
  // The vertices are pushed as they are, without a closing point.
  if (wipeout.vertices.size() >= 2) list.polylines.push_back(wipeout.vertices);
  list.needsEntityPaint = true;
}

void appendSolid2D(const engine::Solid2DEntity& solid, DisplayList& list) {
  list.polylines.push_back(solid.outline());
  list.needsEntityPaint = true;
}

void appendShape(const engine::ShapeEntity& shape, DisplayList& list) {
  for (auto& stroke : shape.strokes())
    if (stroke.size() >= 2) list.polylines.push_back(std::move(stroke));
}

}  // namespace detail
}  // namespace torv::render
