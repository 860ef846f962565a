#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "torv/engine/hatch.hpp"
#include "torv/math/bounds.hpp"
#include "torv/math/vector.hpp"

// A hatch's pattern laid out as line pieces and clipped exactly against its
// true boundary edges (straight, bulged, elliptical and spline).
namespace torv::engine {

// One dash of a pattern line, or a dot when `dot` is set (start == end).
struct HatchPiece {
  math::Vector2 start;
  math::Vector2 end;
  bool dot = false;
  math::Vector2 direction;  // a dot's line direction
};

struct HatchLayout {
  std::vector<HatchPiece> pieces;
  bool overflow = false;  // a limit was passed: nothing is to be painted
};

// Lines `spacing` apart at 0 degrees, and at 90 degrees as well when `crossed`.
[[nodiscard]] HatchPattern userHatchPattern(double spacing, bool crossed);
// The spacing of the lines painted for a pattern that cannot be found; the
// name is compared with letter case.
[[nodiscard]] double fallbackHatchSpacing(std::string_view name);

// The pattern's lines over `box`, cut into dashes and dots. Lines beyond
// `lineLimit` or pieces beyond `pieceLimit` set the overflow flag and leave
// no pieces.
[[nodiscard]] HatchLayout patternLineSegments(const HatchPattern& pattern, double scale, double angle,
                                              math::Vector2 origin, const math::Bounds2& box,
                                              std::uint64_t lineLimit, std::uint64_t pieceLimit);
// The pieces inside the hatch's boundary; empty when the layout overflows or
// clipping would take more than its budget of edge tests.
[[nodiscard]] std::vector<HatchPiece> hatchPatternSegments(const HatchEntity& hatch, const HatchPattern& pattern,
                                                           double scale, std::uint64_t lineLimit);
// The parts of the segment from a to b inside the boundary, in order.
[[nodiscard]] std::vector<HatchPiece> clipToHatch(const HatchEntity& hatch, math::Vector2 a, math::Vector2 b);
// Appends the parameters t at which p + t d crosses the loop's edges.
void lineCrossings(const HatchLoop& loop, math::Vector2 p, math::Vector2 d, std::vector<double>& out);

}  // namespace torv::engine
