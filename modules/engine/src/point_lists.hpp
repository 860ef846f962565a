#pragma once

// The geometry slots of the kinds that act on lists of defining points: 2D
// points in place, 3D points seen from above.

#include <cstddef>
#include <vector>

#include "plain_slots.hpp"
#include "torv/math/bounds.hpp"
#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

[[nodiscard]] inline math::Vector2 flatPoint(const math::Vector3& p) noexcept { return {p.x, p.y}; }

[[nodiscard]] inline std::vector<math::Vector2> flatPoints(const std::vector<math::Vector3>& points) {
  std::vector<math::Vector2> flat;
  flat.reserve(points.size());
  for (const math::Vector3& p : points) flat.push_back({p.x, p.y});
  return flat;
}

[[nodiscard]] inline math::Bounds2 boxOfFlatPoints(const std::vector<math::Vector3>& points) noexcept {
  math::Bounds2 box;
  for (const math::Vector3& p : points) box.add(math::Vector2{p.x, p.y});
  return box;
}

inline void mapPoints(const math::Matrix4& m, std::vector<math::Vector2>& points) noexcept {
  for (math::Vector2& p : points) p = m.transformPoint(p);
}

inline void mapPoints(const math::Matrix4& m, std::vector<math::Vector3>& points) noexcept {
  for (math::Vector3& p : points) p = m.transformPoint(p);
}

// The unit image of an in-plane direction; (0, 0) when it vanishes.
[[nodiscard]] inline math::Vector2 mapDirection(const math::Matrix4& m, math::Vector2 d) noexcept {
  const math::Vector3 image = m.transformDirection({d.x, d.y, 0});
  return math::Vector2{image.x, image.y}.normalized();
}

inline void movePointAt(std::vector<math::Vector2>& points, std::size_t index, math::Vector2 target) noexcept {
  if (index < points.size()) points[index] = target;
}

inline void moveFlatPointAt(std::vector<math::Vector3>& points, std::size_t index, math::Vector2 target) noexcept {
  if (index >= points.size()) return;
  points[index].x = target.x;
  points[index].y = target.y;
}

}  // namespace torv::engine
