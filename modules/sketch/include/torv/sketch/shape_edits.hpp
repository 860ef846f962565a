#pragma once

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/sketch/edit.hpp"
#include "torv/sketch/sketch.hpp"

// Whole closed shapes added in one edit, with the construction geometry and
// constraints that keep their shape. Points in sketch millimetres. Callers
// rely on the order of `Made::entities`, given for each builder.
namespace torv::kest::sketch {

// Line, arc at B, line, arc at A, construction line A to B.
[[nodiscard]] core::Result<Made> slotBetweenCentres(Sketch& sketch, math::Vector2 a, math::Vector2 b, double width);
// From one farthest point to the other; made as between its two centres.
[[nodiscard]] core::Result<Made> slotBetweenEnds(Sketch& sketch, math::Vector2 p, math::Vector2 q, double width);
// Bent counter-clockwise round `centre` from the start point's angle, at its
// distance, to the end point's angle: outer arc, inner arc, cap at the end,
// cap at the start.
[[nodiscard]] core::Result<Made> arcSlot(Sketch& sketch, math::Vector2 centre, math::Vector2 start, math::Vector2 end,
                                         double width);
// 3 to 64 sides, counter-clockwise from `corner`, then the construction
// circle through the corners. Circumscribed, `corner` is the middle of a side
// and the circle touches the sides; a second construction circle follows,
// through the corners.
[[nodiscard]] core::Result<Made> polygon(Sketch& sketch, math::Vector2 centre, math::Vector2 corner, int sides,
                                         bool circumscribed);
// Bottom, right, top, left, counter-clockwise, whichever corners are given.
[[nodiscard]] core::Result<Made> rectangleByCorners(Sketch& sketch, math::Vector2 corner, math::Vector2 opposite);
// As by corners, then a point at the centre and a construction diagonal.
[[nodiscard]] core::Result<Made> centreRectangle(Sketch& sketch, math::Vector2 centre, math::Vector2 corner);
// First side, second side, opposite side, fourth side: counter-clockwise
// when the third point lies left of the first side, else clockwise.
[[nodiscard]] core::Result<Made> threePointRectangle(Sketch& sketch, math::Vector2 first, math::Vector2 second,
                                                     math::Vector2 third);

}  // namespace torv::kest::sketch
