#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "torv/math/vector.hpp"

namespace torv::engine {
class LeaderEntity;
class SplineEntity;
}  // namespace torv::engine

// The paths of leaders in the display lists: straight with an optional hook
// point, or a cubic spline through the vertices.
namespace torv::render {

// The leader's path as points.
[[nodiscard]] std::vector<math::Vector2> leaderPath(const engine::LeaderEntity& leader);
// A cubic spline through the vertices of a splined leader, its start moved
// to the arrowhead's base; none when the leader is not splined or too short.
[[nodiscard]] std::unique_ptr<engine::SplineEntity> leaderSpline(const engine::LeaderEntity& leader);

// An interpolating cubic B-spline: m + 2 control points, m + 6 knots.
struct CubicFit {
  std::vector<math::Vector2> controlPoints;
  std::vector<double> knots;
};

// Through the points at their chord-length parameters with the given end
// tangents (normalised; zero stays zero). Empty for fewer than two points or
// no length.
[[nodiscard]] CubicFit fitCubicSpline(const std::vector<math::Vector2>& points, math::Vector2 startTangent,
                                      math::Vector2 endTangent);
// The first `count` cubic B-spline basis values at x; x at or past the last
// knot falls in the last non-empty span.
[[nodiscard]] std::vector<double> cubicBasis(const std::vector<double>& knots, std::size_t count, double x);
// How much of a line an arrowhead takes: 0 for the ticks, dots and "NONE"
// that sit on the line, else its size.
[[nodiscard]] double arrowTrimLength(std::string_view arrowBlock, double arrowSize);

}  // namespace torv::render
