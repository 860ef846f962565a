#pragma once

#include <cmath>
#include <string>

#include "torv/engine/dim_style.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/dimension_geometry.hpp"
#include "torv/engine/dimension_text.hpp"

// The state and shared steps of building one dimension's geometry, used by
// the layouts of each subtype.
namespace torv::engine::detail {

struct DimensionBuilder {
  const DimensionEntity& e;
  const DimStyle* style = nullptr;  // the effective style; null without one
  DimensionText parts;
  const DimTextMeasure& measure;
  const BlockTable* blocks = nullptr;
  DimensionGeometry g;
  // Scaled sizes: arrow, text height, extension offset and beyond, gap,
  // tick, dimension-line extension; tolerance scale.
  double A = 0, H = 0, E0 = 0, E1 = 0, G = 0, T = 0, D = 0, F = 1;
  double scaleFactor = 1;
  int arrowsDrawn = 0;
  bool onArc = false;

  void line(math::Vector2 a, math::Vector2 b) { g.lines.push_back({a, b, 1, 0}); }
  void extensionLine(math::Vector2 a, math::Vector2 b, int index) { g.lines.push_back({a, b, 0, index}); }
  void arc(math::Vector2 centre, double radius, double start, double sweep) {
    g.arcs.push_back({centre, radius, start, sweep});
  }
  void arrowheadAt(math::Vector2 tip, math::Vector2 direction);
  void markAt(math::Vector2 tip, math::Vector2 direction);
  [[nodiscard]] std::string blockName(int end) const;
  [[nodiscard]] bool isTickArrow(int end) const;
  [[nodiscard]] double arrowLength(int end) const;
  [[nodiscard]] bool anyText() const;
  void emitText(math::Vector2 position, double rotation, bool centred, bool middle);
  [[nodiscard]] double textWidth() const;
  void centreMark(math::Vector2 centre, double radius, math::Vector2 leaderEnd);
  // The explicit text rotation, or the angle of the measuring direction.
  [[nodiscard]] double textAngle() const;
  [[nodiscard]] bool flag(bool DimStyle::*member) const { return style != nullptr && style->*member; }
};

void layoutLinear(DimensionBuilder& b);
void layoutRadial(DimensionBuilder& b);
void layoutAngular(DimensionBuilder& b);
void layoutOrdinate(DimensionBuilder& b);
void layoutArcLength(DimensionBuilder& b);

// n(a): the "up" direction of a text at rotation a.
[[nodiscard]] inline math::Vector2 upOf(double a) { return {-std::sin(a), std::cos(a)}; }

}  // namespace torv::engine::detail
