#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "torv/math/vector.hpp"

namespace torv::engine {

class BlockTable;
class DimensionEntity;
class DimStyleTable;

// Everything drawn for one dimension, in drawing order.
struct DimensionGeometry {
  struct Segment {
    math::Vector2 start;
    math::Vector2 end;
    std::int32_t kind = 1;           // 1 dimension-line class, 0 extension line
    std::int32_t extensionLine = 0;  // 1 or 2 for kind 0
  };
  struct Arc {
    math::Vector2 centre;
    double radius = 0;
    double startAngle = 0;
    double sweep = 0;  // counter-clockwise
  };
  struct Text {
    math::Vector2 position;
    double height = 0;
    double rotation = 0;
    std::string text;  // text codes left in
    std::int32_t centred = 1;  // else `position` is the left end
    std::int32_t middle = 1;   // else `position` is the bottom
    std::string upper;
    std::string lower;
    std::string suffix;
    double toleranceScale = 1;
    char stack = '^';
  };

  std::vector<Segment> lines;
  std::vector<Arc> arcs;
  std::vector<std::array<math::Vector2, 3>> triangles;
  std::vector<bool> trianglesOnArc;  // one per triangle
  std::vector<Text> texts;
};

// Width of a text at a height; `stacked` is true only for the main text of a
// dimension that has stacked parts.
using DimTextMeasure = std::function<double(std::string_view text, double height, bool stacked)>;

namespace detail {
[[nodiscard]] DimensionGeometry buildDimensionGeometry(const DimensionEntity& entity, const DimStyleTable* styles,
                                                       double scale, const DimTextMeasure& measure,
                                                       const BlockTable* blocks);
}  // namespace detail

// Lines, arcs, arrowhead triangles and texts of a dimension. `measure` is
// either (text, height) -> width or the font-bound form that also takes the
// stacked flag. Sizes are multiplied by `scale`.
template <class Measure>
[[nodiscard]] DimensionGeometry buildDimensionGeometry(const DimensionEntity& entity, const DimStyleTable* styles,
                                                       double scale, Measure&& measure, const BlockTable* blocks) {
  if constexpr (std::is_invocable_v<Measure&, std::string_view, double, bool>) {
    return detail::buildDimensionGeometry(
        entity, styles, scale, [&](std::string_view t, double h, bool stacked) { return measure(t, h, stacked); },
        blocks);
  } else if constexpr (std::is_invocable_v<Measure&, std::string_view, double>) {
    return detail::buildDimensionGeometry(
        entity, styles, scale, [&](std::string_view t, double h, bool) { return measure(t, h); }, blocks);
  } else {
    return detail::buildDimensionGeometry(
        entity, styles, scale, [&](std::string_view t, double h, bool) { return measure(std::string(t), h); },
        blocks);
  }
}

}  // namespace torv::engine
