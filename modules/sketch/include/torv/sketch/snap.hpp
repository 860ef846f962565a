#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "torv/math/vector.hpp"
#include "torv/sketch/constraint.hpp"
#include "torv/sketch/sketch.hpp"

// Where a position picked by hand lands in a sketch, and why. Nothing here
// changes the sketch; the drawing operations turn the reasons into constraints.
namespace torv::kest::sketch {

struct SnapOptions {
  double reach = 1;  // mm; taken only when strictly nearer
  double angleTolerance = 0.05;  // radians
  bool suppress = false;  // land exactly where picked, with no hints
  // Lines a drawn line may be made parallel or square to, besides those its start lies on.
  std::vector<std::uint64_t> toward;
};

enum class HintKind : std::int32_t {
  coincident,
  midpoint,
  onCurve,
  horizontal,
  vertical,
  parallel,
  perpendicular,
  tangent,
};

struct SnapHint {
  HintKind kind = HintKind::coincident;
  PointRef point;  // coincident only; otherwise entity 0
  std::uint64_t entity = 0;  // the line, curve, circle or arc named; otherwise 0
};

struct Snap {
  math::Vector2 position;
  std::vector<SnapHint> hints;  // in the order found
};

// "coincident", "midpoint", "on_curve", ...; "tangent" for any value past the last.
[[nodiscard]] std::string_view hintName(HintKind kind) noexcept;

// A point beats a midpoint beats a curve, however much nearer the lesser one is.
[[nodiscard]] Snap snapToPoint(const Sketch& sketch, math::Vector2 position, const SnapOptions& options);
// The second end of a line drawn from `start`: also level, upright, parallel,
// square and tangent directions.
[[nodiscard]] Snap snap(const Sketch& sketch, const Snap& start, math::Vector2 cursor, const SnapOptions& options);

}  // namespace torv::kest::sketch
