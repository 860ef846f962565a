#pragma once

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "torv/math/vector.hpp"

// The geometry of sketch entities, in the sketch plane's own coordinates:
// lengths in millimetres, angles in radians, counter-clockwise positive.
namespace torv::kest::sketch {

struct Point {
  math::Vector2 at;
};

struct Line {
  math::Vector2 start;
  math::Vector2 end;
};

struct Circle {
  math::Vector2 center;
  double radius = 0;

  // center + radius·(cos angle, sin angle); serves arcs as well.
  [[nodiscard]] math::Vector2 pointAt(double angle) const noexcept;
};

// Counter-clockwise from `start` to `end` (angles). Stored with start in
// [0, 2π) and end − start in (0, 2π].
struct Arc {
  math::Vector2 center;
  double radius = 0;
  double start = 0;
  double end = 0;
};

// Radii along the ellipse's own x and y axes (either may be the larger);
// `rotation` turns the own x axis counter-clockwise, stored in [0, 2π).
struct Ellipse {
  math::Vector2 center;
  double radius_x = 0;
  double radius_y = 0;
  double rotation = 0;

  // center + R(rotation)·(radius_x·cos t, radius_y·sin t); serves elliptical arcs as well.
  [[nodiscard]] math::Vector2 pointAt(double t) const noexcept;
};

// The ellipse's curve for t counter-clockwise from `start` to `end`
// (parameters of the ellipse formula, not polar angles), normalised as an arc.
struct EllipticalArc {
  math::Vector2 center;
  double radius_x = 0;
  double radius_y = 0;
  double rotation = 0;
  double start = 0;
  double end = 0;
};

// With `fit` the curve passes through `points` at `parameters` (0 first,
// 1 last, strictly increasing); without, the points are control points and
// `parameters` is empty.
struct Spline {
  std::vector<math::Vector2> points;
  bool fit = false;
  std::vector<double> parameters;

  // True for a list of `count` entries, count > 1, exactly 0 first and 1 last,
  // each more than 1e-9 above the one before.
  [[nodiscard]] static bool hasValidParameters(const std::vector<double>& parameters,
                                               std::size_t count) noexcept;
  // The curve point at parameter t in 0…1.
  [[nodiscard]] math::Vector2 pointAt(double t) const;
};

// The index of the alternative is the entity kind.
using Entity = std::variant<Point, Line, Circle, Arc, Ellipse, EllipticalArc, Spline>;

enum class EntityKind : std::int32_t { point, line, circle, arc, ellipse, ellipticalArc, spline };

[[nodiscard]] inline EntityKind kindOf(const Entity& e) noexcept {
  return static_cast<EntityKind>(e.index());
}

// The kind's key in saved sketches and scripts ("elliptical_arc"); any kind
// past the last gives "spline".
[[nodiscard]] std::string_view entityKey(EntityKind kind) noexcept;
// The kind inside messages ("an arc"); any kind past the last gives "a spline".
[[nodiscard]] std::string_view kindPhrase(EntityKind kind) noexcept;

struct EntityRecord {
  std::uint64_t id = 0;  // never 0 inside a sketch
  Entity geometry;
  // Constrained and solved like the rest, left out of profiles.
  bool construction = false;
  // Placed by something other than the sketch's drawing; the solver holds it.
  bool reference = false;
};

}  // namespace torv::kest::sketch
