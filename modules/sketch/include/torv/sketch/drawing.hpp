#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/sketch/edit.hpp"
#include "torv/sketch/sketch.hpp"
#include "torv/sketch/snap.hpp"

// Geometry drawn by hand at snapped positions, tied to what it landed on and
// to the directions snapping found. The ties are added only where they take
// freedom away, so they never over-constrain the sketch. Each operation
// changes the sketch all at once or not at all and does not solve it.
namespace torv::kest::sketch {

[[nodiscard]] core::Result<Made> drawPoint(Sketch& sketch, const Snap& at, bool construction);
[[nodiscard]] core::Result<Made> drawLine(Sketch& sketch, const Snap& start, const Snap& end, bool construction);
[[nodiscard]] core::Result<Made> drawCircle(Sketch& sketch, const Snap& centre, const Snap& rim, bool construction);
// The arc may run either way between the two snaps; it passes through `through`.
[[nodiscard]] core::Result<Made> drawArc(Sketch& sketch, const Snap& start, const Snap& end, math::Vector2 through,
                                         bool construction);
// Continues from the end of a line or an arc, along it.
[[nodiscard]] core::Result<Made> drawTangentArc(Sketch& sketch, const PointRef& from, const Snap& end,
                                                bool construction);
// As `polygon`, inscribed: the sides, then the construction circle.
[[nodiscard]] core::Result<Made> drawPolygon(Sketch& sketch, const Snap& centre, const Snap& corner, int sides,
                                             bool construction);
// As `rectangleByCorners`: bottom, right, top, left.
[[nodiscard]] core::Result<Made> drawRectangle(Sketch& sketch, const Snap& corner, const Snap& opposite,
                                               bool construction);
// As `slotBetweenCentres`.
[[nodiscard]] core::Result<Made> drawSlot(Sketch& sketch, const Snap& first, const Snap& second, double width,
                                          bool construction);
// A fitted spline through the snapped positions in order.
[[nodiscard]] core::Result<Made> drawSpline(Sketch& sketch, const std::vector<Snap>& points, bool construction);

// The arc from `start` to `end` through `third`, counter-clockwise whichever
// way that runs. Unlike `arcThroughPoints`, the ends come first and a
// straight pick is named as a line.
[[nodiscard]] core::Result<Arc> arcThroughPicks(math::Vector2 start, math::Vector2 end, math::Vector2 third);
// The arc leaving `start` along `direction` and ending at `end`.
[[nodiscard]] core::Result<Arc> tangentArc(math::Vector2 start, math::Vector2 direction, math::Vector2 end);

}  // namespace torv::kest::sketch
