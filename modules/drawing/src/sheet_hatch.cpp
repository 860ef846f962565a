/*
 * Paints one hatch entity on a sheet. A solid hatch (pattern type 0 or the pattern named SOLID)
 * becomes a single fill of all its boundary loops, each mapped through the paint state. Any other
 * hatch is expanded by the engine into line segments, and each segment is stroked in the resolved
 * colour with a thin pen that ignores the hatch's lineweight.
 */
#include "sheet_paint_context.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/hatch_lines.hpp"

namespace torv::kest::drawing {
namespace {

// Pattern lines are drawn thin whatever the hatch's lineweight, millimetres.
constexpr double kHatchPenWidth = 0.13;
// Passed to hatchPatternSegments as its bound when it generates the pattern's segments.
constexpr std::uint64_t kHatchLineLimit = 1'000'000;

}  // namespace

void paintHatch(SheetPaintContext& context, const engine::HatchEntity& hatch, const PaintState& state) {
  const std::uint32_t colour = resolveColour(context, hatch, state);
  // Every loop goes to the painter in one fill call, in the colour resolved for the hatch.
  if (hatch.patternType == 0 || hatch.patternName == "SOLID") {
    std::vector<std::vector<math::Vector2>> loops;
    loops.reserve(hatch.loops.size());
    for (const engine::HatchLoop& loop : hatch.loops) loops.push_back(transformPoints(loop.outline(), state));
    context.painter.fill(loops, colour);
    return;
  }
  // The pattern is looked up with the drawing's own hatch pattern table in reach.
  const engine::HatchPattern pattern = hatch.effectivePattern(context.drawing.hatchPatterns);
  // The dash list is empty, so each generated segment is stroked as one continuous line.
  const Pen pen{colour, kHatchPenWidth, {}};
  for (const engine::HatchPiece& piece :
       engine::hatchPatternSegments(hatch, pattern, hatch.patternScale, kHatchLineLimit)) {
    context.painter.stroke(transformPoints({piece.start, piece.end}, state), pen);
  }
}

}  // namespace torv::kest::drawing
