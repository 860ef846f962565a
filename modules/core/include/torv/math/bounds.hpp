#pragma once

#include <limits>

#include "torv/math/vector.hpp"

namespace torv::math {

// Axis-aligned boxes. A box is empty when a minimum exceeds its maximum; the
// default box is empty (+infinity minima, -infinity maxima) so that adding
// points to it gives their tight box.
struct Bounds2 {
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  Vector2 min{kInf, kInf};
  Vector2 max{-kInf, -kInf};

  [[nodiscard]] bool isEmpty() const noexcept { return min.x > max.x || min.y > max.y; }
  void add(Vector2 p) noexcept;
  void add(const Bounds2& other) noexcept;
  [[nodiscard]] bool contains(Vector2 p) const noexcept;
  [[nodiscard]] bool intersects(const Bounds2& other) const noexcept;
  [[nodiscard]] Vector2 size() const noexcept { return max - min; }
  [[nodiscard]] Vector2 centre() const noexcept { return (min + max) * 0.5; }
  // Each side moved outward by `margin`; an empty box stays empty.
  [[nodiscard]] Bounds2 grown(double margin) const noexcept;
  [[nodiscard]] bool operator==(const Bounds2&) const = default;
};

struct Bounds3 {
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  Vector3 min{kInf, kInf, kInf};
  Vector3 max{-kInf, -kInf, -kInf};

  [[nodiscard]] bool isEmpty() const noexcept {
    return min.x > max.x || min.y > max.y || min.z > max.z;
  }
  void add(Vector3 p) noexcept;
  void add(const Bounds3& other) noexcept;
  [[nodiscard]] bool contains(Vector3 p) const noexcept;
  [[nodiscard]] bool intersects(const Bounds3& other) const noexcept;
  [[nodiscard]] Vector3 size() const noexcept { return max - min; }
  [[nodiscard]] Vector3 centre() const noexcept { return (min + max) * 0.5; }
  [[nodiscard]] double diagonal() const noexcept { return isEmpty() ? 0.0 : size().length(); }
  [[nodiscard]] Bounds3 grown(double margin) const noexcept;
  [[nodiscard]] bool operator==(const Bounds3&) const = default;
};

}  // namespace torv::math
