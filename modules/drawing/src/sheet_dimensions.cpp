/*
 * Paints a dimension by having the engine build its geometry (lines, arcs, arrow triangles and
 * texts) from the dimension, the drawing's dimension styles and blocks, and a width estimator.
 * Each piece is then mapped through the paint state. Any piece with a non-finite mapped coordinate
 * is dropped. The pen is solid and its width is capped.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "sheet_paint_context.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/dimension_geometry.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/text_codes.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;

// Dimensions paint no thicker than this, in millimetres.
constexpr double kDimensionPenCap = 0.25;

bool allFinite(const std::vector<Vector2>& points) {
  return std::all_of(points.begin(), points.end(),
                     [](Vector2 p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

void strokeFinite(SheetPaintContext& context, const std::vector<Vector2>& points, const PaintState& state,
                  const Pen& pen) {
  std::vector<Vector2> mapped = transformPoints(points, state);
  if (allFinite(mapped)) context.painter.stroke(mapped, pen);
}

void paintDimensionText(SheetPaintContext& context, const engine::DimensionGeometry::Text& text,
                        const PaintState& state, std::uint32_t colour) {
  const double h = state.scale() * text.height, a = state.rotation() + text.rotation;
  TextRun main;
  main.text = decodedText(text.text, 2);
  main.position = transformPoints({text.position}, state).front();
  main.height = h;
  main.angle = a;
  main.horizontal = text.centred != 0 ? 1 : 0;
  main.vertical = text.middle != 0 ? 2 : 1;
  main.colour = colour;
  // Text with a non-finite height, angle or position is skipped entirely, including its tolerance
  // parts.
  if (!std::isfinite(h) || !std::isfinite(a) || !allFinite({main.position})) return;
  if (text.upper.empty() && text.lower.empty()) {
    context.painter.text(main);
    return;
  }
  const double f = text.toleranceScale;
  const double w = measureTextWidth(main.text, h);
  const Vector2 along{std::cos(a), std::sin(a)}, up{-std::sin(a), std::cos(a)};
  // Centred text with tolerances is re-anchored so that the main text and the wider tolerance line
  // are centred as a group, after which it is drawn left-aligned. For example, with w = 10 and
  // widest = 6 it shifts back by 8.
  if (main.horizontal == 1) {
    const double widest = std::max(measureTextWidth(text.upper, h * f), measureTextWidth(text.lower, h * f));
    main.position = main.position - along * ((widest + w) / 2);
    main.horizontal = 0;
  }
  context.painter.text(main);
  // The tolerance column starts 0.2h past the main text. The upper part is raised 0.55h and the
  // lower part lowered 0.05h, both at 0.7 f h tall.
  const Vector2 q = main.position + along * (0.2 * h + w);
  for (const auto& [part, offset] : {std::pair{&text.upper, 0.55 * h}, std::pair{&text.lower, -0.05 * h}}) {
    TextRun run = main;
    run.text = decodedText(*part, 2);
    run.position = q + up * offset;
    run.height = 0.7 * f * h;
    context.painter.text(run);
  }
}

}  // namespace

double dimensionTextWidth(std::string_view text, double height) {
  // Estimates width as 0.6 of the height for each decoded code point. For example, 5 code points
  // at height 2.5 give 7.5.
  return static_cast<double>(engine::decodeTextCodes(text, 2).codePoints.size()) * height * 0.6;
}

void paintDimension(SheetPaintContext& context, const engine::DimensionEntity& dimension, const PaintState& state) {
  const engine::DimensionGeometry geometry = engine::buildDimensionGeometry(
      dimension, &context.drawing.dimStyles, 1.0, dimensionTextWidth, &context.drawing.blocks);
  Pen pen = penFor(context, dimension, state);
  pen.dashes.clear();
  pen.width = std::min(pen.width, kDimensionPenCap);
  for (const auto& line : geometry.lines) strokeFinite(context, {line.start, line.end}, state, pen);
  for (const auto& arc : geometry.arcs) {
    std::vector<Vector2> points;
    points.reserve(33);
    // Each arc becomes 33 points spread evenly over its sweep, from the start angle to start plus
    // sweep.
    for (int i = 0; i <= 32; ++i) {
      const double t = arc.startAngle + i * arc.sweep / 32;
      points.push_back(arc.centre + Vector2{std::cos(t), std::sin(t)} * arc.radius);
    }
    strokeFinite(context, points, state, pen);
  }
  for (const auto& triangle : geometry.triangles) {
    std::vector<Vector2> loop = transformPoints({triangle[0], triangle[1], triangle[2]}, state);
    // Triangles are filled in the pen colour rather than stroked.
    if (allFinite(loop)) context.painter.fill({std::move(loop)}, pen.colour);
  }
  for (const auto& text : geometry.texts) paintDimensionText(context, text, state, pen.colour);
}

}  // namespace torv::kest::drawing
