#pragma once

#include <array>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/math/bounds.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// At unit density, in millimetres: volume mm³, area mm², inertia mm⁵.
// Tensors are row by row, moments on the diagonal and negated products of
// inertia off it. A sheet body has only area, centroid (of area) and bounds.
struct MassProperties {
  double volume = 0;
  double area = 0;
  math::Vector3 centroid;
  math::Bounds3 bounds;
  std::array<double, 9> inertia{};
  std::array<double, 9> inertiaAtOrigin{};
  std::array<double, 3> principalMoments{};
  std::array<math::Vector3, 3> principalAxes{math::Vector3{1, 0, 0}, math::Vector3{0, 1, 0}, math::Vector3{0, 0, 1}};
};

// Refuses empty and wire bodies.
[[nodiscard]] core::Result<MassProperties> massProperties(const Body& body);

}  // namespace torv::geom
