#pragma once

#include <cstddef>
#include <vector>

#include "torv/math/vector.hpp"

namespace torv::engine {
class Entity;
class PolylineEntity;
}  // namespace torv::engine

// How the display lists flatten curves: segment counts by size on screen,
// and the point generators. Angles are radians.
namespace torv::render {

struct DisplayList;

// 4, 8, 16, 32, 64 or 128 segments for a full circle, by its radius on screen.
[[nodiscard]] int circleSegments(double radius, double scale) noexcept;
// The circle's count in proportion to the sweep, rounded, at least 4; at
// most 65,536 for a sweep of many turns.
[[nodiscard]] int arcSegments(double radius, double sweep, double scale) noexcept;
// 8 to 128 segments for a spline, by its diagonal on screen in pixels.
[[nodiscard]] int splineSegments(double pixels) noexcept;
// count + 1 points (count raised to 4), the last repeating the first.
[[nodiscard]] std::vector<math::Vector2> circlePoints(math::Vector2 centre, double radius, int count);
// count + 1 points (count raised to 4) from `start` through `sweep`.
[[nodiscard]] std::vector<math::Vector2> arcPoints(math::Vector2 centre, double radius, double start, double sweep,
                                                   int count);
// The points of polyline segment `index` with `count` steps: evenly spaced
// when straight, along the arc when bulged, the two vertices when the arc
// has no chord.
[[nodiscard]] std::vector<math::Vector2> segmentPoints(const engine::PolylineEntity& polyline, std::size_t index,
                                                       std::size_t count);
// Joins the polylines from `first` on into one, dropping a point that
// repeats the previous one's end within 1e-9; nothing with fewer than two.
void joinPolylines(std::vector<std::vector<math::Vector2>>& polylines, std::size_t first);
// Appends the wires that show the entity's thickness (lines, circles, arcs,
// polylines, points and 2D solids).
void addThicknessEdges(const engine::Entity& entity, DisplayList& list);

}  // namespace torv::render
