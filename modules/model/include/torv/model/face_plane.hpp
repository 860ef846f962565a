#pragma once

#include "torv/math/vector.hpp"

namespace torv::kest::model {

// A plane in one component's coordinates; its own y direction is normal x x.
struct FacePlane {
  math::Vector3 origin;
  math::Vector3 normal;  // unit
  math::Vector3 x;       // unit, in the plane

  [[nodiscard]] bool operator==(const FacePlane&) const = default;
};

}  // namespace torv::kest::model
