#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

// The simplest curve kinds: lines, circles, arcs, ellipses and points. Their
// geometry is 2D in the entity's own plane; angles are radians,
// counter-clockwise.
namespace torv::engine {

class LineEntity : public Entity {
 public:
  math::Vector2 start;
  math::Vector2 end;
  // (start height, end height) of a 3D line whose ends differ in height;
  // absent, both ends lie at `elevation`.
  std::optional<std::pair<double, double>> heights;

  LineEntity(math::Vector2 start, math::Vector2 end) : start(start), end(end) {}

  // Heights within 1e-12 of each other make a flat line at that elevation;
  // otherwise the line keeps both and its elevation becomes 0.
  void setHeights(double startHeight, double endHeight);

  [[nodiscard]] EntityType type() const override { return EntityType::Line; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // Start, midpoint, end.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

class CircleEntity : public Entity {
 public:
  math::Vector2 center;
  double radius = 0;

  CircleEntity(math::Vector2 center, double radius) : center(center), radius(radius) {}

  [[nodiscard]] EntityType type() const override { return EntityType::Circle; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  // A circle stays a circle: a non-uniform scale gives the mean radius.
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // Centre, then the quadrant points at 0, 90, 180 and 270 degrees.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

// Runs counter-clockwise from the start angle to the end angle; the angles
// are not kept normalised.
class ArcEntity : public Entity {
 public:
  math::Vector2 center;
  double radius = 0;
  double startAngle = 0;
  double endAngle = 0;

  ArcEntity(math::Vector2 center, double radius, double startAngle, double endAngle)
      : center(center), radius(radius), startAngle(startAngle), endAngle(endAngle) {}

  // End minus start raised into (0, ...]: equal angles make a full turn, and
  // so does a sweep that is not finite.
  [[nodiscard]] double sweep() const noexcept;
  [[nodiscard]] bool containsAngle(double angle) const noexcept;
  [[nodiscard]] math::Vector2 startPoint() const noexcept;
  [[nodiscard]] math::Vector2 endPoint() const noexcept;

  [[nodiscard]] EntityType type() const override { return EntityType::Arc; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // Start, midpoint, end, centre.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

class EllipseEntity : public Entity {
 public:
  math::Vector2 center;
  math::Vector2 majorAxis;  // from the centre to one end of the major axis
  double minorRatio = 1;  // minor over major semi-axis, in (0, 1]
  double startParam = 0;  // parameter angles, counter-clockwise
  double endParam = 6.283185307179586;

  EllipseEntity(math::Vector2 center, math::Vector2 majorAxis, double minorRatio)
      : center(center), majorAxis(majorAxis), minorRatio(minorRatio) {}

  [[nodiscard]] bool isFull() const noexcept;
  [[nodiscard]] math::Vector2 pointAt(double parameter) const noexcept;
  // NaN when either semi-axis is shorter than 1e-12.
  [[nodiscard]] double parameterOf(math::Vector2 point) const noexcept;
  // The minor semi-axis vector, counter-clockwise of the major one.
  [[nodiscard]] math::Vector2 minorAxis() const noexcept;

  [[nodiscard]] EntityType type() const override { return EntityType::Ellipse; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  // Sampling, then a safeguarded Newton search.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // Centre, major end, minor end, the opposite two; for a partial ellipse
  // then its start and end points.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

class PointEntity : public Entity {
 public:
  math::Vector2 position;

  explicit PointEntity(math::Vector2 position) : position(position) {}

  [[nodiscard]] EntityType type() const override { return EntityType::Point; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2) const override { return position; }
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override { return {position}; }
  // Any index moves the point.
  void moveGrip(std::size_t, math::Vector2 target) override { position = target; }
};

}  // namespace torv::engine
