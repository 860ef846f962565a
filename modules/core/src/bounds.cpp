/*
 * Grows, tests and widens axis-aligned boxes in 2D and 3D, relying on the default empty box
 * (infinite minima above infinite maxima) so that the first point added sets both corners.
 * Merging, intersecting and widening check for an empty box first, so an empty box never spreads
 * its infinities into another one.
 */
#include "torv/math/bounds.hpp"

namespace torv::math {

// Each bound is compared on its own, so adding (2, 5) to the default box makes both min and max
// (2, 5); a NaN component fails every comparison and leaves that axis as it was.
void Bounds2::add(Vector2 p) noexcept {
  if (p.x < min.x) min.x = p.x;
  if (p.y < min.y) min.y = p.y;
  if (p.x > max.x) max.x = p.x;
  if (p.y > max.y) max.y = p.y;
}

void Bounds2::add(const Bounds2& other) noexcept {
  // Without this test, an empty box's +infinity minima would push this box's maxima to infinity.
  if (other.isEmpty()) return;
  add(other.min);
  add(other.max);
}

// An empty box contains nothing, because no value is both at least min and at most max when min
// exceeds max.
bool Bounds2::contains(Vector2 p) const noexcept {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

bool Bounds2::intersects(const Bounds2& o) const noexcept {
  // Needed because an empty box such as min (1, 1), max (0, 0) would otherwise still pass the
  // overlap test below.
  if (isEmpty() || o.isEmpty()) return false;
  return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
}

Bounds2 Bounds2::grown(double margin) const noexcept {
  if (isEmpty()) return *this;
  return {{min.x - margin, min.y - margin}, {max.x + margin, max.y + margin}};
}

void Bounds3::add(Vector3 p) noexcept {
  if (p.x < min.x) min.x = p.x;
  if (p.y < min.y) min.y = p.y;
  if (p.z < min.z) min.z = p.z;
  if (p.x > max.x) max.x = p.x;
  if (p.y > max.y) max.y = p.y;
  if (p.z > max.z) max.z = p.z;
}

void Bounds3::add(const Bounds3& other) noexcept {
  if (other.isEmpty()) return;
  add(other.min);
  add(other.max);
}

bool Bounds3::contains(Vector3 p) const noexcept {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

bool Bounds3::intersects(const Bounds3& o) const noexcept {
  if (isEmpty() || o.isEmpty()) return false;
  return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
         min.z <= o.max.z && o.min.z <= max.z;
}

Bounds3 Bounds3::grown(double margin) const noexcept {
  if (isEmpty()) return *this;
  const Vector3 d{margin, margin, margin};
  return {min - d, max + d};
}

}  // namespace torv::math
