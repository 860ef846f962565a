#pragma once

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/sketch/entity.hpp"

// The check every geometry passes before it enters a sketch, and arcs made
// from points. Refusals have code refused.
namespace torv::kest::sketch {

// Finite and not degenerate; returned in normal form (angles in their ranges,
// a fit spline's parameters settled, a control-point spline's emptied).
[[nodiscard]] core::Result<Entity> checkGeometry(Entity geometry);

// The angle in [0, 2π).
[[nodiscard]] double normaliseAngle(double angle) noexcept;
// Rewrites start into [0, 2π) and end − start into (0, 2π], keeping the end
// direction; false, changing nothing, when the two are within 1e-12.
bool normaliseSweep(double& start, double& end) noexcept;

// The radius comes from the start point; the end point gives only the end
// angle. Angles are left in (−π, π], not normalised.
[[nodiscard]] core::Result<Arc> arcFromPoints(math::Vector2 center, math::Vector2 start,
                                              math::Vector2 end);
// The arc from one end to the other that passes through `through`.
[[nodiscard]] core::Result<Arc> arcThroughPoints(math::Vector2 first, math::Vector2 through,
                                                 math::Vector2 last);

}  // namespace torv::kest::sketch
