#pragma once

#include <array>

#include "torv/math/vector.hpp"

namespace torv::math {

// A 4x4 transform. The sixteen doubles are stored column after column: the
// element of row r and column c is at index 4c + r, the translation at 12..14.
// Default-constructed, it is the identity.
struct Matrix4 {
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  [[nodiscard]] double& at(int row, int column) noexcept { return m[4 * column + row]; }
  [[nodiscard]] double at(int row, int column) const noexcept { return m[4 * column + row]; }

  [[nodiscard]] static Matrix4 identity() noexcept { return {}; }
  [[nodiscard]] static Matrix4 translation(Vector3 offset) noexcept;
  // A right-handed rotation by `angle` about `axis` through the origin; a
  // zero axis gives the identity.
  [[nodiscard]] static Matrix4 rotation(Vector3 axis, double angle) noexcept;
  // The rotation about +z, counter-clockwise seen from above.
  [[nodiscard]] static Matrix4 rotationZ(double angle) noexcept;
  [[nodiscard]] static Matrix4 scaling(double factor) noexcept;
  [[nodiscard]] static Matrix4 scaling(Vector3 factors) noexcept;

  // Exactly the identity, element for element; NaN anywhere gives false.
  [[nodiscard]] bool isIdentity() const noexcept;
  [[nodiscard]] double determinant() const noexcept;
  // The general inverse by cofactors. There is no test for a singular matrix:
  // its inverse holds infinite or NaN elements.
  void inverted(Matrix4& out) const noexcept;

  // The point (x, y, z, 1) transformed; divided by w only when w is neither 0 nor 1.
  [[nodiscard]] Vector3 transformPoint(Vector3 p) const noexcept;
  // A 2D point taken as (x, y, 0, 1); the result's x and y.
  [[nodiscard]] Vector2 transformPoint(Vector2 p) const noexcept;
  // The linear part alone: no translation.
  [[nodiscard]] Vector3 transformDirection(Vector3 d) const noexcept;

  [[nodiscard]] bool operator==(const Matrix4&) const = default;
};

// The product applies b first, then a.
[[nodiscard]] Matrix4 operator*(const Matrix4& a, const Matrix4& b) noexcept;
[[nodiscard]] Matrix4 inverse(const Matrix4& a) noexcept;

}  // namespace torv::math
