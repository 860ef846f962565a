#include "torv/math/view_camera.hpp"

#include <cmath>

namespace torv::math {
namespace {

// Above this |cos| the wanted up runs along the view direction and cannot
// say which way is up.
constexpr double kParallelCosine = 0.9999999999;

}  // namespace

Vector3 ViewCamera::forward() const noexcept {
  const Vector3 f = eye.normalized();
  return f == Vector3{} ? Vector3{0, 0, 1} : f;
}

Vector3 ViewCamera::right() const noexcept {
  const Vector3 f = forward();
  Vector3 wantedUp = up;
  if (std::fabs(dot(wantedUp.normalized(), f)) > kParallelCosine) wantedUp = {1, 0, 0};
  Vector3 r = cross(wantedUp, f).normalized();
  if (r == Vector3{}) r = {1, 0, 0};
  if (roll != 0.0) r = r * std::cos(roll) - cross(f, r) * std::sin(roll);
  return r;
}

Matrix4 ViewCamera::viewMatrix() const noexcept {
  const Vector3 f = forward();
  const Vector3 r = right();
  const Vector3 u = cross(f, r).normalized();
  Matrix4 m;
  const Vector3 rows[3] = {r, u, f};
  for (int row = 0; row < 3; ++row) {
    m.at(row, 0) = rows[row].x;
    m.at(row, 1) = rows[row].y;
    m.at(row, 2) = rows[row].z;
    m.at(row, 3) = -dot(rows[row], target);
  }
  return m;
}

}  // namespace torv::math
