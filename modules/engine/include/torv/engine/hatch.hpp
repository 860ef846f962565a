#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/engine/hatch_pattern.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// An elliptical-arc edge: centre + u cos t + v sin t for t from t0 to t1.
struct HatchEllipseEdge {
  std::uint64_t segment = 0;  // the segment of the loop it replaces
  math::Vector2 center;
  math::Vector2 u;
  math::Vector2 v;
  double t0 = 0;
  double t1 = 0;
};

// A spline edge of a hatch loop.
struct HatchSpline {
  std::uint64_t segment = 0;  // the segment of the loop it replaces
  std::int32_t degree = 0;
  bool rational = false;
  bool periodic = false;
  std::vector<double> knots;
  std::vector<math::Vector2> controlPoints;
  std::vector<double> weights;
  std::vector<math::Vector2> fitPoints;
  math::Vector2 startTangent;
  math::Vector2 endTangent;

  // De Boor's evaluation clamped to the knot range. A degree of c or more
  // counts as c - 1; a knot vector too short for it is evaluated as the
  // control polygon. A zero weight sum answers the first control point.
  [[nodiscard]] math::Vector2 pointAt(double parameter) const noexcept;

  // Degree at least 1, at least degree + 1 control points, control points
  // + degree + 1 knots and, when rational, one weight per control point.
  [[nodiscard]] bool isValid() const noexcept;
  // Lowers the degree to what the control points carry (at least 1), drops
  // the rational flag when the weights do not match, and replaces a knot
  // vector of the wrong length by a clamped uniform one.
  void repair();
};

// One boundary loop. Segment i runs from vertex i to vertex i + 1 (the last
// back to vertex 0): straight, bulged, or replaced by an elliptical or
// spline edge of that index.
struct HatchLoop {
  std::vector<math::Vector2> vertices;
  bool inner = false;  // bounds an island inside another loop
  std::vector<double> bulges;  // per segment; a missing one is 0
  std::vector<HatchEllipseEdge> ellipses;
  std::vector<HatchSpline> splines;

  // Some bulge is beyond 1e-12 in magnitude.
  [[nodiscard]] bool hasBulges() const noexcept;
  // The loop as a polygon, not closed explicitly: the vertices alone when
  // every segment is straight, else with the curved segments flattened.
  [[nodiscard]] std::vector<math::Vector2> outline() const;
  // Appends the interior points of segment i, skipping any within 1e-9 of
  // the list's last point; a straight segment adds nothing.
  void appendSegmentPoints(std::vector<math::Vector2>& points, std::size_t segment) const;
};

struct HatchGradientStop {
  double value = 0;  // position, 0 to 1
  std::int32_t aci = 0;  // colour index
  std::int32_t rgb = 0;  // 0xRRGGBB
};

struct HatchGradient {
  std::string name = "LINEAR";
  double angle = 0;
  double shift = 0;
  double tint = 1.0;
  std::int32_t singleColor = 0;  // 0: two colours
  std::int32_t reserved = 0;
  std::vector<HatchGradientStop> stops;
};

// An area filled by a solid, a pattern or user-defined lines, bounded by
// loops.
class HatchEntity : public Entity {
 public:
  std::vector<HatchLoop> loops;
  std::uint8_t patternType = 0;  // 0 solid fill, 1 named pattern, 2 user-defined lines
  std::string patternName;
  double patternScale = 1.0;
  double patternAngle = 0;  // radians
  math::Vector2 patternOrigin;
  std::optional<HatchPattern> ownPattern;
  bool patternDouble = false;  // user-defined lines crossed at 90 degrees
  std::optional<HatchGradient> gradient;
  std::int32_t islandStyle = 0;  // 0 normal, 1 outer, 2 ignore
  std::vector<math::Vector2> seedPoints;

  // The loops are taken over.
  HatchEntity(std::vector<HatchLoop> loops, std::uint8_t patternType, std::string patternName)
      : loops(std::move(loops)), patternType(patternType), patternName(std::move(patternName)) {}

  // Each replaces its member and leaves the argument empty.
  void setOwnPattern(std::optional<HatchPattern>&& pattern);
  void setSeedPoints(std::vector<math::Vector2>&& points);
  void setGradient(std::optional<HatchGradient>&& fill);
  void setLoops(std::vector<HatchLoop>&& newLoops) { loops = std::move(newLoops); }

  // The loops that take part by island style: all of them for the normal
  // style; else those whose first outline point lies in at most one other
  // loop (outer style) or in none (ignore style).
  [[nodiscard]] std::vector<HatchLoop> effectiveLoops() const;
  // The pattern to paint: user-defined lines, the own definition, the
  // table's pattern of that name, else lines at a fallback spacing.
  [[nodiscard]] HatchPattern effectivePattern(const HatchPatternTable& table) const;
  // Inside the effective loops by the even-odd rule along a fixed 35-degree ray.
  [[nodiscard]] bool contains(math::Vector2 point) const;

  [[nodiscard]] EntityType type() const override { return EntityType::Hatch; }
  // The box of every loop's outline.
  [[nodiscard]] math::Bounds2 bounds() const override;
  // Maps every stored point and scales and turns the pattern. A matrix that
  // does not keep circles round makes bulged arcs elliptical edges; a mirror
  // that does turns the bulges over.
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  // 0 inside an odd number of loop outlines, else to the nearest outline.
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  // On the closed loop outlines; (0, 0) without any.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // The first vertex of each loop that has one; moving it moves the loop.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

}  // namespace torv::engine
