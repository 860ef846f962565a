#pragma once

#include "torv/math/vector.hpp"
#include "torv/sketch/entity.hpp"

namespace torv::kest::sketch {

// A 2D similarity: reflect in the X axis when mirrored, turn counter-clockwise
// by `angle` (rad), scale, then add `translation`.
struct Similarity {
  double angle = 0;
  double scale = 1;
  bool mirrored = false;
  math::Vector2 translation;

  [[nodiscard]] math::Vector2 apply(math::Vector2 p) const noexcept;
  // Turns and scales about `center`, which stays where it is.
  [[nodiscard]] static Similarity about(math::Vector2 center, double angle, double scale) noexcept;
};

// The image, of the same kind. Arcs keep running counter-clockwise: a mirror
// exchanges their ends. Angles are not reduced; the sketch does that when it
// stores them.
[[nodiscard]] Entity transformed(const Entity& geometry, const Similarity& similarity);
[[nodiscard]] Entity translated(const Entity& geometry, math::Vector2 offset);
[[nodiscard]] Entity rotated(const Entity& geometry, math::Vector2 center, double angle);

}  // namespace torv::kest::sketch
