/*
 * Turns an entity's stored colour, lineweight and linetype into a Pen. By-layer values go through
 * effectiveLayer, and by-block colour comes from the paint state. resolveColour gives 24-bit RGB:
 * black-only mode forces 0, and pure white prints as black. penWidthOf reads lineweights in
 * hundredths of a millimetre, and dashesOf scales the linetype's pattern by the state's and the
 * entity's scales. paintFromDisplayList flattens other entity kinds through the context's cache
 * and strokes and fills the result with that pen.
 */
#include <algorithm>
#include <cmath>

#include "sheet_paint_context.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/entity.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/linetype.hpp"

namespace torv::kest::drawing {
namespace {

// The pen width of a default or unknown lineweight, millimetres.
constexpr double kDefaultPenWidth = 0.25;
// The shortest dash or gap painted: a dot is a dash this long.
constexpr double kShortestDash = 0.05;

// Packs 0xRRGGBB; an index colour goes through the palette first. Red 255, green 128, blue 0 gives
// 0xFF8000.
std::uint32_t rgbOf(const engine::Color& colour) {
  if (colour.method == engine::ColorMethod::Rgb) {
    return (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
  }
  const engine::Rgb entry = engine::paletteColor(colour.index);
  return (std::uint32_t{entry.red} << 16) | (std::uint32_t{entry.green} << 8) | entry.blue;
}

double penWidthOf(const SheetPaintContext& context, const engine::Entity& entity, const PaintState& state) {
  // -2 takes the paint state's lineweight and -1 the layer's; 50 becomes a 0.5 mm pen.
  std::int16_t weight = entity.lineweight == -2 ? state.lineweight : entity.lineweight;
  if (weight == -1) {
    const engine::Layer* layer = effectiveLayer(context, entity, state);
    // A missing layer or a negative layer value falls back to 0.25 mm.
    if (layer == nullptr || layer->lineweight < 0) return kDefaultPenWidth;
    return layer->lineweight / 100.0;
  }
  // Any other negative weight also gives the default width.
  return weight < 0 ? kDefaultPenWidth : weight / 100.0;
}

std::vector<double> dashesOf(const SheetPaintContext& context, const engine::Entity& entity,
                             const PaintState& state) {
  std::string name = entity.linetype;
  // Only an empty name and these two spellings take the layer's linetype, and then only when the
  // layer is found.
  if (name.empty() || name == "ByLayer" || name == "BYLAYER") {
    if (const engine::Layer* layer = effectiveLayer(context, entity, state)) name = layer->linetype;
  }
  std::vector<double> dashes;
  const engine::Linetype* linetype = context.drawing.linetypes.findByName(name);
  // An unknown linetype gives an empty list.
  if (linetype == nullptr) return dashes;
  const double length = state.scale() * entity.linetypeScale;
  // Signs in the pattern are dropped, and each length is at least kShortestDash. With state scale
  // 2 and linetype scale 0.5, element -6.35 becomes 6.35 and a 0 dot becomes 0.05.
  for (double element : linetype->pattern) dashes.push_back(std::max(length * std::fabs(element), kShortestDash));
  // Drawn and skipped lengths alternate, so an odd list is taken twice.
  if (dashes.size() % 2 == 1) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
  return dashes;
}

}  // namespace

std::uint32_t resolveColour(const SheetPaintContext& context, const engine::Entity& entity,
                            const PaintState& state) {
  // Black-only mode ignores every colour setting.
  if (context.black) return 0;
  std::uint32_t rgb = 0;
  switch (entity.color.method) {
    case engine::ColorMethod::ByLayer: {
      const engine::Layer* layer = effectiveLayer(context, entity, state);
      // When the layer is not found, the entity's own index is read as an index colour.
      rgb = layer != nullptr ? rgbOf(layer->color) : rgbOf(engine::Color::fromIndex(entity.color.index));
      break;
    }
    // By-block colour comes from the enclosing paint state.
    case engine::ColorMethod::ByBlock: rgb = rgbOf(state.colour); break;
    default: rgb = rgbOf(entity.color); break;
  }
  // White paper: what shows white on a dark screen prints black.
  return rgb == 0xFFFFFF ? 0 : rgb;
}

Pen penFor(const SheetPaintContext& context, const engine::Entity& entity, const PaintState& state) {
  return {resolveColour(context, entity, state), penWidthOf(context, entity, state), dashesOf(context, entity, state)};
}

void paintFromDisplayList(SheetPaintContext& context, const engine::Entity& entity, const PaintState& state) {
  render::DisplayList list;
  // Some kinds keep what they computed for the display on the entity; the
  // drawing's geometry itself is not changed.
  context.cache.buildList(const_cast<engine::Entity&>(entity), list);
  const Pen pen = penFor(context, entity, state);
  for (const auto& polyline : list.polylines) {
    // Polylines of fewer than two points are skipped.
    if (polyline.size() >= 2) context.painter.stroke(transformPoints(polyline, state), pen);
  }
  if (list.fills.empty()) return;
  std::vector<std::vector<math::Vector2>> loops;
  loops.reserve(list.fills.size());
  for (const auto& loop : list.fills) loops.push_back(transformPoints(loop, state));
  // All fill loops go in one call, in the pen's colour.
  context.painter.fill(loops, pen.colour);
}

}  // namespace torv::kest::drawing
