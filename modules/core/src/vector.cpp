/*
 * Turns 2D and 3D vectors into unit vectors, giving the zero vector when the length is below
 * kZeroLength.
 */
#include "torv/math/vector.hpp"

namespace torv::math {

Vector2 Vector2::normalized() const noexcept {
  const double len = length();
  if (len < kZeroLength) return {};
  return {x / len, y / len};
}

Vector3 Vector3::normalized() const noexcept {
  const double len = length();
  if (len < kZeroLength) return {};
  return divided(len);
}

}  // namespace torv::math
