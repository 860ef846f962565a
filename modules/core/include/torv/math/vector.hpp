#pragma once

#include <cmath>

// Small value types of the core. Lengths are millimetres, angles radians.
namespace torv::math {

[[nodiscard]] constexpr double square(double x) noexcept { return x * x; }

// True when |value| is strictly below `tolerance`; false for NaN.
[[nodiscard]] inline bool isNearZero(double value, double tolerance) noexcept {
  return std::fabs(value) < tolerance;
}

// Below this length a direction has none; normalising gives the zero vector.
inline constexpr double kZeroLength = 1e-10;

struct Vector2 {
  double x = 0;
  double y = 0;

  [[nodiscard]] double length() const noexcept { return std::sqrt(x * x + y * y); }
  [[nodiscard]] Vector2 normalized() const noexcept;
  // Two divisions, not a multiplication by 1/s, so exact quotients stay exact.
  [[nodiscard]] constexpr Vector2 divided(double s) const noexcept { return {x / s, y / s}; }
  // The unit vector at `angle` radians from +x.
  [[nodiscard]] static Vector2 fromAngle(double angle) noexcept { return {std::cos(angle), std::sin(angle)}; }
  [[nodiscard]] bool operator==(const Vector2&) const = default;
};

[[nodiscard]] constexpr Vector2 operator+(Vector2 a, Vector2 b) noexcept { return {a.x + b.x, a.y + b.y}; }
[[nodiscard]] constexpr Vector2 operator-(Vector2 a, Vector2 b) noexcept { return {a.x - b.x, a.y - b.y}; }
[[nodiscard]] constexpr Vector2 operator-(Vector2 a) noexcept { return {-a.x, -a.y}; }
[[nodiscard]] constexpr Vector2 operator*(Vector2 a, double s) noexcept { return {a.x * s, a.y * s}; }
[[nodiscard]] constexpr Vector2 operator*(double s, Vector2 a) noexcept { return {a.x * s, a.y * s}; }
[[nodiscard]] constexpr Vector2 operator/(Vector2 a, double s) noexcept { return {a.x / s, a.y / s}; }
[[nodiscard]] constexpr double dot(Vector2 a, Vector2 b) noexcept { return a.x * b.x + a.y * b.y; }
// The z component of the 3D cross product: positive when b is counter-clockwise of a.
[[nodiscard]] constexpr double cross(Vector2 a, Vector2 b) noexcept { return a.x * b.y - a.y * b.x; }
[[nodiscard]] inline double distance(Vector2 a, Vector2 b) noexcept { return (a - b).length(); }
// a + t (b - a); t is not clamped, so it extrapolates too.
[[nodiscard]] constexpr Vector2 lerp(Vector2 a, Vector2 b, double t) noexcept { return a + (b - a) * t; }

struct Vector3 {
  double x = 0;
  double y = 0;
  double z = 0;

  [[nodiscard]] double length() const noexcept { return std::sqrt(z * z + (x * x + y * y)); }
  [[nodiscard]] Vector3 normalized() const noexcept;
  // Three divisions, not a multiplication by 1/s, so exact quotients stay exact.
  [[nodiscard]] constexpr Vector3 divided(double s) const noexcept { return {x / s, y / s, z / s}; }
  [[nodiscard]] bool operator==(const Vector3&) const = default;
};

[[nodiscard]] constexpr Vector3 operator+(Vector3 a, Vector3 b) noexcept { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
[[nodiscard]] constexpr Vector3 operator-(Vector3 a, Vector3 b) noexcept { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
[[nodiscard]] constexpr Vector3 operator-(Vector3 a) noexcept { return {-a.x, -a.y, -a.z}; }
[[nodiscard]] constexpr Vector3 operator*(Vector3 a, double s) noexcept { return {a.x * s, a.y * s, a.z * s}; }
[[nodiscard]] constexpr Vector3 operator*(double s, Vector3 a) noexcept { return {a.x * s, a.y * s, a.z * s}; }
[[nodiscard]] constexpr Vector3 operator/(Vector3 a, double s) noexcept { return a.divided(s); }
[[nodiscard]] constexpr double dot(Vector3 a, Vector3 b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
[[nodiscard]] constexpr Vector3 cross(Vector3 a, Vector3 b) noexcept {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
[[nodiscard]] inline double distance(Vector3 a, Vector3 b) noexcept { return (a - b).length(); }

// Every component finite: neither NaN nor infinite.
[[nodiscard]] inline bool isFinite(Vector2 v) noexcept { return std::isfinite(v.x) && std::isfinite(v.y); }
[[nodiscard]] inline bool isFinite(Vector3 v) noexcept {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace torv::math
