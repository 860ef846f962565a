#include "torv/engine/plan_view.hpp"

#include <cmath>

namespace torv::engine {

bool isAlongZAxis(const math::Vector3& direction) noexcept {
  constexpr double tolerance = 1e-10;
  const double length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
  // Too short to scale: the direction is taken as zero, which is not along Z.
  const bool tooShort = std::fabs(length) < tolerance;
  const double x = tooShort ? 0.0 : direction.x / length;
  const double y = tooShort ? 0.0 : direction.y / length;
  const double z = tooShort ? 0.0 : direction.z / length;
  // Every comparison is strict and false with a NaN.
  return std::fabs(x) < tolerance && std::fabs(y) < tolerance && std::fabs(std::fabs(z) - 1.0) < tolerance;
}

}  // namespace torv::engine
