/*
 * Samples an arc as count+1 evenly spaced points from its start angle, sweeping counterclockwise
 * or clockwise by an amount from raisedSweep.
 */
#include "torv/engine/arc_points.hpp"

#include <cmath>

#include "plane_math.hpp"

namespace torv::engine {

std::vector<math::Vector2> bulgeArcPoints(const BulgeArc& arc, std::size_t count) {
  const double turn = arc.counterClockwise ? raisedSweep(arc.endAngle - arc.startAngle)
                                           : -raisedSweep(arc.startAngle - arc.endAngle);
  std::vector<math::Vector2> points;
  points.reserve(count + 1);
  for (std::size_t i = 0; i <= count; ++i) {
    // A count of 0 gives the start point alone and avoids dividing by zero.
    const double a = arc.startAngle + (count == 0 ? 0.0 : turn * static_cast<double>(i) / static_cast<double>(count));
    points.push_back(arc.center + math::Vector2{std::cos(a), std::sin(a)} * arc.radius);
  }
  return points;
}

}  // namespace torv::engine
