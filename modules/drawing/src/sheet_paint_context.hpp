#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/drawing/sheet_painter.hpp"
#include "torv/render/display_list.hpp"

namespace torv::engine {
struct Block;
class BlockReferenceEntity;
class DimensionEntity;
class Drawing;
class Entity;
class HatchEntity;
class MLeaderEntity;
class TableEntity;
class TextEntity;
class ToleranceEntity;
struct Layer;
}  // namespace torv::engine

// The steps of painting one sheet, shared by the files that paint each kind.
namespace torv::kest::drawing {

// Lives for one paintSheet call; the drawing is only read.
struct SheetPaintContext {
  const DrawingFile& file;
  const engine::Drawing& drawing;
  SheetPainter& painter;
  bool black = false;
  ShadingFunction shading;
  render::DisplayListCache cache;  // private to the call, not registered with the drawing
  // Painter calls made so far in this paintSheet call; null when not counted.
  const std::uint64_t* painterCalls = nullptr;
  // The blocks whose contents are being painted, outermost first.
  std::vector<const engine::Block*> blockChain;
};

// Layer "0" takes the state's layer; null when no layer has that name.
[[nodiscard]] const engine::Layer* effectiveLayer(const SheetPaintContext& context, const engine::Entity& entity,
                                                  const PaintState& state);

void paintEntity(SheetPaintContext& context, const engine::Entity& entity, const PaintState& state, int depth);

[[nodiscard]] std::uint32_t resolveColour(const SheetPaintContext& context, const engine::Entity& entity,
                                          const PaintState& state);
[[nodiscard]] Pen penFor(const SheetPaintContext& context, const engine::Entity& entity, const PaintState& state);
void paintFromDisplayList(SheetPaintContext& context, const engine::Entity& entity, const PaintState& state);

void paintText(SheetPaintContext& context, const engine::TextEntity& text, const PaintState& state);
void paintMText(SheetPaintContext& context, const std::string& contents, math::Vector2 anchor, double height,
                double angle, std::uint32_t colour);

void paintBlockReference(SheetPaintContext& context, const engine::BlockReferenceEntity& reference,
                         const PaintState& state, int depth);
void paintDimension(SheetPaintContext& context, const engine::DimensionEntity& dimension, const PaintState& state);

void paintHatch(SheetPaintContext& context, const engine::HatchEntity& hatch, const PaintState& state);

void paintMLeader(SheetPaintContext& context, const engine::MLeaderEntity& leader, const PaintState& state);
void paintTable(SheetPaintContext& context, const engine::TableEntity& table, const PaintState& state);
void paintTolerance(SheetPaintContext& context, const engine::ToleranceEntity& frame, const PaintState& state);
// Upright on the sheet whatever the state: `corner` is the box's lower-left corner on the sheet.
void paintGdtSymbol(SheetPaintContext& context, char letter, math::Vector2 corner, double side, const Pen& pen);

}  // namespace torv::kest::drawing
