#pragma once

#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

class Entity;

// The object coordinate system of a planar entity, fixed by its normal with
// the arbitrary-axis rule. The axes are unit length unless degenerate.
struct Ocs {
  math::Vector3 xAxis{1, 0, 0};
  math::Vector3 yAxis{0, 1, 0};
  math::Vector3 zAxis{0, 0, 1};  // the unit normal

  // x X + y Y + z Z.
  [[nodiscard]] math::Vector3 toWorld(math::Vector3 point) const noexcept;
};

// The OCS x axis of a normal; the zero vector for a normal shorter than 1e-10.
[[nodiscard]] math::Vector3 arbitraryXAxis(math::Vector3 normal) noexcept;
// A normal no longer than 1e-12 counts as +z.
[[nodiscard]] Ocs ocsFromNormal(math::Vector3 normal) noexcept;

// Applies any 4x4 transform to any entity. Planar kinds with an OCS, or under
// a matrix that tilts their plane, are mapped through their OCS and take a
// new normal and elevation; every other entity is transformed directly.
void transformEntity(Entity& entity, const math::Matrix4& matrix);

}  // namespace torv::engine
