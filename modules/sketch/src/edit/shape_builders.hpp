#pragma once

#include <array>
#include <cstdint>

#include "edit/edit_builder.hpp"
#include "torv/math/vector.hpp"

// The shape builders that others build on, working inside a caller's edit.
namespace torv::kest::sketch {

// A joint of two points: a coincident constraint that the shape needs.
inline void joinPoints(EditBuilder& edit, PointRef a, PointRef b) {
  edit.constrain(makeConstraint(ConstraintKind::coincident, {a, b}, {}));
}

// The slot's line, arc at B, line, arc at A and construction line.
void buildCentreSlot(EditBuilder& edit, math::Vector2 a, math::Vector2 b, double width);
// The sides counter-clockwise from `corner`, then the construction circle or circles.
void buildPolygon(EditBuilder& edit, math::Vector2 centre, math::Vector2 corner, int sides, bool circumscribed);
// The bottom, right, top and left lines (0 when the edit has failed).
std::array<std::uint64_t, 4> buildCornerRectangle(EditBuilder& edit, math::Vector2 corner, math::Vector2 opposite);

}  // namespace torv::kest::sketch
