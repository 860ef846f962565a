#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// A helix a spline was made from; carried, transformed and written back.
struct HelixData {
  math::Vector3 axisBase;
  math::Vector3 start;
  math::Vector3 axis;
  double topRadius = 0;
  double turns = 0;
  double turnHeight = 0;
  bool ccw = false;
  std::int32_t constraint = 0;
};

// A non-uniform rational B-spline in the entity's plane, with optional fit
// points, heights of its points and a helix description.
class SplineEntity : public Entity {
 public:
  std::vector<math::Vector2> controlPoints;
  std::int32_t degree = 3;
  bool closed = false;
  std::vector<double> knots;
  std::vector<math::Vector2> fitPoints;
  // Heights of the control and fit points; either may be shorter than its
  // points or empty.
  std::vector<double> controlZ;
  std::vector<double> fitZ;
  // One per control point, or the spline is not rational.
  std::vector<double> weights;
  std::optional<HelixData> helix;

  // Degree 3, open, no points: the empty spline readers fill.
  SplineEntity() = default;
  // The points are taken over; the knots are then generated.
  SplineEntity(std::vector<math::Vector2> controlPoints, std::int32_t degree, bool closed);

  // Keeps a knot vector of the right length; otherwise makes a uniform one
  // (clamped on [0, 1] when open). The degree is first lowered to one less
  // than the number of control points, and a negative one raised to 0.
  void generateKnots();
  [[nodiscard]] double paramStart() const noexcept;
  [[nodiscard]] double paramEnd() const noexcept;
  [[nodiscard]] bool isRational() const noexcept;
  // De Boor's evaluation, clamped to the parameter range. A degree of c or
  // more counts as c - 1; a knot vector too short for the degree is
  // evaluated as the control polygon over the parameter range.
  [[nodiscard]] math::Vector2 pointAt(double parameter) const noexcept;
  // count + 1 points evenly over the parameter range.
  [[nodiscard]] std::vector<math::Vector2> samplePoints(std::size_t count) const;
  // count + 1 points in space: with one height per control point (and at
  // least two), the heights follow the curve as a second spline does; else
  // the sampled points lie at `elevation`.
  [[nodiscard]] std::vector<math::Vector3> points3D(std::size_t count) const;
  // Each replaces its list without a check and leaves the argument empty.
  void setKnots(std::vector<double>&& values);
  void setFitPoints(std::vector<math::Vector2>&& points);
  void setWeights(std::vector<double>&& values);

  [[nodiscard]] EntityType type() const override { return EntityType::Spline; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  // The nearest of 64 chords, refined by 20 rounds of ternary search.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // The control points.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override { return controlPoints; }
  void moveGrip(std::size_t index, math::Vector2 target) override;

  // A source without helix clears it.
  void setHelix(const std::optional<HelixData>& source) { helix = source; }
  // The heights of the control points: kept only with one per control point
  // and not all the same (then the elevation becomes 0); `values` is left
  // empty.
  void setControlPointZ(std::vector<double>&& values);
  // The heights of the fit points, stored as given; `values` is left empty.
  void setFitPointZ(std::vector<double>&& values);
};

}  // namespace torv::engine
