#pragma once

#include <optional>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/edge_curve.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// Where a plane meets a body: for a solid, the sheet of the cut region
// (absent when the plane misses); for any other body, one exact curve per
// section edge (curves that cannot be described are left out).
struct PlaneSection {
  std::optional<Body> faces;
  std::vector<EdgeCurve> curves;
};

// The plane through `point` with `normal` (any length above 1e-12).
[[nodiscard]] core::Result<PlaneSection> sectionByPlane(const Body& body, const math::Vector3& point,
                                                        const math::Vector3& normal);

}  // namespace torv::geom
